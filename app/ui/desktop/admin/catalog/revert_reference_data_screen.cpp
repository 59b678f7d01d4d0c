/*
 * Loads the version lists of both sheets, lets the admin pick an earlier version and rolls the
 * live data back to it. The constructor builds the widgets and calls loadVersions, which fills
 * m_sections and hands over to render; choose and revert change a section and render again, and a
 * successful revert loads afresh. Requests and dialogs run in coroutines that hold a QPointer and
 * test it before touching the screen again, because the screen can be deleted while they wait.
 */
#include "ui/desktop/admin/catalog/revert_reference_data_screen.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_field.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/router/screen_registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ferrolyn {

namespace revert_screen_detail {

QString nameOf(ReferenceSheetType type)
{
    return type == ReferenceSheetType::Search ? QStringLiteral("Search") : QStringLiteral("Pricing");
}

QLabel* textLabel(const QString& text, const QColor& color, QWidget* parent, int px = 14)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;").arg(color.name()).arg(px));
    return label;
}

} // namespace revert_screen_detail

using namespace revert_screen_detail;

RevertReferenceDataScreen::RevertReferenceDataScreen(const AdminUploadService& uploads, QWidget* parent)
    : QWidget(parent), m_uploads(uploads)
{
    setObjectName(QStringLiteral("revertReferenceDataScreen"));
    const AppTokens& t = AppTokens::dark();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    layout->addWidget(new AdminPageTitle(QStringLiteral("Revert Reference Data"), this));
    layout->addWidget(textLabel(QStringLiteral("Select versions to revert search and pricing data"), t.textMuted, this));
    m_stack = new QStackedWidget(this);
    m_status = textLabel(QString(), t.textMuted, m_stack);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setMinimumHeight(80);
    // Page 0 is the status text and page 1 the pair of sections. loadVersions selects them by
    // number, so the order of these addWidget calls matters.
    m_stack->addWidget(m_status);
    auto* sections = new QWidget(m_stack);
    auto* row = new QHBoxLayout(sections);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    row->addWidget(buildSection(ReferenceSheetType::Search), 1);
    row->addWidget(buildSection(ReferenceSheetType::Pricing), 1);
    m_stack->addWidget(sections);
    layout->addWidget(m_stack);
    layout->addStretch(1);
    // Comes last because the load uses m_status and m_stack at once, and render later needs the
    // widget pointers that buildSection stored.
    loadVersions();
}

QWidget* RevertReferenceDataScreen::buildSection(ReferenceSheetType type)
{
    const AppTokens& t = AppTokens::dark();
    // A reference into the member array, so the pointers stored below are the ones render finds
    // later.
    Section& s = m_sections[index(type)];
    auto* box = new QFrame(this);
    box->setObjectName(type == ReferenceSheetType::Search ? QStringLiteral("searchVersionSection") : QStringLiteral("pricingVersionSection"));
    // The "#name" selector keeps the background and border on this frame. Without a selector the
    // child labels would inherit the rule and draw boxes of their own.
    box->setStyleSheet(QStringLiteral("#%1{background:%2;border:1px solid %3;border-radius:12px;}")
                           .arg(box->objectName(), t.surface.name(), t.border.name()));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    auto* title = textLabel(nameOf(type) + QStringLiteral(" Data Version"), t.textPrimary, box, 16);
    // setStyleSheet replaces the whole sheet, so the colour and size from textLabel are put in
    // front of the new weight; they would be lost otherwise.
    title->setStyleSheet(title->styleSheet() + QStringLiteral("font-weight:700;"));
    layout->addWidget(title);
    s.live = textLabel(QString(), t.textMuted, box);
    // render writes bold tags into this label and escapes the version text for that reason.
    s.live->setTextFormat(Qt::RichText);
    layout->addWidget(s.live);
    s.none = textLabel(QStringLiteral("No earlier version to revert to."), t.textMuted, box);
    layout->addWidget(s.none);
    AdminDropdownOptions options;
    options.hint = QStringLiteral("Select ") + nameOf(type) + QStringLiteral(" Data Version");
    options.onChanged = [this, type](const QString& v) { choose(type, v); };
    s.list = new AdminDropdownField(options, box);
    layout->addWidget(s.list);
    // Starts with no handler; render attaches one once a version is selected.
    s.button = new AdminDialogButton(QStringLiteral("Revert ") + nameOf(type) + QStringLiteral(" Data"), true, {}, box);
    layout->addWidget(s.button, 0, Qt::AlignLeft);
    return box;
}

// Leaves out active versions and keeps the loaded order: 3 (active), 2 and 1 give "Version 2" and
// "Version 1". revert builds the same text to find the version again, so the prefix must match in
// both places.
QStringList RevertReferenceDataScreen::choices(ReferenceSheetType type) const
{
    QStringList out;
    for (const AdminReferenceDataVersion& v : m_sections[index(type)].versions) {
        if (!v.isActive)
            out << QStringLiteral("Version ") + v.version;
    }
    return out;
}

void RevertReferenceDataScreen::choose(ReferenceSheetType type, const QString& shownVersion)
{
    Section& s = m_sections[index(type)];
    // A pick made during a running revert is dropped, so the selection cannot change under the
    // request.
    if (s.reverting)
        return;
    s.selection = shownVersion;
    render();
}

void RevertReferenceDataScreen::loadVersions()
{
    // Each call takes a new number, and a load that ends with an older one discards its result. If
    // loads 1 and 2 overlap, the answer to 1 is ignored even when it arrives last.
    const int generation = ++m_generation;
    m_status->setText(QStringLiteral("Loading versions..."));
    // The colour is set again because an earlier failed load may have left the danger colour.
    m_status->setStyleSheet(QStringLiteral("color:%1;").arg(AppTokens::dark().textMuted.name()));
    m_stack->setCurrentIndex(0);
    QPointer<RevertReferenceDataScreen> self(this);
    // Taken as a plain pointer, so the coroutine can call the service without going through the
    // screen. The service has to outlive the request.
    const AdminUploadService* uploads = &m_uploads;
    launch(QStringLiteral("[ADMIN] reference versions"), [self, uploads, generation]() -> QCoro::Task<void> {
        std::vector<AdminReferenceDataVersion> search;
        std::vector<AdminReferenceDataVersion> pricing;
        bool failed = false;
        try {
            // The requests run one after the other. If either throws, neither list is stored, so
            // the two sections are never updated by halves.
            search = co_await uploads->getReferenceDataVersions(ReferenceSheetType::Search);
            pricing = co_await uploads->getReferenceDataVersions(ReferenceSheetType::Pricing);
        } catch (...) {
            failed = true;
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (failed) {
            // The stack is still on page 0 from the start of the load, so this message stands in
            // place of the sections.
            self->m_status->setText(QString::fromUtf8("Could not load reference-data versions."));
            self->m_status->setStyleSheet(QString::fromUtf8("color:%1;").arg(AppTokens::dark().danger.name()));
            co_return;
        }
        // Slots 0 and 1 match what index() returns for search and pricing.
        self->m_sections[0].versions = std::move(search);
        self->m_sections[1].versions = std::move(pricing);
        self->m_stack->setCurrentIndex(1);
        self->render();
    });
}

void RevertReferenceDataScreen::render()
{
    for (ReferenceSheetType type : {ReferenceSheetType::Search, ReferenceSheetType::Pricing}) {
        Section& s = m_sections[index(type)];
        // The em dash remains when no version is active; otherwise the first active one is shown.
        QString live = QStringLiteral("\u2014");
        for (const AdminReferenceDataVersion& v : s.versions) {
            if (v.isActive) {
                // Escaped for the rich-text label: "1<2" becomes "1&lt;2". The list entries stay
                // unescaped, since revert compares them with the raw version.
                live = QStringLiteral("Version ") + v.version.toHtmlEscaped();
                break;
            }
        }
        s.live->setText(QStringLiteral("Currently live: <b>%1</b>").arg(live));
        const QStringList list = choices(type);
        s.none->setVisible(list.isEmpty());
        s.list->setVisible(!list.isEmpty());
        s.button->setVisible(!list.isEmpty());
        s.list->setOptions(list);
        s.list->setValue(s.selection);
        const bool can = s.selection && !s.selection->isEmpty() && !s.reverting;
        s.button->setText(s.reverting ? QStringLiteral("Reverting...") : QStringLiteral("Revert ") + nameOf(type) + QStringLiteral(" Data"));
        // The handler is removed under the same condition that disables the button, so both always
        // agree.
        s.button->setOnPressed(can ? std::function<void()>([this, type] { revert(type); }) : std::function<void()>());
        s.button->setEnabled(can);
    }
}

// Turns the selected text back into a version, then runs the questions, the request and the result
// dialog. The version is copied into the coroutine, so a later pick or reload does not change what
// is sent.
void RevertReferenceDataScreen::revert(ReferenceSheetType type)
{
    Section& s = m_sections[index(type)];
    if (!s.selection || s.selection->isEmpty())
        return;
    QString version;
    for (const AdminReferenceDataVersion& v : s.versions) {
        if (QStringLiteral("Version ") + v.version == *s.selection) {
            version = v.version;
            break;
        }
    }
    // Covers both a selection that matches no loaded version and a match whose version is empty.
    if (version.isEmpty())
        return;
    QPointer<RevertReferenceDataScreen> self(this);
    const AdminUploadService* uploads = &m_uploads;
    launch(QStringLiteral("[ADMIN] reference revert"), [self, uploads, type, version]() -> QCoro::Task<void> {
        const QString name = nameOf(type);
        std::vector<AdminDialogAnswer<bool>> confirm;
        confirm.push_back({QString::fromUtf8("Yes, revert"), true});
        confirm.push_back({QString::fromUtf8("Cancel"), false});
        const QString question = QString::fromUtf8("This will roll the live product catalogue back to Version ") + version +
                                 QString::fromUtf8(" for every buyer. This affects live data.\n\nDo you want to proceed?");
        const std::optional<bool> yes =
            co_await showAdminDialog<bool>(self, std::move(confirm), question, QString::fromUtf8("Revert ") + name + QString::fromUtf8(" Data?"));
        // A missing answer counts as Cancel.
        if (!self || !yes.value_or(false))
            co_return;
        // A pricing revert is uploaded again as a new version: the admin decides whether buyers hear of it.
        bool notify = false;
        if (type == ReferenceSheetType::Pricing) {
            std::vector<AdminDialogAnswer<bool>> tell;
            tell.push_back({QString::fromUtf8("Notify buyers"), true});
            tell.push_back({QString::fromUtf8("Don't notify"), false});
            const std::optional<bool> answer = co_await showAdminDialog<bool>(
                self, std::move(tell), QString::fromUtf8("Send buyers an e-mail and notification about the pricing change?"),
                QString::fromUtf8("Notify Buyers?"));
            // Here false is a real answer: "Don't notify" goes on with the revert, and only a
            // missing answer stops it.
            if (!self || !answer)
                co_return; // dismissed: nothing is sent
            notify = *answer;
        }
        // Set only after the questions, so backing out leaves nothing to undo. From here render
        // disables the button and choose ignores picks.
        self->m_sections[index(type)].reverting = true;
        self->render();
        // Begins as an error, so a success can only come from the service.
        ReferenceDataRevertOutcome outcome = ReferenceDataRevertError{QString()};
        try {
            outcome = co_await uploads->revertReferenceData(type, version, notify);
        } catch (const std::exception& e) {
            // C++ forbids co_await inside a catch handler, so the failure is stored here and its
            // dialog is shown further down.
            outcome = ReferenceDataRevertError{QString::fromUtf8("The revert could not reach the server. ") + QString::fromUtf8(e.what())};
        }
        if (!self)
            co_return;
        Section& s = self->m_sections[index(type)];
        s.reverting = false;
        if (const auto* done = std::get_if<ReferenceDataRevertSuccess>(&outcome)) {
            // The selection has been used up; clearing it keeps the button disabled until a new
            // pick.
            s.selection.reset();
            QString message = name + QString::fromUtf8(" data reverted to Version ") + done->revertedTo + QLatin1Char('.');
            // With revertedTo 3 and liveVersion 7 a pricing revert reads "Pricing data reverted to
            // Version 3. It is now live as Version 7."
            if (done->liveVersion)
                message += QString::fromUtf8(" It is now live as Version ") + *done->liveVersion + QLatin1Char('.');
            self->render();
            // Started before the dialog is awaited, so the lists refresh without waiting for the
            // admin to close it.
            self->loadVersions();
            co_await tellAdmin(self, message, name + QString::fromUtf8(" Data Reverted"));
            co_return;
        }
        // The selection is kept on failure, so the button becomes usable again for another try.
        self->render();
        const QString message = std::get<ReferenceDataRevertError>(outcome).message;
        const QString shown = message.isEmpty() ? QString::fromUtf8("Unknown error") : message;
        co_await tellAdmin(self, shown, QString::fromUtf8("Revert Failed"));
    });
}

void registerRevertReferenceDataScreen(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-revert-reference-data"),
                           [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               auto* scroll = new QScrollArea;
                               // Lets the screen follow the width of the scroll area instead of
                               // keeping its own size.
                               scroll->setWidgetResizable(true);
                               scroll->setFrameShape(QFrame::NoFrame);
                               scroll->setWidget(new RevertReferenceDataScreen(context.container->read(adminUploadServiceProvider)));
                               return adminShellPage(match, context, scroll);
                           });
}

} // namespace ferrolyn
