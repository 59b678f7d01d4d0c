#pragma once

// Turns e-mail HTML back into editor blocks: small simple table e-mails
// become headings, paragraphs, buttons and images; anything large or
// Outlook-specific stays whole in one html block.

#include "features/admin_email/email_template_blocks.h"

namespace ferrolyn {

std::vector<EmailTemplateBlock> parseEmailTemplateBlocksFromHtml(const QString& html);

} // namespace ferrolyn
