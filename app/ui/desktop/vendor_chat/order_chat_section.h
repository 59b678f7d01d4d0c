#pragma once

// The chat under the ledgers of order management: picks the selected order's
// chat thread, turns its messages into bubbles for `VendorChatPanel` and hands
// the panel's actions to the thread. Shows nothing for an unclaimed or
// cancelled order.

#include "core/providers/provider.h"
#include "features/chat/chat_thread.h"
#include "ui/desktop/vendor_chat/vendor_chat_panel.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace ferrolyn {

struct OrderManagementSelectedOrderDetail;

// The chat reference of an order: its buyer PO number, else "S" and the seller
// PO number without its first character; none for an unclaimed or cancelled order.
std::optional<QString> orderChatReference(const OrderManagementSelectedOrderDetail& detail);
// "PO#:" + reference, and for a seller " (" + own PO number + ")".
VendorChatParticipant orderChatParticipant(const OrderManagementSelectedOrderDetail& detail, const QString& reference,
                                           bool isSeller);
// "Feb 3, 2025 2:05pm" in local time.
QString formatChatTimestamp(const QDateTime& time);
// One message's bubble for the signed-in user `myId`.
VendorChatMessage orderChatBubble(const ChatMessageModel& m, const QString& myId);
// The panel's inputs for a thread value (actions not included).
VendorChatPanelInputs orderChatPanelState(const VendorChatParticipant& participant, const ChatThreadValue& value,
                                          const QString& myId);
// The file picker: no type filter; the size is checked before the file is read, off the UI thread.
QCoro::Task<ChatFilePick> pickChatAttachment();

class OrderChatSection : public QWidget {
    Q_OBJECT
public:
    explicit OrderChatSection(ProviderContainer& container, QWidget* parent = nullptr);
    ~OrderChatSection() override;

    VendorChatPanel* panel() const { return m_panel; }
    const std::optional<QString>& reference() const { return m_reference; }

private:
    void recompute();
    void refreshPanel();

    ProviderContainer& m_container;
    QPointer<ProviderContainer> m_guarded;
    struct Subscriptions;
    std::unique_ptr<Subscriptions> m_subs;
    std::optional<QString> m_reference;
    VendorChatParticipant m_participant;
    QWidget* m_holder = nullptr;
    VendorChatPanel* m_panel = nullptr;
    // Bubbles already made, by message object.
    QHash<const ChatMessageModel*, VendorChatMessage> m_bubbles;
};

// Puts the section into order management's chat slot.
OrderChatSection* placeOrderChatSection(ProviderContainer& container, QWidget* slot);

} // namespace ferrolyn
