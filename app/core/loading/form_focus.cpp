/*
 * Walks the fields in form order and stops at the first whose key has an error.
 */
#include "core/loading/form_focus.h"

namespace ferrolyn {

bool focusFirstFormError(const QMap<QString, QString>& errors, const std::vector<FormField>& fields)
{
    if (errors.isEmpty())
        return false;
    for (const FormField& field : fields) {
        if (errors.contains(field.key)) {
            // Calling an empty std::function would throw; the match still counts.
            if (field.focus)
                field.focus();
            return true;
        }
    }
    return false;
}

} // namespace ferrolyn
