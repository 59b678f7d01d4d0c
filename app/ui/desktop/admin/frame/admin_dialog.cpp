/*
 * Builds the admin console's modal cards and turns a button press into an index.
 * openAdminDialogCard puts a message and a row of buttons on a card; a press calls answerWith with
 * the button's position, and showAdminDialog, waiting on finished, maps that index back to a
 * value. A button without an action disables itself, so the form row goes busy by taking the
 * submit action away and later giving it back.
 */
#include "ui/desktop/admin/frame/admin_dialog.h"

#include "core/theme/app_tokens.h"
#include "features/admin/frame/admin_service.h"
#include "ui/responsive/ui_scale.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ferrolyn {

AdminDialogButton::AdminDialogButton(const QString& label, bool primary, std::function<void()> onPressed, QWidget* parent)
    : QPushButton(label, parent), m_primary(primary), m_onPressed(std::move(onPressed))
{
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_onPressed)
            m_onPressed();
    });
    m_scale = new ScaleBinding(this, [this] { restyle(); });
    restyle();
}

void AdminDialogButton::setOnPressed(std::function<void()> onPressed)
{
    m_onPressed = std::move(onPressed);
    restyle();
}

// Derives the whole look from m_onPressed, m_primary and the scale factor, so it has to run again
// after one of them changes. The accent needs both the primary role and an action: a primary
// button without one falls back to the input fill with muted text.
void AdminDialogButton::restyle()
{
    const AppTokens& t = AppTokens::dark();
    const bool enabled = bool(m_onPressed);
    setEnabled(enabled);
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const double f = m_scale ? m_scale->factor() : 1;
    setMinimumSize(scaledPx(96, f), scaledPx(38, f));
    const bool accent = enabled && m_primary;
    setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:%3px;padding:0 %4px;"
                                 "font-size:%5px;font-weight:600;}")
                      .arg(accent ? t.accent.name() : t.inputFill.name(),
                           accent ? QStringLiteral("#000000") : enabled ? t.textPrimary.name() : t.textMuted.name())
                      .arg(scaledPx(8, f))
                      .arg(scaledPx(16, f))
                      .arg(scaledPx(14, f)));
}

// An explicit parent wins over the context's window. The scale factor is read once here, so the
// width, padding and title font keep the size they were built with.
AdminDialogCard::AdminDialogCard(QWidget* context, double width, const std::optional<QString>& title, QWidget* parent)
    : QDialog(parent ? parent : (context ? context->window() : nullptr), Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("adminDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    if (context)
        UiScale::setScaleSource(this, context);
    const double f = context ? UiScale::of(context) : 1;
    const AppTokens& t = AppTokens::dark();
    auto* outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("adminDialogCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setStyleSheet(QStringLiteral("#adminDialogCard{background:%1;border:1px solid %2;border-radius:%3px;}")
                              .arg(t.panel.name(), t.border.name())
                              .arg(scaledPx(12, f)));
    m_card->setFixedWidth(scaledPx(width, f));
    m_body = new QVBoxLayout(m_card);
    const int pad = scaledPx(24, f);
    m_body->setContentsMargins(pad, pad, pad, pad);
    m_body->setSpacing(scaledPx(14, f));
    if (title) {
        auto* heading = new QLabel(*title, m_card);
        heading->setObjectName(QStringLiteral("adminDialogTitle"));
        heading->setWordWrap(true);
        heading->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;font-weight:600;").arg(t.textPrimary.name()).arg(scaledPx(18, f)));
        m_body->addWidget(heading);
    }
    // Centred at its own height: a card stretched to the window would hand
    // the spare height to its title.
    outer->addWidget(m_card, 0, Qt::AlignCenter);
    if (QWidget* w = context ? context->window() : nullptr)
        setGeometry(w->geometry());
}

// The index is stored before accept(), because accept() emits finished and the waiting
// showAdminDialog then reads answer(). Closing through reject() leaves it at -1.
void AdminDialogCard::answerWith(int index)
{
    m_answer = index;
    accept();
}

// The card's geometry and the event position are both in dialog coordinates. Presses that a label
// on the card ignores arrive here too, so they have to be told apart from presses around the card.
void AdminDialogCard::mousePressEvent(QMouseEvent* event)
{
    if (!m_card->geometry().contains(event->position().toPoint()))
        reject();
    else
        QDialog::mousePressEvent(event);
}

void AdminDialogCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_backdrop.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(rect()), m_backdrop);
    }
    p.fillRect(rect(), QColor(0, 0, 0, 140));
}

// The window may have moved or been resized since the constructor, so its geometry is taken again.
// The backdrop is a still picture: later repaints of the window don't reach it.
void AdminDialogCard::showEvent(QShowEvent* event)
{
    if (parentWidget()) {
        QWidget* window = parentWidget()->window();
        setGeometry(window->geometry());
        if (window->isVisible())
            m_backdrop = window->grab().toImage();
    }
    QDialog::showEvent(event);
}

// The card isn't deleted when it closes. showAdminDialog does that after reading the answer; a
// direct caller has to do the same, or the card lives on as a child of the window.
AdminDialogCard* openAdminDialogCard(QWidget* context, const QStringList& answers, const QString& message,
                                     const std::optional<QString>& title)
{
    auto* card = new AdminDialogCard(context, 420, title);
    const AppTokens& t = AppTokens::dark();
    const double f = context ? UiScale::of(context) : 1;
    auto* text = new QLabel(message, card->card());
    text->setObjectName(QStringLiteral("adminDialogMessage"));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;").arg(t.textMuted.name()).arg(scaledPx(14, f)));
    card->body()->addWidget(text);
    if (!answers.isEmpty()) {
        auto* row = new QHBoxLayout();
        row->addStretch(1);
        // The loop position is the answer. With "Delete" and "Keep", Delete is the primary button,
        // and pressing Keep stores 1, so showAdminDialog returns answers[1].value. An empty list
        // gets no row and leaves the user only dismissal.
        for (int i = 0; i < answers.size(); ++i) {
            QPointer<AdminDialogCard> guard(card);
            row->addWidget(new AdminDialogButton(answers[i], i == 0, [guard, i] {
                if (guard)
                    guard->answerWith(i);
            }, card->card()));
        }
        card->body()->addLayout(row);
    }
    card->open();
    return card;
}

// Takes the result by value, so the coroutine has its own copy while it waits. Pressing Ok and
// dismissing the card both just complete the task.
QCoro::Task<void> showAdminMessage(QWidget* context, AdminActionResult result)
{
    std::vector<AdminDialogAnswer<bool>> ok{{QStringLiteral("Ok"), true}};
    std::optional<QString> title = result.title;
    co_await showAdminDialog<bool>(context, std::move(ok), result.message, std::move(title));
}

AdminFormDialogButtons::AdminFormDialogButtons(QString submitLabel, std::function<void()> onSubmit,
                                               std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), m_onSubmit(std::move(onSubmit))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    m_cancel = new AdminDialogButton(QStringLiteral("Cancel"), false, std::move(onCancel), this);
    m_submit = new AdminDialogButton(submitLabel, true, m_onSubmit, this);
    row->addWidget(m_cancel);
    row->addWidget(m_submit);
}

// m_onSubmit keeps the original action so that it can be handed back here. The label is set in
// both directions: the caller passes the idle text when the busy state ends.
void AdminFormDialogButtons::setBusy(bool busy, const QString& label)
{
    m_submit->setText(label);
    m_submit->setOnPressed(busy ? std::function<void()>() : m_onSubmit);
}

} // namespace ferrolyn
