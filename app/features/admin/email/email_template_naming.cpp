/*
 * Turns display names into event keys and numbers the copies of a name, by regular expressions on
 * the trimmed text; both functions depend on their argument alone and use a fixed name when it is
 * blank.
 */
#include "features/admin/email/email_template_naming.h"

#include <QRegularExpression>

namespace ferrolyn {

QString normalizeEmailTemplateEventName(const QString& name)
{
    static const QRegularExpression extension(QStringLiteral("\\.[^.]+$"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression other(QStringLiteral("[^a-zA-Z0-9_]"));
    static const QRegularExpression runs(QStringLiteral("_+"));
    static const QRegularExpression ends(QStringLiteral("^_+|_+$"));
    QString key = name.trimmed();
    // The extension must go while its dot is still there: "a.b.html" loses ".html" and ends as
    // "A_B".
    const QRegularExpressionMatch match = extension.match(key);
    if (match.hasMatch())
        key.remove(match.capturedStart(), match.capturedLength());
    key.replace(blanks, QStringLiteral("_"));
    key.replace(other, QStringLiteral("_"));
    key.replace(runs, QStringLiteral("_"));
    key.remove(ends);
    key = key.toUpper();
    return key.isEmpty() ? QStringLiteral("NEW_TEMPLATE") : key;
}

QString nextEmailTemplateCopyName(const QString& name)
{
    static const QRegularExpression copy(QStringLiteral("^(.*)\\sCopy(?:\\s(\\d+))?$"));
    QString base = name.trimmed();
    if (base.isEmpty())
        base = QStringLiteral("New Template");
    const QRegularExpressionMatch match = copy.match(base);
    if (!match.hasMatch())
        return base + QStringLiteral(" Copy");
    // A copy without a number counts as the first: "X Copy" gives "X Copy 2", and "X Copy 7" gives
    // "X Copy 8".
    const qint64 n = match.hasCaptured(2) ? match.captured(2).toLongLong() : 1;
    return match.captured(1) + QStringLiteral(" Copy ") + QString::number(n + 1);
}

} // namespace ferrolyn
