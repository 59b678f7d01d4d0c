/*
 * Lets an admin choose a search sheet and a pricing sheet, by dialog or by drop, and uploads the
 * chosen ones one after the other. The screen owns the state of both sheets in m_sheets; the
 * sections only draw the state handed to their render() and send signals back. pick() and
 * dropped() read the bytes and pass them to acceptFile(), which checks and stores them. submit()
 * starts run(), which marks all chosen sheets as uploading at once, and busy() then blocks changes
 * on the whole page. The coroutines test a QPointer before they touch the page again, since it may
 * close while they wait.
 */
#include "ui/desktop/admin/catalog/reference_data_upload_screen.h"

#include "core/async/async.h"
#include "core/platform/file_dialogs.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_tokens.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/responsive/ui_scale.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace ferrolyn {

namespace reference_upload_detail {

struct SectionTexts {
    QString title;
    QString description;
    QString dropTitle;
    QString dropText;
    QString uploadingLabel;
    // Lower case and without the dot, because acceptFile() compares them with the lowercased end
    // of the file name.
    QStringList extensions;
    // Starts the success message, as in "Search sheet uploaded successfully!".
    QString name;
};

// The texts are built on the first call and live until the program ends, so callers may hold the
// returned reference. Any type other than Search gets the pricing texts.
const SectionTexts& textsOf(ReferenceSheetType type)
{
    static const SectionTexts search{
        QStringLiteral("Search Sheet"),
        QStringLiteral("Upload an Excel file containing search data. Supported formats: .xlsx, .xls"),
        QStringLiteral("Drag and Drop Search Sheet"),
        QStringLiteral("Drag and drop your product search file here or"),
        QStringLiteral("Uploading search sheet..."),
        {QStringLiteral("xlsx"), QStringLiteral("xls")},
        QStringLiteral("Search sheet")};
    static const SectionTexts pricing{
        QStringLiteral("Pricing Sheet"),
        QStringLiteral("Upload an Excel file containing pricing data. Supported format: .xlsx"),
        QStringLiteral("Drag and Drop Pricing Sheet"),
        QStringLiteral("Drag and drop your pricing file here or"),
        QStringLiteral("Uploading pricing sheet..."),
        {QStringLiteral("xlsx")},
        QStringLiteral("Pricing sheet")};
    return type == ReferenceSheetType::Search ? search : pricing;
}

// Makes a word-wrapping label whose font follows the UI scale. The callback handed to ScaleBinding
// sets the font again, and the colour too as long as the label still has its plain style.
QLabel* styledLabel(const QString& text, double size, int weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // The callback needs the binding, but the pointer to it exists only after the constructor has
    // returned. This shared cell is filled afterwards, and a callback that runs earlier finds null
    // and does nothing.
    auto binding = std::make_shared<ScaleBinding*>(nullptr);
    const auto apply = [label, binding, size, weight, color] {
        if (!*binding)
            return;
        TextStyle s;
        s.pixelSize = size;
        s.weight = weight;
        label->setFont((*binding)->font(s));
        // A caller that sets its own style sheet must also turn plainColour off, or the next scale
        // change would overwrite that style.
        if (label->styleSheet().isEmpty() || label->property("plainColour").toBool())
            label->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(color.name()));
    };
    label->setProperty("plainColour", true);
    *binding = new ScaleBinding(label, apply);
    // The cell is filled only now, so this call makes sure that font and colour are set before the
    // label is returned.
    apply();
    return label;
}

QString lastPathPart(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace reference_upload_detail

using namespace reference_upload_detail;

QString formatReferenceFileSize(qint64 size)
{
    // Keeps zero and negative sizes away from the logarithm below, which has no usable value for
    // them.
    if (size <= 0)
        return QStringLiteral("0 Bytes");
    static const char* const units[] = {"Bytes", "KB", "MB", "GB"};
    // The whole part of the base 1024 logarithm picks the unit: 1536 gives about 1.06, so 1 and
    // "KB". Sizes of 1024 GB and more stay at index 3, the last unit, so 5 * 1024^4 bytes come out
    // as "5120 GB".
    const int unit = std::min(3, int(std::floor(std::log(double(size)) / std::log(1024.0))));
    const double value = double(size) / std::pow(1024.0, unit);
    const double rounded = std::round(value * 100.0) / 100.0;
    // Two decimals are written and trailing zeros cut: 1536 bytes become "1.50" and then "1.5 KB",
    // and 100 bytes become "100.00" and then "100 Bytes". The zeros of 100 itself survive because
    // the match has to reach the end of the text and begins at the dot.
    return QString::number(rounded, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))) + QLatin1Char(' ') +
           QLatin1String(units[unit]);
}

ReferenceDropZone::ReferenceDropZone(const QString& title, const QString& text, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("referenceDropZone"));
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    const AppTokens& t = AppTokens::dark();
    auto* inner = new QWidget;
    // The labels let mouse events through, so a press on them can reach the handler of the zone.
    // "Browse Files" only looks like a button; the whole zone reacts.
    inner->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    auto* icon = styledLabel(QStringLiteral("\u2601"), 30, 400, t.accent, inner);
    icon->setAlignment(Qt::AlignCenter);
    auto* heading = styledLabel(title, 15, 600, t.textPrimary, inner);
    heading->setAlignment(Qt::AlignCenter);
    auto* hint = styledLabel(text, 13, 400, t.textMuted, inner);
    hint->setAlignment(Qt::AlignCenter);
    auto* browse = styledLabel(QStringLiteral("Browse Files"), 13, 600, QColor(Qt::black), inner);
    browse->setObjectName(QStringLiteral("browseFilesLabel"));
    browse->setAlignment(Qt::AlignCenter);
    // Turned off before the style is set, so that a scale change updates the font but leaves the
    // filled background alone.
    browse->setProperty("plainColour", false);
    browse->setStyleSheet(QStringLiteral("color:#000;background:%1;border-radius:6px;padding:6px 14px;").arg(t.accent.name()));
    browse->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addStretch();
    column->addWidget(icon);
    column->addWidget(heading);
    column->addWidget(hint);
    column->addWidget(browse, 0, Qt::AlignHCenter);
    column->addStretch();
    m_border = new DottedBorderBox(t.border, inner, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_border);
}

void ReferenceDropZone::setBusy(bool busy)
{
    // The handlers test this flag as well, so a press or drop that still arrives during an upload
    // has no effect.
    m_busy = busy;
    setAcceptDrops(!busy);
    setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setEnabled(!busy);
}

void ReferenceDropZone::setHover(bool hover)
{
    const AppTokens& t = AppTokens::dark();
    m_border->setColor(hover ? t.accent : t.border);
    QColor tint = t.accent;
    tint.setAlphaF(0.08);
    // An alpha of 20 out of 255 tints the zone with about 8 % of the accent colour. The empty
    // style removes the tint again.
    m_border->setStyleSheet(hover ? QStringLiteral("background:rgba(%1,%2,%3,20);").arg(tint.red()).arg(tint.green()).arg(tint.blue())
                                  : QString());
}

void ReferenceDropZone::mousePressEvent(QMouseEvent* event)
{
    if (!m_busy && event->button() == Qt::LeftButton)
        Q_EMIT browseRequested();
}

void ReferenceDropZone::dragEnterEvent(QDragEnterEvent* event)
{
    // An enter event that is not accepted brings no drop later. Only the presence of URLs is
    // tested here; the file type is checked in acceptFile(), after the file has been read.
    if (m_busy || !event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    setHover(true);
}

void ReferenceDropZone::dragLeaveEvent(QDragLeaveEvent*)
{
    setHover(false);
}

void ReferenceDropZone::dropEvent(QDropEvent* event)
{
    // A drop is not followed by a leave event, so the highlight is removed here, ahead of the
    // early returns.
    setHover(false);
    if (m_busy)
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    // A link dragged from a web page also arrives as a URL but has no local path to read. Only the
    // first entry decides, even if a later one is a local file.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    Q_EMIT fileDropped(urls.first().toLocalFile()); // further files of the drop are ignored
}

ReferenceUploadSection::ReferenceUploadSection(ReferenceSheetType type, QWidget* parent) : QFrame(parent), m_type(type)
{
    const SectionTexts& texts = textsOf(type);
    const AppTokens& t = AppTokens::dark();
    // The style sheet built in render() selects the frame by this name, so the name must be set
    // before the first render() and stay unchanged.
    setObjectName(type == ReferenceSheetType::Search ? QStringLiteral("searchSheetSection") : QStringLiteral("pricingSheetSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    layout->addWidget(styledLabel(texts.title, 17, 700, t.textPrimary, this));
    layout->addWidget(styledLabel(texts.description, 13, 400, t.textMuted, this));

    // render() picks pages by number, so the order in which they are added counts: 0 is the drop
    // zone, 1 the chosen file and 2 the upload progress.
    m_panel = new QStackedWidget(this);
    m_panel->setMinimumHeight(150);
    m_drop = new ReferenceDropZone(texts.dropTitle, texts.dropText, m_panel);
    connect(m_drop, &ReferenceDropZone::browseRequested, this, &ReferenceUploadSection::browseRequested);
    connect(m_drop, &ReferenceDropZone::fileDropped, this, &ReferenceUploadSection::fileDropped);
    m_panel->addWidget(m_drop);

    auto* file = new QWidget(m_panel);
    auto* fileColumn = new QVBoxLayout(file);
    fileColumn->addStretch();
    m_fileName = styledLabel(QString(), 15, 600, t.textPrimary, file);
    m_fileName->setObjectName(QStringLiteral("referenceFileName"));
    m_fileName->setAlignment(Qt::AlignCenter);
    m_fileSize = styledLabel(QString(), 13, 400, t.textMuted, file);
    m_fileSize->setObjectName(QStringLiteral("referenceFileSize"));
    m_fileSize->setAlignment(Qt::AlignCenter);
    m_remove = new AdminDialogButton(QStringLiteral("Remove file"), false, [this] { Q_EMIT removeRequested(); }, file);
    fileColumn->addWidget(m_fileName);
    fileColumn->addWidget(m_fileSize);
    fileColumn->addWidget(m_remove, 0, Qt::AlignHCenter);
    fileColumn->addStretch();
    m_panel->addWidget(file);

    auto* uploading = new QWidget(m_panel);
    auto* upColumn = new QVBoxLayout(uploading);
    upColumn->addStretch();
    m_progress = styledLabel(QString(), 15, 600, t.textPrimary, uploading);
    m_progress->setObjectName(QStringLiteral("referenceUploadProgress"));
    m_progress->setAlignment(Qt::AlignCenter);
    upColumn->addWidget(m_progress);
    upColumn->addStretch();
    m_panel->addWidget(uploading);
    layout->addWidget(m_panel, 1);

    m_error = styledLabel(QString(), 13, 500, t.danger, this);
    m_error->setObjectName(QStringLiteral("referenceSectionError"));
    m_error->hide();
    layout->addWidget(m_error);
    m_notify = new QCheckBox(QStringLiteral("Choose to notify"), this);
    m_notify->setObjectName(QStringLiteral("referenceNotify"));
    m_notify->setStyleSheet(QStringLiteral("color:%1;").arg(t.textPrimary.name()));
    // clicked comes only from the user, whereas toggled would also fire on the setChecked() in
    // render() and flip the state again.
    connect(m_notify, &QCheckBox::clicked, this, [this] { Q_EMIT notifyToggled(); });
    layout->addWidget(m_notify);
}

// Shows one sheet's state. busy is for the whole page, so a section is locked even when the other
// sheet is the one being uploaded.
void ReferenceUploadSection::render(const ReferenceSheetState& state, bool busy)
{
    const AppTokens& t = AppTokens::dark();
    const SectionTexts& texts = textsOf(m_type);
    // Tested before the selection, because a sheet being uploaded still holds its file and would
    // otherwise show the file page.
    if (state.uploading) {
        QString label = texts.uploadingLabel;
        // The counter appears only once a total of at least 1 is known, for example " (3/10)". The
        // search upload reports no progress and shows the plain label.
        if (state.progressTotal.value_or(0) >= 1)
            label += QStringLiteral(" (%1/%2)").arg(state.progressDone.value_or(0)).arg(*state.progressTotal);
        m_progress->setText(QStringLiteral("\u231B  ") + label);
        m_panel->setCurrentIndex(2);
    } else if (!state.selected()) {
        m_panel->setCurrentIndex(0);
    } else {
        m_fileName->setText(state.fileName);
        m_fileSize->setText(formatReferenceFileSize(state.size));
        m_panel->setCurrentIndex(1);
    }
    m_drop->setBusy(busy);
    // While the page is busy the button gets an empty handler as well as being disabled.
    m_remove->setOnPressed(busy ? std::function<void()>() : std::function<void()>([this] { Q_EMIT removeRequested(); }));
    m_remove->setEnabled(!busy);
    m_error->setText(state.error);
    m_error->setVisible(!state.error.isEmpty());
    // The box has already switched itself when the user clicked it; this sets it to what the state
    // says, so the two cannot drift apart.
    m_notify->setChecked(state.notify);
    m_notify->setEnabled(!busy);
    // The selector names this frame only. A bare declaration would give the labels and panels
    // inside it the border too. The accent border marks a section that has a file.
    setStyleSheet(QStringLiteral("#%1{background:%2;border:1px solid %3;border-radius:12px;}")
                      .arg(objectName(), t.surface.name(), (state.selected() ? t.accent : t.border).name()));
}

ReferenceDataUploadScreen::ReferenceDataUploadScreen(const AdminUploadService& uploads, QWidget* parent)
    : QWidget(parent), m_uploads(uploads)
{
    setObjectName(QStringLiteral("referenceDataUploadScreen"));
    const AppTokens& t = AppTokens::dark();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);
    layout->addWidget(new AdminPageTitle(QStringLiteral("Reference Data Upload"), this));
    layout->addWidget(styledLabel(
        QStringLiteral("Please Note: By uploading your file, you confirm that it matches the expected template and column "
                       "layout exactly. We do not perform any structural validation on uploaded files. If the format has "
                       "changed, processing may fail or produce unexpected results."),
        13, 500, t.danger, this));
    layout->addWidget(styledLabel(QStringLiteral("Upload product search sheet and pricing sheet to update reference data. You "
                                                 "can select either or both types of files to upload."),
                                  14, 400, t.textMuted, this));
    auto* sections = new QHBoxLayout;
    sections->setSpacing(20);
    for (ReferenceSheetType type : {ReferenceSheetType::Search, ReferenceSheetType::Pricing}) {
        auto* section = new ReferenceUploadSection(type, this);
        // index(type) addresses both m_sections and m_sheets, so a section and its state always
        // share one position, which render() relies on when it walks both arrays.
        m_sections[index(type)] = section;
        connect(section, &ReferenceUploadSection::browseRequested, this, [this, type] { pick(type); });
        connect(section, &ReferenceUploadSection::fileDropped, this, [this, type](const QString& path) { dropped(type, path); });
        connect(section, &ReferenceUploadSection::removeRequested, this, [this, type] {
            if (busy())
                return;
            m_sheets[index(type)].clear();
            render();
        });
        connect(section, &ReferenceUploadSection::notifyToggled, this, [this, type] {
            if (busy())
                return;
            // The section only reports the click; the value is flipped here and comes back to the
            // check box through render().
            m_sheets[index(type)].notify = !m_sheets[index(type)].notify;
            render();
        });
        sections->addWidget(section, 1);
    }
    layout->addLayout(sections, 1);
    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:%1;").arg(t.border.name()));
    layout->addWidget(divider);

    auto* bar = new QHBoxLayout;
    m_selected = styledLabel(QString(), 14, 400, t.textPrimary, this);
    m_selected->setObjectName(QStringLiteral("referenceSelectedCount"));
    // The count is written with a bold tag, so the label must read its text as markup.
    m_selected->setTextFormat(Qt::RichText);
    // styledLabel() turns wrapping on, which would let this short text break in the button bar.
    m_selected->setWordWrap(false);
    m_order = styledLabel(QStringLiteral("(Will upload search first, then pricing)"), 13, 500, t.accent, this);
    m_order->setWordWrap(false);
    // Both buttons start without a handler. render() assigns one whenever the state allows the
    // action, which is why the constructor ends with it.
    m_clearAll = new AdminDialogButton(QStringLiteral("Clear All"), false, {}, this);
    m_upload = new AdminDialogButton(QStringLiteral("Upload Files"), true, {}, this);
    m_upload->setObjectName(QStringLiteral("referenceUploadButton"));
    bar->addWidget(m_selected);
    bar->addWidget(m_order);
    bar->addStretch();
    bar->addWidget(m_clearAll);
    bar->addWidget(m_upload);
    layout->addLayout(bar);
    render();
}

// run() sets the flag on all chosen sheets before it starts, so this stays true while the second
// one waits for the first.
bool ReferenceDataUploadScreen::busy() const
{
    return m_sheets[0].uploading || m_sheets[1].uploading;
}

// Brings the whole page in line with m_sheets. It has to be called after each change to the state,
// since nothing watches the array.
void ReferenceDataUploadScreen::render()
{
    const bool isBusy = busy();
    for (size_t i = 0; i < 2; ++i)
        m_sections[i]->render(m_sheets[i], isBusy);
    const int count = int(m_sheets[0].selected()) + int(m_sheets[1].selected());
    m_selected->setText(QStringLiteral("<b>%1</b> file(s) selected for upload").arg(count));
    // The order of the uploads matters to the user only when both sheets are chosen.
    m_order->setVisible(count == 2);
    const bool canClear = !isBusy && count > 0;
    m_clearAll->setOnPressed(canClear ? std::function<void()>([this] {
        for (ReferenceSheetState& s : m_sheets)
            s.clear();
        render();
    })
                                      : std::function<void()>());
    m_clearAll->setEnabled(canClear);
    if (isBusy) {
        m_upload->setText(QStringLiteral("Uploading..."));
        m_upload->setOnPressed({});
        m_upload->setEnabled(false);
    } else {
        // Gives "Upload Files" for none, "Upload 1 File" for one and "Upload 2 Files" for two.
        m_upload->setText(QStringLiteral("Upload ") + (count >= 1 ? QString::number(count) + QLatin1Char(' ') : QString()) +
                          QStringLiteral("File") + (count == 1 ? QString() : QStringLiteral("s")));
        m_upload->setOnPressed(count >= 1 ? std::function<void()>([this] { submit(); }) : std::function<void()>());
        m_upload->setEnabled(count >= 1);
    }
}

// The one place where a file enters the state, for picked and dropped files alike. A rejected file
// changes only the error text, so a sheet chosen before stays selected.
void ReferenceDataUploadScreen::acceptFile(ReferenceSheetType type, QByteArray bytes, const QString& fileName)
{
    // Reading a file takes time, and an upload may have started since it was chosen. The late file
    // is then dropped without a message, so that it cannot replace a sheet in use.
    if (busy())
        return;
    const SectionTexts& texts = textsOf(type);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Takes what follows the last dot, so "prices.v2.XLSX" gives "xlsx". A name without a dot
    // gives an empty text, which is in neither list and is refused.
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    ReferenceSheetState& sheet = m_sheets[index(type)];
    if (!texts.extensions.contains(extension)) {
        QStringList dotted;
        for (const QString& e : texts.extensions)
            dotted << QLatin1Char('.') + e;
        sheet.error = QStringLiteral("Unsupported file. Allowed: ") + dotted.join(QStringLiteral(", ")) + QLatin1Char('.');
        render();
        return;
    }
    // The size has to be read before the bytes are moved away in the next statement.
    sheet.size = bytes.size();
    sheet.bytes = std::move(bytes);
    sheet.fileName = lastPathPart(fileName);
    // Removes the message of an earlier refused file or failed upload.
    sheet.error.clear();
    render();
}

void ReferenceDataUploadScreen::pick(ReferenceSheetType type)
{
    if (busy())
        return;
    // The dialog can stay open for a long time, so the coroutine holds the page weakly and not
    // through this.
    QPointer<ReferenceDataUploadScreen> self(this);
    launch(QStringLiteral("[ADMIN] pick reference sheet"), [self, type]() -> QCoro::Task<void> {
        const QStringList extensions = textsOf(type).extensions;
        std::optional<PickedFile> picked = co_await FileDialogs::pickFile(extensions);
        // No value means that no file was chosen, and the sheet keeps what it had.
        if (!picked || !self)
            co_return;
        QByteArray bytes;
        QString failure;
        try {
            bytes = co_await picked->readAsBytes();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        // Reading was a second wait, so the page is tested again before its state is touched.
        if (!self)
            co_return;
        if (!failure.isEmpty()) {
            self->m_sheets[index(type)].error = QString::fromUtf8("The file could not be read.");
            self->render();
            co_return;
        }
        self->acceptFile(type, std::move(bytes), picked->name());
    });
}

// Reads the dropped file in the background and continues as pick() does. There is no busy test
// here, because acceptFile() makes one once the bytes have arrived.
void ReferenceDataUploadScreen::dropped(ReferenceSheetType type, const QString& path)
{
    QPointer<ReferenceDataUploadScreen> self(this);
    launch(QStringLiteral("[ADMIN] dropped reference sheet"), [self, type, path]() -> QCoro::Task<void> {
        const PickedFile file(lastPathPart(path), path);
        QByteArray bytes;
        bool ok = true;
        try {
            bytes = co_await file.readAsBytes();
        } catch (...) {
            ok = false;
        }
        if (!self)
            co_return;
        if (!ok) {
            self->m_sheets[index(type)].error = QString::fromUtf8("The file could not be read.");
            self->render();
            co_return;
        }
        self->acceptFile(type, std::move(bytes), file.name());
    });
}

void ReferenceDataUploadScreen::submit()
{
    // Prevents a second run while one is going, which would send the same sheets twice.
    if (busy())
        return;
    launchDetached(QStringLiteral("[ADMIN] reference data upload"), run());
}

QCoro::Task<void> ReferenceDataUploadScreen::run()
{
    // Up to the first wait the members are used directly. After it they are reached through self,
    // because the coroutine can outlive the page.
    QPointer<ReferenceDataUploadScreen> self(this);
    const auto popup = [](QWidget* context, QString message) {
        return showAdminDialog<int>(context, {{QString::fromUtf8("Ok"), 0}}, std::move(message),
                                    QString::fromUtf8("Reference Data Upload"));
    };
    std::vector<ReferenceSheetType> jobs;
    // Search comes first in this list, and the uploads follow the list, which keeps the promise of
    // the hint beside the count.
    for (ReferenceSheetType type : {ReferenceSheetType::Search, ReferenceSheetType::Pricing}) {
        if (m_sheets[index(type)].selected())
            jobs.push_back(type);
    }
    if (jobs.empty()) {
        co_await popup(this, QString::fromUtf8("Please select at least one file to upload."));
        co_return;
    }
    // All jobs are marked before the first upload starts. If only the current one were marked, the
    // page would accept changes to the second sheet in between.
    for (ReferenceSheetType type : jobs) {
        m_sheets[index(type)].uploading = true;
        m_sheets[index(type)].error.clear();
    }
    render();
    const AdminUploadService* uploads = &m_uploads;
    int succeeded = 0;
    for (size_t j = 0; j < jobs.size(); ++j) {
        const ReferenceSheetType type = jobs[j];
        // A copy, so the bytes and the name stay valid during the upload whatever happens to the
        // page. Dereferencing bytes below relies on the job list holding only sheets whose
        // selected() was true.
        const ReferenceSheetState sheet = self->m_sheets[index(type)];
        // Starts as an error without a message, so the variable has a defined failure value until
        // the upload replaces it.
        ReferenceDataUploadOutcome outcome = ReferenceDataUploadError{QString()};
        try {
            if (type == ReferenceSheetType::Search) {
                outcome = co_await uploads->uploadReferenceData(*sheet.bytes, sheet.fileName, type, sheet.notify);
            } else {
                PricingUploadOptions options;
                // Progress can be reported after the page has closed, so the callback holds self
                // and does nothing once it is null.
                options.onProgress = [self](int done, int total) {
                    if (!self)
                        return;
                    // The sheet is looked up on each report; a reference taken outside would
                    // dangle after the page is gone.
                    ReferenceSheetState& s = self->m_sheets[index(ReferenceSheetType::Pricing)];
                    s.progressDone = done;
                    s.progressTotal = total;
                    self->render();
                };
                outcome = co_await uploads->uploadPricingChunked(*sheet.bytes, sheet.notify, std::move(options));
            }
        } catch (...) {
            // No answer from the server: every sheet of the run leaves the busy state and keeps its file.
            outcome = ReferenceDataUploadError{QString::fromUtf8("The upload could not reach the server. Please check "
                                                              "the connection and try again.")};
        }
        if (!self)
            co_return;
        ReferenceSheetState& state = self->m_sheets[index(type)];
        if (std::holds_alternative<ReferenceDataUploadSuccess>(outcome)) {
            // Cleared before the popup, so the finished sheet has left the page while the message
            // is open. If the pricing sheet is still to come, its own flag keeps the page busy.
            state.clear();
            self->render();
            ++succeeded;
            co_await popup(self, textsOf(type).name + QString::fromUtf8(" uploaded successfully!"));
            if (!self)
                co_return;
            // Goes on to the next sheet only after the message has been closed and the page is
            // known to exist.
            continue;
        }
        const QString message = std::get<ReferenceDataUploadError>(outcome).message;
        // Flag and counters are reset but the file stays, so the user can press upload again
        // without choosing it anew.
        state.uploading = false;
        state.progressDone.reset();
        state.progressTotal.reset();
        state.error = message.isEmpty() ? QString::fromUtf8("Upload failed") : message;
        // The first failure ends the run. If the search sheet fails at j = 0, the pricing sheet at
        // k = 1 is not sent; it only loses its flag, keeps its file and shows no error.
        for (size_t k = j + 1; k < jobs.size(); ++k)
            self->m_sheets[index(jobs[k])].uploading = false;
        self->render();
        // With an empty message the section reads "Upload failed" and the popup "Upload failed:
        // Unknown error".
        const QString shown = QString::fromUtf8("Upload failed: ") + (message.isEmpty() ? QString::fromUtf8("Unknown error") : message);
        co_await popup(self, shown);
        co_return;
    }
    // With a single sheet its own success message is enough. With two, this summary follows the
    // two separate messages.
    if (self && succeeded > 1)
        co_await popup(self, QString::fromUtf8("All files uploaded successfully!"));
}

void registerReferenceDataScreens(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-products"), [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
        auto* scroll = new QScrollArea;
        // The page grows with the scroll area and scrolls only when the window is smaller than its
        // content needs.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // setWidget() makes the scroll area the owner, so the page is deleted together with it.
        scroll->setWidget(new ReferenceDataUploadScreen(context.container->read(adminUploadServiceProvider)));
        return adminShellPage(match, context, scroll);
    });
}

} // namespace ferrolyn
