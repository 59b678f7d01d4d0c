/*
 * Builds the fatal-error screen as one card centred in a filled background, with a button that
 * runs the caller's restart function. The constructor creates the widgets and layouts without
 * sizes; applyScale() then sets fonts, sizes and spacing through the scale binding, which also
 * holds it as its callback. It therefore relies on every child and the card's layout existing
 * already.
 */
#include "core/error_handling/error_fallback_widget.h"

#include "core/theme/app_theme.h"
#include "ui/responsive/ui_scale.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace ferrolyn {

namespace {
// Unscaled sizes; applyScale() passes them through px() before use.
constexpr double kCardMaxWidth = 560;
constexpr double kCardMaxHeight = 563;
constexpr double kPicture = 130;
constexpr double kButtonWidth = 220;
constexpr double kButtonHeight = 44;

TextStyle wordmarkStyle() { return TextStyle{}.withSize(28).withWeight(700); }
TextStyle headingStyle() { return TextStyle{}.withSize(24).withWeight(700); }
TextStyle bodyStyle() { return TextStyle{}.withSize(16); }
TextStyle buttonStyle() { return TextStyle{}.withSize(14).withWeight(700); }

// An SVG drawn over the whole widget, as QSvgWidget draws one: the start
// then needs no Qt SvgWidgets library for the one picture of a screen it
// rarely shows.
class SvgPicture final : public QWidget {
public:
    SvgPicture(const QString& file, QWidget* parent) : QWidget(parent), m_renderer(new QSvgRenderer(file, this))
    {
        // The renderer emits repaintNeeded when an animated SVG moves on, and without this link
        // the picture would stay on its first frame.
        connect(m_renderer, &QSvgRenderer::repaintNeeded, this, qOverload<>(&QWidget::update));
    }

    // A file that fails to load still gets a non-empty hint of 128 by 64.
    QSize sizeHint() const override { return m_renderer->isValid() ? m_renderer->defaultSize() : QSize(128, 64); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStyleOption option;
        option.initFrom(this);
        QPainter painter(this);
        // A QWidget subclass with its own paintEvent must draw this primitive itself, or a style
        // sheet background would not show; it comes first so the picture lies on top.
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
        m_renderer->render(&painter);
    }

private:
    QSvgRenderer* m_renderer;
};
} // namespace

ErrorFallbackWidget::ErrorFallbackWidget(const QString& tenantName, std::function<void()> restart, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("errorFallback"));
    // Without this the Window colour set below would not be painted by the widget itself.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppTheme::current().tokens().background);
    setPalette(pal);

    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("errorFallbackCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and rounded corners off the card's children. HexArgb
    // writes the alpha too, so a translucent surface colour stays translucent.
    m_card->setStyleSheet(QStringLiteral("#errorFallbackCard { background: %1; border-radius: 12px; }")
                              .arg(AppTheme::current().tokens().surface.name(QColor::HexArgb)));

    // Only the wordmark is upper-cased: the tenant "Acme" gives "ACME" here and "Acme Support." in
    // the support line.
    m_wordmark = new QLabel(tenantName.toUpper(), m_card);
    m_picture = new SvgPicture(pictureAsset(), m_card);
    m_heading = new QLabel(QStringLiteral("FATAL ERROR"), m_card);
    m_body = new QLabel(QStringLiteral("Please restart the application."), m_card);
    m_support = new QLabel(QStringLiteral("If same issue still occurs then please contact ") + tenantName
                               + QStringLiteral(" Support."),
                           m_card);
    m_support->setWordWrap(true);
    m_restart = new QPushButton(QStringLiteral("RESTART APP"), m_card);
    m_restart->setObjectName(QStringLiteral("restartAppButton"));
    m_restart->setCursor(Qt::PointingHandCursor);
    connect(m_restart, &QPushButton::clicked, this, [restart = std::move(restart)] {
        // Calling an empty std::function throws std::bad_function_call, so a screen built without
        // a restart function ignores the click.
        if (restart)
            restart();
    });

    for (QLabel* label : {m_wordmark, m_heading, m_body, m_support})
        label->setAlignment(Qt::AlignCenter);

    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->addWidget(m_wordmark);
    cardLayout->addWidget(m_picture, 0, Qt::AlignHCenter);
    cardLayout->addWidget(m_heading);
    cardLayout->addWidget(m_body);
    cardLayout->addWidget(m_support);
    cardLayout->addWidget(m_restart, 0, Qt::AlignHCenter);

    auto* outer = new QVBoxLayout(this);
    // Equal stretches above and below keep the card vertically centred.
    outer->addStretch();
    outer->addWidget(m_card, 0, Qt::AlignHCenter);
    outer->addStretch();

    // Must come before applyScale(), which reads m_scale.
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
}

QString ErrorFallbackWidget::wordmarkText() const { return m_wordmark->text(); }
QString ErrorFallbackWidget::supportText() const { return m_support->text(); }

// Works from the unscaled constants each time, never from current sizes, so repeated calls do not
// compound the scale.
void ErrorFallbackWidget::applyScale()
{
    const TextStyle muted = bodyStyle().withColor(AppTheme::current().tokens().textMuted);
    m_wordmark->setFont(m_scale->font(wordmarkStyle()));
    m_heading->setFont(m_scale->font(headingStyle()));
    m_body->setFont(m_scale->font(bodyStyle()));
    m_support->setFont(m_scale->font(muted));
    m_restart->setFont(m_scale->font(buttonStyle()));
    m_picture->setFixedSize(m_scale->px(kPicture), m_scale->px(kPicture));
    m_restart->setFixedSize(m_scale->px(kButtonWidth), m_scale->px(kButtonHeight));
    m_card->setFixedWidth(m_scale->px(kCardMaxWidth));
    // Only a cap, unlike the fixed width: the card may be shorter when its content needs less.
    m_card->setMaximumHeight(m_scale->px(kCardMaxHeight));
    const int pad = m_scale->px(32);
    m_card->layout()->setContentsMargins(pad, pad, pad, pad);
    m_card->layout()->setSpacing(m_scale->px(16));
}

} // namespace ferrolyn
