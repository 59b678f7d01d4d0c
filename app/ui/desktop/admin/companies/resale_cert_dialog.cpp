/*
 * Runs the two-page body of a dialog for one company's resale certificates: a list page with
 * search, tiles and a map, and an add page that uploads one file for several states. m_certs is
 * the shared source; reload() refreshes it from the service and then rebuilds tiles, map colours
 * and state chips from scratch. Network work runs in coroutines that hold a weak pointer to the
 * body and test it after waiting, since the dialog can close meanwhile. On the add page,
 * refreshSubmit() arms the button only while canSubmit() holds.
 */
#include "ui/desktop/admin/companies/resale_cert_dialog.h"

#include "core/async/async.h"
#include "core/logging/logging.h"
#include "core/platform/file_dialogs.h"
#include "core/services/file_storage_download.h"
#include "core/theme/app_tokens.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/desktop/admin/frame/admin_form_fields.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace ferrolyn {

namespace resale_cert_dialog_detail {

constexpr int kTilesPerRow = 4;

// Gives labels such as "Illinois (IL)". A null pointer, which a state id absent from the reference
// list produces, gives a lone em dash, so the tile still has a visible label.
QString stateLabel(const StateRef* s)
{
    return s ? s->value + QStringLiteral(" (") + s->code + QLatin1Char(')') : QStringLiteral("\u2014");
}

} // namespace resale_cert_dialog_detail

using namespace resale_cert_dialog_detail;

// The results are pointers into certs, in the same order, so they stay valid only while that
// vector lives unchanged.
std::vector<const AdminResaleCert*> filterResaleCerts(const std::vector<AdminResaleCert>& certs,
                                                      const QHash<qint64, const StateRef*>& states, const QString& query)
{
    const QString q = query.trimmed().toLower();
    std::vector<const AdminResaleCert*> out;
    out.reserve(certs.size());
    for (const AdminResaleCert& c : certs) {
        if (q.isEmpty()) {
            out.push_back(&c);
            continue;
        }
        // A certificate whose state id is not in the lookup has neither name nor code to compare,
        // so it shows up only when the query is blank. A query of " il " is trimmed to "il" and
        // matches Illinois through its name as well as its code.
        const StateRef* s = states.value(c.stateId, nullptr);
        if (s && (s->value.contains(q, Qt::CaseInsensitive) || s->code.contains(q, Qt::CaseInsensitive)))
            out.push_back(&c);
    }
    return out;
}

// Each certificate overwrites the entry for its state code, so vector order matters: an expired IL
// certificate followed by a current one leaves IL active, and the reverse order leaves it expired.
// Unknown state ids add nothing.
QHash<QString, UsStateStatus> resaleCertMapStatuses(const std::vector<AdminResaleCert>& certs,
                                                    const QHash<qint64, const StateRef*>& states)
{
    QHash<QString, UsStateStatus> out;
    for (const AdminResaleCert& c : certs) {
        if (const StateRef* s = states.value(c.stateId, nullptr))
            out.insert(s->code, c.isExpired() ? UsStateStatus::expired : UsStateStatus::active);
    }
    return out;
}

// Goes by the text after the last dot, lowercased: scan.v2.PDF gives pdf and so application/pdf. A
// name with no dot, a trailing dot or another extension gets the generic binary type. The bytes
// are not looked at.
QString resaleCertContentType(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    if (ext == QLatin1String("pdf"))
        return QStringLiteral("application/pdf");
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (ext == QLatin1String("png"))
        return QStringLiteral("image/png");
    return QStringLiteral("application/octet-stream");
}

ResaleCertDialogBody::ResaleCertDialogBody(AdminCompaniesService service, AdminCompany company, QList<StateRef> states,
                                           QWidget* parent)
    : QWidget(parent), m_service(std::move(service)), m_company(std::move(company)), m_states(std::move(states))
{
    setObjectName(QStringLiteral("resaleCertDialogBody"));
    // Sorting must come before the lookup is filled, because m_stateById stores the addresses of
    // the elements in m_states. A later sort, insertion or removal in that list would leave those
    // pointers wrong. The code order also decides the order of the chips and of the names in the
    // upload message.
    std::sort(m_states.begin(), m_states.end(), [](const StateRef& a, const StateRef& b) { return a.code < b.code; });
    for (const StateRef& s : m_states)
        m_stateById.insert(s.id, &s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_faces = new QStackedWidget(this);
    layout->addWidget(m_faces);

    // List face.
    auto* list = new QWidget(m_faces);
    auto* lv = new QVBoxLayout(list);
    lv->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QStringLiteral("Resale Certs"), list);
    caption->setStyleSheet(QStringLiteral("color:%1;").arg(AppTokens::dark().textMuted.name()));
    lv->addWidget(caption);
    auto* bar = new QWidget(list);
    auto* bh = new QHBoxLayout(bar);
    bh->setContentsMargins(0, 0, 0, 0);
    bh->addWidget(new AdminDialogButton(QStringLiteral("Add"), true, [this] { showAdd(); }, bar));
    bh->addStretch(1);
    m_search = new TextController(this);
    FormInputOptions searchOptions;
    searchOptions.hint = QStringLiteral("Search State");
    auto* search = new FormInputField(m_search, new FocusHandle(this), searchOptions, bar);
    connect(m_search, &TextController::valueChanged, this, [this] { rebuildTiles(); });
    search->setFixedWidth(240);
    bh->addWidget(search);
    lv->addWidget(bar);
    auto* scroll = new QScrollArea(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* cv = new QVBoxLayout(content);
    m_tiles = new QWidget(content);
    (new QGridLayout(m_tiles))->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    cv->addWidget(m_tiles);
    m_empty = new QLabel(QStringLiteral("No Data found"), content);
    m_empty->setAlignment(Qt::AlignCenter);
    cv->addWidget(m_empty);
    m_map = new UsStateMap(content);
    cv->addWidget(m_map);
    scroll->setWidget(content);
    lv->addWidget(scroll, 1);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(new AdminDialogButton(QStringLiteral("Close"), false, [this] {
        if (m_close)
            m_close();
    }, list));
    lv->addLayout(closeRow);
    // The list must be added first: showList(), showAdd() and showingAdd() use fixed indexes, 0
    // for this page and 1 for the add page.
    m_faces->addWidget(list);

    // Add face.
    auto* add = new QWidget(m_faces);
    auto* av = new QVBoxLayout(add);
    av->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    auto* addTitle = new QLabel(QStringLiteral("Add Certificate"), add);
    addTitle->setStyleSheet(QStringLiteral("font-weight:600;"));
    head->addWidget(addTitle);
    head->addStretch(1);
    auto* back = new QToolButton(add);
    back->setObjectName(QStringLiteral("resaleCertAddClose"));
    back->setText(QStringLiteral("\u2715"));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] { showList(); });
    head->addWidget(back);
    av->addLayout(head);
    av->addWidget(new QLabel(QStringLiteral("1 - Select States:"), add));
    m_chips = new QWidget(add);
    new QGridLayout(m_chips);
    auto* chipScroll = new QScrollArea(add);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidget(m_chips);
    av->addWidget(chipScroll, 1);
    av->addWidget(new QLabel(QStringLiteral("2 - Select Certificate to upload:"), add));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new AdminDialogButton(QStringLiteral("Choose file"), false, [this] {
        // Choosing a file can outlast the dialog, so the coroutine holds a QPointer, which turns
        // null when the body is destroyed. It is tested after the picker and again after the read,
        // as each wait gives the dialog a chance to close.
        QPointer<ResaleCertDialogBody> self(this);
        launch(QStringLiteral("[ADMIN] certificate file"), [self]() -> QCoro::Task<void> {
            const QStringList extensions{QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")};
            const std::optional<PickedFile> file = co_await FileDialogs::pickFile(extensions);
            if (!file || !self)
                co_return;
            const QByteArray bytes = co_await file->readAsBytes();
            if (self)
                self->setPickedFile(bytes, file->name());
        });
    }, add));
    m_fileName = new QLabel(QStringLiteral("No file chosen"), add);
    fileRow->addWidget(m_fileName, 1);
    av->addLayout(fileRow);
    av->addWidget(new QLabel(QStringLiteral("3 - Certificate Expiry:"), add));
    auto* expiryRow = new QHBoxLayout;
    AdminDateFieldOptions dateOptions;
    dateOptions.hint = QStringLiteral("MM/DD/YYYY");
    dateOptions.firstDate = QDate::currentDate();
    dateOptions.lastDate = QDate::currentDate().addYears(10);
    dateOptions.onChanged = [this](const QDate& d) { setExpiry(d); };
    m_date = new AdminDatePickerField(dateOptions, add);
    m_date->setFixedWidth(160);
    expiryRow->addWidget(m_date);
    m_never = new QCheckBox(QStringLiteral("Never Expires"), add);
    // Ticking the box drops any chosen date and locks the date field. Unticking does not bring the
    // date back, so canSubmit() fails until a new one is picked. The refreshSubmit() at the end
    // covers unticking, because setExpiry() runs here only on ticking.
    connect(m_never, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            setExpiry(std::nullopt);
        m_date->setEnabled(!on);
        refreshSubmit();
    });
    expiryRow->addWidget(m_never);
    expiryRow->addStretch(1);
    av->addLayout(expiryRow);
    auto* submitRow = new QHBoxLayout;
    submitRow->addStretch(1);
    m_submit = new AdminDialogButton(QStringLiteral("Submit"), true, {}, add);
    submitRow->addWidget(m_submit);
    av->addLayout(submitRow);
    m_faces->addWidget(add);
    rebuildTiles();
    reload();
}

bool ResaleCertDialogBody::showingAdd() const
{
    return m_faces->currentIndex() == 1;
}

QString ResaleCertDialogBody::stateName(qint64 id) const
{
    const StateRef* s = m_stateById.value(id, nullptr);
    return s ? s->value : QString();
}

// Each call takes a new generation number, and a reply is used only if its number is still the
// latest. If call 1 is slow and call 2 starts meanwhile, m_generation is 2 and the reply to call 1
// is dropped even when it arrives last, so older data cannot replace newer data.
void ResaleCertDialogBody::reload()
{
    const int generation = ++m_generation;
    QPointer<ResaleCertDialogBody> self(this);
    const AdminCompaniesService service = m_service;
    const QString companyId = m_company.id;
    launch(QStringLiteral("[ADMIN] resale certificates"), [self, service, companyId, generation]() -> QCoro::Task<void> {
        std::optional<std::vector<AdminResaleCert>> certs;
        try {
            certs = co_await service.getResaleCertificates(companyId);
        } catch (...) {
        }
        if (!self || self->m_generation != generation)
            co_return;
        // A failed reload keeps what was shown.
        if (certs)
            self->m_certs = std::move(*certs);
        self->rebuildTiles();
        self->rebuildChips();
    });
}

// Finds the tile by the object name set in rebuildTiles(). The result is null when the search
// hides the certificate, and a found pointer lasts only until the next rebuild.
QWidget* ResaleCertDialogBody::tileOf(const QString& certId) const
{
    return m_tiles->findChild<QWidget*>(QStringLiteral("resaleCertTile:") + certId);
}

void ResaleCertDialogBody::rebuildTiles()
{
    auto* grid = static_cast<QGridLayout*>(m_tiles->layout());
    // takeAt() only detaches the layout item, so widget and item are deleted separately, the
    // widget first because it is reached through the item. The loop ends when takeAt(0) returns
    // null on an empty grid.
    while (QLayoutItem* item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const AppTokens& t = AppTokens::dark();
    const auto shown = filterResaleCerts(m_certs, m_stateById, m_search->text());
    int i = 0;
    for (const AdminResaleCert* c : shown) {
        // A full copy for the click handlers below. The pointer refers into m_certs, which
        // reload() replaces, so capturing it would tie the handlers to storage that may be gone.
        const AdminResaleCert cert = *c;
        auto* tile = new QFrame(m_tiles);
        tile->setObjectName(QStringLiteral("resaleCertTile:") + cert.id);
        tile->setFixedWidth(150);
        // The leading dot in the selector limits the border to objects whose class is exactly
        // QFrame. QLabel derives from QFrame, so without the dot the labels inside the tile would
        // get a border as well.
        tile->setStyleSheet(QStringLiteral(".QFrame{border:1px solid %1;border-radius:6px;}")
                                .arg(cert.isExpired() ? t.danger.name() : t.textMuted.darker(150).name()));
        auto* tv = new QVBoxLayout(tile);
        auto* top = new QHBoxLayout;
        auto* down = new QToolButton(tile);
        down->setObjectName(QStringLiteral("resaleCertDownload"));
        down->setText(QStringLiteral("\u2B07"));
        down->setAutoRaise(true);
        down->setEnabled(!cert.downloadUrl.isEmpty());
        connect(down, &QToolButton::clicked, this, [this, cert] { download(cert); });
        auto* del = new QToolButton(tile);
        del->setObjectName(QStringLiteral("resaleCertDelete"));
        del->setText(QStringLiteral("\u2715"));
        del->setAutoRaise(true);
        connect(del, &QToolButton::clicked, this, [this, cert] { confirmDelete(cert); });
        top->addWidget(down);
        top->addStretch(1);
        top->addWidget(del);
        tv->addLayout(top);
        auto* label = new QLabel(stateLabel(m_stateById.value(cert.stateId, nullptr)), tile);
        label->setWordWrap(true);
        tv->addWidget(label);
        if (cert.isExpired()) {
            auto* expired = new QLabel(QStringLiteral("Expired"), tile);
            expired->setStyleSheet(QStringLiteral("color:%1;font-size:11px;").arg(t.danger.name()));
            tv->addWidget(expired);
        }
        // Fills rows of four from the left: i = 5 lands in row 1, column 1.
        grid->addWidget(tile, i / kTilesPerRow, i % kTilesPerRow);
        ++i;
    }
    // The text follows the filtered list, while the map is fed the full m_certs, so a search
    // narrows the tiles but leaves the map colours alone.
    m_empty->setVisible(shown.empty());
    m_map->setStatuses(resaleCertMapStatuses(m_certs, m_stateById));
}

QPushButton* ResaleCertDialogBody::stateChip(qint64 stateId) const
{
    return m_chips->findChild<QPushButton*>(QStringLiteral("stateChip:%1").arg(stateId));
}

// Recreates the chips while keeping the user's picks, which live in m_selected and not in the
// buttons. States that already have a certificate stay visible but disabled.
void ResaleCertDialogBody::rebuildChips()
{
    auto* grid = static_cast<QGridLayout*>(m_chips->layout());
    while (QLayoutItem* item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QSet<qint64> taken;
    for (const AdminResaleCert& c : m_certs)
        taken.insert(c.stateId);
    int i = 0;
    for (const StateRef& s : m_states) {
        auto* chip = new QPushButton(s.value, m_chips);
        chip->setObjectName(QStringLiteral("stateChip:%1").arg(s.id));
        chip->setCheckable(true);
        // The check mark is restored before toggled is connected, so rebuilding does not run the
        // handler and alter m_selected.
        chip->setChecked(m_selected.contains(s.id));
        if (taken.contains(s.id)) {
            chip->setEnabled(false);
            chip->setToolTip(QStringLiteral("State has a certificate"));
        }
        const qint64 id = s.id;
        connect(chip, &QPushButton::toggled, this, [this, id](bool on) {
            if (on && !m_selected.contains(id))
                m_selected << id;
            else if (!on)
                m_selected.removeAll(id);
            refreshSubmit();
        });
        grid->addWidget(chip, i / 6, i % 6);
        ++i;
    }
    refreshSubmit();
}

// Opens the page as a fresh form, whatever was entered before. The selection is cleared before
// rebuildChips(), which reads it for the check marks and ends by recomputing the submit button.
// Unticking the box also re-enables the date field through its toggled handler.
void ResaleCertDialogBody::showAdd()
{
    m_selected.clear();
    m_file.reset();
    m_expiry.reset();
    m_never->setChecked(false);
    m_date->setValue(std::nullopt);
    m_fileName->setText(QStringLiteral("No file chosen"));
    m_submitting = false;
    rebuildChips();
    m_faces->setCurrentIndex(1);
}

void ResaleCertDialogBody::showList()
{
    m_faces->setCurrentIndex(0);
}

void ResaleCertDialogBody::setPickedFile(const QByteArray& bytes, const QString& name)
{
    m_file = std::make_pair(bytes, name);
    m_fileName->setText(name);
    refreshSubmit();
}

void ResaleCertDialogBody::setExpiry(const std::optional<QDate>& date)
{
    m_expiry = date;
    m_date->setValue(date);
    refreshSubmit();
}

bool ResaleCertDialogBody::canSubmit() const
{
    return !m_selected.isEmpty() && m_file && (m_expiry || m_never->isChecked()) && !m_submitting;
}

// Sets the callback and the enabled state together from one result. It has to be called after a
// change to anything canSubmit() reads, since nothing else here updates the button.
void ResaleCertDialogBody::refreshSubmit()
{
    const bool ok = canSubmit();
    m_submit->setOnPressed(ok ? std::function<void()>([this] { submit(); }) : std::function<void()>{});
    m_submit->setEnabled(ok);
}

// Uploads the file once and then attaches it to each chosen state: get an upload slot, send the
// bytes to its URL, register the entries. The order is forced, since the upload needs
// slot.signedUrl and the entries need slot.path.
void ResaleCertDialogBody::submit()
{
    if (!canSubmit())
        return;
    m_submitting = true;
    refreshSubmit();
    const auto file = *m_file;
    // Dereferencing m_expiry relies on canSubmit(): without the tick, it has already required a
    // date. The service receives text, either never_expires or a form like 03/09/2030 for 9 March
    // 2030.
    const QString expiry = m_never->isChecked() ? QStringLiteral("never_expires") : m_expiry->toString(QStringLiteral("MM/dd/yyyy"));
    const QList<qint64> chosen = m_selected;
    QStringList names;
    for (const StateRef& s : m_states) {
        if (chosen.contains(s.id))
            names << s.value;
    }
    QPointer<ResaleCertDialogBody> self(this);
    const AdminCompaniesService service = m_service;
    const QString companyId = m_company.id;
    launch(QStringLiteral("[ADMIN] certificate upload"), [self, service, companyId, file, expiry, chosen, names]() -> QCoro::Task<void> {
        std::optional<AdminCompanyOutcome> outcome;
        try {
            const AdminResaleCertUploadSlot slot = co_await service.mintResaleCertUploadUrl(companyId, file.second);
            co_await AdminCompaniesService::uploadResaleCertBytes(file.first, resaleCertContentType(file.second), slot.signedUrl);
            std::vector<ResaleCertEntry> entries;
            // One entry for each state, all with the same path: three chosen states make three
            // entries for a single uploaded file.
            for (qint64 id : chosen)
                entries.push_back(ResaleCertEntry{slot.path, expiry, file.second, id});
            outcome = co_await service.attachResaleCertificates(std::move(entries), companyId);
        } catch (...) {
        }
        if (!self)
            co_return;
        // An exception at any of the three steps ends here. The add page keeps its contents and
        // the button is armed again, so the user can retry without choosing everything anew.
        if (!outcome) {
            self->m_submitting = false;
            self->refreshSubmit();
            const AdminActionResult shownMessage{false, QStringLiteral("Upload Failed"),
                                                              QStringLiteral("The certificate could not be uploaded. Please try again.")};
            co_await showAdminMessage(self, shownMessage);
            co_return;
        }
        // The service answered, with success or a refusal, and both outcomes refresh the list and
        // return to it after the message. m_submitting is left set here; showAdd() clears it when
        // the form is next opened.
        self->reload();
        const bool ok = std::holds_alternative<AdminCompanySuccess>(*outcome);
        const QString message = ok ? std::get<AdminCompanySuccess>(*outcome).message
                                         + (names.isEmpty() ? QString() : QStringLiteral(" for ") + names.join(QStringLiteral(", ")))
                                   : std::get<AdminCompanyError>(*outcome).message;
        const AdminActionResult shownMessage{ok, QString(), message};
        co_await showAdminMessage(self, shownMessage);
        if (self)
            self->showList();
    });
}

void ResaleCertDialogBody::download(const AdminResaleCert& cert)
{
    QPointer<ResaleCertDialogBody> self(this);
    const QUrl url(cert.downloadUrl);
    const QString scheme = url.scheme();
    const std::optional<QString> name = cert.fileName.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(cert.fileName);
    launch(QStringLiteral("[ADMIN] certificate download"), [self, url, scheme, name]() -> QCoro::Task<void> {
        QString message;
        // Only http and https links go to the download service. An empty URL, a relative path or
        // another scheme such as file: ends in the message without a request.
        if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
            message = QStringLiteral("This certificate could not be opened. Please try again later.");
        } else {
            try {
                const FileDownloadResult r = co_await FileDownloadService::downloadFromUrl(url.toString(), name);
                if (r == FileDownloadResult::cancelled)
                    co_return;
                message = QStringLiteral("File Saved Successfully");
            } catch (const std::exception& e) {
                qCWarning(lcApp).noquote() << "[ResaleCertDialog] could not download certificate:" << e.what();
                message = QStringLiteral("Something went wrong downloading the file. Please try again.");
            }
        }
        if (self) {
            const AdminActionResult shownMessage{true, QString(), message};
            co_await showAdminMessage(self, shownMessage);
        }
    });
}

void ResaleCertDialogBody::confirmDelete(const AdminResaleCert& cert)
{
    QPointer<ResaleCertDialogBody> self(this);
    const AdminCompaniesService service = m_service;
    const QString state = stateName(cert.stateId);
    const QString id = cert.id;
    launch(QStringLiteral("[ADMIN] certificate delete"), [self, service, state, id]() -> QCoro::Task<void> {
        const std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
        const QString title = state.isEmpty() ? QStringLiteral("Resale Cert") : state;
        const std::optional<bool> yes = co_await showAdminDialog<bool>(self, answers,
            QStringLiteral("Are you sure you want to delete Resale Cert?"), title);
        // An empty answer is treated like No, so deletion needs an explicit Yes.
        if (!self || !yes.value_or(false))
            co_return;
        const QStringList ids{id};
        const AdminCompanyOutcome outcome = co_await service.deleteResaleCertificates(ids);
        if (!self)
            co_return;
        self->reload();
        const bool ok = std::holds_alternative<AdminCompanySuccess>(outcome);
        const QString message = ok ? (state.isEmpty() ? QString() : state + QLatin1Char(' ')) + std::get<AdminCompanySuccess>(outcome).message
                                   : std::get<AdminCompanyError>(outcome).message;
        const AdminActionResult shownMessage{ok, QString(), message};
        co_await showAdminMessage(self, shownMessage);
    });
}

// The body is created first because the dialog takes it as its content. WA_DeleteOnClose makes the
// dialog delete itself when closed, so callers neither hold nor free it.
void openResaleCertDialog(QWidget* context, AdminCompaniesService service, const AdminCompany& company, QList<StateRef> states)
{
    auto* body = new ResaleCertDialogBody(std::move(service), company, std::move(states));
    auto* dialog = new AdminFormDialog(context, company.companyName, 760, body);
    dialog->setObjectName(QStringLiteral("resaleCertDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<AdminFormDialog> dialogPtr(dialog);
    body->setOnClose([dialogPtr] {
        if (dialogPtr)
            dialogPtr->finishWith(false);
    });
    dialog->open();
}

} // namespace ferrolyn
