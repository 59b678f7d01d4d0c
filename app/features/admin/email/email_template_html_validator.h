#pragma once

// A fast line-oriented check of e-mail HTML while it is typed: unbalanced
// tags and broken CSS inside style elements. Not a full parser.

#include <QString>

#include <vector>

namespace ferrolyn {

struct EmailTemplateHtmlError {
    int line = 1; // 1-based
    QString message;
    bool operator==(const EmailTemplateHtmlError&) const = default;
};

std::vector<EmailTemplateHtmlError> validateEmailTemplateHtml(const QString& html);

// What the source editor shows: one issue per error at the 0-based line.
struct EmailTemplateHtmlIssue {
    int line = 0;
    QString message;
};
std::vector<EmailTemplateHtmlIssue> analyzeEmailTemplateHtml(const QString& html);

} // namespace ferrolyn
