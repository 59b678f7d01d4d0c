#pragma once

// The block model of the e-mail editor and the generator that turns blocks
// into one table-based HTML e-mail (with Outlook conditional comments).
// Block content is markup and is written as is; the subject, title, links,
// image URLs and alt texts are escaped for where they go.

#include "features/admin/email/email_template_variables.h"

#include <QString>

#include <optional>
#include <vector>

namespace ferrolyn {

enum class EmailTemplateBlockType { heading1, heading2, heading3, paragraph, button, image, spacer, divider, html };

struct EmailTemplateBlockStyles {
    std::optional<QString> padding;
    std::optional<QString> margin;
    std::optional<QString> backgroundColor;
    std::optional<QString> color;
    std::optional<QString> fontSize;
    std::optional<QString> textAlign;
    std::optional<QString> borderRadius;
    std::optional<QString> border;
    std::optional<QString> width;
    std::optional<QString> height;
    bool operator==(const EmailTemplateBlockStyles&) const = default;
};

struct EmailTemplateBlock {
    QString id;
    EmailTemplateBlockType type = EmailTemplateBlockType::paragraph;
    QString content;
    EmailTemplateBlockStyles styles;
    // "href" for buttons, "alt" for images.
    std::vector<std::pair<QString, QString>> attributes;
    bool operator==(const EmailTemplateBlock&) const = default;

    std::optional<QString> attribute(const QString& name) const;
    void setAttribute(const QString& name, const QString& value);
};

enum class EmailTemplateFontFamily { arial, georgia, verdana };
QString emailTemplateFontName(EmailTemplateFontFamily family);

struct EmailBlockSettings {
    QString emailBackgroundColor = QStringLiteral("#f4f4f4");
    QString contentBackgroundColor = QStringLiteral("#ffffff");
    EmailTemplateFontFamily fontFamily = EmailTemplateFontFamily::arial;
    int maxWidth = 600;
    bool operator==(const EmailBlockSettings&) const = default;
};

inline const QString kEmailTemplatePlaceholderImage = QStringLiteral("https://placehold.co/600x200");

EmailTemplateBlock defaultEmailTemplateBlock(EmailTemplateBlockType type, const QString& id);
QString emailTemplateBlockTypeLabel(EmailTemplateBlockType type);

QString generateEmailTemplateHtml(const std::vector<EmailTemplateBlock>& blocks, const EmailBlockSettings& settings,
                                  const std::vector<EmailTemplateVariable>& variables,
                                  const EmailTemplateCollections& collections, bool resolveVariables,
                                  const QString& subject, const QString& templateName);
// Whether the text is a whole document of its own: it holds a "<!DOCTYPE"
// or an <html> start tag (not merely a tag whose name starts so).
bool isWholeEmailDocument(const QString& html);
QString wrapEmailTemplateContent(const QString& rows, const EmailBlockSettings& settings, const QString& subject,
                                 const QString& templateName);
QString generateEmailTemplateBlockHtml(const EmailTemplateBlock& block, const EmailBlockSettings& settings);

// Escapes for an HTML text node: & < >.
QString escapeEmailHtmlText(const QString& text);
// Escapes for a double-quoted attribute value: & " < >.
QString escapeEmailHtmlAttribute(const QString& text);
// A double-quoted string of the template language: no quote and no tag end inside.
QString escapeEmailTemplateString(const QString& text);

} // namespace ferrolyn
