// Outside HTML through the e-mail template engine: the parser gives blocks
// the generator can write, the inliner and the validator finish on anything,
// every validator line lies inside the text, and rendering with preview
// values ends. A template the editor saved opens as the blocks it saved:
// once written, blocks read back unchanged (ids aside) however often the
// template is saved and opened again. The input is parsed once: the block
// reader reads that tree and the inliner then rewrites it.

#include "features/admin/email/email_template_block_parser.h"
#include "features/admin/email/email_template_css_inliner.h"
#include "features/admin/email/email_template_html_validator.h"
#include "features/admin/email/html_tree.h"

#include <cstdint>
#include <cstdlib>

using namespace ferrolyn;

namespace fuzz_email_html_detail {

std::vector<EmailTemplateBlock> withoutIds(std::vector<EmailTemplateBlock> blocks)
{
    for (EmailTemplateBlock& block : blocks)
        block.id.clear();
    return blocks;
}

QString saved(const std::vector<EmailTemplateBlock>& blocks)
{
    return generateEmailTemplateHtml(blocks, {}, {}, {}, false, {}, {});
}

} // namespace fuzz_email_html_detail

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 16384)
        return -1;
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    HtmlTree tree = HtmlTree::parse(html);
    const std::vector<EmailTemplateBlock> blocks = parseEmailTemplateBlocksFromHtml(html, tree);
    namespace d = fuzz_email_html_detail;
    const QString once = d::saved(blocks);
    if (once.isEmpty())
        std::abort();
    const std::vector<EmailTemplateBlock> opened = parseEmailTemplateBlocksFromHtml(once);
    if (d::withoutIds(parseEmailTemplateBlocksFromHtml(d::saved(opened))) != d::withoutIds(opened))
        std::abort();
    (void)inlineEmailTemplateStyles(html, tree);
    const int lines = int(html.count(u'\n')) + 1;
    for (const EmailTemplateHtmlError& error : validateEmailTemplateHtml(html))
        if (error.line < 1 || error.line > lines)
            std::abort();
    const EmailTemplateExtractedVariables extracted = extractEmailTemplateVariables(html);
    (void)resolveEmailTemplateVariables(html, extracted.variables, extracted.collections, true);
    return 0;
}
