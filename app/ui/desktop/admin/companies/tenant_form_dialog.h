#pragma once

// The Add Tenant form: every value a new tenant needs, in eight sections,
// checked before anything is sent, then provisioned (key image first).

#include "features/admin/companies/admin_companies_service.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace ferrolyn {

class AdminFormDialog;
class AdminFormDialogButtons;
class FormInputField;
class TextController;

class TenantFormBody : public QWidget {
    Q_OBJECT
public:
    // `environment` is the running environment's name; `sealingKey` the
    // app's bundle key that seals the secrets.
    TenantFormBody(AdminCompaniesService service, QString environment, QString sealingKey, QWidget* parent = nullptr);

    TenantFormData data() const;
    TextController* text(const QString& key) const { return m_text.value(key); }
    void setFile(const QString& key, const QByteArray& bytes, const QString& name);
    // The message shown under a field (empty when none).
    QString messageOf(const QString& key) const;
    bool isSectionOpen(const QString& title) const { return m_open.value(title); }
    void setSectionOpen(const QString& title, bool open);
    AdminFormDialogButtons* buttons() const { return m_buttons; }
    QLabel* serverError() const { return m_serverError; }
    void setRole(const QString& role);

    // Checks, then provisions; `done` gets the tenant made.
    void submit();
    void setOnDone(std::function<void(const TenantProvisionResult&)> done) { m_done = std::move(done); }
    void setOnCancel(std::function<void()> cancel);

    static QString randomKey();

private:
    struct Section;
    void build();
    void showMessages();
    QWidget* field(const QString& label, const QString& key, const QString& hint, const QString& help, bool optional,
                   bool obscure = false);
    QWidget* fileField(const QString& label, const QString& key, const QString& help, const QStringList& extensions,
                       bool images, bool optional);
    QWidget* section(const QString& title, const std::function<void(QVBoxLayout*)>& fill, bool open = false);
    void pick(const QString& key, const QStringList& extensions, bool images);

    AdminCompaniesService m_service;
    QString m_environment;
    QString m_sealingKey;
    QHash<QString, TextController*> m_text;
    QHash<QString, QByteArray> m_files;
    QHash<QString, QLabel*> m_messageLabels;
    QHash<QString, FormInputField*> m_inputs;
    QHash<QString, QWidget*> m_sectionBodies;
    QHash<QString, bool> m_open;
    OrderedTextMap m_messages;
    QString m_role = QStringLiteral("admin");
    bool m_discount = false;
    bool m_submitting = false;
    QPlainTextEdit* m_extra = nullptr;
    QLabel* m_serverError = nullptr;
    AdminFormDialogButtons* m_buttons = nullptr;
    std::function<void(const TenantProvisionResult&)> m_done;
};

// Shows the form (a click outside does not close it); `done` gets the tenant made.
AdminFormDialog* openAddTenantDialog(QWidget* context, AdminCompaniesService service, QString environment,
                                     QString sealingKey, std::function<void(const TenantProvisionResult&)> done);

} // namespace ferrolyn
