#pragma once

// The add-resale-certificate form without widgets: date parsing, field
// validation, the state codes sent, the object name, and the submission that
// uploads, registers and attaches the certificate to the order that was open
// when Submit was pressed.

#include "core/providers/provider.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/buyer_settings/buyer_settings_models.h"
#include "features/purchase_order/models/po_enums.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ferrolyn {

// Month/day/year as any three whole numbers; none for a day that does not exist.
std::optional<QDate> parseResaleCertDate(const QString& text);

// The error under the expiration field, or none when it passes.
std::optional<QString> resaleCertExpirationError(const QString& text, bool neverExpires, const QDate& today);

struct ResaleCertPickedFile {
    QByteArray bytes;
    QString name;
    QString path;
    bool operator==(const ResaleCertPickedFile&) const = default;
};

struct ResaleCertFormValues {
    std::optional<ResaleCertPickedFile> file;
    QStringList states;
    bool neverExpires = false;
    QString expirationText;
    std::optional<ResaleCertApplyOption> applyOption;
};

struct ResaleCertFormErrors {
    std::optional<QString> file;
    std::optional<QString> states;
    std::optional<QString> expiration;
    std::optional<QString> apply;
    bool ok() const { return !file && !states && !expiration && !apply; }
    bool operator==(const ResaleCertFormErrors&) const = default;
};

ResaleCertFormErrors validateResaleCertForm(const ResaleCertFormValues& values, const QDate& today);
// The settings' form has no apply option.
ResaleCertFormErrors validateResaleCertFormWithoutApply(const ResaleCertFormValues& values, const QDate& today);
// Submit is offered with a file and at least one state.
bool resaleCertCanAttemptSubmit(const ResaleCertFormValues& values);
// Selected codes in order, through the reference states' ids; unknown codes dropped.
QStringList normalizeResaleCertStates(const QStringList& selected, const QList<StateRef>& states);

// What the dialog needs of the app; the provider's default talks to the backend.
struct ResaleCertPorts {
    std::function<std::optional<qint64>()> userId;
    std::function<QString()> clientId;
    std::function<QString()> tenantDisplayName;
    std::function<QList<StateRef>()> states;
    std::function<QDate()> today;
    // Stores the bytes under `folders`; the public URL and the object path.
    std::function<QCoro::Task<std::pair<QString, QString>>(QByteArray bytes, QStringList folders, QString fileName)>
        upload;
    // Registers the certificate with its apply scope; the new id. Throws with the user's message on failure.
    std::function<QCoro::Task<QString>(ResaleCertRecord record, QString applyScope)> registerForOrder;
    // The open draft of a mode (its server id when a flush promoted it); none for a fresh draft.
    std::function<std::optional<QString>(PoMode)> openDraftId;
    // Gives a fresh open draft its local id so that it can be told apart.
    std::function<QCoro::Task<void>(PoMode)> identifyOpenDraft;
    std::function<QCoro::Task<void>(PoMode, QString certificateId)> attachAndSave;
    std::function<QCoro::Task<std::optional<ResaleCertPickedFile>>()> pickPdf;
};

extern const Provider<ResaleCertPorts> resaleCertPortsProvider;

inline const QString kResaleCertUploadFailed =
    QStringLiteral("Something went wrong uploading the certificate. Please try again.");
inline const QString kResaleCertRegisterFailedFallback =
    QStringLiteral("Something went wrong. Please try again in sometime");
inline const QString kResaleCertOrderChanged = QStringLiteral(
    "Your certificate was registered, but a different order is now open, so it was not applied to it.");

struct ResaleCertSubmitOutcome {
    enum class Kind { success, uploadFailed, registrationFailed, orderChanged } kind = Kind::success;
    std::optional<QString> certificateId;
    QString message;
};

// Uploads the checked form's PDF and builds the pending certificate that
// stands for it; none (logged) when there is no user or the upload fails.
QCoro::Task<std::optional<ResaleCertRecord>> uploadResaleCertificate(ResaleCertPorts ports, ResaleCertFormValues values);

// Steps 4 to 8 of a valid Submit. The open draft is captured first; the
// certificate is attached only while that same draft is still open.
QCoro::Task<ResaleCertSubmitOutcome> submitResaleCertificate(ResaleCertPorts ports, PoMode mode,
                                                             ResaleCertFormValues values);

} // namespace ferrolyn
