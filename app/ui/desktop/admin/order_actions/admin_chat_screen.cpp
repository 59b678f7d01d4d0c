/*
 * Builds the admin chat page, where a PO number picked from a suggestion field opens a chat that
 * can be read, posted to and moderated. Edits and picks go to the controller through launched
 * coroutines; its optionsChanged and threadChanged signals come back to renderOptions and
 * renderThread, which redraw from the controller's state. The style flags and the sending flag
 * live in the view, and renderStyles pushes them to the toolbar after a change. Coroutines hold
 * the view through a QPointer and test it again after a wait before they touch a member, since the
 * view can be destroyed meanwhile.
 */
#include "ui/desktop/admin/order_actions/admin_chat_screen.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "features/admin/frame/admin_service.h"
#include "features/chat/chat_composer.h"
#include "features/chat/chat_rich_text.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_form_fields.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/desktop/vendor_chat/vendor_chat_message_list.h"
#include "ui/desktop/vendor_chat/vendor_chat_parts.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ferrolyn {

namespace admin_chat_screen_detail {

// Each edit restarts the timer, so the search runs once, 250 ms after the last keystroke: edits at
// 0, 100 and 200 ms give one search at 450 ms.
constexpr int kSearchDelayMs = 250;

QLabel* chatHintLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("adminChatHint"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:%1;").arg(AppTokens::dark().textMuted.name()));
    return label;
}

// Sets one whole-message style on the composer's whole text (and on what is typed next).
void setWholeStyle(ChatComposerController* composer, ChatInlineStyle style, bool on)
{
    // The caret and selection are kept here because the style is applied by selecting the whole
    // text, from 0 to its length, and toggling. With "hello" that selects 0 to 5, after which the
    // kept value is put back.
    const ChatTextValue keep = composer->value();
    const int length = int(keep.text.size());
    if (length > 0) {
        composer->setValue(ChatTextValue{keep.text, 0, length, -1, -1});
        // toggle only flips, so the current state is compared first; toggling a style that already
        // matches would turn it the wrong way.
        if (composer->isActive(style) != on)
            composer->toggle(style);
        composer->setValue(keep);
    }
    // Checked again once the kept selection is back, so that what is typed next has the style too.
    // With an empty composer this is the only step that runs.
    if (composer->isActive(style) != on)
        composer->toggle(style);
}

} // namespace admin_chat_screen_detail

// Builds the widgets first and connects the controller last, because the render methods use the
// hint, the stack, the list and the toolbar without null checks. The first options load is
// launched at the very end, when its signals already have a receiver.
AdminChatThreadView::AdminChatThreadView(ChatAdminService service, QWidget* parent)
    : QWidget(parent), m_controller(new AdminChatController(std::move(service), this))
{
    using namespace admin_chat_screen_detail;
    setObjectName(QStringLiteral("adminChatThreadView"));
    const AppTokens& t = AppTokens::dark();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* prompt = new QLabel(QStringLiteral("Select a PO Number to open chat:"), this);
    prompt->setStyleSheet(QStringLiteral("color:%1;").arg(t.textMuted.name()));
    layout->addWidget(prompt);

    m_poText = new TextController(this);
    m_poFocus = new FocusHandle(this);
    FormInputField::Options po;
    po.hint = QStringLiteral("Loading chats\u2026");
    po.height = 40;
    // Runs for text set by code as well, which is why onPoEdited checks m_syncingPo.
    po.onChanged = [this](const QString& text) { onPoEdited(text); };
    m_poField = new FormInputField(m_poText, m_poFocus, std::move(po), this);
    m_poField->setObjectName(QStringLiteral("adminChatPoField"));
    auto applyPoWidth = [this] { m_poField->setFixedWidth(scaledPx(280, UiScale::of(this))); };
    new ScaleBinding(m_poField, applyPoWidth);
    applyPoWidth();
    layout->addWidget(m_poField, 0, Qt::AlignLeft);
    m_popup = new AdminOptionsPopup(m_poField, [this](const QString& chosen) { choose(chosen); });
    // The filter sees key presses before the editor does, so the open popup can take the ones it
    // handles.
    m_poField->editor()->installEventFilter(this);
    connect(m_poFocus, &FocusHandle::focusChanged, this, [this](bool focus) {
        if (focus)
            showSuggestions();
        else
            m_popup->hide();
    });
    m_searchDelay = new QTimer(this);
    m_searchDelay->setSingleShot(true);
    m_searchDelay->setInterval(kSearchDelayMs);
    // The text is read when the timer fires, not when it was started, so the search uses what the
    // field holds after the pause.
    connect(m_searchDelay, &QTimer::timeout, this, [this] {
        QPointer<AdminChatThreadView> self(this);
        const QString search = m_poText->text();
        launch(QStringLiteral("[ADMIN] chat search"), [self, search]() -> QCoro::Task<void> {
            if (self)
                co_await self->m_controller->loadOptions(search);
        });
    });

    // The order of the pages matters: the hint is 0, the spinner 1 and the thread 2. The spinner's
    // box has no member of its own, so renderThread and isShowingSpinner reach it by index 1; a
    // page added before it would break both.
    m_area = new QStackedWidget(this);
    m_hint = chatHintLabel(m_area);
    m_area->addWidget(m_hint);
    auto* spinnerBox = new QWidget(m_area);
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    m_spinner = new CircularSpinner(20, 2, t.accent, spinnerBox);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_area->addWidget(spinnerBox);

    m_thread = new QWidget(m_area);
    auto* threadLayout = new QVBoxLayout(m_thread);
    threadLayout->setContentsMargins(0, 0, 0, 0);
    threadLayout->setSpacing(8);
    m_heading = new QLabel(m_thread);
    m_heading->setObjectName(QStringLiteral("adminChatHeading"));
    m_heading->setStyleSheet(QStringLiteral("color:%1; font-weight:600; font-size:16px;").arg(t.textPrimary.name()));
    threadLayout->addWidget(m_heading);
    m_list = new VendorChatMessageList(m_thread);
    threadLayout->addWidget(m_list, 1);
    // Mouse and context menu events of an item view arrive at its viewport, so the filter goes
    // there. Without mouse tracking, moves would be reported only while a button is pressed, and
    // hovering a message would not bring up the "more" button.
    m_list->view()->viewport()->installEventFilter(this);
    m_list->view()->viewport()->setMouseTracking(true);
    // A child of the viewport, so the row rectangles from the view can be used as its position
    // without mapping.
    m_more = new QToolButton(m_list->view()->viewport());
    m_more->setObjectName(QStringLiteral("adminChatMore"));
    m_more->setText(QStringLiteral("\u22EF"));
    m_more->setToolTip(QStringLiteral("More"));
    m_more->setAutoRaise(true);
    m_more->setCursor(Qt::PointingHandCursor);
    m_more->setStyleSheet(QStringLiteral("QToolButton { color:%1; border:none; font-size:14px; padding:0; }"
                                         "QToolButton:hover { color:%2; }")
                              .arg(t.textMuted.name(), t.textPrimary.name()));
    m_more->hide();
    // The menu is looked up by the id that placeMoreButton stored for the hovered message; menuFor
    // gives null if that message is gone, and then nothing opens.
    connect(m_more, &QToolButton::clicked, this, [this] {
        if (QMenu* menu = menuFor(m_moreMessageId))
            menu->popup(m_more->mapToGlobal(QPoint(0, m_more->height())));
    });

    m_composer = new ChatComposerController(this);
    m_input = new VendorChatInputBar(m_composer, m_thread);
    m_input->setPlaceholderText(QStringLiteral("Type your message..."));
    threadLayout->addWidget(m_input);
    connect(m_input, &VendorChatInputBar::sendRequested, this, [this] {
        QPointer<AdminChatThreadView> self(this);
        launch(QStringLiteral("[ADMIN] chat send"), [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->handleSend();
        });
    });
    // A failure message refers to the last attempt, so it goes away as soon as the text is edited.
    connect(m_input, &VendorChatInputBar::userEdited, this, [this] {
        if (!m_sendError->isHidden())
            m_sendError->hide();
    });
    m_sendError = new QLabel(m_thread);
    m_sendError->setObjectName(QStringLiteral("adminChatSendError"));
    m_sendError->setWordWrap(true);
    m_sendError->setStyleSheet(QStringLiteral("color:%1;").arg(t.danger.name()));
    m_sendError->hide();
    threadLayout->addWidget(m_sendError);
    m_toolbar = new VendorChatToolbar(m_thread);
    threadLayout->addWidget(m_toolbar);
    m_area->addWidget(m_thread);
    layout->addWidget(m_area, 1);

    connect(m_controller, &AdminChatController::optionsChanged, this, [this] { renderOptions(); });
    connect(m_controller, &AdminChatController::threadChanged, this, [this] { renderThread(); });
    renderStyles();
    renderThread();
    QPointer<AdminChatThreadView> self(this);
    // An empty search asks for the options without a filter text, so there is something to suggest
    // before the first keystroke.
    launch(QStringLiteral("[ADMIN] chat options"), [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->m_controller->loadOptions(QString());
    });
}

bool AdminChatThreadView::isShowingThread() const
{
    return m_area->currentWidget() == m_thread;
}

bool AdminChatThreadView::isShowingSpinner() const
{
    return m_area->currentIndex() == 1;
}

void AdminChatThreadView::onPoEdited(const QString&)
{
    // choose() writes the picked number into the field; treating that as typing would start a
    // search and open the popup again.
    if (m_syncingPo)
        return;
    // Starting a running QTimer restarts its interval, which is what makes the delay count from
    // the last edit. The suggestions below don't wait for it: they come at once from the options
    // already loaded.
    m_searchDelay->start();
    showSuggestions();
}

void AdminChatThreadView::showSuggestions()
{
    // The focus test matters because renderOptions calls this too: a search that ends after the
    // user has left the field must not open the popup.
    if (m_controller->optionsLoading() || m_controller->optionsFailed() || !m_poFocus->hasFocus()) {
        m_popup->hide();
        return;
    }
    m_popup->show(adminAutocompleteMatches(m_controller->optionNumbers(), m_poText->text()));
}

void AdminChatThreadView::renderOptions()
{
    m_poField->setHint(m_controller->optionsLoading() ? QStringLiteral("Loading chats\u2026") : QStringLiteral("Select a PO Number"));
    showSuggestions();
}

// Opens the chat of a picked suggestion. It stops the pending search left by the typing, since the
// pick settles it, and hides a send error that belonged to the chat shown before.
void AdminChatThreadView::choose(const QString& poNumber)
{
    m_syncingPo = true;
    m_poText->setText(poNumber);
    m_syncingPo = false;
    m_searchDelay->stop();
    m_popup->hide();
    m_sendError->hide();
    QPointer<AdminChatThreadView> self(this);
    launch(QStringLiteral("[ADMIN] chat open"), [self, poNumber]() -> QCoro::Task<void> {
        if (self)
            co_await self->m_controller->select(poNumber);
    });
}

// Picks one page of the stack from the controller's state and leaves at the first case that
// applies: nothing chosen, loading, failed, no messages, then the thread. The order matters, as an
// empty message list means "no messages" only once loading and failure are ruled out.
void AdminChatThreadView::renderThread()
{
    using State = AdminChatController::ThreadState;
    // A new list can move the rows, so the button is hidden until the next mouse move places it
    // again.
    m_more->hide();
    const State state = m_controller->threadState();
    // The test of selectedPo also covers the dereference in the heading below.
    if (!m_controller->selectedPo() || state == State::none) {
        m_hint->setText(QStringLiteral("Select a PO Number to open chat."));
        m_area->setCurrentWidget(m_hint);
        return;
    }
    if (state == State::loading) {
        m_area->setCurrentIndex(1);
        return;
    }
    if (state == State::failed) {
        m_hint->setText(QStringLiteral("Could not load this chat."));
        m_area->setCurrentWidget(m_hint);
        return;
    }
    if (m_controller->messages().empty()) {
        m_hint->setText(QStringLiteral("No messages to show."));
        m_area->setCurrentWidget(m_hint);
        return;
    }
    m_heading->setText(QStringLiteral("Chat with ") + *m_controller->selectedPo());
    m_list->setLoading(false);
    m_list->setMessages(m_controller->messages());
    m_area->setCurrentWidget(m_thread);
    // Runs on each render that shows the thread, so a thread change brings the view back to the
    // bottom and does not keep an earlier scroll position.
    m_list->view()->scrollToBottom();
}

// Hands the toolbar a full new set of inputs from the current flags, so it has to be called after
// a change to a style flag or to m_sending.
void AdminChatThreadView::renderStyles()
{
    QPointer<AdminChatThreadView> self(this);
    // Order matters: the flag flips first, the composer is then brought to the new value, and the
    // toolbar is redrawn last. For example, a click on bold while m_bold is false sets it to true
    // and makes the whole text bold.
    const auto flip = [this](bool& flag, ChatInlineStyle style) {
        flag = !flag;
        admin_chat_screen_detail::setWholeStyle(m_composer, style, flag);
        renderStyles();
    };
    VendorChatToolbarInputs inputs;
    inputs.showEmoji = false;
    inputs.showAttachment = false;
    inputs.isBold = m_bold;
    inputs.isItalic = m_italic;
    inputs.isUnderline = m_underline;
    inputs.onBold = [this, flip] { flip(m_bold, ChatInlineStyle::bold); };
    inputs.onItalic = [this, flip] { flip(m_italic, ChatInlineStyle::italic); };
    inputs.onUnderline = [this, flip] { flip(m_underline, ChatInlineStyle::underline); };
    // While a message is being sent the toolbar gets no send callback; handleSend checks m_sending
    // as well, because the input bar can also ask to send.
    if (!m_sending)
        inputs.onSend = [self] {
            launch(QStringLiteral("[ADMIN] chat send"), [self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->handleSend();
            });
        };
    m_toolbar->setInputs(inputs);
}

void AdminChatThreadView::setSending(bool sending)
{
    m_sending = sending;
    m_input->setSending(sending, sending ? QStringLiteral("Sending\u2026") : QStringLiteral("Type your message..."));
    renderStyles();
}

// Sends the trimmed text wrapped in the chosen styles. Text of only spaces, or a second request
// while one is under way, ends at once without an error. On success the composer and the three
// style flags are reset; on failure both text and styles stay.
QCoro::Task<void> AdminChatThreadView::handleSend()
{
    const QString text = m_composer->text().trimmed();
    if (text.isEmpty() || m_sending)
        co_return;
    QPointer<AdminChatThreadView> self(this);
    // The markup is made before the wait, so a style clicked during the send does not change the
    // message already on its way.
    const QString wrapped = applyChatFormatting(text, m_bold, m_italic, m_underline);
    m_sendError->hide();
    setSending(true);
    const std::optional<QString> failure = co_await m_controller->sendMessage(wrapped);
    if (!self)
        co_return;
    // Ends the sending state before the outcome is examined, so input is possible again after a
    // failure too.
    setSending(false);
    if (failure) {
        // The text stays in the composer so it can be sent again.
        m_sendError->setText(QStringLiteral("Could not send your message: ") + *failure);
        m_sendError->show();
        co_return;
    }
    m_composer->clear();
    m_bold = m_italic = m_underline = false;
    renderStyles();
}

// Builds a fresh menu for the message with this id, or returns null for an unknown or system
// message. The view owns the menu and deletes the earlier one here, so a pointer from a previous
// call must not be kept.
QMenu* AdminChatThreadView::menuFor(const QString& messageId)
{
    const VendorChatMessage* message = nullptr;
    for (const VendorChatMessage& m : m_controller->messages()) {
        if (m.id == messageId)
            message = &m;
    }
    if (!message || message->isSystem)
        return nullptr;
    delete m_menu;
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("adminChatMessageMenu"));
    QPointer<AdminChatThreadView> self(this);
    QAction* ban = m_menu->addAction(QStringLiteral("Ban User"));
    ban->setData(QStringLiteral("ban"));
    // A sender who cannot be banned still gets the entry, but disabled.
    ban->setEnabled(m_controller->canBan(*message));
    // The action may be triggered after the controller's messages have changed, so it works on its
    // own copy instead of the pointer found above.
    const VendorChatMessage copy = *message;
    connect(ban, &QAction::triggered, this, [self, copy] {
        launch(QStringLiteral("[ADMIN] chat ban"), [self, copy]() -> QCoro::Task<void> {
            if (self)
                co_await self->handleBan(copy);
        });
    });
    QAction* remove = m_menu->addAction(QStringLiteral("Delete Message"));
    remove->setData(QStringLiteral("delete"));
    const QString id = message->id;
    connect(remove, &QAction::triggered, this, [self, id] {
        launch(QStringLiteral("[ADMIN] chat delete"), [self, id]() -> QCoro::Task<void> {
            if (self)
                co_await self->handleDelete(id);
        });
    });
    return m_menu;
}

// Asks first, then deletes. The id is taken by value because the coroutine needs it after the
// dialog, when the caller's string may be gone. Success shows no dialog; only a failure is
// reported.
QCoro::Task<void> AdminChatThreadView::handleDelete(QString messageId)
{
    if (!m_controller->currentChannel())
        co_return;
    QPointer<AdminChatThreadView> self(this);
    std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
    const std::optional<bool> go = co_await showAdminDialog<bool>(
        this, std::move(answers), QStringLiteral("Delete this message for everyone in this chat? It cannot be undone."),
        QStringLiteral("Delete Message"));
    // A dialog closed without an answer gives no value and counts as "No".
    if (!self || !go.value_or(false))
        co_return;
    const std::optional<QString> failure = co_await m_controller->deleteMessage(messageId);
    if (!self || !failure)
        co_return;
    const AdminActionResult failed{false, QStringLiteral("Could Not Delete Message"), *failure};
    co_await showAdminMessage(this, failed);
}

QCoro::Task<void> AdminChatThreadView::handleBan(VendorChatMessage message)
{
    // Copied before the question is asked, so the ban applies to the chat the question was about
    // even if the selection changes while the dialog is open.
    const std::optional<AdminChatChannel> channel = m_controller->currentChannel();
    if (!channel || !message.senderUserId || message.senderUserId->isEmpty())
        co_return;
    QPointer<AdminChatThreadView> self(this);
    const QString who = message.senderName.value_or(QStringLiteral("this user"));
    std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
    const std::optional<bool> go = co_await showAdminDialog<bool>(
        this, std::move(answers),
        QStringLiteral("Stop ") + who + QStringLiteral(" from posting in this chat? They'll still be able to read it. Continue?"));
    if (!self || !go.value_or(false))
        co_return;
    const ChatModerationResult result = co_await m_controller->banSender(channel->channelId, *message.senderUserId);
    if (!self)
        co_return;
    // The result holds either a message or a failure, and both are shown, unlike a delete, which
    // stays quiet when it works.
    const auto* ok = std::get_if<ChatModerationMessage>(&result);
    const AdminActionResult outcome = ok ? AdminActionResult{true, QStringLiteral("User Banned"), ok->message}
                                         : AdminActionResult{false, QStringLiteral("Could Not Ban User"),
                                                             std::get<ChatModerationFailure>(result).message};
    co_await showAdminMessage(this, outcome);
}

// Puts the "more" button beside the bubble under the mouse and remembers that message for the
// click. It hides the button when there is no message at that point, when it is a system message,
// or when the delegate cannot give the bubble's layout.
void AdminChatThreadView::placeMoreButton(const QPoint& at)
{
    QListView* view = m_list->view();
    const QModelIndex index = view->indexAt(at);
    const VendorChatMessage* message = m_list->model()->messageAt(index.row());
    auto* delegate = qobject_cast<VendorChatBubbleDelegate*>(view->itemDelegate());
    if (!message || message->isSystem || !delegate) {
        m_more->hide();
        return;
    }
    const QRect row = view->visualRect(index);
    // The delegate lays the bubble out relative to its row, so it is moved by the row's corner to
    // get viewport coordinates.
    const QRect bubble = delegate->layoutFor(*message, row.width()).bubble.translated(row.topLeft());
    const int size = scaledPx(18, UiScale::of(this));
    m_more->setFixedSize(size, size);
    // Beside the bubble, on the side away from the list's edge.
    const int x = message->isMine ? bubble.left() - size - 2 : bubble.right() + 2;
    // Keeps the button inside the viewport when the bubble leaves no room. With a size of 18, a
    // viewport 220 wide and a bubble ending at 209, x would be 211 and is cut to 202.
    m_more->move(std::clamp(x, 0, view->viewport()->width() - size), bubble.top());
    m_moreMessageId = message->id;
    m_more->show();
    m_more->raise();
}

// Serves two watched objects: the PO editor, whose keys go to the popup first, and the list's
// viewport, for hovering and right clicks. Mouse moves and leaves are passed on, so the list still
// gets its own handling.
bool AdminChatThreadView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_poField->editor() && event->type() == QEvent::KeyPress) {
        if (m_popup->handleKey(static_cast<QKeyEvent*>(event)->key()))
            return true;
    }
    if (watched == m_list->view()->viewport()) {
        if (event->type() == QEvent::MouseMove)
            placeMoreButton(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave && !m_more->underMouse())
            m_more->hide();
        else if (event->type() == QEvent::ContextMenu) {
            auto* context = static_cast<QContextMenuEvent*>(event);
            const QModelIndex index = m_list->view()->indexAt(context->pos());
            if (const VendorChatMessage* m = m_list->model()->messageAt(index.row())) {
                if (QMenu* menu = menuFor(m->id))
                    menu->popup(context->globalPos());
            }
            // The context menu event is consumed even when no menu opens, for instance over a
            // system message.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

AdminChatsView::AdminChatsView(ChatAdminService service, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("adminChats"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(new AdminPageTitle(QStringLiteral("Chats"), this));
    m_thread = new AdminChatThreadView(std::move(service), this);
    layout->addWidget(m_thread, 1);
}

// The service is read from the container when the route is built, not at registration, and the new
// view is handed to the shell page without a parent.
void registerAdminChatScreens(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-chats"), [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
        ProviderContainer& container = *context.container;
        auto* view = new AdminChatsView(container.read(chatAdminServiceProvider));
        return adminShellPage(match, context, view);
    });
}

} // namespace ferrolyn
