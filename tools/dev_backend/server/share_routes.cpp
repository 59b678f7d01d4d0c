// Shares by e-mail: price shares and draft (quote) shares. Nothing is mailed
// here: each accepted share goes to the outbox, which its sender can read back
// (the price shares since the backend started, the draft shares per user).
// A draft share's recipients travel as one text joined by ";"; they are checked
// here as well as in the client.

#include "server/backend.h"

#include <QDateTime>
#include <QSet>

namespace ferrolyn::devbackend {

namespace share_routes_detail {

const QString kDrafts = QStringLiteral("drafts");
const QString kShares = QStringLiteral("draft_shares");
const QString kPriceShare = QStringLiteral("buyer/share-product-price");
// A guard against abuse: the most recipients one share may name.
constexpr std::size_t kMaxRecipients = 50;
constexpr std::size_t kMaxKeptShares = 500;
constexpr qsizetype kMaxAddressLength = 254;

HttpError badRecipients(const QString& message)
{
    return HttpError(400, QStringLiteral("validation_failed"), message);
}

// One address: a local part and a domain around the last "@"; no control
// characters, and blanks, "," and ";" only inside a quoted local part.
bool plausibleAddress(const QString& address)
{
    if (address.isEmpty() || address.size() > kMaxAddressLength)
        return false;
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    if (at <= 0 || at == address.size() - 1)
        return false;
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    const bool quoted = local.size() >= 3 && local.startsWith(QLatin1Char('"')) && local.endsWith(QLatin1Char('"'));
    for (const QChar c : address)
        if (c.category() == QChar::Other_Control)
            return false;
    auto plainPart = [](const QString& part) {
        for (const QChar c : part)
            if (c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('"'))
                return false;
        return true;
    };
    return (quoted || plainPart(local)) && plainPart(domain) && domain.contains(QLatin1Char('.'));
}

// "to_email" as 1 to kMaxRecipients distinct addresses joined by ";" without blanks.
QStringList recipientList(const Json& body)
{
    const auto it = body.find("to_email");
    if (it == body.end() || !it->is_string())
        throw badRecipients(QStringLiteral("to_email must be the addresses joined by \";\"."));
    const QString joined = fromStd(it->get<std::string>());
    if (joined.isEmpty())
        throw badRecipients(QStringLiteral("to_email names no recipient."));
    const QStringList given = joined.split(QLatin1Char(';'));
    if (std::size_t(given.size()) > kMaxRecipients)
        throw badRecipients(QStringLiteral("A share may name at most %1 recipients.").arg(kMaxRecipients));
    QStringList out;
    QSet<QString> seen;
    for (const QString& address : given) {
        if (address != address.trimmed() || !plausibleAddress(address))
            throw badRecipients(QStringLiteral("to_email must hold e-mail addresses."));
        if (seen.contains(address.toLower()))
            throw badRecipients(QStringLiteral("to_email names a recipient twice."));
        seen.insert(address.toLower());
        out << address;
    }
    return out;
}

Json contentOf(const Json& body)
{
    const Json content = body.value("email_content", Json());
    if (!content.is_null() && !content.is_string())
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("email_content must be a text."));
    return content;
}

QString listKey(qint64 userId)
{
    return kShares + QLatin1Char(':') + QString::number(userId);
}

Json storedShares(Backend& backend, qint64 userId)
{
    const Json stored = backend.store().metaJson(listKey(userId)).value_or(Json::array());
    return stored.is_array() ? stored : Json::array();
}

Reply shareDraft(Backend& backend, Request& request)
{
    const Caller caller = backend.sessions().require(request);
    const Json body = parseJsonObject(request);
    const QString id = requiredText(body, "id");
    requireKeys(body, {"email_content"});
    // Another user's draft is as missing as no draft.
    const auto owner = backend.store().rowOwner(kDrafts, id);
    if (!owner || *owner != caller.userId)
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("Draft not found."));
    const QStringList recipients = recipientList(body);
    const Json content = contentOf(body);
    Json stored = storedShares(backend, caller.userId);
    stored.push_back(Json{{"id", toStd(id)},
                          {"to_email", toStd(recipients.join(QLatin1Char(';')))},
                          {"email_content", content},
                          {"at", toStd(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))}});
    while (stored.size() > kMaxKeptShares)
        stored.erase(stored.begin());
    backend.store().setMeta(listKey(caller.userId), QString::fromUtf8(dumpJson(stored)));
    return Reply::json(Json{{"success", true}});
}

} // namespace share_routes_detail

void addShareRoutes(Router& router, Backend& backend)
{
    namespace d = share_routes_detail;
    Backend* b = &backend;
    router.add("POST", kFunctionsPath + QStringLiteral("buyer/drafts/share"), [b](Request& request) { return d::shareDraft(*b, request); });
    router.add("GET", kFunctionsPath + QStringLiteral("buyer/drafts/share"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        return Reply::json(Json{{"data", d::storedShares(*b, caller.userId)}});
    });

    // One price share names one recipient (the client sends one per address).
    auto outbox = std::make_shared<std::vector<std::pair<qint64, Json>>>();
    router.add("POST", kFunctionsPath + d::kPriceShare, [b, outbox](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json body = parseJsonObject(request);
        const auto to = body.find("to_email");
        if (to == body.end() || !to->is_string() || !d::plausibleAddress(fromStd(to->get<std::string>()).trimmed()))
            throw d::badRecipients(QStringLiteral("to_email must be one e-mail address."));
        requireKeys(body, {"email_content", "products", "zipcode", "order_size"});
        // "price_nton" only for the Duvanel tenant.
        requireKeysOfEach(body, "products",
                          {"product_id", "product_description", "price_ft", "price_lb", "price_cwt", "price_pc",
                           "price_share_type"});
        d::contentOf(body);
        b->store().record(d::kPriceShare, caller.userId, body);
        outbox->emplace_back(caller.userId, body);
        while (outbox->size() > d::kMaxKeptShares * 10)
            outbox->erase(outbox->begin());
        return Reply::json(Json{{"data", Json{{"success", true}}}});
    });
    router.add("GET", kFunctionsPath + d::kPriceShare, [b, outbox](Request& request) {
        const Caller caller = b->sessions().require(request);
        Json list = Json::array();
        for (const auto& [userId, body] : *outbox)
            if (userId == caller.userId)
                list.push_back(body);
        return Reply::json(Json{{"data", list}});
    });
}

} // namespace ferrolyn::devbackend
