/*
 * Joins version, build and, when there is one, the patch number into text such as "1.4.0 (27) |
 * 3".
 */
#include "features/app_update/app_version_label.h"

namespace ferrolyn {

QString composeAppVersionLabel(const QString& version, const QString& build, std::optional<int> patch)
{
    QString label = version + QStringLiteral(" (") + build + QLatin1Char(')');
    if (patch)
        label += QStringLiteral(" | ") + QString::number(*patch);
    return label;
}

} // namespace ferrolyn
