#pragma once

// The e-mail preview surface. Qt WebEngine is not used: the preview is a
// QTextDocument renderer fed with CSS-inlined HTML. Nothing in it runs or
// leaves the machine: scripts, frames and objects are removed before
// rendering, links do not navigate, and only inline (data:) images load.

#include <QImage>
#include <QTextBrowser>

namespace ferrolyn {

// The image of a base64 "data:" address; a null image for any other address.
QImage emailInlineImage(const QString& address);

// The HTML the renderer is given: inlined styles, no active content.
QString emailPreviewDocumentHtml(const QString& html);

class EmailTemplatePreviewSurface : public QTextBrowser {
    Q_OBJECT
public:
    explicit EmailTemplatePreviewSurface(QWidget* parent = nullptr);

    // Re-renders only when the text differs from the one shown.
    void setEmailHtml(const QString& html);
    // Resources the document asked for and was refused (remote images, style sheets).
    const QStringList& refusedResources() const { return m_refused; }

    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
    QString m_html;
    QStringList m_refused;
};

} // namespace ferrolyn
