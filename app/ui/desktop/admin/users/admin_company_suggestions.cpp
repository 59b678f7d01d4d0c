/*
 * Makes one text field follow another: a picked company and a changed company text both end in
 * followCompany(), which empties, enables or dims the entity field. Both popups draw their choices
 * from m_companies, so they have nothing to offer until setCompanies() has been called. The event
 * filter on the two editors passes keys to the matching popup and closes it when focus leaves. Two
 * free coroutines load the company list, the second wrapping the first with a message for a dialog
 * about to open.
 */
#include "ui/desktop/admin/users/admin_company_suggestions.h"

#include "features/admin/users/pre_approved_import.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_form_fields.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/shared/text_controller.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLineEdit>

namespace ferrolyn {

// m_lastCompany starts as the text already in the company field, so the closing followCompany()
// sets the enabled state without emptying an entity that was filled in beforehand.
AdminCompanySuggestions::AdminCompanySuggestions(FormInputField* company, FormInputField* entity, QObject* parent)
    : QObject(parent), m_company(company), m_entity(entity), m_companyEditor(company->editor()),
      m_entityEditor(entity->editor()), m_lastCompany(company->controller()->text())
{
    m_companyPopup = new AdminOptionsPopup(company, [this](const QString& chosen) {
        if (FormInputField* field = this->company()) {
            // The flag keeps the valueChanged handler from reacting to this setText(), so a pick
            // runs followCompany() once, by the call below.
            m_syncing = true;
            field->controller()->setText(chosen);
            m_syncing = false;
        }
        followCompany();
    });
    m_entityPopup = new AdminOptionsPopup(entity, [this](const QString& chosen) {
        if (FormInputField* field = this->entity()) {
            m_syncing = true;
            field->controller()->setText(chosen);
            m_syncing = false;
        }
    });
    m_companyPopup->setParent(this);
    m_entityPopup->setParent(this);
    // textEdited fires for typing but not for setText(), so filling the field from code does not
    // open the popup.
    connect(company->editor(), &QLineEdit::textEdited, this, &AdminCompanySuggestions::companyEdited);
    connect(company->controller(), &TextController::valueChanged, this, [this] {
        if (!m_syncing)
            followCompany();
    });
    connect(entity->editor(), &QLineEdit::textEdited, this, [this] { showEntities(); });
    company->editor()->installEventFilter(this);
    entity->editor()->installEventFilter(this);
    // The dimming effect stays installed for good; followCompany() switches it on and off. The
    // widget owns it.
    auto* dim = new QGraphicsOpacityEffect(entity);
    dim->setOpacity(0.4);
    entity->setGraphicsEffect(dim);
    followCompany();
}

FormInputField* AdminCompanySuggestions::company() const
{
    return qobject_cast<FormInputField*>(m_company.data());
}

FormInputField* AdminCompanySuggestions::entity() const
{
    return qobject_cast<FormInputField*>(m_entity.data());
}

void AdminCompanySuggestions::setCompanies(std::vector<CompanyRef> companies)
{
    m_companies = std::move(companies);
}

// An unlisted company gives an empty list, so a newly typed name still opens the entity field for
// input but suggests nothing.
QStringList AdminCompanySuggestions::entityOptions() const
{
    const FormInputField* field = company();
    const QString name = field ? field->controller()->text() : QString();
    for (const CompanyRef& c : m_companies)
        if (c.companyName.compare(name, Qt::CaseInsensitive) == 0)
            return c.clientCompanies;
    return {};
}

// Names are made unique by exact spelling, so "Acme" and "ACME" would both be offered. Empty text
// hides the popup here, whereas the entity field lists its choices when empty.
void AdminCompanySuggestions::companyEdited(const QString& text)
{
    QStringList names;
    for (const CompanyRef& c : m_companies)
        if (!c.companyName.isEmpty() && !names.contains(c.companyName))
            names << c.companyName;
    if (text.isEmpty())
        m_companyPopup->hide();
    else
        m_companyPopup->show(adminAutocompleteMatches(names, text));
}

void AdminCompanySuggestions::showEntities()
{
    FormInputField* field = entity();
    if (!field || !field->isEnabled())
        return;
    m_entityPopup->show(adminAutocompleteMatches(entityOptions(), field->controller()->text()));
}

// Another company empties the entity; the entity takes input only with a company named.
void AdminCompanySuggestions::followCompany()
{
    FormInputField* companyField = company();
    FormInputField* entityField = entity();
    if (!companyField || !entityField)
        return;
    const QString now = companyField->controller()->text();
    // The comparison is exact: going from "Acme" to "acme" counts as another company and empties
    // the entity. Without it, any call would wipe the entity.
    if (now != m_lastCompany) {
        m_lastCompany = now;
        entityField->controller()->setText(QString());
        m_entityPopup->hide();
    }
    const bool named = !adminTrimmed(now).isEmpty();
    entityField->setEnabled(named);
    if (auto* dim = qobject_cast<QGraphicsOpacityEffect*>(entityField->graphicsEffect()))
        dim->setEnabled(!named);
}

bool AdminCompanySuggestions::eventFilter(QObject* watched, QEvent* event)
{
    const bool onCompany = watched == m_companyEditor;
    const bool onEntity = watched == m_entityEditor;
    if (onCompany || onEntity) {
        AdminOptionsPopup* popup = onCompany ? m_companyPopup : m_entityPopup;
        // The popup sees the key first; a key it uses is swallowed and does not reach the editor.
        if (event->type() == QEvent::KeyPress && popup->handleKey(static_cast<QKeyEvent*>(event)->key()))
            return true;
        if (event->type() == QEvent::FocusOut)
            popup->hide();
        // Entering the entity field, by the keyboard or a click, lists the entities.
        if (onEntity && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress))
            showEntities();
    }
    return QObject::eventFilter(watched, event);
}

// The service is taken by value so that it lives in the coroutine's frame while the request runs.
QCoro::Task<AdminCompanyListLoad> loadAdminCompanyList(AdminService service)
{
    AdminCompanyListLoad load;
    try {
        const AdminCompaniesService companies(service);
        load.companies = co_await companies.getCompanyList();
    } catch (...) {
        load.failed = true;
    }
    co_return load;
}

QCoro::Task<std::optional<std::vector<CompanyRef>>> loadAdminCompaniesOrSay(QPointer<QWidget> context, AdminService service)
{
    AdminCompanyListLoad load = co_await loadAdminCompanyList(service);
    // The widget may be destroyed during the load, so this is checked before a message is shown
    // over it.
    if (!context)
        co_return std::nullopt;
    if (load.failed) {
        const AdminActionResult failed{false, QStringLiteral("Could Not Load Companies"),
                                       QStringLiteral("Could not load companies. Please try again.")};
        co_await showAdminMessage(context, failed);
        co_return std::nullopt;
    }
    // A member of a local is not moved implicitly; without std::move the whole vector would be
    // copied.
    co_return std::move(load.companies);
}

} // namespace ferrolyn
