#pragma once

// Inviting colleagues by e-mail: the invite service, the panel's open flag, the sender address seam and the
// panel's widget-free controller (form, sending, success and error text).

#include "core/async/async.h"
#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "features/share/share_submission.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

namespace ferrolyn {

class InviteTeamService {
public:
    explicit InviteTeamService(ApiClient client) : m_client(std::move(client)) {}

    // POST "user/share-widget-request" {"to_email": the addresses joined by ";",
    // "email_content": the content or null}. A failed request throws the
    // request failure (with the reply when there is one).
    QCoro::Task<void> sendInvite(QString content, QStringList recipients) const;

private:
    ApiClient m_client;
};

class InviteTeamPanelNotifier : public Notifier<bool> {
public:
    void toggle() { setState(!state()); }
    void open() { setState(true); }
    void close() { setState(false); }
};

extern const Provider<InviteTeamService> inviteTeamServiceProvider;
extern const Provider<InviteTeamPanelNotifier> inviteTeamPanelOpenProvider;
// The logged-in user's e-mail address (none when unknown); the app fills it from the login state.
extern const Provider<ValueNotifier<std::optional<QString>>> inviteSenderEmailProvider;

struct InviteTeamPanelState {
    bool sent = false;
    bool sending = false;
    std::optional<QString> error;
    bool operator==(const InviteTeamPanelState&) const = default;
};

inline const QString kInviteFallbackError = QStringLiteral("Something went wrong. Please try again.");

// The text of a failed send: the reply's "error" text when the reply is an
// object carrying one, otherwise the fallback.
QString inviteFailureText(std::exception_ptr failure);

class InviteTeamPanelController : public Notifier<InviteTeamPanelState> {
public:
    explicit InviteTeamPanelController(ProviderContainer& container) : m_container(&container) {}

    // Ignored while a send is in flight; the content is sanitised before it goes out.
    QCoro::Task<void> send(ShareSubmission submission);
    void shareAgain();
    void close();

private:
    QPointer<ProviderContainer> m_container;
};

} // namespace ferrolyn
