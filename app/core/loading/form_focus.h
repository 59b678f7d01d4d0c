#pragma once

// Moves the keyboard focus to the first invalid field of a form.

#include <QMap>
#include <QString>

#include <functional>
#include <vector>

namespace ferrolyn {

struct FormField {
    std::function<void()> focus;
    // The field's name in the error map.
    QString key;
};

// Focuses the first field, in form order, that has an entry in `errors`;
// false when the map is empty or no field matches.
bool focusFirstFormError(const QMap<QString, QString>& errors, const std::vector<FormField>& fields);

} // namespace ferrolyn
