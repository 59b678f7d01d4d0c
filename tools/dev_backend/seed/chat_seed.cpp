// Seeded order chats: a channel on every claimed order of the demo parties.
// The first holds more than 50 messages with bold and italic text, an
// attachment, likes, a moderator line and a system line; the second is
// read-only; the third is a 5,000-message thread for load tests; closed and
// cancelled orders get closed channels. Dated relative to the seeding time.

#include "server/backend.h"
#include "server/chat_store.h"
#include "server/pdf_writer.h"
#include "server/storage_objects.h"

#include <QDateTime>
#include <QUuid>

namespace ferrolyn::devbackend {

namespace chat_seed_detail {

constexpr int kLoadThreadMessages = 5000;

// Entries are markup text, and conversation() picks them with a fixed modulo of 6. Both line
// arrays therefore need at least six entries: a shorter one would be read past its end, and a
// seventh line would not show up until that modulo changes too.
const char* const kBuyerLines[] = {
    "Hi, can you confirm the <b>delivery date</b> for this order?",
    "We need the plates <i>cut to length</i> if possible.",
    "Thanks, that works for us.",
    "Could you send the mill certs with the shipment?",
    "Please call the receiving dock <b>before</b> you arrive.",
    "Is the <b><i>A36</i></b> grade confirmed for all lines?",
};
const char* const kSellerLines[] = {
    "Confirmed, we can deliver on the requested date.",
    "Yes, <b>cut to length</b> is included at no extra charge.",
    "Mill certs will travel with the driver.",
    "Our truck will call <i>30 minutes</i> ahead.",
    "All lines are A36, <u>certified</u>.",
    "Noted &amp; scheduled.",
};

// The random id differs on each call, so callers use the returned row to link messages and files
// to the channel. createdAt is in seconds here, whereas message times are in milliseconds.
ChatChannelRow makeChannel(ChatStore& chats, const OrderRow& order, const QString& status)
{
    ChatChannelRow row;
    row.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    row.referenceId = order.buyerPoNumber;
    row.orderId = order.id;
    row.status = status;
    row.createdAt = QDateTime::currentSecsSinceEpoch();
    return chats.createChannel(row);
}

// Builds the rows in memory, oldest first, and leaves storing them to the caller, which can still
// edit single rows by index. Even indices are the buyer's, odd ones the seller's. The newest row
// lies one step before endMs: with count 6 the rows run from 42 to 7 minutes before it.
std::vector<ChatMessageRow> conversation(const ChatChannelRow& channel, qint64 buyerId, qint64 sellerId, int count,
                                         qint64 endMs)
{
    std::vector<ChatMessageRow> rows;
    rows.reserve(size_t(count));
    const qint64 step = 7 * 60 * 1000;
    for (int i = 0; i < count; ++i) {
        ChatMessageRow m;
        m.channelId = channel.id;
        const bool buyer = i % 2 == 0;
        m.senderUserId = buyer ? buyerId : sellerId;
        m.role = buyer ? QStringLiteral("buyer") : QStringLiteral("seller");
        const auto& lines = buyer ? kBuyerLines : kSellerLines;
        m.text = QString::fromUtf8(lines[(i / 2) % 6]);
        m.createdAtMs = endMs - qint64(count - i) * step;
        rows.push_back(std::move(m));
    }
    return rows;
}

} // namespace chat_seed_detail

// Reads the users and orders from the backend, so both must be seeded before this runs.
void seedChats(Backend& backend, ChatStore& chats)
{
    using namespace chat_seed_detail;
    const auto admin = backend.store().userByEmail(demoAccountOfKind(QStringLiteral("admin")).email);
    std::vector<OrderRow> orders = backend.orders().list(OrderListFilter{});
    // Slots are handed out in loop order, so sorting by id ties the special channels to the lowest
    // order ids, whatever order list() returns.
    std::sort(orders.begin(), orders.end(), [](const OrderRow& a, const OrderRow& b) { return a.id < b.id; });
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    int active = 0;
    for (const OrderRow& order : orders) {
        if (order.sellerCompanyId == 0 || order.sellerUserId == 0)
            continue;
        const bool closed = order.status == kOrderCancelled || order.status == kOrderClosed || order.closed;
        if (closed) {
            ChatChannelRow channel = makeChannel(chats, order, QStringLiteral("closed"));
            auto rows = conversation(channel, order.buyerId, order.sellerUserId, 6, now - 86400000LL);
            chats.addMessages(rows);
            continue;
        }
        // Counts open, claimed orders only. If order 1 is unclaimed, 2 open, 3 cancelled, and 4
        // and 5 open, then orders 2, 4 and 5 get slots 0, 1 and 2.
        const int slot = active++;
        if (slot == 1) {
            ChatChannelRow channel = makeChannel(chats, order, QStringLiteral("read_only"));
            auto rows = conversation(channel, order.buyerId, order.sellerUserId, 12, now - 3600000LL);
            chats.addMessages(rows);
            continue;
        }
        ChatChannelRow channel = makeChannel(chats, order, QStringLiteral("active"));
        // Slot 0 needs at least 31 rows because rows up to index 30 are edited by fixed position
        // below. At seven minutes a step, 56 messages reach back under seven hours and 5,000 a
        // little over 24 days.
        const int count = slot == 2 ? kLoadThreadMessages : 56;
        std::vector<ChatMessageRow> rows = conversation(channel, order.buyerId, order.sellerUserId, count, now - 600000LL);
        if (slot == 0) {
            // Likes on a few, a moderator line, a system line and an attachment.
            rows[3].likes = {QString::number(order.buyerId)};
            rows[10].likes = {QString::number(order.buyerId), QString::number(order.sellerUserId)};
            // Without an admin account, row 20 simply stays an ordinary buyer message.
            if (admin) {
                rows[20].senderUserId = admin->id;
                rows[20].role = QStringLiteral("moderator");
                rows[20].text = QStringLiteral("Moderator: please keep pricing discussions in the order itself.");
            }
            // A system line has no author, so the sender is 0, and both the role and the content
            // type are changed from those of a buyer message.
            rows[30].role = QStringLiteral("system");
            rows[30].contentType = QStringLiteral("system");
            rows[30].senderUserId = 0;
            rows[30].text = QStringLiteral("The seller updated the delivery date.");
            const QString path = channel.id + QStringLiteral("/seed/Mill Certificate.pdf");
            const QByteArray pdf = exportPdf(Json{{"document", "Mill Certificate"}, {"po", toStd(order.buyerPoNumber)}},
                                             Json::array());
            // The object is stored under the same path that the message row carries below; the two
            // must stay equal for the attachment to be found.
            writeObject(backend.store(), backend.dataDir(), kChatAttachmentsBucket, path, pdf,
                        QStringLiteral("application/pdf"), 0);
            // With 56 rows this is index 53, an odd one, so the certificate comes from the seller,
            // dated about 31 minutes before seeding.
            ChatMessageRow& file = rows[rows.size() - 3];
            file.filePath = path;
            file.fileName = QStringLiteral("Mill Certificate.pdf");
            file.fileSize = pdf.size();
            file.mimeType = QStringLiteral("application/pdf");
            file.text = QStringLiteral("Here is the <b>mill certificate</b>.");
        }
        chats.addMessages(rows);
    }
}

} // namespace ferrolyn::devbackend
