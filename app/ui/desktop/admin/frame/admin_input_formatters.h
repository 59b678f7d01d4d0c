#pragma once

// Input rules of the admin forms.

#include "ui/shared/input_formatters.h"

namespace ferrolyn {

// ASCII digits only, caret at the end (key counts, seats).
class AdminDigitsFormatter final : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue&, const TextEditingValue& next) const override
    {
        QString digits;
        for (const QChar c : next.text) {
            if (c.isDigit() && c.unicode() < 128)
                digits += c;
        }
        return TextEditingValue::caretAtEnd(digits);
    }
};

} // namespace ferrolyn
