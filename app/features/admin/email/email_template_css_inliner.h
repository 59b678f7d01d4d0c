#pragma once

// Rewrites an e-mail for a renderer that reads inline styles only: the rules
// of its style elements move into the style attributes of what they select,
// and a few constructs such a renderer draws wrongly are repaired. For
// display only; saved and sent HTML is never inlined.

#include <QString>

namespace ferrolyn {

class HtmlTree;

QString inlineEmailTemplateStyles(const QString& html);
// The same, with `tree` the caller's parse of `html`, which it rewrites.
QString inlineEmailTemplateStyles(const QString& html, HtmlTree& tree);

// Text steps, exposed for tests.
QString stripEmailCssAtRuleBlocks(const QString& css);
QString prependEmailStyleDeclarations(const QString& existingStyle, const QString& declarations);

} // namespace ferrolyn
