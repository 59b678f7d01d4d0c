/*
 * Loads the tenant's reference map over HTTP, holds it as one observable state and turns parts of
 * it into typed values. A fetch or a local edit of the brackets replaces the whole state, and the
 * derived providers at the end listen for that and recompute their own value. The rules behind
 * those values are plain functions of a map or none, so they have a defined answer while loading
 * or in error. Reading a state entry can throw; the providers catch that and show an empty list.
 */
#include "features/auth_onboarding/reference_data_notifier.h"

#include "core/logging/logging.h"
#include "core/network/network_providers.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcReferenceData, "ferrolyn.referencedata")

namespace ferrolyn {

namespace {

// A missing key and a null both give an empty string; a value of another kind throws, and the
// exception passes through stateRefFromJson to the caller.
QString referenceText(const Json& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw std::invalid_argument(std::string("state entry: \"") + key + "\" is not text");
    return fromStd(it->get_ref<const std::string&>());
}

} // namespace

bool checkoutAvailableTruth(const Json& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0.0;
    if (value.is_string()) {
        const QString text = fromStd(value.get_ref<const std::string&>());
        if (text.isEmpty())
            return false;
        // The text is compared untrimmed, so "0" and "FALSE" are false while "0.0", "no" and " 0"
        // count as true.
        return text.compare(QLatin1String("0")) != 0 && text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    }
    // Null, lists and maps end here as false.
    return false;
}

StateRef stateRefFromJson(const Json& map)
{
    StateRef ref;
    if (const auto it = map.find("id"); it != map.end() && !it->is_null()) {
        if (!it->is_number())
            throw std::invalid_argument("state entry: \"id\" is not a number");
        // A fractional id is cut towards zero: 12.9 becomes 12.
        ref.id = it->is_number_float() ? static_cast<qint64>(std::trunc(it->get<double>())) : it->get<qint64>();
    }
    // Upper case here makes the sort by code in parseStateRefs independent of the case the server
    // sent.
    ref.code = referenceText(map, "code").toUpper();
    ref.value = referenceText(map, "value");
    // A missing key keeps the default of true, but a key present with null goes through the truth
    // test and gives false.
    if (const auto it = map.find("is_checkout_available"); it != map.end())
        ref.isCheckoutAvailable = checkoutAvailableTruth(*it);
    return ref;
}

// Entries that are not maps are skipped, whereas a map with a field of the wrong kind throws and
// so discards the whole list.
QList<StateRef> parseStateRefs(const std::optional<Json>& data)
{
    if (!data || !data->is_object())
        return {};
    const auto states = data->find("states");
    if (states == data->end() || !states->is_array())
        return {};
    QList<StateRef> out;
    for (const Json& entry : *states) {
        if (entry.is_object())
            out.append(stateRefFromJson(entry));
    }
    // Stable, so entries with equal codes keep the server's order; entries without a code sort
    // first.
    std::stable_sort(out.begin(), out.end(), [](const StateRef& a, const StateRef& b) { return a.code < b.code; });
    return out;
}

// Accepts a list or a comma-separated text, with or without brackets: "[LB, Oz]" loses its
// brackets, is lowered and split, and gives {"lb", "oz"}. Only null brings the default; an empty
// list or empty text yields an empty set.
QSet<QString> fourDecimalUnitsOrDefault(const Json& value)
{
    QSet<QString> out;
    if (value.is_null())
        return {QStringLiteral("lb")};
    if (value.is_array()) {
        for (const Json& item : value) {
            if (item.is_null())
                continue;
            const QString unit = jsonToText(item).trimmed().toLower();
            if (!unit.isEmpty())
                out.insert(unit);
        }
        return out;
    }
    QString text = jsonToText(value);
    text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    for (const QString& part : text.toLower().split(QLatin1Char(','))) {
        const QString unit = part.trimmed();
        if (!unit.isEmpty())
            out.insert(unit);
    }
    return out;
}

QList<StateRef> checkoutAvailableStates(const QList<StateRef>& states)
{
    QList<StateRef> out;
    for (const StateRef& state : states) {
        if (state.isCheckoutAvailable)
            out.append(state);
    }
    return out;
}

QSet<QString> fourDecimalUnitsOf(const Json* map)
{
    if (!map || !map->is_object())
        return {QStringLiteral("lb")};
    const auto settings = map->find("general_settings");
    if (settings == map->end() || !settings->is_object())
        return {QStringLiteral("lb")};
    const auto units = settings->find("four_decimal_units");
    // A missing key is passed on as null, so it gets the same default as an explicit null.
    return fourDecimalUnitsOrDefault(units == settings->end() ? Json() : *units);
}

// Only a JSON true counts; the number 1 or the text "true" gives false, unlike in
// checkoutAvailableTruth.
bool tenantSalesTaxExemptOf(const Json* map)
{
    if (!map || !map->is_object())
        return false;
    const auto it = map->find("sales_tax_exempt_all_users");
    return it != map->end() && it->is_boolean() && it->get<bool>();
}

ReferenceDataNotifier::ReferenceDataNotifier(std::optional<ApiClient> apiClient, std::function<ApiClient()> fallbackClient)
    : m_client(std::move(apiClient)), m_fallbackClient(std::move(fallbackClient))
{
}

// Calls may overlap: each takes a new generation, and only the reply of the latest one is applied.
QCoro::Task<void> ReferenceDataNotifier::fetch()
{
    // Taken before the first suspension, so that the code after co_await can tell whether this
    // object still exists.
    const AliveGuard alive = m_lifetime.guard();
    const std::uint64_t generation = m_generation.next();
    // The initial state is `data` without a map, so both parts are tested. With a map present the
    // state stays as it is during the request, and readers never fall back to defaults.
    const bool hadMap = state().status == ReferenceDataStatus::data && state().map.has_value();
    if (!hadMap)
        setState({ReferenceDataStatus::loading, std::nullopt, nullptr, {}});

    const ApiClient client = m_client ? *m_client : m_fallbackClient();
    std::optional<Json> body;
    std::exception_ptr failure;
    try {
        const HttpResponse reply = co_await client.transport.get(QStringLiteral("/reference-data"));
        if (!reply.data.is_object())
            throw std::runtime_error("reference-data: unexpected response");
        body = reply.data;
    } catch (...) {
        // Kept for later instead of handled here, so that the test for a superseded call comes
        // first and an outdated failure is neither logged nor shown.
        failure = std::current_exception();
    }
    // `alive` must be tested first: m_generation is a member and may not be touched once the
    // object is gone.
    if (!alive || !m_generation.isCurrent(generation))
        co_return;
    if (failure) {
        const QString message = describeException(failure);
        qCWarning(lcReferenceData).noquote() << "[AUTH] reference-data fetch failed:" << message;
        // Keep the map on screen when a re-fetch fails.
        if (state().status == ReferenceDataStatus::data && state().map)
            co_return;
        setState({ReferenceDataStatus::error, std::nullopt, failure, message});
        co_return;
    }
    setState({ReferenceDataStatus::data, std::move(body), nullptr, {}});
}

// The generation is not advanced, so a fetch already under way still replaces the whole map,
// brackets included, when its reply arrives.
bool ReferenceDataNotifier::applyVolumePricingBrackets(const Json& brackets)
{
    const Json* current = state().currentMap();
    if (!current || !current->is_object() || !brackets.is_array() || brackets.empty())
        return false;
    // Edits a copy, because `current` points into the held state that setState replaces.
    Json next = *current;
    next["volume_pricing_brackets"] = brackets;
    setState({ReferenceDataStatus::data, std::move(next), nullptr, {}});
    return true;
}

const Provider<ReferenceDataNotifier> referenceDataProvider("referenceDataProvider", [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    // The inner function runs at fetch time, after this factory has returned, so it captures the
    // container's address and not the `ref` parameter.
    return std::make_shared<ReferenceDataNotifier>(std::nullopt, [container] {
        return container->read(apiClientProvider.key());
    });
});

namespace {

// Seeds the holder from the present state, then updates it on each change. The listener has a
// plain pointer and does not keep the holder alive, so it must not outlive the returned object.
template <typename T, typename Derive>
std::shared_ptr<ValueNotifier<T>> derivedFromReferenceData(Ref& ref, Derive derive)
{
    auto holder = std::make_shared<ValueNotifier<T>>(derive(ref.read(referenceDataProvider).state()));
    ValueNotifier<T>* raw = holder.get();
    ref.listen(referenceDataProvider, [raw, derive](const ReferenceDataState&, const ReferenceDataState& next) {
        raw->set(derive(next));
    });
    return holder;
}

// A malformed state entry leaves the lists empty instead of failing every reader.
QList<StateRef> statesOf(const ReferenceDataState& state)
{
    const Json* map = state.currentMap();
    if (!map)
        return {};
    try {
        return parseStateRefs(*map);
    } catch (const std::exception& e) {
        qCWarning(lcReferenceData).noquote() << "[AUTH] reference-data states unreadable:" << e.what();
        return {};
    }
}

} // namespace

const Provider<ValueNotifier<QList<StateRef>>> refStatesProvider("refStatesProvider", [](Ref& ref) {
    return derivedFromReferenceData<QList<StateRef>>(ref, statesOf);
});

const Provider<ValueNotifier<QList<StateRef>>> checkoutAvailableStatesProvider(
    "checkoutAvailableStatesProvider", [](Ref& ref) {
        return derivedFromReferenceData<QList<StateRef>>(
            ref, [](const ReferenceDataState& state) { return checkoutAvailableStates(statesOf(state)); });
    });

// Gives {"lb"} while loading or in error, since currentMap is then null.
const Provider<ValueNotifier<QSet<QString>>> fourDecimalUnitsProvider("fourDecimalUnitsProvider", [](Ref& ref) {
    return derivedFromReferenceData<QSet<QString>>(
        ref, [](const ReferenceDataState& state) { return fourDecimalUnitsOf(state.currentMap()); });
});

const Provider<ValueNotifier<bool>> tenantSalesTaxExemptProvider("tenantSalesTaxExemptProvider", [](Ref& ref) {
    return derivedFromReferenceData<bool>(
        ref, [](const ReferenceDataState& state) { return tenantSalesTaxExemptOf(state.currentMap()); });
});

} // namespace ferrolyn
