// Outside HTML through the e-mail template engine: the parser gives blocks
// the generator can write, the inliner and the validator finish on anything,
// every validator line lies inside the text, and rendering with preview
// values ends.

#include "features/admin_email/email_template_block_parser.h"
#include "features/admin_email/email_template_css_inliner.h"
#include "features/admin_email/email_template_html_validator.h"

#include <cstdint>
#include <cstdlib>

using namespace ferrolyn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 16384)
        return -1;
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::vector<EmailTemplateBlock> blocks = parseEmailTemplateBlocksFromHtml(html);
    if (generateEmailTemplateHtml(blocks, {}, {}, {}, false, {}, {}).isEmpty())
        std::abort();
    (void)inlineEmailTemplateStyles(html);
    const int lines = int(html.count(u'\n')) + 1;
    for (const EmailTemplateHtmlError& error : validateEmailTemplateHtml(html))
        if (error.line < 1 || error.line > lines)
            std::abort();
    const EmailTemplateExtractedVariables extracted = extractEmailTemplateVariables(html);
    (void)resolveEmailTemplateVariables(html, extracted.variables, extracted.collections, true);
    return 0;
}
