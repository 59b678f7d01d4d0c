/*
 * Builds a dialog card with a header that stays put, a one-pixel rule and a scrolling column into
 * which the caller lays its form. The constructor creates the widgets and starts watching the form
 * widget; the height is worked out when the dialog is shown and again when the form's layout asks
 * for a new pass. Sizes go through a scale read once from the context, so the margins and the
 * height limit follow the same factor.
 */
#include "ui/desktop/admin/email/email_template_legacy_dialog.h"

#include "core/theme/app_tokens.h"
#include "ui/responsive/ui_scale.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ferrolyn {

// Without a context widget the scale falls back to 1 and the sizes below are used unscaled.
EmailTemplateLegacyDialog::EmailTemplateLegacyDialog(QWidget* context, const QString& title, double width)
    : AdminDialogCard(context, width, std::nullopt), m_scale(context ? UiScale::of(context) : 1)
{
    const AppTokens& t = AppTokens::dark();
    const double f = m_scale;
    QVBoxLayout* column = body();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(card());
    header->setObjectName(QStringLiteral("emailDialogHeader"));
    auto* row = new QHBoxLayout(header);
    const int pad = scaledPx(24, f);
    row->setContentsMargins(pad, scaledPx(16, f), scaledPx(12, f), scaledPx(16, f));
    m_title = new QLabel(title, header);
    m_title->setObjectName(QStringLiteral("emailDialogTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;font-weight:600;")
                               .arg(t.textPrimary.name())
                               .arg(scaledPx(18, f)));
    m_close = new QToolButton(header);
    m_close->setObjectName(QStringLiteral("emailDialogClose"));
    m_close->setText(QStringLiteral("✕"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setAutoRaise(true);
    m_close->setStyleSheet(QStringLiteral("QToolButton{color:%1;border:none;font-size:%2px;padding:4px;}"
                                          "QToolButton:hover{color:%3;}")
                               .arg(t.textMuted.name())
                               .arg(scaledPx(16, f))
                               .arg(t.textPrimary.name()));
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    row->addWidget(m_title, 1);
    row->addWidget(m_close, 0, Qt::AlignTop);
    column->addWidget(header);

    auto* line = new QFrame(card());
    line->setObjectName(QStringLiteral("emailDialogLine"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:%1;").arg(t.border.name()));
    column->addWidget(line);

    m_scroll = new QScrollArea(card());
    m_scroll->setObjectName(QStringLiteral("emailDialogScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    m_formWidget = new QWidget(m_scroll);
    m_formWidget->setObjectName(QStringLiteral("emailDialogForm"));
    m_formWidget->setStyleSheet(QStringLiteral("QWidget#emailDialogForm{background:transparent;}"));
    m_form = new QVBoxLayout(m_formWidget);
    m_form->setContentsMargins(pad, pad, pad, pad);
    m_form->setSpacing(scaledPx(14, f));
    m_scroll->setWidget(m_formWidget);
    m_scroll->viewport()->setAutoFillBackground(false);
    // A row that is shown, hidden or rewrapped inside the form reaches this filter as a
    // LayoutRequest on the form widget, which is how the card learns that it must refit.
    m_formWidget->installEventFilter(this);
    column->addWidget(m_scroll);
}

// Pins the scroll area to the form's wanted height, cut at the limit, and allows the scroll bar
// only past it: with a limit of 580, a form of 400 gets 400 and no bar, one of 900 gets 580 and a
// bar. The lower bound of zero keeps a negative limit from becoming a height.
void EmailTemplateLegacyDialog::fitHeight()
{
    // The card takes only the height it needs, up to the limit; the body scrolls past it.
    const int chrome = card()->sizeHint().height() - m_scroll->sizeHint().height();
    const int limit = scaledPx(kMaxHeight, m_scale) - chrome;
    const int wanted = m_formWidget->sizeHint().height();
    m_scroll->setFixedHeight(std::max(0, std::min(wanted, limit)));
    m_scroll->setVerticalScrollBarPolicy(wanted > limit ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void EmailTemplateLegacyDialog::showEvent(QShowEvent* event)
{
    // Fitted before the base class handles the event, so its own show handling meets the height
    // already set.
    fitHeight();
    AdminDialogCard::showEvent(event);
}

bool EmailTemplateLegacyDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_formWidget && event->type() == QEvent::LayoutRequest)
        fitHeight();
    // The event is passed on, so the form still does its own layout.
    return AdminDialogCard::eventFilter(watched, event);
}

} // namespace ferrolyn
