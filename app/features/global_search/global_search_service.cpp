/*
 * Posts a search term to the server, opens the encrypted text that comes back and turns its rows
 * into hits grouped by category. Control runs from search through fetchSealed to
 * openGlobalSearchReply, which decrypts, parses the JSON, stops on a server error and hands the
 * object to parseGlobalSearchResults. One table of reply keys decides both which rows become hits
 * and which keys the debug log marks as unmapped. Failures leave as exceptions, so a caller gets
 * either a complete result or none.
 */
#include "features/global_search/global_search_service.h"

#include "core/encryption/crypto_routines.h"
#include "core/network/network_providers.h"
#include "core/utils/fast_json.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <initializer_list>

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcGlobalSearchService, "ferrolyn.search.service")

namespace global_search_service_detail {

struct CategoryBuckets {
    GlobalSearchCategory category;
    // An initializer_list does not own its elements. The names stay valid because kBuckets itself
    // is initialised with them and has static lifetime.
    std::initializer_list<const char*> keys;
};

// Rows of the keys in one list are appended in list order, so "instant_pricing" rows come before
// "pricing" rows, with no removal of duplicates. The two empty lists still matter: they give their
// categories an empty entry in the parsed results.
const std::array<CategoryBuckets, 6> kBuckets{{
    {GlobalSearchCategory::previewOrder, {}},
    {GlobalSearchCategory::claimOrder, {}},
    {GlobalSearchCategory::pricing, {"instant_pricing", "pricing"}},
    {GlobalSearchCategory::quote, {"quote"}},
    {GlobalSearchCategory::purchase, {"purchasing", "purchase"}},
    {GlobalSearchCategory::order, {"order_management", "seller_orders", "order"}},
}};

bool isKnownBucket(const std::string& key)
{
    for (const CategoryBuckets& c : kBuckets) {
        for (const char* k : c.keys) {
            if (key == k)
                return true;
        }
    }
    return false;
}

const char* typeName(const Json& value)
{
    return value.type_name();
}

// A text field: its text, none when absent or null; another type fails the parse.
std::optional<QString> textField(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return std::nullopt;
    // The exception is not caught per row, so one field of the wrong type, such as a numeric "id",
    // fails the whole reply.
    if (!it->is_string())
        throw GlobalSearchParseError(QStringLiteral("search row: \"%1\" is %2, not a text")
                                         .arg(QLatin1String(key), QLatin1String(it->type_name())));
    return fromStd(it->get_ref<const std::string&>());
}

bool holds(const QString& text, const QString& needle)
{
    return text.contains(needle, Qt::CaseInsensitive);
}

// The first field (text form) holding the term.
std::optional<QString> firstFieldHolding(const Json& row, std::initializer_list<const char*> keys, const QString& term)
{
    // The order of the keys is the priority: the first match wins, not the best one. Values go
    // through jsonToText, so a numeric field can match here where textField would throw.
    for (const char* key : keys) {
        const auto it = row.find(key);
        if (it == row.end() || it->is_null())
            continue;
        const QString text = jsonToText(*it);
        if (holds(text, term))
            return text;
    }
    return std::nullopt;
}

// Builds the label of a row whose "found_text" is blank by looking for the field that holds the
// term. Which fields are tried depends on the category, and when none matches the trimmed term
// itself becomes the label.
QString fallbackText(const Json& row, GlobalSearchCategory category, const QString& rawTerm)
{
    const QString term = rawTerm.trimmed();
    // Every string contains the empty string, so without this return the first field present would
    // become the label of a search without a term.
    if (term.isEmpty())
        return term;
    if (category == GlobalSearchCategory::pricing) {
        if (auto hit = firstFieldHolding(row, {"title", "zipcode", "price_unit"}, term))
            return *hit;
        if (const auto products = textField(row, "product_text")) {
            // Only the matching part is shown: for "Oak board | Pine board" and the term "pine"
            // the label is "Pine board".
            for (const QString& part : products->split(QLatin1Char('|'))) {
                const QString p = part.trimmed();
                if (!p.isEmpty() && holds(p, term))
                    return p;
            }
        }
        return term;
    }
    if (auto hit = firstFieldHolding(row,
                                     {"address", "city", "state_code", "zip", "buyer_internal_PO", "delivery_date",
                                      "created_date", "grand_total", "price_unit"},
                                     term))
        return *hit;
    if (const auto lines = textField(row, "lines_text")) {
        // "||" between lines and "|" between fields both split; empty parts have no ":".
        for (const QString& part : lines->split(QLatin1Char('|'))) {
            // Only the first colon separates name and value, so "time:10:30" gives "10:30". Names
            // are not searched: in "name:Oak|qty:5||name:Pine" the term "pine" finds "Pine", while
            // "qty" finds nothing.
            const qsizetype colon = part.indexOf(QLatin1Char(':'));
            if (colon < 0)
                continue;
            const QString value = part.mid(colon + 1).trimmed();
            if (!value.isEmpty() && holds(value, term))
                return value;
        }
    }
    return term;
}

// A found text that reads as a finite number is shown with two decimals.
QString formatIfNumber(const QString& text)
{
    // The whole text must be a number: "12.5" becomes "12.50" and "1e3" becomes "1000.00", while
    // "$5", "1,200" and "nan" stay as they are.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(text).hasMatch())
        return text;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The pattern does not limit the exponent, so "1e999" gets this far. It does not fit a double
    // and is shown unchanged.
    if (!ok || !std::isfinite(value))
        return text;
    return QString::number(value, 'f', 2);
}

QString countsText(const GlobalSearchResults& results)
{
    QStringList parts;
    for (const auto& [category, items] : results.categories)
        parts << QStringLiteral("%1: %2").arg(globalSearchCategoryName(category)).arg(items.size());
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// Bucket names and row counts only: the rows are the user's records.
void logBuckets(const Json& reply)
{
    // The reply must be an object: the iterator's key() used below throws for other JSON types.
    // openGlobalSearchReply checks this before it calls here.
    const auto results = reply.find("results");
    if (results == reply.end() || !results->is_object()) {
        QStringList keys;
        for (auto it = reply.begin(); it != reply.end(); ++it)
            keys << fromStd(it.key());
        qCDebug(lcGlobalSearchService).noquote()
            << "[GlobalSearchService] raw results: MISSING or not an object (got"
            << (results == reply.end() ? "missing" : typeName(*results)) << ") — top-level keys:" << keys;
        return;
    }
    for (auto it = results->begin(); it != results->end(); ++it) {
        const QString rows = it->is_array() ? QStringLiteral("%1 row(s)").arg(it->size())
                                            : QStringLiteral("not a list (%1)").arg(QLatin1String(typeName(*it)));
        qCDebug(lcGlobalSearchService).noquote()
            << "[GlobalSearchService] raw bucket" << QStringLiteral("\"%1\"").arg(fromStd(it.key())) << rows
            << (isKnownBucket(it.key()) ? "" : "<-- UNMAPPED bucket, rows will be DROPPED");
    }
}

} // namespace global_search_service_detail

namespace gsd = global_search_service_detail;

QString globalSearchCriterionForLabel(const QString& label)
{
    const auto category = globalSearchCategoryForLabel(label);
    if (!category)
        return QStringLiteral("all");
    // There is no default label, so a compiler that checks enum switches can point out a category
    // added without a criterion. The return after the switch covers values outside the enum.
    switch (*category) {
    case GlobalSearchCategory::pricing: return QStringLiteral("instant_pricing");
    case GlobalSearchCategory::quote: return QStringLiteral("quote");
    case GlobalSearchCategory::purchase: return QStringLiteral("purchasing");
    case GlobalSearchCategory::order: return QStringLiteral("order_management");
    case GlobalSearchCategory::previewOrder: return QStringLiteral("preview_orders");
    case GlobalSearchCategory::claimOrder: return QStringLiteral("claim_orders");
    }
    return QStringLiteral("all");
}

QString reformatGlobalSearchDate(const QString& text)
{
    // The last form is the one drafts store their delivery date in ("M/D/YY",
    // the year past 2000 without its century, 2009 as "9").
    static const QRegularExpression date(QStringLiteral(
        "^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})|^(\\d{1,2})[-/](\\d{1,2})[-/](\\d{4})|^(\\d{1,2})/(\\d{1,2})/(\\d{1,2})(?!\\d)"));
    // The two forms with a four-digit year match as a prefix, so "2024-03-05T10:00" gives
    // "03-05-2024". The short form needs slashes and no further digit after the year: "3/5/24"
    // gives "03-05-2024", but "3/5/202" comes back unchanged. Only the shape is tested, not the
    // range of month or day.
    const QRegularExpressionMatch m = date.match(text.trimmed());
    if (!m.hasMatch())
        return text;
    // Each alternative of the pattern fills its own three groups and leaves the others empty, so
    // the first group of an alternative tells which one matched. Adding a group to the pattern
    // shifts all these numbers.
    const bool yearFirst = !m.captured(1).isEmpty();
    const bool shortYear = !m.captured(7).isEmpty();
    // The short year is added as a number, so "9" becomes 2009 and "24" becomes 2024.
    const QString year = yearFirst ? m.captured(1)
        : shortYear                ? QString::number(2000 + m.captured(9).toInt())
                                   : m.captured(6);
    const QString month = yearFirst ? m.captured(2) : shortYear ? m.captured(7) : m.captured(4);
    const QString day = yearFirst ? m.captured(3) : shortYear ? m.captured(8) : m.captured(5);
    return month.rightJustified(2, QLatin1Char('0')) + QLatin1Char('-') + day.rightJustified(2, QLatin1Char('0')) +
           QLatin1Char('-') + year;
}

GlobalSearchResultItem parseGlobalSearchResultItem(const Json& row, GlobalSearchCategory category, const QString& term)
{
    const std::optional<QString> found = gsd::textField(row, "found_text");
    const std::optional<QString> delivery = gsd::textField(row, "delivery_date");
    const std::optional<QString> created = gsd::textField(row, "created_date");
    const std::optional<QString> id = gsd::textField(row, "id");
    // Read for their types even when the found text makes them unused.
    (void)gsd::textField(row, "product_text");
    (void)gsd::textField(row, "lines_text");

    // A "found_text" of blanks counts as missing. The term serves only to choose a label here; a
    // row that does not hold it is kept.
    QString text = found ? found->trimmed() : QString();
    if (text.isEmpty())
        text = gsd::fallbackText(row, category, term);

    GlobalSearchResultItem item;
    item.id = id.value_or(QString());
    item.category = category;
    item.label = gsd::formatIfNumber(text);
    // "created_date" is used only when "delivery_date" is absent or null. With neither, dateText
    // keeps its default.
    if (const std::optional<QString> raw = delivery ? delivery : created)
        item.dateText = reformatGlobalSearchDate(*raw);
    return item;
}

GlobalSearchResults parseGlobalSearchResults(const Json& reply, const QString& term)
{
    // Stands in when "results" is absent or null, so the loop below needs no special case and
    // yields an empty list for each category.
    static const Json kNoResults = Json::object();
    const Json* results = &kNoResults;
    if (reply.is_object()) {
        const auto it = reply.find("results");
        if (it != reply.end() && !it->is_null()) {
            if (!it->is_object())
                throw GlobalSearchParseError(QStringLiteral("search reply: \"results\" is not an object"));
            results = &*it;
        }
    }
    GlobalSearchResults out;
    for (const gsd::CategoryBuckets& c : gsd::kBuckets) {
        // The subscript creates the entry even when no bucket follows, so the map holds all the
        // categories of kBuckets.
        std::vector<GlobalSearchResultItem>& items = out.categories[c.category];
        for (const char* key : c.keys) {
            const auto bucket = results->find(key);
            if (bucket == results->end() || bucket->is_null())
                continue;
            if (!bucket->is_array())
                throw GlobalSearchParseError(QStringLiteral("search reply: bucket \"%1\" is not a list").arg(QLatin1String(key)));
            items.reserve(items.size() + bucket->size());
            for (const Json& row : *bucket) {
                // An entry that is not an object is skipped silently, unlike a bucket of the wrong
                // type, which throws.
                if (row.is_object())
                    items.push_back(parseGlobalSearchResultItem(row, c.category, term));
            }
        }
    }
    return out;
}

GlobalSearchResults openGlobalSearchReply(const QString& sealed, const QString& replyKey, const QString& term)
{
    const QString plain = decryptData(sealed, replyKey);
    // Held in a local so that the two pointers passed to the parser stay valid while it runs.
    const QByteArray bytes = plain.toUtf8();
    const Json reply = parseJsonDocument(bytes.constData(), bytes.constData() + bytes.size());
    // A discarded value is how the JSON library reports a failed parse without throwing.
    if (reply.is_discarded() || !reply.is_object())
        throw GlobalSearchParseError(QStringLiteral("search reply: the opened text is not a JSON object"));
    qCDebug(lcGlobalSearchService).noquote()
        << QStringLiteral("[GlobalSearchService] decrypted (%1 chars)").arg(plain.size());
    const auto error = reply.find("error_message");
    // Checked before the rows are read, so a reply with both an error and results counts as a
    // failure. An explicit null means no error.
    if (error != reply.end() && !error->is_null())
        throw GlobalSearchServiceException(jsonToText(*error));
    gsd::logBuckets(reply);
    GlobalSearchResults results = parseGlobalSearchResults(reply, term);
    qCDebug(lcGlobalSearchService).noquote()
        << "[GlobalSearchService] parsed byCategory counts:" << gsd::countsText(results);
    return results;
}

// The parameters are taken by value because the coroutine suspends during the request, and
// references to the caller's strings could dangle by then.
QCoro::Task<QString> GlobalSearchService::fetchSealed(QString term, QString criterion) const
{
    // The copy lives in the coroutine frame, so nothing after the suspension reaches the client
    // through this.
    const ApiClient api = m_api;
    Json body = Json::object();
    body["search_term"] = toStd(term);
    body["search_criteria"] = toStd(criterion);
    Json data;
    int status = 200;
    try {
        const HttpResponse reply = co_await api.transport.post(QStringLiteral("/user/search"), HttpBody(body));
        // A status of 0 in a completed reply is treated as 200. The status only feeds the log and
        // the error texts; the body decides the outcome.
        status = reply.statusCode == 0 ? 200 : reply.statusCode;
        data = reply.data;
        qCDebug(lcGlobalSearchService).noquote() << "[GlobalSearchService] POST /user/search -> HTTP" << status;
    } catch (const HttpFailure& failure) {
        status = failure.response ? failure.response->statusCode : 0;
        qCDebug(lcGlobalSearchService).noquote()
            << "[GlobalSearchService] POST /user/search FAILED — HTTP" << status
            << ", type=" << httpFailureKindName(failure.kind) << ", message=" << failure.message
            << QStringLiteral(", body of %1 bytes").arg(failure.response ? failure.response->raw.size() : 0);
        // Without a response there is no body to examine, so the transport's own exception goes on
        // to the caller. Otherwise the body of the failed request takes the same path as that of a
        // successful one.
        if (status == 0 || !failure.response)
            throw;
        data = failure.response->data;
    }
    // The sealed reply is a JSON string, so an object means failure whatever the HTTP status. Its
    // "error_message" is passed on only when it is text.
    if (data.is_object()) {
        const auto message = data.find("error_message");
        if (message != data.end() && message->is_string())
            throw GlobalSearchServiceException(fromStd(message->get_ref<const std::string&>()));
        throw GlobalSearchServiceException(QStringLiteral("user/search: HTTP %1 with no error_message").arg(status));
    }
    if (data.is_string()) {
        QString text = fromStd(data.get_ref<const std::string&>());
        // Trimming is only for the blank test; the text is returned exactly as received.
        if (!text.trimmed().isEmpty())
            co_return text;
    }
    throw GlobalSearchServiceException(
        QStringLiteral("user/search: response must be an encrypted string (HTTP %1)").arg(status));
}

QCoro::Task<GlobalSearchResults> GlobalSearchService::search(QString term, QString criterion, QString replyKey) const
{
    qCDebug(lcGlobalSearchService).noquote()
        << QStringLiteral("[GlobalSearchService] search(term of %1 chars, criteria=%2)").arg(term.size()).arg(criterion);
    const QString sealed = co_await fetchSealed(term, criterion);
    qCDebug(lcGlobalSearchService).noquote()
        << QStringLiteral("[GlobalSearchService] raw encrypted body (%1 chars)").arg(sealed.size());
    try {
        // The term goes along because rows without "found_text" need it for their label.
        co_return openGlobalSearchReply(sealed, replyKey, term);
    } catch (const GlobalSearchServiceException&) {
        // Service errors, such as the "error_message" inside an opened reply, pass without the
        // decrypt/parse log line below.
        throw;
    } catch (const std::exception& e) {
        qCDebug(lcGlobalSearchService).noquote() << "[GlobalSearchService] decrypt/parse FAILED:" << e.what();
        // A bare throw keeps the exception's real type, which rethrowing e would cut down to
        // std::exception.
        throw;
    }
}

const Provider<GlobalSearchService> globalSearchServiceProvider("globalSearchService", [](Ref& ref) {
    return std::make_shared<GlobalSearchService>(ref.watch(apiClientProvider));
});

} // namespace ferrolyn
