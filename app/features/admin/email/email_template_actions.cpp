/*
 * Loads the stored templates and sends the edited one out, either as a save or as a test. Both
 * actions copy what they need from the editor before they suspend, publish busy, and turn a
 * returned or thrown ending into one result. A successful save then refreshes the list if one
 * exists. The list numbers its loads so that only the newest reply is published.
 */
#include "features/admin/email/email_template_actions.h"

#include "core/async/async.h"
#include "features/admin/email/email_template_naming.h"

namespace ferrolyn {

namespace email_template_actions_detail {

// Only a server refusal shows its own message; other failures get the caller's wording.
QString failureText(const std::exception_ptr& failure, const QString& fallback)
{
    if (const ServerApiException* refusal = adminServerRefusalOf(failure))
        return refusal->message();
    return fallback;
}

} // namespace email_template_actions_detail

EmailTemplateListNotifier::EmailTemplateListNotifier(const EmailTemplateService& service) : m_service(service)
{
    launchDetached(QStringLiteral("[EmailTemplateService] list"), refresh());
}

QCoro::Task<void> EmailTemplateListNotifier::refresh()
{
    // The counter and a weak liveness handle are copied into the coroutine so that they can be
    // checked after the await even if the notifier has been destroyed by then.
    const int generation = ++*m_generation;
    const std::shared_ptr<int> generations = m_generation;
    const std::weak_ptr<bool> alive = m_alive;
    {
        // Starts from the current state, so the templates already loaded stay visible while the
        // new load runs.
        EmailTemplateListState loading = state();
        loading.loading = true;
        loading.error.reset();
        setState(std::move(loading));
    }
    EmailTemplateListState next;
    next.loading = false;
    std::exception_ptr failure;
    try {
        next.templates = co_await m_service.listTemplates();
    } catch (...) {
        failure = std::current_exception();
    }
    // With two overlapping calls numbered 1 and 2, the reply to call 1 finds the counter at 2 and
    // is dropped, whichever arrives first. Nothing past this line may run once the notifier is
    // gone, since setState() uses it.
    if (alive.expired() || *generations != generation)
        co_return;
    // After a failure `next.templates` is empty, so the published state replaces the earlier list
    // with the error.
    if (failure)
        next.error = email_template_actions_detail::failureText(failure, QStringLiteral("Could not load templates."));
    setState(std::move(next));
}

EmailTemplateSaveRequest emailTemplateSaveRequestOf(const EmailTemplateEditorState& s)
{
    EmailTemplateSaveRequest r;
    const QString event = s.templateEvent.isEmpty() ? normalizeEmailTemplateEventName(s.templateName) : s.templateEvent;
    // An empty id means the template was never stored: id, event and version keep their defaults.
    // For a stored one, the event falls back to the normalized name when the editor holds none.
    if (!s.templateId.isEmpty()) {
        r.id = s.templateId;
        r.event = event;
        r.version = s.templateVersion;
    }
    r.displayEvent = s.templateName.isEmpty() ? QStringLiteral("Untitled Template") : s.templateName;
    r.htmlTemplate = s.effectiveHtml(false);
    r.subject = s.subjectLine;
    return r;
}

EmailTemplateSaveAction::EmailTemplateSaveAction(EmailTemplateEditorController& editor, const EmailTemplateService& service,
                                                 std::function<EmailTemplateListNotifier*()> list)
    : m_editor(editor), m_service(service), m_list(std::move(list))
{
}

QCoro::Task<void> EmailTemplateSaveAction::save()
{
    // The request is built before the first suspension, so edits made while the save is running
    // are not part of it.
    const EmailTemplateSaveRequest request = emailTemplateSaveRequestOf(m_editor.state());
    setState({true, std::nullopt});
    EmailTemplateSaveResult result;
    try {
        result = co_await m_service.save(request);
    } catch (...) {
        result = EmailTemplateSaveFailure{
            email_template_actions_detail::failureText(std::current_exception(), QStringLiteral("Could not reach the server."))};
    }
    // Published before the list refresh, so the screen sees the save end without waiting for the
    // reload.
    setState({false, result});
    if (std::holds_alternative<EmailTemplateSaved>(result))
        if (EmailTemplateListNotifier* list = m_list ? m_list() : nullptr)
            co_await list->refresh();
}

void EmailTemplateSaveAction::clear() { setState({}); }

EmailTemplateSendTestAction::EmailTemplateSendTestAction(EmailTemplateEditorController& editor,
                                                         const EmailTemplateService& service)
    : m_editor(editor), m_service(service)
{
}

QCoro::Task<void> EmailTemplateSendTestAction::send(std::vector<QString> emailIds)
{
    // The test works on a copy of the editor state. Unlike a save, it puts the variables' values
    // into the subject and asks effectiveHtml() for its other form.
    const EmailTemplateEditorState s = m_editor.state();
    const QString html = s.effectiveHtml(true);
    const QString subject = processEmailTemplateVariablesInString(s.subjectLine, s.variables);
    // The fallback here is the template name as typed, not the normalized form that a save uses.
    const QString event = s.templateEvent.isEmpty() ? s.templateName : s.templateEvent;
    setState({true, std::nullopt});
    EmailTemplateSendTestResult result;
    try {
        result = co_await m_service.sendTest(event, html, emailIds, subject);
    } catch (...) {
        result = EmailTemplateSendTestFailure{
            email_template_actions_detail::failureText(std::current_exception(), QStringLiteral("Could not reach the server."))};
    }
    setState({false, result});
}

void EmailTemplateSendTestAction::clear() { setState({}); }

const Provider<EmailTemplateListNotifier> emailTemplateListProvider(
    "emailTemplateList",
    [](Ref& ref) { return std::make_shared<EmailTemplateListNotifier>(ref.watch(emailTemplateServiceProvider)); },
    ProviderOptions{.autoDispose = true});

const Provider<EmailTemplateSaveAction> emailTemplateSaveActionProvider("emailTemplateSaveAction", [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    return std::make_shared<EmailTemplateSaveAction>(ref.watch(emailTemplateEditorProvider), ref.watch(emailTemplateServiceProvider),
                                                     [container]() -> EmailTemplateListNotifier* {
                                                         // read() would create the list if it were absent, so
                                                         // existence is checked first and a save made without
                                                         // a list skips the reload. The lookup happens after
                                                         // the save, when the list may have come or gone.
                                                         return container->exists(emailTemplateListProvider) ? &container->read(emailTemplateListProvider) : nullptr;
                                                     });
});

const Provider<EmailTemplateSendTestAction> emailTemplateSendTestActionProvider("emailTemplateSendTestAction", [](Ref& ref) {
    return std::make_shared<EmailTemplateSendTestAction>(ref.watch(emailTemplateEditorProvider), ref.watch(emailTemplateServiceProvider));
});

} // namespace ferrolyn
