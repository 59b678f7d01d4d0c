/*
 * Produces the HTML body of a share e-mail, escaping plain text line by line before wrapping it,
 * so the markup added here is not escaped itself.
 */
#include "features/share/share_submission.h"

namespace ferrolyn {

QString ShareSubmission::emailContent() const
{
    return messageHtml.isEmpty() ? plainTextToHtml(messageText) : messageHtml;
}

QString ShareSubmission::escapeHtmlText(const QString& text)
{
    QString out = text;
    // Has to come first: run last, it would also rewrite the ampersands that the next two
    // replacements insert.
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

QString ShareSubmission::plainTextToHtml(const QString& text)
{
    if (text.isEmpty())
        return QString();
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString out = escapeHtmlText(lines.first());
    for (qsizetype i = 1; i < lines.size(); ++i)
        out += lines[i].isEmpty() ? QStringLiteral("<div><br></div>")
                                  : QStringLiteral("<div>") + escapeHtmlText(lines[i]) + QStringLiteral("</div>");
    return out;
}

} // namespace ferrolyn
