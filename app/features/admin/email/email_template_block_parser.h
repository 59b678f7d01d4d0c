#pragma once

// Turns e-mail HTML back into editor blocks: small simple table e-mails
// become headings, paragraphs, buttons and images; anything large or
// Outlook-specific stays whole in one html block.

#include "features/admin/email/email_template_blocks.h"

namespace ferrolyn {

class HtmlTree;

std::vector<EmailTemplateBlock> parseEmailTemplateBlocksFromHtml(const QString& html);
// The same, with `tree` the caller's parse of `html` (read where html would
// be parsed, left unchanged).
std::vector<EmailTemplateBlock> parseEmailTemplateBlocksFromHtml(const QString& html, const HtmlTree& tree);

} // namespace ferrolyn
