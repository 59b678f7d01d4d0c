#pragma once

// Rules a text field applies to every edit before the new value is accepted.

#include "ui/shared/text_controller.h"

#include <memory>
#include <vector>

namespace ferrolyn {

class TextInputFormatter {
public:
    virtual ~TextInputFormatter() = default;
    virtual TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                              const TextEditingValue& newValue) const = 0;
};

using InputFormatters = std::vector<std::shared_ptr<const TextInputFormatter>>;

// Applies `formatters` in order.
TextEditingValue applyFormatters(const InputFormatters& formatters, const TextEditingValue& oldValue,
                                 TextEditingValue newValue);

// A US zip code: digits only, at most five, caret at the end.
class UsaZipFormatter final : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override;
};

// An unsigned decimal number: digits and the first point only, caret at the end.
class NumericTextFormatter final : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override;
};

} // namespace ferrolyn
