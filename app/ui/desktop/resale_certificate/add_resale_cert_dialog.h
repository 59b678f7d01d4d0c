#pragma once

// The dialog that claims sales-tax exemption for the open draft: a PDF,
// the states it covers, its expiration (or never) and how it applies.

#include "features/purchase_order/models/po_enums.h"
#include "ui/desktop/resale_certificate/resale_cert_rules.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;

namespace ferrolyn {

class ProviderContainer;
class ScaleBinding;
class FileUploadInput;
class ExpirationDateField;
class TextController;
class OptionsMenuStandard;

// The expiration row: the date input beside the "NEVER EXPIRES" check box.
class ExpirationField : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString text;
        bool enabled = true;
        bool hasError = false;
        std::function<void(const QString&)> onChanged;
        bool neverExpires = false;
        std::function<void(bool)> onNeverExpiresChanged;
    };
    explicit ExpirationField(Inputs inputs, QWidget* parent = nullptr);
    void setInputs(Inputs inputs);
    ExpirationDateField* dateField() const { return m_date; }
    QWidget* neverExpiresBox() const { return m_box; }

private:
    Inputs m_in;
    ExpirationDateField* m_date = nullptr;
    QWidget* m_box = nullptr;
};

class AddResaleCertDialog : public QWidget {
    Q_OBJECT
public:
    // For the order open in `mode`: registers the certificate and applies it as chosen.
    AddResaleCertDialog(ProviderContainer& container, PoMode mode, QWidget* parent = nullptr);
    // For the settings' list: uploads the file and hands back the new certificate.
    explicit AddResaleCertDialog(ProviderContainer& container, QWidget* parent = nullptr);
    ~AddResaleCertDialog() override;

    // The form, as the dialog holds it now.
    const ResaleCertFormValues& values() const { return m_values; }
    const ResaleCertFormErrors& errors() const { return m_errors; }
    bool isSubmitting() const { return m_submitting; }
    bool isSuccess() const { return m_success; }
    // A message of the whole form (registration failure, order changed); empty otherwise.
    QString formMessage() const { return m_formMessage; }
    QWidget* submitButton() const { return m_submit; }
    QWidget* cancelButton() const { return m_cancel; }
    QWidget* gotItButton() const { return m_gotIt; }
    FileUploadInput* fileInput() const { return m_fileInput; }
    ExpirationField* expirationField() const { return m_expiration; }
    QWidget* applyDropdown() const { return m_apply; }
    QWidget* statesField() const { return m_statesField; }

    // Form edits (the widgets call these; tests may too).
    void setStates(QStringList codes);
    // The codes the state picker offers: the reference states in their order.
    QStringList offeredStateCodes() const;
    void setApplyOption(ResaleCertApplyOption option);
    void setExpirationText(const QString& text);
    void setNeverExpires(bool never);
    QCoro::Task<void> pickFile();
    void submit();

    bool forSettings() const { return !m_mode; }

signals:
    void closed();
    // The settings' certificate, uploaded and ready to be saved.
    void recordReady(const ferrolyn::ResaleCertRecord& record);

private:
    QCoro::Task<void> submitBody();
    void cancel();
    void refresh();

    void build();

    QPointer<ProviderContainer> m_container;
    std::optional<PoMode> m_mode;
    ResaleCertFormValues m_values;
    ResaleCertFormErrors m_errors;
    bool m_submitting = false;
    bool m_success = false;
    QString m_formMessage;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_form = nullptr;
    QWidget* m_fields = nullptr;
    FileUploadInput* m_fileInput = nullptr;
    QWidget* m_statesField = nullptr;
    ExpirationField* m_expiration = nullptr;
    QWidget* m_apply = nullptr;
    QLabel* m_fileError = nullptr;
    QLabel* m_statesError = nullptr;
    QLabel* m_expirationError = nullptr;
    QLabel* m_applyError = nullptr;
    QLabel* m_applyLabel = nullptr;
    QLabel* m_formError = nullptr;
    QLabel* m_saving = nullptr;
    QWidget* m_submit = nullptr;
    QWidget* m_cancel = nullptr;
    QWidget* m_gotIt = nullptr;
    QLabel* m_successText = nullptr;
    ScaleBinding* m_scale = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Shows the dialog over `parent`'s window as a modal that a click outside closes;
// completes when it closes.
QCoro::Task<void> showAddResaleCertDialog(ProviderContainer& container, QWidget* parent, PoMode mode);
// The settings' form over `parent`'s window; a click outside does not close it.
// The uploaded certificate, or none when cancelled.
QCoro::Task<std::optional<ResaleCertRecord>> showSettingsResaleCertDialog(ProviderContainer& container, QWidget* parent);

} // namespace ferrolyn
