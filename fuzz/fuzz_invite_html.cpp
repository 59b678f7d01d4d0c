// Outside rich text through the invitation mail cleaner: what comes out,
// parsed again the way a mail reader would, holds only the allowed tags and
// attributes, links only with an http, https or mailto address, and cleaning
// it a second time changes nothing.

#include "features/admin/email/gumbo_arena.h"
#include "features/invite_team/email_html_sanitizer.h"

#include <gumbo.h>

#include <QByteArray>
#include <QCoreApplication>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace ferrolyn;

namespace fuzz_invite_html_detail {

// Tags a reader may see: the kept ones and the wrapper the parser adds.
bool readerMaySee(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_HTML: case GUMBO_TAG_HEAD: case GUMBO_TAG_BODY:
    case GUMBO_TAG_A: case GUMBO_TAG_B: case GUMBO_TAG_STRONG: case GUMBO_TAG_I: case GUMBO_TAG_EM:
    case GUMBO_TAG_U: case GUMBO_TAG_S: case GUMBO_TAG_STRIKE: case GUMBO_TAG_DEL: case GUMBO_TAG_INS:
    case GUMBO_TAG_SUB: case GUMBO_TAG_SUP: case GUMBO_TAG_SMALL: case GUMBO_TAG_SPAN: case GUMBO_TAG_P:
    case GUMBO_TAG_DIV: case GUMBO_TAG_BR: case GUMBO_TAG_HR: case GUMBO_TAG_BLOCKQUOTE: case GUMBO_TAG_PRE:
    case GUMBO_TAG_CODE: case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4:
    case GUMBO_TAG_H5: case GUMBO_TAG_H6: case GUMBO_TAG_UL: case GUMBO_TAG_OL: case GUMBO_TAG_LI:
    case GUMBO_TAG_TABLE: case GUMBO_TAG_THEAD: case GUMBO_TAG_TBODY: case GUMBO_TAG_TFOOT: case GUMBO_TAG_TR:
    case GUMBO_TAG_TD: case GUMBO_TAG_TH: case GUMBO_TAG_CAPTION:
        return true;
    default:
        return false;
    }
}

bool startsWithNoCase(const std::string& text, const char* prefix)
{
    for (std::size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

[[noreturn]] void failWith(const char* what, const std::string& detail)
{
    // Newlines and other control bytes written as escapes, so the finding reads on one line.
    std::string shown;
    for (unsigned char c : detail) {
        char escape[8];
        std::snprintf(escape, sizeof escape, c < 0x20 || c == 0x7F ? "\\x%02x" : "%c", c);
        shown += escape;
    }
    std::fprintf(stderr, "fuzz_invite_html: %s: %s\n", what, shown.c_str());
    std::abort();
}

void checkNode(const GumboNode* node)
{
    if (node->type == GUMBO_NODE_TEMPLATE)
        failWith("a template survived", "");
    if (node->type != GUMBO_NODE_ELEMENT)
        return;
    const GumboElement& element = node->v.element;
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML || !readerMaySee(element.tag))
        failWith("a tag outside the list survived", gumbo_normalized_tagname(element.tag));
    for (unsigned int i = 0; i < element.attributes.length; ++i) {
        const auto* attr = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        const std::string name = attr->name;
        const std::string value = attr->value;
        if (name == "href") {
            if (element.tag != GUMBO_TAG_A
                || !(startsWithNoCase(value, "http://") || startsWithNoCase(value, "https://")
                     || startsWithNoCase(value, "mailto:")))
                failWith("a link survived", value);
        } else if (name != "title" && name != "colspan" && name != "rowspan" && name != "start") {
            failWith("an attribute survived", name);
        }
    }
    for (unsigned int i = 0; i < element.children.length; ++i)
        checkNode(static_cast<const GumboNode*>(element.children.data[i]));
}

} // namespace fuzz_invite_html_detail

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fuzz_invite_html_detail;
    if (size > 16384)
        return -1;
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString once = sanitizeEmailHtml(html);
    const QByteArray utf8 = once.toUtf8();
    {
        // Read as a mail reader reads it, from the arena the cleaner parses with.
        html_tree_detail::GumboArena arena;
        const GumboOptions options = html_tree_detail::gumboOptionsWith(arena);
        GumboOutput* output = gumbo_parse_with_options(&options, utf8.constData(), std::size_t(utf8.size()));
        if (!output)
            failWith("the cleaned text does not parse", utf8.toStdString());
        checkNode(output->root);
    }
    const QString twice = sanitizeEmailHtml(once);
    if (twice != once)
        failWith("cleaning twice changed the text", (once + QStringLiteral(" -> ") + twice).toStdString());
    return 0;
}
