/*
 * Holds the edit state of the company and user settings and merges server updates into it. Each
 * controller keeps the last model from the server (`m_loaded`), what the buyer sees (`m_value`)
 * and the baseline that edits are measured against (`m_initial`). `applyRemote` moves the baseline
 * to the new server values and leaves edited fields alone, while `discardEdits` rebuilds both
 * copies from `m_loaded`. The `save` coroutines reach the outside through the `Ports` callbacks
 * and move the baseline once a commit succeeds, so a failed save leaves the buyer's edits in
 * place.
 */
#include "ui/desktop/buyer_settings/settings_tab_controllers.h"

namespace ferrolyn {

// An empty W-9 name becomes no file name at all, and `w9PendingBytes` stays unset. A value built
// here therefore never carries a file waiting for upload.
CompanyTabValue CompanyTabValue::fromModel(const CompanyFormModel& m)
{
    CompanyTabValue v;
    v.companyName = m.companyName;
    v.companyType = companyTypeFromLabel(m.companyType);
    v.address = m.address;
    v.w9Filename = m.w9PdfName.isEmpty() ? std::nullopt : std::optional<QString>(m.w9PdfName);
    v.w9Url = m.w9PdfUrl;
    v.apContactName = m.apContactName;
    v.apContactEmails = m.apContactEmails;
    v.invoiceEmails = m.sendInvoicesTo;
    v.statementEmails = m.statementEmails;
    return v;
}

// `m_initial` is copied from `m_value`, which works because `m_value` is declared before it in the
// class. Reordering those members would copy an object that is not yet constructed.
CompanyTabController::CompanyTabController(const CompanyFormModel& loaded)
    : m_loaded(loaded), m_value(CompanyTabValue::fromModel(loaded)), m_initial(m_value)
{
}

// The company name and statement e-mails are left out: `applyRemote` takes both from the server
// without asking whether they were edited. Pending W-9 bytes count as an edit by themselves, so
// picking another file with the same name still makes the tab dirty.
bool CompanyTabController::isDirty() const
{
    return m_value.companyType != m_initial.companyType || m_value.address != m_initial.address
           || m_value.w9Filename != m_initial.w9Filename || m_value.w9PendingBytes.has_value() || m_value.w9Url != m_initial.w9Url
           || m_value.apContactName != m_initial.apContactName || m_value.apContactEmails != m_initial.apContactEmails
           || m_value.invoiceEmails != m_initial.invoiceEmails;
}

// Merges field by field against the old baseline. If the baseline is "Ann", the buyer typed "Bea"
// and the server now sends "Cy", the text stays "Bea", the baseline becomes "Cy" and `heldBack` is
// set. Had the buyer typed nothing, the text would become "Cy" and the field would be listed in
// `reseeded`.
RemoteApplyOutcome CompanyTabController::applyRemote(const CompanyFormModel& remote)
{
    RemoteApplyOutcome out;
    if (remote == m_loaded)
        return out;
    const CompanyTabValue next = CompanyTabValue::fromModel(remote);
    m_loaded = remote;
    m_value.companyName = m_initial.companyName = next.companyName;
    // A field the buyer has not edited takes the server's value; an edited one
    // keeps the buyer's text, and a server change to it is reported.
    auto take = [&](auto CompanyTabValue::*member, CompanyField field, bool edited) {
        if (!edited) {
            if (m_value.*member != next.*member)
                out.reseeded << int(field);
            m_value.*member = next.*member;
        } else if (m_initial.*member != next.*member) {
            out.heldBack = true;
        }
        // The baseline moves even for a held-back field, so `isDirty` compares the edit with the
        // newest server value.
        m_initial.*member = next.*member;
    };
    // Worked out once, before the `take` calls, because the first W-9 call already moves the file
    // name's baseline. Name, address and pending bytes count as one edit: changing one of them
    // protects them all.
    const bool w9Edited = m_value.w9Filename != m_initial.w9Filename || m_value.w9PendingBytes.has_value()
                          || m_value.w9Url != m_initial.w9Url;
    take(&CompanyTabValue::companyType, CompanyField::type, m_value.companyType != m_initial.companyType);
    take(&CompanyTabValue::address, CompanyField::address, m_value.address != m_initial.address);
    take(&CompanyTabValue::w9Filename, CompanyField::w9, w9Edited);
    take(&CompanyTabValue::w9Url, CompanyField::w9, w9Edited);
    take(&CompanyTabValue::apContactName, CompanyField::apName, m_value.apContactName != m_initial.apContactName);
    take(&CompanyTabValue::apContactEmails, CompanyField::apEmails, m_value.apContactEmails != m_initial.apContactEmails);
    take(&CompanyTabValue::invoiceEmails, CompanyField::invoiceEmails, m_value.invoiceEmails != m_initial.invoiceEmails);
    take(&CompanyTabValue::statementEmails, CompanyField::statementEmails, false);
    // The name and the address of the W-9 both report `CompanyField::w9`, one right after the
    // other. `std::unique` drops such neighbours, so type, w9, w9, apName becomes type, w9,
    // apName.
    out.reseeded.erase(std::unique(out.reseeded.begin(), out.reseeded.end()), out.reseeded.end());
    // The flag is only raised here. A later update that holds nothing back does not clear it.
    if (out.heldBack)
        m_serverChanged = true;
    return out;
}

// `m_loaded` already holds the latest server model, including changes that were held back, so
// those now appear. A W-9 that was picked but not uploaded is dropped too.
void CompanyTabController::discardEdits()
{
    m_value = m_initial = CompanyTabValue::fromModel(m_loaded);
    m_serverChanged = false;
}

// Starts from `m_loaded` so that fields without an edit copy go back unchanged. The state id is
// resolved again from the edited state code, since the buyer's choice may no longer match the
// loaded id.
CompanyFormModel CompanyTabController::modelToSave(const QList<StateRef>& states) const
{
    CompanyFormModel m = m_loaded;
    m.companyType = m_value.companyType ? companyTypeLabel(*m_value.companyType) : QString();
    m.address = m_value.address;
    m.address.stateId = resolveStateId(m_loaded.address, m_value.address.stateCode, states);
    m.w9PdfName = m_value.w9Filename.value_or(QString());
    m.w9PdfUrl = m_value.w9Url;
    m.apContactName = m_value.apContactName;
    m.apContactEmails = m_value.apContactEmails;
    m.sendInvoicesTo = m_value.invoiceEmails;
    m.statementEmails = m_loaded.statementEmails;
    return m;
}

// `ports` and `states` are taken by value so they live in the coroutine frame across the awaits.
// The controller itself must outlive the task.
QCoro::Task<bool> CompanyTabController::save(Ports ports, QList<StateRef> states)
{
    CompanyFormModel model = modelToSave(states);
    // Checked first: a form that cannot be saved never leaves a W-9 behind.
    if (!co_await ports.check(model))
        co_return false;
    if (m_value.w9PendingBytes) {
        const std::optional<QString> url = co_await ports.uploadW9(*m_value.w9PendingBytes, m_value.w9Filename.value_or(QString()));
        if (!url)
            co_return false;
        // The address goes into this save's model and into `m_value`, from which a retry builds
        // its model. With the pending bytes cleared, that retry skips the upload.
        model.w9PdfUrl = *url;
        // Uploaded once: a save that fails after this sends the same file again.
        m_value.w9Url = *url;
        m_value.w9PendingBytes.reset();
    }
    if (!co_await ports.save(model))
        co_return false;
    // What was sent becomes the new baseline, which leaves the tab no longer dirty.
    m_loaded = model;
    m_value = m_initial = CompanyTabValue::fromModel(model);
    m_serverChanged = false;
    co_return true;
}

UserTabValue UserTabValue::fromModel(const UserFormModel& m)
{
    return UserTabValue{m.firstName, m.lastName, m.email, digitsOnly(m.phone)};
}

UserTabController::UserTabController(const UserFormModel& loaded)
    : m_loaded(loaded), m_value(UserTabValue::fromModel(loaded)), m_initial(m_value)
{
}

// The names come from `m_loaded` rather than from `v`, as this tab has no setter for them.
UserFormModel UserTabController::modelOf(const UserTabValue& v) const
{
    return UserFormModel{m_loaded.firstName, m_loaded.lastName, v.email, v.phoneDigits};
}

RemoteApplyOutcome UserTabController::applyRemote(const UserFormModel& remote)
{
    RemoteApplyOutcome out;
    if (remote == m_loaded)
        return out;
    m_loaded = remote;
    const UserTabValue next = UserTabValue::fromModel(remote);
    m_value.firstName = m_initial.firstName = next.firstName;
    m_value.lastName = m_initial.lastName = next.lastName;
    // The numbers passed below, 0 for the e-mail and 1 for the phone, are the ids that appear in
    // `reseeded`.
    auto take = [&](QString UserTabValue::*member, int field) {
        const bool edited = m_value.*member != m_initial.*member;
        if (!edited) {
            if (m_value.*member != next.*member)
                out.reseeded << field;
            m_value.*member = next.*member;
        } else if (m_initial.*member != next.*member) {
            out.heldBack = true;
        }
        m_initial.*member = next.*member;
    };
    take(&UserTabValue::email, 0);
    take(&UserTabValue::phoneDigits, 1);
    if (out.heldBack)
        m_serverChanged = true;
    return out;
}

void UserTabController::discardEdits()
{
    m_value = m_initial = UserTabValue::fromModel(m_loaded);
    m_serverChanged = false;
}

// Without an e-mail change this is a single commit. With one, the order is confirmation, phone
// commit if needed, verification, then the finishing step. The values are copied first, so typing
// during an await does not alter what is being sent.
QCoro::Task<bool> UserTabController::save(Ports ports)
{
    const UserTabValue editing = m_value;
    const UserFormModel model = modelOf(editing);
    if (!ports.validate(model))
        co_return false;
    const bool emailChanged = editing.email != m_initial.email;
    const bool phoneChanged = editing.phoneDigits != m_initial.phoneDigits;
    if (!emailChanged) {
        if (!co_await ports.commit(model)) {
            co_await ports.showCommitError();
            co_return false;
        }
        // `m_value` is left alone here, so a phone typed while the commit ran still counts as an
        // edit.
        m_loaded.phone = editing.phoneDigits;
        m_initial.phoneDigits = editing.phoneDigits;
        m_serverChanged = false;
        co_return true;
    }
    // Answering No drops every edit on the tab, including a changed phone.
    if (!co_await ports.confirmEmailChange()) {
        discardEdits();
        co_return false;
    }
    // The e-mail change ends in a logout: a phone typed with it is sent first,
    // under the address still on file.
    if (phoneChanged) {
        // Built from the baseline, so the commit carries the old e-mail with the new phone.
        UserFormModel phoneOnly = modelOf(m_initial);
        phoneOnly.phone = editing.phoneDigits;
        if (!co_await ports.commit(phoneOnly)) {
            co_await ports.showCommitError();
            co_return false;
        }
        // The phone is settled at this point. If the verification then fails, only the e-mail
        // remains dirty and a retry does not send the phone again.
        m_loaded.phone = editing.phoneDigits;
        m_initial.phoneDigits = editing.phoneDigits;
    }
    const std::optional<QString> verified = co_await ports.verifyEmailChange(editing.email);
    if (!verified)
        co_return false;
    m_loaded.email = editing.email;
    // Settled before `finishEmailChange`, which ends in the logout.
    m_value = m_initial = UserTabValue::fromModel(modelOf(editing));
    co_await ports.finishEmailChange();
    co_return true;
}

} // namespace ferrolyn
