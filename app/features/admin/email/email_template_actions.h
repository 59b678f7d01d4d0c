#pragma once

// The stored-template list and the two actions that send the template being
// edited somewhere: the save (with the version it was loaded at) and the
// test send. Each publishes its result once; the screen clears it after
// showing it.

#include "features/admin/email/email_template_editor.h"
#include "features/admin/email/email_template_service.h"

namespace ferrolyn {

struct EmailTemplateListState {
    bool loading = true;
    std::optional<QString> error;
    std::vector<EmailTemplate> templates;
    bool operator==(const EmailTemplateListState&) const = default;
};

class EmailTemplateListNotifier : public Notifier<EmailTemplateListState> {
public:
    explicit EmailTemplateListNotifier(const EmailTemplateService& service);
    QCoro::Task<void> refresh();

private:
    const EmailTemplateService& m_service;
    std::shared_ptr<int> m_generation = std::make_shared<int>(0);
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

template <typename Result>
struct EmailActionState {
    bool busy = false;
    std::optional<Result> result;
    bool operator==(const EmailActionState&) const = default;
};

class EmailTemplateSaveAction : public Notifier<EmailActionState<EmailTemplateSaveResult>> {
public:
    EmailTemplateSaveAction(EmailTemplateEditorController& editor, const EmailTemplateService& service,
                            std::function<EmailTemplateListNotifier*()> list);
    QCoro::Task<void> save();
    void clear();

private:
    EmailTemplateEditorController& m_editor;
    const EmailTemplateService& m_service;
    std::function<EmailTemplateListNotifier*()> m_list;
};

class EmailTemplateSendTestAction : public Notifier<EmailActionState<EmailTemplateSendTestResult>> {
public:
    EmailTemplateSendTestAction(EmailTemplateEditorController& editor, const EmailTemplateService& service);
    QCoro::Task<void> send(std::vector<QString> emailIds);
    void clear();

private:
    EmailTemplateEditorController& m_editor;
    const EmailTemplateService& m_service;
};

// What a save sends for the editor state `s` (the id, event and version only for a stored template).
EmailTemplateSaveRequest emailTemplateSaveRequestOf(const EmailTemplateEditorState& s);

extern const Provider<EmailTemplateListNotifier> emailTemplateListProvider;
extern const Provider<EmailTemplateSaveAction> emailTemplateSaveActionProvider;
extern const Provider<EmailTemplateSendTestAction> emailTemplateSendTestActionProvider;

} // namespace ferrolyn
