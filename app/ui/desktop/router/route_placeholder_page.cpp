/*
 * Shows a centred title and, if a callback is given, a Back button that runs it. Fonts, colours
 * and the button's minimum size are set in applyScale, which runs once during construction and
 * again through the scale binding.
 */
#include "ui/desktop/router/route_placeholder_page.h"

#include "core/theme/app_theme.h"
#include "ui/responsive/ui_scale.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferrolyn {

RoutePlaceholderPage::RoutePlaceholderPage(const QString& title, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("routePlaceholderPage"));
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("routePlaceholderTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(m_title);
    // With an empty callback m_back stays null, which applyScale checks and callers of
    // backButton() must expect.
    if (onBack) {
        m_back = new QPushButton(QStringLiteral("Back"), this);
        m_back->setObjectName(QStringLiteral("routePlaceholderBack"));
        m_back->setCursor(Qt::PointingHandCursor);
        connect(m_back, &QPushButton::clicked, this, [onBack = std::move(onBack)] { onBack(); });
        layout->addWidget(m_back, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);

    // Comes last because applyScale uses m_scale itself as well as the widgets made above.
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
}

void RoutePlaceholderPage::applyScale()
{
    const TextStyle style = AppTheme::current().text(TextRole::HeadlineSmall);
    m_title->setFont(m_scale->font(style));
    // The existing palette is copied so that only the text colour changes.
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, style.color);
    m_title->setPalette(palette);
    if (m_back) {
        m_back->setFont(m_scale->font(AppTheme::current().text(TextRole::LabelLarge)));
        m_back->setMinimumSize(m_scale->px(120), m_scale->px(40));
    }
}

QString RoutePlaceholderPage::title() const
{
    return m_title->text();
}

} // namespace ferrolyn
