/*
 * Uploads, lists and reverts the reference sheets. A sheet can go up whole in one form, while a
 * pricing workbook can also be parsed into a plan and sent in steps: init yields an upload id, a
 * pool sends the chunks under that id, and apply puts them into effect. A failure after init leads
 * to an abort request, unless the answer to apply was lost and the version lists show, or leave
 * open, that it went through. Reverting a pricing sheet downloads the older workbook and runs it
 * through the same steps.
 */
#include "features/admin/catalog/admin_upload.h"

#include "core/loading/work_queue.h"
#include "core/network/http_client.h"
#include "core/utils/number_text.h"
#include "features/admin/catalog/pricing_workbook.h"

#include <set>

namespace ferrolyn {

namespace admin_upload_detail {

// Gives the text as a JSON string with its quotes and escapes. chunkBody and applyBody join their
// bodies by hand, so a text added without this step could break the JSON.
QByteArray jsonTextOf(const QString& text)
{
    return dumpJson(Json(text));
}

std::optional<QString> versionOf(const Json& reply)
{
    // None stands for a reply without a usable version. The callers still report success in that
    // case, just without a version.
    if (!reply.is_object())
        return std::nullopt;
    const auto it = reply.find("version");
    if (it == reply.end() || it->is_null())
        return std::nullopt;
    return jsonToText(*it);
}

// The ApiException of a failure (the one a request failure carries, or the failure itself).
const ApiException* apiOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HttpFailure& f) {
        return apiExceptionOf(f);
    } catch (const ApiException& e) {
        return &e;
    } catch (...) {
    }
    return nullptr;
}

QString uploadFailureText(const std::exception_ptr& failure)
{
    // Checked before the server's message, so a rate limit shows the busy text even when the
    // failure carries a message of its own.
    if (isRateLimitFailure(failure))
        return kPricingBusyText;
    if (const ApiException* api = apiOf(failure))
        return api->message();
    return kPricingFailedText;
}

// A request that ended without the server's answer after it was sent: it may
// have been carried out.
bool outcomeUnknown(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HttpFailure& f) {
        // A response means that the server did answer, so the outcome is known even if that answer
        // was an error.
        if (f.response)
            return false;
        return f.kind == HttpFailureKind::ReceiveTimeout || f.kind == HttpFailureKind::SendTimeout ||
               f.kind == HttpFailureKind::ConnectionError || dynamic_cast<const TimeoutApiException*>(f.error.get());
    } catch (...) {
    }
    return false;
}

std::set<QString> versionSet(const std::vector<AdminReferenceDataVersion>& versions)
{
    std::set<QString> out;
    for (const auto& v : versions)
        out.insert(v.version);
    return out;
}

} // namespace admin_upload_detail

using namespace admin_upload_detail;

QString referenceSheetWire(ReferenceSheetType type)
{
    return type == ReferenceSheetType::Pricing ? QStringLiteral("pricing") : QStringLiteral("search");
}

AdminReferenceDataVersion AdminReferenceDataVersion::fromJson(const Json& row)
{
    AdminReferenceDataVersion v;
    // Treats a null member like a missing one, so the field keeps its default. The row must be an
    // object, which getReferenceDataVersions checks before the call.
    const auto member = [&row](const char* key) -> const Json* {
        const auto it = row.find(key);
        return it == row.end() || it->is_null() ? nullptr : &*it;
    };
    if (const Json* version = member("version"))
        v.version = jsonToText(*version);
    // Active means true or exactly 1. Any other value, such as 2 or the text "true", counts as
    // inactive.
    if (const Json* active = member("is_active"))
        v.isActive = (active->is_boolean() && active->get<bool>()) || (active->is_number() && active->get<double>() == 1);
    if (const Json* by = member("action_performed_by"))
        v.actionPerformedBy = jsonToText(*by);
    if (const Json* created = member("created_at"))
        v.createdAt = parseIsoDateTime(jsonToText(*created));
    return v;
}

AdminUploadService::AdminUploadService(const AdminService& service, PricingWorkbookParser parser)
    : m_service(service), m_parser(std::move(parser))
{
}

QByteArray AdminUploadService::chunkBody(const QString& uploadId, const PricingChunkBody& chunk)
{
    QByteArray out;
    // The 128 bytes are room for the text around the rows. They only save reallocations, and a
    // longer id or stream name still fits because the array grows.
    out.reserve(chunk.rowsJson.size() + 128);
    out += "{\"upload_id\":" + jsonTextOf(uploadId) + ",\"stream\":" + jsonTextOf(chunk.stream) +
           ",\"part_no\":" + QByteArray::number(chunk.partNo) + ",\"total_parts\":" +
           QByteArray::number(chunk.totalParts) + ",\"rows\":";
    // The rows are JSON already and go in unquoted and unchecked, which spares parsing and writing
    // a large list again. Part 2 of 5 gives "part_no":2,"total_parts":5 followed by the rows as
    // they stand.
    out += chunk.rowsJson;
    out += '}';
    return out;
}

QByteArray AdminUploadService::applyBody(const QString& uploadId, const QByteArray& tiersJson,
                                         const QByteArray& bracketsJson, bool sendNotification, bool abort)
{
    // One body serves both apply and abort, told apart by the last flag. The tiers and brackets
    // must be finished JSON, which is why the abort passes "[]" and not an empty text.
    return "{\"upload_id\":" + jsonTextOf(uploadId) + ",\"tiers_per_state\":" + tiersJson +
           ",\"volume_pricing_brackets\":" + bracketsJson +
           ",\"send_email_and_notification\":" + (sendNotification ? "true" : "false") +
           ",\"abort\":" + (abort ? "true" : "false") + "}";
}

QCoro::Task<ReferenceDataUploadOutcome> AdminUploadService::uploadReferenceData(QByteArray bytes, QString fileName,
                                                                                ReferenceSheetType type,
                                                                                bool sendNotification) const
{
    MultipartBody form;
    form.addFile(QStringLiteral("file"), fileName, bytes);
    form.addField(QStringLiteral("file_type"), referenceSheetWire(type));
    // Form fields carry text, so the flag is spelled out here, whereas applyBody writes it as a
    // JSON boolean.
    form.addField(QStringLiteral("send_email_and_notification"),
                  sendNotification ? QStringLiteral("true") : QStringLiteral("false"));
    const HttpRequest request = http().makeRequest(HttpMethod::Post, QStringLiteral("/admin/search-pricing-uploads"),
                                                   HttpBody(std::move(form)), RequestOptions{});
    return adminMutation<ReferenceDataUploadOutcome, ReferenceDataUploadError>(
        http(), request, [](const Json& reply) -> ReferenceDataUploadOutcome {
            return ReferenceDataUploadSuccess{versionOf(reply)};
        });
}

QCoro::Task<ReferenceDataUploadOutcome> AdminUploadService::uploadPricingChunked(QByteArray workbook,
                                                                                 bool sendNotification,
                                                                                 PricingUploadOptions options) const
{
    PricingUploadPlan plan;
    QString parseError;
    try {
        // A service built without a parser ends in the catch-all below and reports the general
        // text, like a workbook that cannot be read.
        if (!m_parser)
            throw std::runtime_error("no workbook reader");
        plan = co_await m_parser(workbook);
    } catch (const PricingWorkbookParseException& e) {
        parseError = e.message();
    } catch (...) {
        parseError = QStringLiteral("Could not read the pricing workbook.");
    }
    if (!parseError.isEmpty())
        co_return ReferenceDataUploadError{parseError};
    co_return co_await uploadPricingPlan(std::move(workbook), std::move(plan), sendNotification, std::move(options));
}

QCoro::Task<ReferenceDataUploadOutcome> AdminUploadService::uploadPricingPlan(QByteArray workbook,
                                                                              PricingUploadPlan plan,
                                                                              bool sendNotification,
                                                                              PricingUploadOptions options) const
{
    const int total = int(plan.chunks.size());
    // Reports the total before the first request, so a display can show 0 of 12 while init is
    // still running.
    if (options.onProgress)
        options.onProgress(0, total);

    // Init: no upload exists until it answers, so a failure here aborts nothing.
    QString uploadId;
    // Failures are kept here and handled after the try blocks, because C++ does not allow co_await
    // inside a catch handler and the abort has to be awaited.
    std::exception_ptr failure;
    try {
        MultipartBody form;
        form.addFile(QStringLiteral("file"), QStringLiteral("pricing.xlsx"), workbook);
        const HttpBody initBody(form);
        const HttpResponse reply = co_await http().post(QStringLiteral("/admin/search-pricing-uploads/init"), initBody);
        if (reply.data.is_object()) {
            const auto it = reply.data.find("upload_id");
            if (it != reply.data.end() && !it->is_null())
                uploadId = jsonToText(*it);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return ReferenceDataUploadError{uploadFailureText(failure)};
    // Chunks, apply and abort all name the upload by this id, so without one there is nothing to
    // continue or to abort.
    if (uploadId.isEmpty())
        co_return ReferenceDataUploadError{kPricingFailedText};

    const HttpClient client = http();
    std::vector<PoolTask> tasks;
    tasks.reserve(plan.chunks.size());
    for (const PricingChunkBody& chunk : plan.chunks) {
        // Each task owns its client and its finished body, so it does not depend on the loop
        // variables when the pool runs it later. All bodies are therefore in memory at once, next
        // to the plan.
        QByteArray body = chunkBody(uploadId, chunk);
        tasks.push_back([client, body]() -> QCoro::Task<void> {
            RequestOptions request;
            // The body is ready-made bytes and not a Json value, so its type is stated here.
            request.headers.set(QStringLiteral("content-type"), QStringLiteral("application/json"));
            const HttpBody chunkRequest(body);
            co_await client.post(QStringLiteral("/admin/search-pricing-uploads/chunks"), chunkRequest, request);
        });
    }
    PoolOptions pool;
    pool.scheduler = options.scheduler;
    std::function<void(int, int)> progress = options.onProgress;
    // Calling an empty std::function throws, so the pool is given one that does nothing.
    if (!progress)
        progress = [](int, int) {};
    // A chunk failure is only recorded. It makes the code below skip the apply and go on to the
    // abort.
    try {
        co_await runWithPool(progress, std::move(tasks), pool);
    } catch (...) {
        failure = std::current_exception();
    }

    // The versions before the apply, to tell an apply that went through
    // although its answer was lost.
    std::optional<std::set<QString>> before;
    if (!failure) {
        // A failed listing does not stop the upload. It leaves the earlier versions unknown, which
        // matters only if the answer to apply is lost.
        try {
            before = versionSet(co_await getReferenceDataVersions(ReferenceSheetType::Pricing));
        } catch (...) {
        }
        try {
            RequestOptions request;
            request.headers.set(QStringLiteral("content-type"), QStringLiteral("application/json"));
            const HttpBody body(applyBody(uploadId, plan.tiersJson, plan.bracketsJson, sendNotification, false));
            const HttpResponse reply =
                co_await http().post(QStringLiteral("/admin/search-pricing-uploads/apply"), body, request);
            // Success leaves the coroutine here, so everything further down deals with a failed or
            // unanswered apply.
            co_return ReferenceDataUploadSuccess{versionOf(reply.data)};
        } catch (...) {
            failure = std::current_exception();
        }
        if (outcomeUnknown(failure)) {
            std::optional<std::vector<AdminReferenceDataVersion>> after;
            try {
                after = co_await getReferenceDataVersions(ReferenceSheetType::Pricing);
            } catch (...) {
            }
            // Without both lists nothing can be compared. The unknown outcome is reported and no
            // abort is sent, since the apply may have been carried out.
            if (!before || !after)
                co_return ReferenceDataUploadError{kPricingApplyUnknownText};
            // A version that was not listed before the apply is taken as its result. With 1 and 2
            // before and 1, 2 and 3 after, the upload succeeded as 3. If nothing is new, control
            // falls through to the abort.
            for (const AdminReferenceDataVersion& v : *after) {
                if (!before->count(v.version))
                    co_return ReferenceDataUploadSuccess{v.version};
            }
        }
    }

    // The abort is a best effort. Its own failure is dropped so that the caller hears the reason
    // the upload failed and not the reason the clean-up did.
    try {
        RequestOptions request;
        request.headers.set(QStringLiteral("content-type"), QStringLiteral("application/json"));
        const HttpBody body(applyBody(uploadId, "[]", "[]", false, true));
        co_await http().post(QStringLiteral("/admin/search-pricing-uploads/apply"), body, request);
    } catch (...) {
    }
    co_return ReferenceDataUploadError{uploadFailureText(failure)};
}

QCoro::Task<ReferenceDataRevertOutcome> AdminUploadService::revertReferenceData(ReferenceSheetType type,
                                                                                QString version,
                                                                                bool sendNotification) const
{
    Json reply = Json::object();
    std::exception_ptr failure;
    try {
        const HttpBody body(Json{{"file_type", referenceSheetWire(type)}, {"version", version}});
        const HttpResponse r = co_await http().post(QStringLiteral("/admin/search-pricing-uploads/revert"), body);
        if (r.data.is_object())
            reply = r.data;
    } catch (...) {
        failure = std::current_exception();
    }
    // A refusal by the server becomes an error value with its message. Every other failure is
    // thrown on to the caller, unlike in uploadPricingPlan, where request failures end as error
    // values.
    if (failure) {
        if (const ServerApiException* refusal = adminServerRefusalOf(failure))
            co_return ReferenceDataRevertError{refusal->message()};
        std::rethrow_exception(failure);
    }
    // For a search sheet the request above is the whole revert. The second value of the result
    // comes from the reply if it is there, otherwise from the version asked for.
    if (type == ReferenceSheetType::Search) {
        const auto from = reply.find("reverted_from_version");
        const QString revertedTo = from != reply.end() && !from->is_null() ? jsonToText(*from) : version;
        co_return ReferenceDataRevertSuccess{versionOf(reply), revertedTo};
    }
    // For pricing the reply only supplies a link to the older workbook, which still has to be
    // downloaded and uploaded again. A missing, null or empty link ends the revert before any
    // upload starts.
    const auto url = reply.find("signed_url");
    const QString signedUrl = url != reply.end() && !url->is_null() ? jsonToText(*url) : QString();
    if (signedUrl.isEmpty())
        co_return ReferenceDataRevertError{
            QStringLiteral("Revert did not return a download URL for the pricing workbook.")};
    QByteArray bytes;
    bool downloaded = true;
    try {
        bytes = co_await AdminService::downloadSignedFile(signedUrl);
    } catch (...) {
        downloaded = false;
    }
    if (!downloaded)
        co_return ReferenceDataRevertError{QStringLiteral("Could not download the pricing version to revert to.")};
    const PricingUploadOptions noProgress;
    const ReferenceDataUploadOutcome upload = co_await uploadPricingChunked(bytes, sendNotification, noProgress);
    // The upload creates a version of its own, so the result pairs it with the one asked for:
    // going back to 7 may give a new version 12 with the content of 7.
    if (const auto* ok = std::get_if<ReferenceDataUploadSuccess>(&upload))
        co_return ReferenceDataRevertSuccess{ok->version, version};
    co_return ReferenceDataRevertError{std::get<ReferenceDataUploadError>(upload).message};
}

QCoro::Task<std::vector<AdminReferenceDataVersion>> AdminUploadService::getReferenceDataVersions(
    ReferenceSheetType type) const
{
    RequestOptions options;
    options.query = {{QStringLiteral("file_type"), referenceSheetWire(type)}};
    const HttpResponse reply = co_await http().get(QStringLiteral("/admin/search-pricing-uploads/versions"), options);
    std::vector<AdminReferenceDataVersion> out;
    // A reply that is not a list gives an empty result, and entries that are not objects are
    // skipped. Request failures reach the caller, and uploadPricingPlan catches them around both
    // of its calls.
    if (reply.data.is_array()) {
        for (const Json& row : reply.data) {
            if (row.is_object())
                out.push_back(AdminReferenceDataVersion::fromJson(row));
        }
    }
    co_return out;
}

const Provider<AdminUploadService> adminUploadServiceProvider("adminUploadService", [](Ref& ref) {
    // The workbook reader is handed in here, so the service itself is not tied to
    // parsePricingWorkbook and can be built with another reader.
    return std::make_shared<AdminUploadService>(ref.watch(adminServiceProvider), [](QByteArray workbook) {
        return parsePricingWorkbook(std::move(workbook));
    });
});

} // namespace ferrolyn
