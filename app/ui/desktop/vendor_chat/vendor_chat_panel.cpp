/*
 * Builds the chat box's widgets and keeps them in step with two sources of change: inputs the host
 * swaps in as a whole, and what the user does locally. A host change goes through applyInputs,
 * which fills the child widgets and then chooses between scrolling and counting unread messages.
 * Local changes to the draft, the pending file or the emoji grid end in refreshComposer or
 * refreshToolbar, which rebuild the composer's look from the members. Sending and picking are
 * coroutines that the panel may not outlive, so they check for it after waiting. onScroll,
 * scrollToBottom and placePill share m_atBottom, m_unread and m_autoScrolling.
 */
#include "ui/desktop/vendor_chat/vendor_chat_panel.h"

#include "core/async/async.h"
#include "ui/desktop/vendor_chat/vendor_chat_message_list.h"
#include "ui/desktop/vendor_chat/vendor_chat_parts.h"
#include "ui/responsive/ui_scale.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ferrolyn {

namespace vendor_chat_panel_detail {

constexpr double kNearEnd = 30;
constexpr double kDefaultHeight = 466;
constexpr double kMinHeight = 400;

} // namespace vendor_chat_panel_detail

namespace vcpd = vendor_chat_panel_detail;

VendorChatPanel::VendorChatPanel(VendorChatPanelInputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    setObjectName(QStringLiteral("vendorChatPanel"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#vendorChatPanel { background: #141A22; border-radius: 10px; }"));
    m_composer = new ChatComposerController(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(6);
    m_header = new VendorChatHeader(this);
    column->addWidget(m_header);

    m_messageArea = new QWidget(this);
    auto* areaLayout = new QVBoxLayout(m_messageArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    m_list = new VendorChatMessageList(m_messageArea);
    areaLayout->addWidget(m_list);
    connect(m_list, &VendorChatMessageList::likeToggled, this, [this](const QString& id) {
        if (m_in.onToggleLike)
            m_in.onToggleLike(id);
    });
    // The pill is a child of the message area but not part of its layout, so it can float over the
    // list; placePill gives it its geometry.
    m_pill = new VendorChatNewMessagePill(m_messageArea);
    m_pill->hide();
    connect(m_pill, &QAbstractButton::clicked, this, [this] {
        // Cleared here, before the glide, because onScroll does nothing until the glide has
        // finished.
        m_unread = 0;
        m_pill->hide();
        scrollToBottom(true);
    });
    column->addWidget(m_messageArea, 1);

    m_typing = new QLabel(this);
    m_typing->setObjectName(QStringLiteral("vendorChatTyping"));
    m_typing->setTextFormat(Qt::PlainText);
    m_typing->setStyleSheet(QStringLiteral("color: #9CA3AF; padding-left: 12px;"));
    column->addWidget(m_typing);
    m_banner = new VendorChatStatusBanner(this);
    column->addWidget(m_banner);

    m_composerBox = new QWidget(this);
    auto* composerColumn = new QVBoxLayout(m_composerBox);
    composerColumn->setContentsMargins(10, 0, 10, 0);
    composerColumn->setSpacing(6);
    m_input = new VendorChatInputBar(m_composer, m_composerBox);
    composerColumn->addWidget(m_input);
    m_chip = new VendorChatAttachmentChip(m_composerBox);
    m_chip->hide();
    composerColumn->addWidget(m_chip);
    m_pickError = new QLabel(m_composerBox);
    m_pickError->setObjectName(QStringLiteral("vendorChatPickError"));
    m_pickError->setTextFormat(Qt::PlainText);
    m_pickError->setWordWrap(true);
    m_pickError->setStyleSheet(QStringLiteral("color: #F87171;"));
    m_pickError->hide();
    composerColumn->addWidget(m_pickError);
    m_emoji = new VendorChatEmojiGrid(m_composerBox);
    m_emoji->hide();
    composerColumn->addWidget(m_emoji);
    m_toolbar = new VendorChatToolbar(m_composerBox);
    composerColumn->addWidget(m_toolbar);
    column->addWidget(m_composerBox);

    m_typingTimer.setSingleShot(true);
    m_typingTimer.setInterval(kTypingThrottleMs);
    connect(m_input, &VendorChatInputBar::userEdited, this, [this] {
        // The first edit reports typing at once and starts the timer; edits during the next 2000
        // ms stay silent. Edits at 0, 500 and 2100 ms give reports at 0 and 2100.
        if (m_in.onTyping && !m_typingTimer.isActive()) {
            m_typingTimer.start();
            m_in.onTyping();
        }
    });
    connect(m_input, &VendorChatInputBar::sendRequested, this, [this] {
        if (!m_in.isSending)
            sendFromToolbar();
    });
    connect(m_composer, &ChatComposerController::changed, this, [this] { refreshToolbar(); });
    connect(m_emoji, &VendorChatEmojiGrid::picked, this, [this](const QString& e) { insertEmoji(e); });
    connect(m_chip, &VendorChatAttachmentChip::removeClicked, this, [this] {
        m_pending.reset();
        refreshComposer();
    });
    connect(m_list->view()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onScroll(); });
    // While the user is at the end, the end stays in view as bubbles lay out or the panel resizes.
    connect(m_list->view()->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        QScrollBar* bar = m_list->view()->verticalScrollBar();
        // The snap has to come before onScroll: a range that has just grown would otherwise look
        // as if the user had moved away, and m_atBottom would turn false. During a glide the
        // finished handler makes this snap instead.
        if (m_atBottom && !m_autoScrolling)
            bar->setValue(bar->maximum());
        onScroll();
    });
    // The filter sits on the application, because a press that should close the emoji grid can
    // land on a widget outside this panel.
    qApp->installEventFilter(this);
    // Created before applyInputs runs, because filling the list can move the scroll bar, and
    // onScroll needs the factor.
    m_scale = new ScaleBinding(this, [this] { updateGeometry(); });
    applyInputs(nullptr);
    if (!m_in.messages.empty())
        scrollToBottom(false);
}

VendorChatPanel::~VendorChatPanel()
{
    qApp->removeEventFilter(this);
    m_typingTimer.stop();
}

QSize VendorChatPanel::sizeHint() const
{
    const double f = m_scale ? m_scale->factor() : 1.0;
    return {scaledPx(360, f), scaledPx(vcpd::kDefaultHeight, f)};
}

QSize VendorChatPanel::minimumSizeHint() const
{
    const double f = m_scale ? m_scale->factor() : 1.0;
    return {scaledPx(240, f), scaledPx(vcpd::kMinHeight, f)};
}

void VendorChatPanel::setInputs(VendorChatPanelInputs inputs)
{
    VendorChatPanelInputs previous = std::exchange(m_in, std::move(inputs));
    applyInputs(&previous);
}

// Pushes m_in into the widgets, then compares it with the old inputs to see what changed: a
// finished send, another thread, first messages or growth. The order of the tests matters, since a
// switch to a thread with fewer messages must be caught before the size test returns. A null old
// is the first fill and skips the comparison.
void VendorChatPanel::applyInputs(const VendorChatPanelInputs* old)
{
    m_header->setParticipant(m_in.participant);
    m_list->setLoading(m_in.isLoading);
    m_list->setMessages(m_in.messages);
    const QString typing = m_in.typingText.value_or(QString());
    m_typing->setText(typing);
    m_typing->setVisible(!typing.isEmpty());
    m_banner->setText(m_in.statusText);
    m_composerBox->setVisible(m_in.canCompose);
    refreshComposer();
    if (!old)
        return;
    if (old->isSending && !m_in.isSending)
        refocusDraft();
    // A changed participant title counts as another thread. The view then jumps to the end without
    // a glide, and the unread count of the previous thread is dropped.
    const bool otherThread = old->participant.title != m_in.participant.title;
    if (otherThread || (old->messages.empty() && !m_in.messages.empty())) {
        m_atBottom = true;
        m_unread = 0;
        m_pill->hide();
        scrollToBottom(false);
        return;
    }
    if (m_in.messages.size() <= old->messages.size())
        return;
    if (m_atBottom) {
        scrollToBottom(true);
        return;
    }
    // Looks at the tail past the old size. Going from 5 to 8 messages, one of the new three being
    // the user's own, adds 2 to what was already unread.
    for (size_t i = old->messages.size(); i < m_in.messages.size(); ++i) {
        if (!m_in.messages[i].isMine)
            ++m_unread;
    }
    placePill();
}

void VendorChatPanel::refreshComposer()
{
    m_input->setSending(m_in.isSending, m_in.isSending ? QStringLiteral("Sending...") : QStringLiteral("Type your message..."));
    if (m_pending) {
        m_chip->setFile(m_pending->fileName, !m_in.isSending);
        m_chip->show();
    } else {
        m_chip->hide();
    }
    m_emoji->setVisible(m_emojiOpen && m_in.canCompose);
    refreshToolbar();
}

void VendorChatPanel::refreshToolbar()
{
    VendorChatToolbarInputs t;
    t.isBold = m_composer->isActive(ChatInlineStyle::bold);
    t.isItalic = m_composer->isActive(ChatInlineStyle::italic);
    t.isUnderline = m_composer->isActive(ChatInlineStyle::underline);
    // While a send runs the actions stay empty, and a toolbar button with an empty action ignores
    // its clicks. m_sendRunning covers the panel's own send even when the host has not set
    // isSending.
    if (!m_in.isSending && !m_sendRunning) {
        t.onEmoji = [this] {
            m_emojiOpen = !m_emojiOpen;
            refreshComposer();
        };
        t.onBold = [this] { toggleStyle(ChatInlineStyle::bold); };
        t.onItalic = [this] { toggleStyle(ChatInlineStyle::italic); };
        t.onUnderline = [this] { toggleStyle(ChatInlineStyle::underline); };
        if (m_in.pickAttachment)
            t.onAttach = [this] { launchDetached(QStringLiteral("VendorChat.pick"), runPick()); };
        t.onSend = [this] { sendFromToolbar(); };
    }
    m_toolbar->setInputs(t);
}

void VendorChatPanel::toggleStyle(ChatInlineStyle style)
{
    m_composer->toggle(style);
    m_input->setFocus(Qt::OtherFocusReason);
}

void VendorChatPanel::insertEmoji(const QString& emoji)
{
    m_composer->setValue(insertAtCaret(m_composer->value(), emoji));
    m_emojiOpen = false;
    refreshComposer();
    m_input->setFocus(Qt::OtherFocusReason);
}

void VendorChatPanel::sendFromToolbar()
{
    if (m_in.isSending || m_sendRunning)
        return;
    // Whitespace alone is not a text. With a pending file a blank draft still goes out, with an
    // empty html string; without a file nothing is sent.
    const bool blank = m_composer->text().trimmed().isEmpty();
    if (blank && !m_pending)
        return;
    const QString html = blank ? QString() : m_composer->toHtml();
    launchDetached(QStringLiteral("VendorChat.send"), runSend(html));
}

QCoro::Task<void> VendorChatPanel::runSend(QString html)
{
    // Turns null if the panel is destroyed during the wait. The locals live in the coroutine frame
    // and stay usable then, while the members do not.
    QPointer<VendorChatPanel> self(this);
    const std::optional<PickedChatFile> file = m_pending;
    const QString draft = m_composer->text();
    // A QCoro task starts running as soon as it is called, so this flag is set before the click
    // handler returns and sendFromToolbar turns a second click away.
    m_sendRunning = true;
    m_emojiOpen = false;
    refreshComposer();
    bool confirmed = false;
    if (file && m_in.onSendAttachment) {
        // A local copy, because setInputs may replace m_in, and the stored function with it, while
        // the send is still pending.
        auto send = m_in.onSendAttachment;
        confirmed = co_await send(html, *file);
    } else if (!file && m_in.onSendText) {
        auto send = m_in.onSendText;
        confirmed = co_await send(html);
    }
    if (!self)
        co_return;
    m_sendRunning = false;
    // Only a confirmed send empties the draft; a failure keeps text and file for another try.
    if (confirmed) {
        // Compared with the snapshot, so that a draft or file that changed during the wait is
        // kept: "hello" that has become "hello again" is not cleared.
        if (m_composer->text() == draft)
            m_composer->clear();
        if (m_pending == file)
            m_pending.reset();
    }
    refreshComposer();
    refocusDraft();
}

QCoro::Task<void> VendorChatPanel::runPick()
{
    QPointer<VendorChatPanel> self(this);
    auto pick = m_in.pickAttachment;
    if (!pick)
        co_return;
    const ChatFilePick result = co_await pick();
    if (!self)
        co_return;
    // A cancelled pick brings neither file nor error: it removes an older error text and keeps the
    // file picked before.
    m_pickError->setText(result.error);
    m_pickError->setVisible(!result.error.isEmpty());
    if (result.file)
        m_pending = result.file;
    refreshComposer();
}

void VendorChatPanel::refocusDraft()
{
    QPointer<VendorChatPanel> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_in.canCompose)
            self->m_input->setFocus(Qt::OtherFocusReason);
    });
}

// Moves the bar on a later event loop pass, so that the list can lay out its rows first. A plain
// jump is checked on the pass after it and repeated while more than 1 px is missing, for attempts
// 0 to 3, so at most four jumps. The animated form glides once and leaves the rest to its finished
// handler.
void VendorChatPanel::scrollToBottom(bool animate, int attempt)
{
    QPointer<VendorChatPanel> self(this);
    QTimer::singleShot(0, this, [self, animate, attempt] {
        if (!self)
            return;
        QScrollBar* bar = self->m_list->view()->verticalScrollBar();
        if (animate && attempt == 0) {
            auto* anim = new QPropertyAnimation(bar, "value", bar);
            anim->setDuration(250);
            anim->setEasingCurve(QEasingCurve::OutCubic);
            anim->setStartValue(bar->value());
            // The target is fixed here although the range may still grow during the glide, which
            // is why the finished handler sets the bar to the maximum of that moment.
            anim->setEndValue(bar->maximum());
            // The glide is ours: it does not count as the user leaving the end.
            self->m_autoScrolling = true;
            QObject::connect(anim, &QAbstractAnimation::finished, self, [self] {
                if (!self)
                    return;
                // Has to fall before onScroll is called, which would otherwise return at once.
                self->m_autoScrolling = false;
                QScrollBar* b = self->m_list->view()->verticalScrollBar();
                b->setValue(b->maximum());
                self->onScroll();
            });
            anim->start(QAbstractAnimation::DeleteWhenStopped);
            return;
        }
        bar->setValue(bar->maximum());
        if (attempt < 3) {
            QTimer::singleShot(0, self, [self, attempt] {
                if (!self)
                    return;
                QScrollBar* b = self->m_list->view()->verticalScrollBar();
                if (b->maximum() - b->value() > 1)
                    self->scrollToBottom(false, attempt + 1);
            });
        }
    });
}

void VendorChatPanel::onScroll()
{
    if (m_autoScrolling)
        return;
    QScrollBar* bar = m_list->view()->verticalScrollBar();
    // The comparison is strict: with a scaled limit of 30, a gap of 29 px counts as the end and a
    // gap of 30 does not.
    const bool near = bar->maximum() - bar->value() < scaledPx(vcpd::kNearEnd, m_scale->factor());
    if (near != m_atBottom || (near && m_unread > 0)) {
        m_atBottom = near;
        if (near)
            m_unread = 0;
        placePill();
    }
}

void VendorChatPanel::placePill()
{
    const bool show = m_unread > 0 && !m_atBottom;
    if (!show) {
        m_pill->hide();
        return;
    }
    m_pill->setCount(m_unread);
    const QSize size = m_pill->sizeHint();
    m_pill->setGeometry((m_messageArea->width() - size.width()) / 2,
                        m_messageArea->height() - size.height() - scaledPx(12, m_scale->factor()), size.width(), size.height());
    m_pill->show();
    m_pill->raise();
}

void VendorChatPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout moves the pill, so it has to be placed again for the new size.
    placePill();
}

bool VendorChatPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A press outside the emoji grid and the emoji button closes the grid.
    if (m_emojiOpen && event->type() == QEvent::MouseButtonPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        QWidget* emojiButton = m_toolbar->button(QStringLiteral("emoji"));
        // The emoji button counts as inside: if its press closed the grid, the click that follows
        // would toggle it open again.
        const bool inside = w && (w == m_emoji || m_emoji->isAncestorOf(w) || w == emojiButton);
        if (w && w->isWindow() == false && !inside) {
            m_emojiOpen = false;
            refreshComposer();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ferrolyn
