/*
 * Follows the selected order, its detail and the signed-in user, and shows the matching chat
 * thread in one panel. A change in any of these three runs recompute(), which works out the chat
 * reference and swaps the thread subscription when that reference differs. It ends in
 * refreshPanel(), which also runs on each change of the thread and builds the panel's inputs anew.
 * The free functions turn order and chat data into panel values and keep no state. The panel's
 * actions look up their thread when they run, because the thread or the container may be gone by
 * then.
 */
#include "ui/desktop/vendor_chat/order_chat_section.h"

#include "core/async/async.h"
#include "core/platform/file_dialogs.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/chat/chat_attachment_upload.h"
#include "features/order_management/providers/order_management_detail_providers.h"
#include "features/order_management/providers/order_management_selection.h"
#include "ui/desktop/hover_video/hover_video_overlay.h"

#include <QVBoxLayout>

namespace ferrolyn {

namespace order_chat_section_detail {

// Fixed English names, so the label does not follow the system's locale. Indexed by month number
// minus one.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool userIsSeller(ProviderContainer& container)
{
    const auto& user = container.read(currentUserProvider).state();
    return user && user->isSeller();
}

QString userIdText(ProviderContainer& container)
{
    const auto& user = container.read(currentUserProvider).state();
    // Without a signed-in user the id is "0", not an empty string.
    return QString::number(user ? user->userId : 0);
}

} // namespace order_chat_section_detail

namespace ocs = order_chat_section_detail;

std::optional<QString> orderChatReference(const OrderManagementSelectedOrderDetail& detail)
{
    if (detail.counterpartyName.isEmpty() || detail.isCanceled)
        return std::nullopt;
    if (!detail.buyerPoNumber.isEmpty())
        return detail.buyerPoNumber;
    // Reached only when there is no buyer PO number. A seller number "P1042" gives "S1042": the
    // first character is replaced, whatever it is.
    if (detail.sellerPoNumber && !detail.sellerPoNumber->isEmpty())
        return QStringLiteral("S") + detail.sellerPoNumber->mid(1);
    return std::nullopt;
}

VendorChatParticipant orderChatParticipant(const OrderManagementSelectedOrderDetail& detail, const QString& reference,
                                           bool isSeller)
{
    VendorChatParticipant p;
    p.title = QStringLiteral("PO#:") + reference;
    const QString own = detail.sellerPayloadPoNumber();
    // The own number is added to the title only for sellers, so the title depends on the role and
    // must be rebuilt when the user changes.
    if (isSeller && !own.isEmpty())
        p.title += QStringLiteral(" (") + own + QStringLiteral(")");
    p.companyName = detail.counterpartyCompanyName;
    p.personName = detail.counterpartyName;
    return p;
}

QString formatChatTimestamp(const QDateTime& time)
{
    // An invalid time has month 0, which would index kMonths at -1 below, so it gives an empty
    // label instead.
    if (!time.isValid())
        return {};
    const QDateTime local = time.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    // Hours 0 and 12 both show as 12: 00:05 becomes 12:05am, 12:05 becomes 12:05pm and 14:05
    // becomes 2:05pm.
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QString::fromLatin1(ocs::kMonths[d.month() - 1]) + QLatin1Char(' ') + QString::number(d.day())
           + QStringLiteral(", ") + QString::number(d.year()) + QLatin1Char(' ') + QString::number(hour12)
           + QLatin1Char(':') + QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0'))
           + (t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

VendorChatMessage orderChatBubble(const ChatMessageModel& m, const QString& myId)
{
    VendorChatMessage b;
    b.id = m.id;
    b.text = m.text.value_or(QString());
    b.isMine = m.senderUserId == myId;
    b.timeLabel = formatChatTimestamp(m.createdAt);
    b.isModerator = m.role == QLatin1String("moderator");
    // Either the content type or the role is enough to mark a system message.
    b.isSystem = m.contentType == QLatin1String("system") || m.role == QLatin1String("system");
    b.attachmentUrl = m.attachmentUrl;
    b.fileName = m.fileName;
    b.isPending = m.isPending;
    b.likeCount = int(m.likes.size());
    b.likedByMe = !myId.isEmpty() && m.likes.contains(myId);
    return b;
}

// Loading and error return early, with just the participant and their own flag or text set. Only
// the data state goes on to messages, typing and composing.
VendorChatPanelInputs orderChatPanelState(const VendorChatParticipant& participant, const ChatThreadValue& value,
                                          const QString& myId)
{
    VendorChatPanelInputs in;
    in.participant = participant;
    switch (value.status) {
    case ChatThreadStatus::loading:
        in.isLoading = true;
        return in;
    case ChatThreadStatus::error:
        in.statusText = QStringLiteral("Could not load chat.");
        return in;
    case ChatThreadStatus::data:
        break;
    }
    const ChatThreadState& s = value.data;
    in.messages.reserve(s.messages.size());
    for (const ChatMessagePtr& m : s.messages)
        in.messages.push_back(orderChatBubble(*m, myId));
    // A thread error takes the status line ahead of the read-only notice. It does not affect
    // canCompose, which depends on the channel alone.
    if (s.error)
        in.statusText = s.error;
    else if (s.channel.isReadOnly)
        in.statusText = s.channel.status == QLatin1String("closed") ? QStringLiteral("This chat is closed.")
                                                                     : QStringLiteral("This chat is read-only.");
    in.canCompose = !s.channel.isReadOnly;
    if (s.typingRole)
        in.typingText = QStringLiteral("Typing\u2026");
    in.isSending = s.isSending;
    return in;
}

QCoro::Task<ChatFilePick> pickChatAttachment()
{
    const std::optional<PickedFile> picked = co_await FileDialogs::pickFile();
    // A cancelled dialog gives an empty pick with no error text, so it can be told apart from a
    // file that could not be read.
    if (!picked)
        co_return ChatFilePick{};
    const ChatFileRead read = co_await readChatAttachmentFile(picked->path());
    if (const auto* error = std::get_if<QString>(&read))
        co_return ChatFilePick{std::nullopt, *error};
    PickedChatFile file = std::get<PickedChatFile>(read);
    // The name and the MIME type both come from the name the picker reports, not from the path
    // that was read.
    file.fileName = picked->name();
    file.mimeType = guessChatMimeType(picked->name());
    co_return ChatFilePick{std::move(file), QString()};
}

// Defined here so that the header can leave out the provider types. The section's destructor must
// therefore stay in this file, where unique_ptr sees the complete type.
struct OrderChatSection::Subscriptions {
    ProviderSubscription<SelectedOrderManagementIdNotifier> selection;
    ProviderSubscription<OrderManagementSelectedOrderDetailNotifier> detail;
    ProviderSubscription<ValueNotifier<std::optional<PostLoginUser>>> user;
    ProviderSubscription<ChatThreadNotifier> thread;
    // Kept apart from the subscription because the thread changes during the section's life, and
    // the old connection must be cut by hand each time.
    QMetaObject::Connection threadConnection;
};

OrderChatSection::OrderChatSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_guarded(&container), m_subs(std::make_unique<Subscriptions>())
{
    setObjectName(QStringLiteral("orderChatSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_panel = new VendorChatPanel(VendorChatPanelInputs{});
    m_holder = new HoverVideoTarget(container,
                                    ocs::userIsSeller(container) ? QStringLiteral("om-chat-seller") : QStringLiteral("om-chat-buyer"),
                                    m_panel, this);
    column->addWidget(m_holder);
    m_holder->hide();
    m_subs->selection = container.watch(selectedOrderManagementIdProvider);
    m_subs->detail = container.watch(orderManagementSelectedOrderDetailProvider);
    m_subs->user = container.watch(currentUserProvider);
    connect(&m_subs->selection.get(), &NotifierBase::changed, this, [this] { recompute(); });
    connect(&m_subs->detail.get(), &NotifierBase::changed, this, [this] { recompute(); });
    connect(&m_subs->user.get(), &NotifierBase::changed, this, [this] { recompute(); });
    // The connections report later changes only, so the first state is taken here. The panel, the
    // holder and the three subscriptions must all exist by now.
    recompute();
}

OrderChatSection::~OrderChatSection()
{
    // The members are destroyed after this body, while the QObject base still holds its
    // connections. Cutting this one first keeps a late thread signal from running refreshPanel()
    // on a section that is being torn down.
    if (m_subs)
        disconnect(m_subs->threadConnection);
}

void OrderChatSection::recompute()
{
    // m_container is a plain reference and cannot show that the container is gone; the QPointer to
    // the same object can.
    if (!m_guarded)
        return;
    const SelectedOrderDetailState& state = m_subs->detail->state();
    std::optional<QString> reference;
    const auto* detail = state.detail.hasData() ? state.detail.value.get() : nullptr;
    // Needs both loaded detail and a selected id, so detail left over after the selection is
    // cleared shows no chat.
    if (detail && m_subs->selection->state())
        reference = orderChatReference(*detail);
    const bool seller = ocs::userIsSeller(m_container);
    // Only a different reference swaps the thread. If the detail reloads with the same reference,
    // the subscription and the cached bubbles stay and only the participant is updated.
    if (reference != m_reference) {
        // Disconnect before the reset, so that nothing the old thread emits while it is let go
        // reaches this section.
        disconnect(m_subs->threadConnection);
        m_subs->thread.reset();
        // The keys are pointers to the old thread's messages, so they mean nothing for the next
        // thread.
        m_bubbles.clear();
        m_reference = reference;
        if (reference) {
            m_subs->thread = m_container.watch(chatThreadProvider(*reference));
            m_subs->threadConnection =
                connect(&m_subs->thread.get(), &NotifierBase::changed, this, [this] { refreshPanel(); });
        }
    }
    if (reference && detail)
        m_participant = orderChatParticipant(*detail, *reference, seller);
    m_holder->setVisible(reference.has_value());
    refreshPanel();
}

void OrderChatSection::refreshPanel()
{
    // Without a reference the holder is already hidden, so the panel keeps its last inputs unseen.
    if (!m_reference || !m_subs->thread)
        return;
    ChatThreadNotifier& thread = m_subs->thread.get();
    const QString me = ocs::userIdText(m_container);
    VendorChatPanelInputs in;
    const ChatThreadValue& value = thread.state();
    if (value.hasData()) {
        // Reuse the bubbles of messages that did not change.
        in = orderChatPanelState(m_participant, ChatThreadValue{ChatThreadStatus::loading, {}, {}}, me);
        // The loading value was passed only to get inputs with the participant filled in, so its
        // flag is taken back here.
        in.isLoading = false;
        const ChatThreadState& s = value.data;
        // Filled from the current messages only and then swapped in, which drops the bubbles of
        // messages that have left the thread.
        QHash<const ChatMessageModel*, VendorChatMessage> next;
        next.reserve(qsizetype(s.messages.size()));
        in.messages.reserve(s.messages.size());
        for (const ChatMessagePtr& m : s.messages) {
            const auto hit = m_bubbles.constFind(m.get());
            VendorChatMessage bubble = hit != m_bubbles.constEnd() ? *hit : orderChatBubble(*m, me);
            // These two fields depend on the user as well as the message, so they are set again
            // even on a reused bubble.
            bubble.isMine = m->senderUserId == me;
            bubble.likedByMe = !me.isEmpty() && m->likes.contains(me);
            // The map gets its copy before the bubble is moved into the inputs; the other way
            // round it would store a moved-from value.
            next.insert(m.get(), bubble);
            in.messages.push_back(std::move(bubble));
        }
        m_bubbles = std::move(next);
        // Runs the same rules for status, composing and typing on a copy of the state without
        // messages, so no bubble is built twice.
        VendorChatPanelInputs flags = orderChatPanelState(m_participant, ChatThreadValue{ChatThreadStatus::data, ChatThreadState{s.channel, {}, s.typingRole, s.isSending, s.error}, {}}, me);
        in.statusText = flags.statusText;
        in.canCompose = flags.canCompose;
        in.typingText = flags.typingText;
        in.isSending = flags.isSending;
    } else {
        in = orderChatPanelState(m_participant, value, me);
    }
    // Actions are set only once the thread has data, so a loading or failed chat gets none.
    if (value.hasData()) {
        QPointer<ProviderContainer> container = m_guarded;
        const QString reference = *m_reference;
        // Captures the reference, not the thread, so an action stays with the order it was built
        // for even if another is selected meanwhile. It gives nullptr when the container or that
        // thread no longer exists.
        const auto threadOf = [container, reference]() -> ChatThreadNotifier* {
            if (!container || !container->exists(chatThreadProvider(reference)))
                return nullptr;
            return &container->read(chatThreadProvider(reference));
        };
        in.onSendText = [threadOf](QString html) -> QCoro::Task<bool> {
            ChatThreadNotifier* t = threadOf();
            if (!t)
                co_return false;
            co_return co_await t->sendText(html);
        };
        in.onSendAttachment = [threadOf](QString html, PickedChatFile file) -> QCoro::Task<bool> {
            ChatThreadNotifier* t = threadOf();
            if (!t)
                co_return false;
            // An empty text box means no caption at all, rather than an empty one.
            std::optional<QString> caption = html.isEmpty() ? std::nullopt : std::optional<QString>(html);
            co_return co_await t->sendAttachment(file.bytes, caption, file.fileName, file.mimeType);
        };
        in.pickAttachment = [] { return pickChatAttachment(); };
        in.onToggleLike = [threadOf](QString messageId) {
            if (ChatThreadNotifier* t = threadOf())
                launchDetached(QStringLiteral("chat like"), t->toggleLike(std::move(messageId)));
        };
        in.onTyping = [threadOf] {
            if (ChatThreadNotifier* t = threadOf())
                t->notifyTyping();
        };
    }
    m_panel->setInputs(std::move(in));
}

// Reuses the slot's layout if it has one, else gives it a column without margins. The slot becomes
// the section's parent and deletes it. A null slot gives nullptr.
OrderChatSection* placeOrderChatSection(ProviderContainer& container, QWidget* slot)
{
    if (!slot)
        return nullptr;
    auto* layout = slot->layout();
    if (!layout) {
        auto* column = new QVBoxLayout(slot);
        column->setContentsMargins(0, 0, 0, 0);
        layout = column;
    }
    auto* section = new OrderChatSection(container, slot);
    layout->addWidget(section);
    return section;
}

} // namespace ferrolyn
