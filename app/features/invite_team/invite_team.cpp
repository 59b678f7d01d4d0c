/*
 * Sends e-mail invitations for the panel and turns the outcome into panel state. The controller
 * marks itself as sending, sanitises the message, takes the service from the container and awaits
 * its POST. A backend refusal inside a normal reply is turned into an exception, so it takes the
 * same path as a failed request. From the caught exception two texts are made: a short kind for
 * the log and a sentence for the user. After the await, the controller touches its own state only
 * if it still exists.
 */
#include "features/invite_team/invite_team.h"

#include "core/logging/logging.h"
#include "core/network/models/api_exception.h"
#include "core/network/network_providers.h"
#include "features/invite_team/email_html_sanitizer.h"

namespace ferrolyn {

namespace {

// The kind of a failed send, without the reply body (it may echo the addresses).
QString inviteFailureKind(std::exception_ptr failure)
{
    // Rethrowing is how the type behind an exception_ptr is found; the first matching catch clause
    // decides the text.
    try {
        std::rethrow_exception(failure);
    } catch (const HttpFailure& f) {
        // Status 0 means that the failure came without a reply.
        return QStringLiteral("request failed, status %1").arg(f.response ? f.response->statusCode : 0);
    } catch (const ApiException& api) {
        return api.typeName();
    } catch (...) {
    }
    return QStringLiteral("unknown failure");
}

} // namespace

QCoro::Task<void> InviteTeamService::sendInvite(QString content, QStringList recipients) const
{
    Json body = Json::object();
    // One text, the addresses joined by ";" (an address holding ";" itself is
    // split by the backend and refused there as malformed).
    body["to_email"] = toStd(recipients.join(QLatin1Char(';')));
    // The sanitised text can be empty even when the user wrote something, for example when it held
    // nothing but a script.
    body["email_content"] = content.isEmpty() ? Json(nullptr) : Json(content);
    // The copy lives in the coroutine frame, so the request does not depend on the service's own
    // member while it is suspended.
    const ApiClient client = m_client;
    // Addresses and message stay out of the log.
    qCInfo(lcApp).noquote() << QStringLiteral("[InviteTeamService] POST user/share-widget-request request: %1 recipient(s)")
                                   .arg(recipients.size());
    const QString url = QStringLiteral("user/share-widget-request");
    const HttpBody payload = std::move(body);
    const HttpResponse reply = co_await client.transport.post(url, payload);
    // A reply that did not throw can still be a refusal. An absent or null "error_message" counts
    // as accepted, as does a reply that is not an object.
    const bool refused = reply.data.is_object() && reply.data.contains("error_message")
                         && !reply.data["error_message"].is_null();
    qCInfo(lcApp).noquote() << QStringLiteral("[InviteTeamService] POST user/share-widget-request response: status %1%2")
                                   .arg(reply.statusCode)
                                   .arg(refused ? QStringLiteral(", refused") : QString());
    if (refused) {
        const Json& message = reply.data["error_message"];
        // An "error_message" of another type, such as a number or an object, still fails the send,
        // with the fallback text.
        throw BusinessFailureException(message.is_string() ? fromStd(message.get<std::string>()) : kInviteFallbackError);
    }
}

// Looks for the text in order: the reply's own body, then the server exception wrapped in the
// request failure, then a server exception thrown directly. A refusal raised by sendInvite already
// carries its text and is shown unchanged. Whatever yields no text falls through to the last
// return.
QString inviteFailureText(std::exception_ptr failure)
{
    // Gives a value only for a string under "error", so a null or structured value lets the search
    // go on.
    auto errorOf = [](const Json& data) -> std::optional<QString> {
        if (data.is_object()) {
            const auto it = data.find("error");
            if (it != data.end() && it->is_string())
                return fromStd(it->get<std::string>());
        }
        return std::nullopt;
    };
    try {
        std::rethrow_exception(failure);
    } catch (const HttpFailure& f) {
        if (f.response) {
            if (auto text = errorOf(f.response->data))
                return *text;
        }
        if (const auto* server = f.errorAs<ServerApiException>()) {
            if (auto text = errorOf(server->data()))
                return *text;
        }
    } catch (const ServerApiException& server) {
        if (auto text = errorOf(server.data()))
            return *text;
    } catch (const BusinessFailureException& refused) {
        return refused.message();
    } catch (...) {
    }
    return kInviteFallbackError;
}

QCoro::Task<void> InviteTeamPanelController::send(ShareSubmission submission)
{
    // The flag is tested here and set below with no suspension in between, so a second call during
    // the await returns here. The container pointer turns null once the container is destroyed.
    if (state().sending || !m_container)
        co_return;
    // Keeps the earlier "sent" value and drops the old error while the new send runs.
    setState(InviteTeamPanelState{state().sent, true, std::nullopt});
    // Must be taken before the await, since afterwards the controller itself may be gone.
    const AliveGuard alive(this);
    const InviteTeamService service = m_container->read(inviteTeamServiceProvider);
    const QString content = sanitizeEmailHtml(submission.emailContent());
    const QStringList recipients = submission.recipients;
    // The failure is stored instead of being handled in the catch block, so that a single alive
    // check covers both outcomes.
    std::exception_ptr failure;
    try {
        co_await service.sendInvite(content, recipients);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        qCWarning(lcApp).noquote() << "[InviteTeam] send failed: " + inviteFailureKind(failure);
        setState(InviteTeamPanelState{false, false, inviteFailureText(failure)});
    } else {
        setState(InviteTeamPanelState{true, false, std::nullopt});
    }
}

// Keeps the sending flag, so a send still in flight goes on blocking a second one.
void InviteTeamPanelController::shareAgain()
{
    // Built whole rather than copied and reset: gcc -O2 warns on the copy of a reset optional.
    setState(InviteTeamPanelState{false, state().sending, std::nullopt});
}

// Lowers only the panel's open flag; a running send and the controller's state stay as they are.
void InviteTeamPanelController::close()
{
    if (m_container)
        m_container->read(inviteTeamPanelOpenProvider).close();
}

const Provider<InviteTeamService> inviteTeamServiceProvider("inviteTeamService", [](Ref& ref) {
    return std::make_shared<InviteTeamService>(ref.read(apiClientProvider));
});

const Provider<InviteTeamPanelNotifier> inviteTeamPanelOpenProvider(
    "inviteTeamPanelOpen", [](Ref&) { return std::make_shared<InviteTeamPanelNotifier>(); });

const Provider<ValueNotifier<std::optional<QString>>> inviteSenderEmailProvider(
    "inviteSenderEmail", [](Ref&) { return std::make_shared<ValueNotifier<std::optional<QString>>>(); });

} // namespace ferrolyn
