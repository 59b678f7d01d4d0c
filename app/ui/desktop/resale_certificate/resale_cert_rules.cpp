/*
 * Checks the resale certificate form, then carries it through upload, registration and attachment
 * to an order. The form checks are plain functions of their arguments, while everything that
 * touches the network, the file picker, the clock or app state goes through the ResaleCertPorts
 * closures that the provider fills in. submitResaleCertificate runs the whole path for an order:
 * it fixes the target draft, uploads the file, registers the record, checks that the same draft is
 * still open and only then attaches the id. uploadResaleCertificate is the first half of that path
 * and can be used alone when no order is involved.
 */
#include "ui/desktop/resale_certificate/resale_cert_rules.h"

#include "core/config/runtime_client.h"
#include "core/logging/logging.h"
#include "core/network/models/api_exception.h"
#include "core/network/network_providers.h"
#include "core/platform/file_dialogs.h"
#include "core/services/file_storage_upload_service.h"
#include "core/utils/json.h"
#include "ui/desktop/common/expiration_date_rules.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/purchase_order/controller/po_controller_app_hooks.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/purchase_order/header/po_header_actions.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/search_pricing/providers/price_search_header_providers.h"

#include <QPointer>

namespace ferrolyn {

// Reads month/day/year with or without leading zeros and with spaces around the parts, so " 3 / 07
// /2027" gives 7 March 2027. The year is taken literally: "3/7/27" is a valid date in the year 27,
// which resaleCertExpirationError then rejects as past.
std::optional<QDate> parseResaleCertDate(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    // Both "3/2027" and "3/7/2027/" stop here, because split keeps the empty part after a trailing
    // slash.
    if (parts.size() != 3)
        return std::nullopt;
    bool okM = false, okD = false, okY = false;
    const int month = parts[0].trimmed().toInt(&okM);
    const int day = parts[1].trimmed().toInt(&okD);
    const int year = parts[2].trimmed().toInt(&okY);
    if (!okM || !okD || !okY)
        return std::nullopt;
    const QDate date(year, month, day);
    // Three good integers may still name no calendar day: "2/30/2027" gets this far and fails
    // here.
    if (!date.isValid() || date.month() != month || date.day() != day)
        return std::nullopt;
    return date;
}

// Returns the message to show, or nothing when the expiration is acceptable. With neverExpires set
// the text is not looked at, so leftover or half-typed input cannot block the form. Both ends of
// the range are inclusive: today and maxSelectableDate(today) themselves pass.
std::optional<QString> resaleCertExpirationError(const QString& text, bool neverExpires, const QDate& today)
{
    if (neverExpires)
        return std::nullopt;
    const std::optional<QDate> date = parseResaleCertDate(text);
    if (!date)
        return QStringLiteral("Enter a valid date (MM/DD/YYYY).");
    if (*date < today)
        return QStringLiteral("Expiration date cannot be in the past.");
    if (*date > maxSelectableDate(today))
        return QStringLiteral("Expiration date is too far in the future.");
    return std::nullopt;
}

// Tests the fields independently, so an empty form reports all its errors at once rather than the
// first one found.
ResaleCertFormErrors validateResaleCertForm(const ResaleCertFormValues& values, const QDate& today)
{
    ResaleCertFormErrors e;
    if (!values.file)
        e.file = QStringLiteral("Resale certificate file is required");
    if (values.states.isEmpty())
        e.states = QStringLiteral("Select at least one state.");
    e.expiration = resaleCertExpirationError(values.expirationText, values.neverExpires, today);
    if (!values.applyOption)
        e.apply = QStringLiteral("Please select how to apply this certificate");
    return e;
}

// For a form that does not ask how the certificate applies. It runs the full check and drops that
// one error, so the other rules stay identical in both forms.
ResaleCertFormErrors validateResaleCertFormWithoutApply(const ResaleCertFormValues& values, const QDate& today)
{
    ResaleCertFormErrors e = validateResaleCertForm(values, today);
    e.apply.reset();
    return e;
}

// Looser than the validators on purpose of timing: a bad date or a missing apply option still
// allows an attempt, and validateResaleCertForm is what reports those.
bool resaleCertCanAttemptSubmit(const ResaleCertFormValues& values)
{
    return values.file.has_value() && !values.states.isEmpty();
}

// Maps each selected code to its state id and then to the first code listed under that id, so
// alternative codes for one state end up the same. With CA and CAL both listed under id 5 in that
// order, a selected "CAL" becomes "CA". Unknown codes are dropped, while the selection's order and
// any repeats are kept.
QStringList normalizeResaleCertStates(const QStringList& selected, const QList<StateRef>& states)
{
    QStringList out;
    for (const QString& code : selected) {
        const StateRef* byCode = nullptr;
        for (const StateRef& s : states)
            if (s.code == code) {
                byCode = &s;
                break;
            }
        if (!byCode)
            continue;
        for (const StateRef& s : states)
            if (s.id == byCode->id) {
                out << s.code;
                break;
            }
    }
    return out;
}

namespace resale_cert_rules_detail {

// Builds the request body: a one-element array holding the certificate object. States go out as
// ids, not codes, and the expiration is "never_expires", a date such as "03/07/2027", or null when
// the record has neither.
Json certificateBody(const ResaleCertRecord& record, const QString& applyScope, const QList<StateRef>& states)
{
    Json ids = Json::array();
    for (const QString& code : record.stateCodes)
        for (const StateRef& s : states)
            if (s.code == code)
                ids.push_back(s.id);
    // Codes without a known id are skipped above, so this catches the case where none matched,
    // including a states list that is still empty.
    if (ids.empty())
        throw std::runtime_error(("No known state id for any of " + record.stateCodes.join(QStringLiteral(", ")) +
                                  QStringLiteral(" — cannot submit a resale certificate covering zero states."))
                                     .toStdString());
    Json body = Json::object();
    body["file_name"] = record.fileName;
    body["cerificate_url_s3"] = record.certificateUrl ? Json(*record.certificateUrl) : Json(nullptr);
    body["state_id"] = ids;
    if (record.neverExpires)
        body["expiration_date"] = "never_expires";
    else if (record.expirationDate)
        body["expiration_date"] = record.expirationDate->toString(QStringLiteral("MM/dd/yyyy"));
    else
        body["expiration_date"] = nullptr;
    // An empty scope leaves the key out altogether instead of sending an empty string.
    if (!applyScope.isEmpty())
        body["resale_cert_apply_scope"] = applyScope;
    return Json::array({body});
}

// Accepts several reply shapes: "abc", ["abc"], [42] (giving "42") and {"id": "abc"}. Only the
// first element of an array counts. Anything else yields an empty string, which registerForOrder
// treats as a failed registration.
QString registeredIdOf(const Json& reply)
{
    if (reply.is_string())
        return fromStd(reply.get<std::string>());
    if (reply.is_array() && !reply.empty() && reply.front().is_string())
        return fromStd(reply.front().get<std::string>());
    if (reply.is_array() && !reply.empty() && reply.front().is_number_integer())
        return QString::number(reply.front().get<qint64>());
    if (reply.is_object()) {
        const auto it = reply.find("id");
        if (it != reply.end() && it->is_string())
            return fromStd(it->get<std::string>());
    }
    return QString();
}

// Picks the text a user will see. The reply body's "message" wins over its "error"; without
// either, a 422 falls back to the exception's own message. Other server errors and unknown
// exception types get the generic fallback, so their internal text is not shown. The exception
// must arrive by reference, or the casts would no longer see its real type.
QString failureText(const std::exception& error)
{
    if (const auto* server = dynamic_cast<const ServerApiException*>(&error)) {
        if (server->data().is_object()) {
            for (const char* key : {"message", "error"}) {
                const auto it = server->data().find(key);
                if (it != server->data().end() && it->is_string())
                    return fromStd(it->get<std::string>());
            }
        }
        if (server->statusCode() == 422)
            return server->message();
    }
    if (const auto* business = dynamic_cast<const BusinessFailureException*>(&error))
        return business->message();
    if (const auto* limited = dynamic_cast<const RateLimitException*>(&error))
        return limited->message();
    return kResaleCertRegisterFailedFallback;
}

} // namespace resale_cert_rules_detail

using namespace resale_cert_rules_detail;

// Closures read the container when called, not when built, so they see the current user, client
// and states. They hold it through a QPointer because a closure can outlive it; after that the
// reading ports return empty values and registerForOrder throws.
const Provider<ResaleCertPorts> resaleCertPortsProvider("resaleCertPorts", [](Ref& ref) {
    QPointer<ProviderContainer> container(&ref.container());
    auto ports = std::make_shared<ResaleCertPorts>();
    ports->userId = [container]() -> std::optional<qint64> {
        if (!container)
            return std::nullopt;
        const auto& user = container->read(currentUserProvider).state();
        return user ? std::optional<qint64>(user->userId) : std::nullopt;
    };
    ports->clientId = [container] { return container ? container->read(clientConfigProvider).state().id : QString(); };
    ports->tenantDisplayName = [container] {
        if (!container)
            return QString();
        return container->read(clientConfigProvider).state().displayName(container->read(appEnvProvider).state());
    };
    ports->states = [container] { return container ? container->read(refStatesProvider).state() : QList<StateRef>(); };
    ports->today = [] { return QDate::currentDate(); };
    // Returns the public URL first and the storage path second; uploadResaleCertificate keeps only
    // the URL.
    ports->upload = [](QByteArray bytes, QStringList folders,
                       QString fileName) -> QCoro::Task<std::pair<QString, QString>> {
        const UploadedFileResult stored = co_await SupabaseFileUploadService::upload(
            SupabaseFileUploadService::kUploadsBucket, std::move(bytes), std::move(folders), std::move(fileName),
            QStringLiteral("application/pdf"), QStringLiteral("resalecert"));
        co_return std::make_pair(stored.publicUrl, stored.path);
    };
    ports->registerForOrder = [container](ResaleCertRecord record, QString applyScope) -> QCoro::Task<QString> {
        if (!container)
            throw std::runtime_error("the app state is gone");
        const ApiClient api = container->read(apiClientProvider);
        // Built outside the try below: failureText would replace the "No known state id" message
        // with the generic fallback.
        const Json body = certificateBody(record, applyScope, container->read(refStatesProvider).state());
        QString id;
        try {
            const HttpResponse reply =
                co_await api.transport.post(QStringLiteral("/buyer/settings/resale-certificates"), body);
            id = registeredIdOf(reply.data);
        } catch (const std::exception& error) {
            throw std::runtime_error(failureText(error).toStdString());
        }
        // The request itself succeeded here, but without an id there is nothing to attach to the
        // order.
        if (id.isEmpty())
            throw std::runtime_error(kResaleCertRegisterFailedFallback.toStdString());
        // The settings follow the new certificate; a failed reload leaves them as they were.
        try {
            co_await fetchBuyerSettings(container);
        } catch (const std::exception&) {
        }
        co_return id;
    };
    // Prefers the selected draft and falls back to the id in the header form when that is missing
    // or empty. Both go through resolvePromotedDraftId, so ids read at different moments of a
    // submit are compared in the same form.
    ports->openDraftId = [container](PoMode mode) -> std::optional<QString> {
        if (!container)
            return std::nullopt;
        std::optional<QString> id = container->read(selectedDraftIdProviderFor(mode)).state();
        if (!id || id->isEmpty())
            id = container->read(headerFormProviderFor(mode)).state().id;
        return resolvePromotedDraftId(id);
    };
    ports->identifyOpenDraft = [container](PoMode mode) -> QCoro::Task<void> {
        if (!container)
            co_return;
        co_await container->read(purchaseOrderControllerProvider(mode)).persistLocalDraft();
    };
    ports->attachAndSave = [container](PoMode mode, QString id) -> QCoro::Task<void> {
        if (!container)
            co_return;
        co_await container->read(poHeaderActionsProviderFor(mode)).attachResaleCertAndSaveDraft(std::move(id));
    };
    ports->pickPdf = []() -> QCoro::Task<std::optional<ResaleCertPickedFile>> {
        QStringList extensions;
        extensions << QStringLiteral("pdf");
        const std::optional<PickedFile> picked = co_await FileDialogs::pickFile(extensions, false);
        // No file chosen is a normal result, not an error.
        if (!picked)
            co_return std::nullopt;
        ResaleCertPickedFile file;
        file.bytes = co_await picked->readAsBytes();
        file.name = picked->name();
        file.path = picked->path();
        co_return file;
    };
    return ports;
});

// Yields nothing when there is no signed-in user, no file, or the upload throws; the cause of a
// throw goes only to the log. The parameters are taken by value so that the coroutine owns them
// across its suspensions, which also keeps the port closures and their captures alive. Only userId
// may be unset; clientId, upload and states are called unchecked.
QCoro::Task<std::optional<ResaleCertRecord>> uploadResaleCertificate(ResaleCertPorts ports, ResaleCertFormValues values)
{
    const std::optional<qint64> userId = ports.userId ? ports.userId() : std::nullopt;
    if (!userId || !values.file)
        co_return std::nullopt;
    std::pair<QString, QString> stored;
    try {
        const QStringList folders{ports.clientId(), QString::number(*userId), QStringLiteral("resale-certificates")};
        stored = co_await ports.upload(values.file->bytes, folders, values.file->name);
    } catch (const std::exception& error) {
        qCWarning(lcApp).noquote() << QStringLiteral("Resale certificate upload failed: ") + QString::fromUtf8(error.what());
        co_return std::nullopt;
    }
    ResaleCertRecord record;
    record.certificateUrl = stored.first;
    record.fileName = values.file->name;
    record.filePath = values.file->path;
    record.fileBytes = values.file->bytes;
    record.stateCodes = normalizeResaleCertStates(values.states, ports.states());
    record.neverExpires = values.neverExpires;
    // The text is not validated here: if it does not parse, the date stays unset and
    // certificateBody sends null.
    if (!values.neverExpires)
        record.expirationDate = parseResaleCertDate(values.expirationText);
    record.status = ResaleCertStatus::pending;
    record.isDeletable = true;
    co_return record;
}

// Reports upload failure, registration failure and a changed order as distinct outcomes, each with
// its message. The steps must stay in this order, since registration needs the uploaded URL and
// attaching needs the registered id.
QCoro::Task<ResaleCertSubmitOutcome> submitResaleCertificate(ResaleCertPorts ports, PoMode mode,
                                                             ResaleCertFormValues values)
{
    ResaleCertSubmitOutcome out;
    // The order this certificate is for: the one open now, given an id if it is still fresh.
    std::optional<QString> target = ports.openDraftId(mode);
    if (!target) {
        // Saving a fresh draft gives it an id before the slow steps begin. Otherwise the target
        // would stay empty, and an id assigned during the upload would look like a different order
        // in the later comparison.
        co_await ports.identifyOpenDraft(mode);
        target = ports.openDraftId(mode);
    }

    const std::optional<ResaleCertRecord> uploaded = co_await uploadResaleCertificate(ports, values);
    if (!uploaded) {
        out.kind = ResaleCertSubmitOutcome::Kind::uploadFailed;
        out.message = kResaleCertUploadFailed;
        co_return out;
    }
    const ResaleCertRecord record = *uploaded;

    QString id;
    try {
        const QString scope = values.applyOption ? resaleCertApplyOptionValue(*values.applyOption) : QString();
        id = co_await ports.registerForOrder(record, scope);
    } catch (const std::exception& error) {
        out.kind = ResaleCertSubmitOutcome::Kind::registrationFailed;
        out.message = QString::fromUtf8(error.what());
        // The server may send an empty message string, which failureText passes on unchanged.
        if (out.message.isEmpty())
            out.message = kResaleCertRegisterFailedFallback;
        co_return out;
    }
    // Set before the order check, so an orderChanged outcome still carries the id of the
    // certificate that now exists.
    out.certificateId = id;

    // Another order may have been opened while the certificate was registered.
    if (ports.openDraftId(mode) != target) {
        out.kind = ResaleCertSubmitOutcome::Kind::orderChanged;
        out.message = kResaleCertOrderChanged;
        co_return out;
    }
    // Works on whichever draft is open in this mode, as no draft id is passed; the comparison just
    // above is what ties it to the target.
    co_await ports.attachAndSave(mode, id);
    out.kind = ResaleCertSubmitOutcome::Kind::success;
    co_return out;
}

} // namespace ferrolyn
