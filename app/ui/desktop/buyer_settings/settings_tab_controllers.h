#pragma once

// The edit copies of the company and user tabs, without widgets: what is
// dirty, how a change from the server is taken in while the buyer edits, and
// the save flows (the W-9 is uploaded only after the form passed its checks;
// a phone changed together with the e-mail is committed before the e-mail
// change starts).

#include "features/buyer_settings/buyer_settings_models.h"
#include "features/buyer_settings/buyer_settings_rules.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ferrolyn {

struct CompanyTabValue {
    QString companyName;
    std::optional<CompanyType> companyType;
    CompanyAddressValue address;
    std::optional<QString> w9Filename;
    QString w9Url;
    std::optional<QByteArray> w9PendingBytes;
    QString apContactName;
    QStringList apContactEmails;
    QStringList invoiceEmails;
    QStringList statementEmails;

    static CompanyTabValue fromModel(const CompanyFormModel& model);
    bool operator==(const CompanyTabValue&) const = default;
};

// The parts of the company form a server change can touch one by one.
enum class CompanyField { type, address, w9, apName, apEmails, invoiceEmails, statementEmails };

// What a change from the server did to an open tab.
struct RemoteApplyOutcome {
    // Fields whose shown value was replaced (the screen refreshes only these).
    QList<int> reseeded;
    // The server changed a field the buyer is editing; the edit was kept.
    bool heldBack = false;
};

class CompanyTabController {
public:
    struct Ports {
        // The checks of the save (form and state/ZIP); false with the errors shown.
        std::function<QCoro::Task<bool>(CompanyFormModel)> check;
        // Uploads the W-9; its stored address, or none when it failed.
        std::function<QCoro::Task<std::optional<QString>>(QByteArray bytes, QString fileName)> uploadW9;
        std::function<QCoro::Task<bool>(CompanyFormModel)> save;
    };

    explicit CompanyTabController(const CompanyFormModel& loaded);

    const CompanyTabValue& value() const { return m_value; }
    const CompanyTabValue& initial() const { return m_initial; }
    const CompanyFormModel& loaded() const { return m_loaded; }
    // Edits since the last load or save, compared by value.
    bool isDirty() const;
    // True after a server change was held back; cleared by a save or `discardEdits`.
    bool serverChangedUnderneath() const { return m_serverChanged; }

    void edit(CompanyTabValue next) { m_value = std::move(next); }
    // A new company part from the server: fields the buyer has not edited take
    // the new value (only those that changed are reported for a refresh); an
    // edited field keeps the buyer's text, and a server change to it is held
    // back and reported.
    RemoteApplyOutcome applyRemote(const CompanyFormModel& remote);
    // Drops the edits and shows the latest company part from the server.
    void discardEdits();

    CompanyFormModel modelToSave(const QList<StateRef>& states) const;
    QCoro::Task<bool> save(Ports ports, QList<StateRef> states);

private:
    CompanyFormModel m_loaded;
    CompanyTabValue m_value;
    CompanyTabValue m_initial;
    bool m_serverChanged = false;
};

struct UserTabValue {
    QString firstName;
    QString lastName;
    QString email;
    QString phoneDigits;

    static UserTabValue fromModel(const UserFormModel& model);
    bool operator==(const UserTabValue&) const = default;
};

class UserTabController {
public:
    struct Ports {
        std::function<bool(const UserFormModel&)> validate;
        std::function<QCoro::Task<bool>(UserFormModel)> commit;
        // Shows the commit's failure.
        std::function<QCoro::Task<void>()> showCommitError;
        // "Are you sure you want to change your email? ..."; true for Yes.
        std::function<QCoro::Task<bool>()> confirmEmailChange;
        // Requests the code, runs the OTP dialog; the verified address or none.
        std::function<QCoro::Task<std::optional<QString>>(QString newEmail)> verifyEmailChange;
        // The success dialog, then the security logout and "/login".
        std::function<QCoro::Task<void>()> finishEmailChange;
    };

    explicit UserTabController(const UserFormModel& loaded);

    const UserTabValue& value() const { return m_value; }
    const UserTabValue& initial() const { return m_initial; }
    bool isDirty() const { return m_value.email != m_initial.email || m_value.phoneDigits != m_initial.phoneDigits; }
    bool serverChangedUnderneath() const { return m_serverChanged; }

    void setEmail(const QString& email) { m_value.email = email; }
    void setPhone(const QString& text) { m_value.phoneDigits = digitsOnly(text).left(10); }
    RemoteApplyOutcome applyRemote(const UserFormModel& remote);
    void discardEdits();

    QCoro::Task<bool> save(Ports ports);

private:
    UserFormModel modelOf(const UserTabValue& value) const;

    UserFormModel m_loaded;
    UserTabValue m_value;
    UserTabValue m_initial;
    bool m_serverChanged = false;
};

inline const QString kServerChangedNotice = QStringLiteral(
    "These settings were changed elsewhere while you were editing. Save to keep your changes, or discard them to see the new values.");

} // namespace ferrolyn
