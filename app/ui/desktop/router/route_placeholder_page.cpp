#include "ui/desktop/router/route_placeholder_page.h"

#include "core/theme/app_theme.h"
#include "ui/responsive/ui_scale.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ferrolyn {

RoutePlaceholderPage::RoutePlaceholderPage(const QString& title, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("routePlaceholderPage"));
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("routePlaceholderTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);

    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
}

void RoutePlaceholderPage::applyScale()
{
    const TextStyle style = AppTheme::current().text(TextRole::HeadlineSmall);
    m_title->setFont(m_scale->font(style));
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, style.color);
    m_title->setPalette(palette);
}

QString RoutePlaceholderPage::title() const
{
    return m_title->text();
}

} // namespace ferrolyn
