#pragma once

// The ready-made pieces of e-mail HTML and template syntax the source editor
// offers: a fixed list, in the order shown.

#include <QString>

#include <span>

namespace ferrolyn {

struct EmailTemplateSnippet {
    QString name;
    QString code;
};

// The nine snippets, always the same.
std::span<const EmailTemplateSnippet> emailTemplateSnippets();

// `source` with a line break and `code` after its end.
QString appendEmailTemplateSnippet(const QString& source, const QString& code);

} // namespace ferrolyn
