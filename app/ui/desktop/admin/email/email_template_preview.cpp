/*
 * Prepares e-mail HTML for a QTextBrowser and draws it there. Styles are inlined first, then the
 * parsed tree is stripped of active elements and event attributes and written back as text, which
 * setEmailHtml() hands to the browser. While the document is laid out it asks loadResource() for
 * what it refers to; base64 data images are decoded, and other requests are noted in a list and
 * answered with nothing.
 */
#include "ui/desktop/admin/email/email_template_preview.h"

#include "features/admin/email/email_template_css_inliner.h"
#include "features/admin/email/html_tree.h"

#include <QImage>
#include <QPalette>

namespace ferrolyn {

namespace email_template_preview_detail {

// Expects the tag in lower case, since the list is compared exactly. A listed element is dropped
// together with what it contains.
bool isActiveElement(const QString& tag)
{
    static const QStringList tags = {QStringLiteral("script"), QStringLiteral("iframe"), QStringLiteral("frame"),
                                     QStringLiteral("frameset"), QStringLiteral("object"), QStringLiteral("embed"),
                                     QStringLiteral("applet"), QStringLiteral("link"), QStringLiteral("base"),
                                     QStringLiteral("form"), QStringLiteral("noscript")};
    return tags.contains(tag);
}

} // namespace email_template_preview_detail

QImage emailInlineImage(const QString& address)
{
    if (!address.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return {};
    const qsizetype comma = address.indexOf(u',');
    // The part before the comma must end in ;base64, so data:image/png;base64,AAAA goes on to be
    // decoded while data:image/png,AAAA gives a null image.
    if (comma < 0 || !address.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
        return {};
    return QImage::fromData(QByteArray::fromBase64(address.mid(comma + 1).toLatin1()));
}

QString emailPreviewDocumentHtml(const QString& html)
{
    HtmlTree tree = HtmlTree::parse(inlineEmailTemplateStyles(html));
    std::vector<HtmlNode*> elements = tree.elements();
    // Deepest first, so no removed node is visited again.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        HtmlNode* element = *it;
        // An element without a parent is left where it is, since removal goes through the parent.
        if (email_template_preview_detail::isActiveElement(element->tag) && element->parent) {
            element->parent->takeChild(element);
            continue;
        }
        std::erase_if(element->attributes, [](const auto& attr) {
            return attr.first.startsWith(QLatin1String("on")) || attr.first == QLatin1String("srcdoc");
        });
        if (element->tag == QLatin1String("meta") && element->attribute(QStringLiteral("http-equiv")).compare(
                                                          QLatin1String("refresh"), Qt::CaseInsensitive) == 0)
            element->parent->takeChild(element);
    }
    return tree.serialize();
}

EmailTemplatePreviewSurface::EmailTemplatePreviewSurface(QWidget* parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("emailTemplatePreview"));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    document()->setDocumentMargin(0);
    setFrameShape(QFrame::NoFrame);
    // An e-mail is drawn as a mail client draws it, in its own colours and
    // not the app's: black text on white, blue links, unless it says otherwise.
    QPalette mail = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        mail.setColor(group, QPalette::Text, Qt::black);
        mail.setColor(group, QPalette::WindowText, Qt::black);
        mail.setColor(group, QPalette::Base, Qt::white);
        mail.setColor(group, QPalette::Window, Qt::white);
        mail.setColor(group, QPalette::Link, QColor(0x00, 0x00, 0xEE));
        mail.setColor(group, QPalette::LinkVisited, QColor(0x55, 0x1A, 0x8B));
    }
    setPalette(mail);
}

void EmailTemplatePreviewSurface::setEmailHtml(const QString& html)
{
    // An unchanged text is not parsed again, unless the document is empty.
    if (html == m_html && !document()->isEmpty())
        return;
    m_html = html;
    setHtml(emailPreviewDocumentHtml(html));
}

QVariant EmailTemplatePreviewSurface::loadResource(int type, const QUrl& name)
{
    // The base class is not consulted, so a file path is refused just like a remote address. A
    // data image that cannot be decoded also ends up in the refused list.
    if (name.scheme() == QLatin1String("data") && type == QTextDocument::ImageResource) {
        const QImage image = emailInlineImage(name.toString(QUrl::FullyEncoded));
        if (!image.isNull())
            return image;
    }
    m_refused << name.toString();
    return {};
}

void EmailTemplatePreviewSurface::doSetSource(const QUrl& name, QTextDocument::ResourceType)
{
    // Navigation stays off: a link never replaces the preview.
    m_refused << name.toString();
}

} // namespace ferrolyn
