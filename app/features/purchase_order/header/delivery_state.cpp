/*
 * Supplies the order header with delivery addresses, delivery dates and a state/zip check, and
 * adjusts the address id in outgoing payloads. The service turns REST replies into rows; the
 * address holder caches its list, while the dates notifiers publish theirs as state, one for
 * quotes and one for purchase orders. The providers give these objects callbacks holding a guarded
 * container pointer, so services and headers are looked up when needed rather than stored. Because
 * replies can arrive late, the holder, the notifiers and the zip check test what is still alive or
 * current before writing. The payload path is separate: it reads saved addresses out of the buyer
 * settings, then compares them with the shipping details.
 */
#include "features/purchase_order/header/delivery_state.h"

#include "core/network/network_providers.h"
#include "core/services/state_zip_validation_service.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/utils/po_json_read.h"
#include "features/search_pricing/providers/price_search_header_providers.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcPoDelivery, "ferrolyn.purchase_order.delivery")

namespace ferrolyn {

namespace {

// One unreadable row does not cost the whole list. A reply of one good object, the number 7 and an
// object that `fromJson` rejects gives one row and one warning, for row 2; the number is dropped
// without a log line.
template <typename T>
std::vector<T> rowsOf(const Json& reply, const char* what)
{
    std::vector<T> rows;
    if (!reply.is_array())
        return rows;
    for (std::size_t i = 0; i < reply.size(); ++i) {
        try {
            if (reply[i].is_object())
                rows.push_back(T::fromJson(reply[i]));
        } catch (const std::exception& error) {
            qCWarning(lcPoDelivery).noquote() << QStringLiteral("[PO_REPRICE] %1 row %2 skipped: %3")
                                                    .arg(QLatin1String(what))
                                                    .arg(i)
                                                    .arg(QString::fromUtf8(error.what()));
        }
    }
    return rows;
}

// Lets ids and address parts be handled as text whether the JSON holds strings or numbers. Null
// gives no value, but an empty string stays an empty string, so callers that care must test for
// both.
std::optional<QString> optTextOf(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_string())
        return fromStd(value.get<std::string>());
    return po_read::shortestText(value);
}

} // namespace

QCoro::Task<std::vector<PoDeliveryAddressModel>> PoDeliveryService::fetchDeliveryAddresses()
{
    // A copy held in the coroutine frame, so the request does not depend on the service object
    // outliving the await.
    const ApiClient client = m_client;
    const HttpResponse reply = co_await client.transport.get(QStringLiteral("buyer/delivery-address"));
    co_return rowsOf<PoDeliveryAddressModel>(reply.data, "delivery address");
}

QCoro::Task<std::vector<PoDeliveryDateOptionModel>> PoDeliveryService::getDeliveryDates(
    QString deliveryAddressId, QString freightTerm, std::optional<QDateTime> timestamp)
{
    // No timestamp means the current time. A given one is converted to UTC before it is formatted,
    // so 10:00 at two hours ahead of UTC is sent as 08:00:00.000Z.
    const QDateTime at = (timestamp ? *timestamp : QDateTime::currentDateTimeUtc()).toUTC();
    RequestOptions options;
    options.query.append({QStringLiteral("timestamp"), at.toString(Qt::ISODateWithMs)});
    if (!deliveryAddressId.isEmpty())
        options.query.append({QStringLiteral("delivery-address-id"), deliveryAddressId});
    if (!freightTerm.isEmpty())
        options.query.append({QStringLiteral("freight_term"), freightTerm});
    const ApiClient client = m_client;
    const HttpResponse reply = co_await client.transport.get(QStringLiteral("buyer/delivery-dates"), options);
    co_return rowsOf<PoDeliveryDateOptionModel>(reply.data, "delivery date");
}

const Provider<PoDeliveryService> poDeliveryServiceProvider("poDeliveryService", [](Ref& ref) {
    return std::make_shared<PoDeliveryService>(ref.watch(apiClientProvider));
});

// Calls made before the first reply each start their own fetch; a running one is not shared. An
// empty list counts as loaded and is kept like any other.
QCoro::Task<std::vector<PoDeliveryAddressModel>> PoDeliveryAddressesHolder::addresses()
{
    if (m_cached) {
        // A copy: the task's promise moves from whatever lvalue it is given.
        std::vector<PoDeliveryAddressModel> kept = *m_cached;
        co_return kept;
    }
    // Both values are taken before the await, because afterwards the holder may be gone or its
    // list may have been marked stale.
    const quint64 generation = m_generation;
    const std::weak_ptr<int> alive = m_alive;
    std::vector<PoDeliveryAddressModel> fresh = co_await m_fetch();
    // A list asked for before a `markStale` is still handed out, not kept.
    if (!alive.expired() && generation == m_generation)
        m_cached = fresh;
    co_return fresh;
}

// Both steps are needed: the reset drops the list already kept, and the new generation stops a
// fetch still running from putting an older list back.
void PoDeliveryAddressesHolder::markStale()
{
    ++m_generation;
    m_cached.reset();
}

const Provider<PoDeliveryAddressesHolder> deliveryAddressesProvider("deliveryAddresses", [](Ref& ref) {
    QPointer<ProviderContainer> container = &ref.container();
    return std::make_shared<PoDeliveryAddressesHolder>(
        [container]() -> QCoro::Task<std::vector<PoDeliveryAddressModel>> {
            if (!container)
                throw std::runtime_error("delivery addresses: the state container is gone");
            // The lambda returns the service's task and is not itself a coroutine, so its captured
            // pointer is needed only during the call, not while the request runs.
            return container->read(poDeliveryServiceProvider).fetchDeliveryAddresses();
        });
});

// The old options stay in place during the fetch and after a failure, because state is set only at
// the end. If the address is changed from one to another and the first reply comes last, a caller
// whose `isCurrent` then answers false keeps the newer options.
QCoro::Task<void> PoDeliveryDatesNotifier::load(QString deliveryAddressId, QString freightTerm,
                                                std::function<bool()> isCurrent)
{
    std::weak_ptr<int> alive = m_alive;
    std::vector<PoDeliveryDateOptionModel> options = co_await m_fetch(deliveryAddressId, freightTerm);
    // This test comes before `setState` because the notifier may have been destroyed during the
    // fetch, and nothing of it may be touched then.
    if (alive.expired())
        co_return;
    // An empty `isCurrent` is allowed and means that the reply is accepted.
    if (isCurrent && !isCurrent())
        co_return;
    setState(std::move(options));
}

namespace {
// Shared by the two providers below, so quotes and purchase orders fetch in the same way but hold
// separate options. It passes no timestamp, which makes the service use the time of the call.
std::shared_ptr<PoDeliveryDatesNotifier> buildDates(Ref& ref)
{
    QPointer<ProviderContainer> container = &ref.container();
    return std::make_shared<PoDeliveryDatesNotifier>(
        [container](QString id, QString term) -> QCoro::Task<std::vector<PoDeliveryDateOptionModel>> {
            if (!container)
                throw std::runtime_error("delivery dates: the state container is gone");
            return container->read(poDeliveryServiceProvider).getDeliveryDates(id, term, std::nullopt);
        });
}
} // namespace

const Provider<PoDeliveryDatesNotifier> quoteDeliveryDatesProvider("quoteDeliveryDates", buildDates);
const Provider<PoDeliveryDatesNotifier> poDeliveryDatesProvider("poDeliveryDates", buildDates);

// Any mode other than `Quote` gets the purchase order notifier.
ProviderKey<PoDeliveryDatesNotifier> deliveryDatesProviderFor(PoMode mode)
{
    return mode == PoMode::Quote ? quoteDeliveryDatesProvider.key() : poDeliveryDatesProvider.key();
}

StateZipValidationController::StateZipValidationController(PoMode mode, std::function<PoHeaderFormNotifier*()> header,
                                                           Check check)
    : m_mode(mode), m_header(std::move(header)), m_check(std::move(check))
{
}

// Writes its outcome into the header and returns nothing. With no header or an empty zip it leaves
// the header untouched, including errors already shown there.
QCoro::Task<void> StateZipValidationController::validate(std::optional<qint64> stateId, QString zip)
{
    PoHeaderFormNotifier* header = m_header();
    if (!header || zip.isEmpty())
        co_return;
    // Settled without a request, so the validating flag is not raised on this path. The length
    // test counts characters and not digits: "1234" stops here, while "abcde" goes on to the
    // check.
    if (zip.size() < 5 || !stateId) {
        header->setZipError(kZipNotValid);
        header->setStateError(std::nullopt);
        co_return;
    }
    header->setValidatingStateZip(true);
    const std::optional<QString> stateText = QString::number(*stateId);
    // The controller may be gone when the answer comes; the header is found again through a copy.
    const std::function<PoHeaderFormNotifier*()> headerOf = m_header;
    const std::optional<bool> matches = co_await m_check(zip, stateText);
    // The pointer from before the await may no longer be valid, so the header is looked up again;
    // from here on no member of the controller is used.
    header = headerOf();
    if (!header)
        co_return;
    header->setValidatingStateZip(false);
    if (!matches) {
        // The check itself failed and the buyer was told so; the zip is not known to be wrong.
        header->clearStateZipErrors();
    } else if (*matches) {
        header->clearStateZipErrors();
    } else {
        // The check says only that the pair does not fit, not which half is wrong, so both fields
        // carry the error.
        header->setZipError(kStateZipMismatch);
        header->setStateError(kStateZipMismatch);
    }
}

// Keeps one controller per mode. With the container gone the header lookup gives null, which
// `validate` takes as a quiet stop, while the check throws because it has no answer to give.
const ProviderFamily<StateZipValidationController, PoMode> stateZipValidationControllerProvider(
    "stateZipValidationController", [](Ref& ref, const PoMode& mode) {
        QPointer<ProviderContainer> container = &ref.container();
        auto header = [container, mode]() -> PoHeaderFormNotifier* {
            return container ? &container->read(headerFormProviderFor(mode)) : nullptr;
        };
        auto check = [container](QString zip, std::optional<QString> stateId) -> QCoro::Task<std::optional<bool>> {
            if (!container)
                throw std::runtime_error("state/zip check: the state container is gone");
            return container->read(stateZipValidationServiceProvider).checkZipCodeOrNull(zip, stateId);
        };
        return std::make_shared<StateZipValidationController>(mode, header, check);
    });

// The default loader makes no request: it returns what the raw settings holder has at that moment,
// and no value when the settings are not loaded or the container is gone.
const Provider<PoBuyerSettingsSource> poBuyerSettingsSourceProvider("poBuyerSettingsSource", [](Ref& ref) {
    QPointer<ProviderContainer> container = &ref.container();
    auto source = std::make_shared<PoBuyerSettingsSource>();
    source->load = [container]() -> QCoro::Task<std::optional<Json>> {
        std::optional<Json> data;
        if (container)
            data = container->read(priceSearchBuyerSettingsProvider).state();
        co_return data;
    };
    return source;
});

// Reads 12, "12" and " 12 " as 12. Null, an empty text, "12.5" and a name such as "CA" give no
// value, as does a number too large for 64 bits held as text.
std::optional<qint64> savedStateIdOf(const Json& value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_null())
        return std::nullopt;
    const std::optional<QString> text = optTextOf(value);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 parsed = text->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

std::vector<PoSavedAddress> savedAddressesFromSettings(const std::optional<Json>& settings)
{
    std::vector<PoSavedAddress> saved;
    const Json* list = nullptr;
    if (settings && settings->is_object()) {
        // The type decides, not the content: an empty "shipments" list is still the one used, and
        // "delivery_address" is looked at only when "shipments" is missing or not a list.
        if (auto it = settings->find("shipments"); it != settings->end() && it->is_array())
            list = &*it;
        else if (auto alt = settings->find("delivery_address"); alt != settings->end() && alt->is_array())
            list = &*alt;
    }
    if (!list) {
        qCInfo(lcPoDelivery).noquote() << "[PO_ADDRESS_GUARD] no saved-address list in buyer settings";
        return saved;
    }
    for (const Json& row : *list) {
        // A row without an id cannot be named by a payload, so it is left out. `contains` has to
        // come before `row["id"]`, because indexing a const JSON object needs a key that exists.
        if (!row.is_object() || !row.contains("id") || row["id"].is_null())
            continue;
        PoSavedAddress address;
        address.id = optTextOf(row["id"]).value_or(QString());
        // Missing and null members read alike. `line1`, `city` and `zip` become empty text, while
        // `line2` and `stateId` stay without a value.
        address.line1 = optTextOf(row.value("line1", Json())).value_or(QString());
        address.line2 = optTextOf(row.value("line2", Json()));
        address.city = optTextOf(row.value("city", Json())).value_or(QString());
        address.stateId = savedStateIdOf(row.value("state_id", Json()));
        address.zip = optTextOf(row.value("zip", Json())).value_or(QString());
        saved.push_back(std::move(address));
    }
    return saved;
}

QCoro::Task<std::vector<PoSavedAddress>> savedAddressesForPayload(ProviderContainer& container)
{
    QPointer<ProviderContainer> guard = &container;
    std::optional<Json> settings;
    try {
        // The loader is copied into this frame because a coroutine lambda reads its captures from
        // its closure; the copy keeps them alive even if the provider's source is replaced during
        // the await.
        auto load = container.read(poBuyerSettingsSourceProvider).load;
        settings = co_await load();
    } catch (const std::exception& error) {
        qCWarning(lcPoDelivery).noquote()
            << QStringLiteral("[PO_ADDRESS_GUARD] saved-address lookup failed: ") + QString::fromUtf8(error.what());
        // Callers cannot tell a failed lookup from a buyer without saved addresses; only the log
        // shows the difference.
        co_return std::vector<PoSavedAddress>{};
    }
    co_return savedAddressesFromSettings(settings);
}

// Works on a copy and can change only the address id. A payload that is not an object, has no
// "shipping_details" object or names no address comes back as it was, so an id that is absent is
// not added as null.
Json withPayloadDeliveryAddressId(const Json& payload, const std::vector<PoSavedAddress>& saved)
{
    if (!payload.is_object())
        return payload;
    const auto it = payload.find("shipping_details");
    if (it == payload.end() || !it->is_object())
        return payload;
    const Json& details = *it;
    const std::optional<QString> id = optTextOf(details.value("delivery_address_id", Json()));
    if (!id || id->isEmpty())
        return payload;
    // These fields are read with the same helpers and defaults as the saved rows, so a "state_id"
    // of 12 on one side and "12" on the other compare as equal.
    PoAddressFields fields;
    fields.line1 = optTextOf(details.value("line1", Json())).value_or(QString());
    fields.line2 = optTextOf(details.value("line2", Json()));
    fields.city = optTextOf(details.value("city", Json())).value_or(QString());
    fields.stateId = savedStateIdOf(details.value("state_id", Json()));
    fields.zip = optTextOf(details.value("zip", Json())).value_or(QString());
    const std::optional<QString> kept = poPayloadDeliveryAddressId(fields, id, saved);
    Json out = payload;
    // An id that is kept is written back as text even if it came in as a number; one that is not
    // kept becomes an explicit null, so the member itself stays in the payload.
    out["shipping_details"]["delivery_address_id"] = kept ? Json(*kept) : Json(nullptr);
    return out;
}

} // namespace ferrolyn
