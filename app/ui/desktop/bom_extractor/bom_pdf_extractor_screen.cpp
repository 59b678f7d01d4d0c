/*
 * Lets a user load a BOM PDF, mark boxes on its pages, extract rows into a grid and submit them
 * for pricing. The working state lives in holders read from the ProviderContainer: widget
 * callbacks write to them, their changed signals queue one sync(), and sync() pushes the values
 * back into the widgets. resetBomModuleState() can replace holders, so a view that stays open must
 * call followHolders() after it. The actions are coroutines started detached, which check the
 * lifetime guard or the container again after a wait. BomPdfExtractorScreen puts the view behind
 * an AuthGate and passes on the route's file or resume request.
 */
#include "ui/desktop/bom_extractor/bom_pdf_extractor_screen.h"

#include "core/common/app_dialog.h"
#include "core/platform/file_dialogs.h"
#include "core/providers/core_providers.h"
#include "core/router/app_router.h"
#include "features/auth_onboarding/auth_gate.h"
#include "features/bom_pdf_extractor/controllers/bom_extraction_controller.h"
#include "features/bom_pdf_extractor/services/bom_export.h"
#include "features/bom_pdf_extractor/state/bom_canvas_state.h"
#include "features/bom_pdf_extractor/state/bom_grid_state.h"
#include "ui/desktop/bom_extractor/parts/bom_canvas_toolbar.h"
#include "ui/desktop/bom_extractor/parts/bom_data_grid.h"
#include "ui/desktop/bom_extractor/parts/bom_left_sidebar.h"
#include "ui/desktop/bom_extractor/parts/bom_split_section.h"
#include "ui/desktop/bom_extractor/parts/bom_canvas_slot.h"
#include "ui/desktop/primitives/snack_bar.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/after_frame.h"

#include <QDateTime>
#include <QDebug>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace ferrolyn {

namespace bom_screen_detail {

// These sizes are unscaled; placeCanvasRegion() runs each through scaledPx() with the current
// factor, so a raw use elsewhere would not follow the UI scale.
constexpr double kChipBand = 61;
constexpr double kToolbarMargin = 16;
constexpr double kToolbarHeight = 28;
constexpr double kExtractRight = 20;
// The band under the canvas that holds EXTRACT, so that it never covers the pages.
constexpr double kExtractBandPad = 10;

QString localIsoNow()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

// The failure's own text, for Extract.
QString failureText(std::exception_ptr error)
{
    // Rethrowing is how the type behind an exception_ptr is recovered. The pointer must not be
    // null, since rethrowing a null one is undefined; the callers here get past an error check
    // first.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void logFailure(const char* tag, std::exception_ptr error)
{
    // The failure text is appended after arg() has run, so a percent sign inside it is not taken
    // for a placeholder.
    qWarning().noquote() << QStringLiteral("[BOM %1] failed: ").arg(QLatin1String(tag)) + failureText(error)
                                + QStringLiteral("\n(no stack trace)");
}

// A plain band with a fill, for the chip and toolbar rows.
class Band : public QWidget {
public:
    Band(QColor fill, QWidget* parent) : QWidget(parent), m_fill(std::move(fill)) {}

protected:
    // The temporary painter ends with this statement, before the band's child widgets draw
    // themselves over the fill.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_fill); }

private:
    QColor m_fill;
};

} // namespace bom_screen_detail

namespace bsc = bom_screen_detail;

BomLayoutMetrics BomLayoutMetrics::fromViewport(double viewportWidth)
{
    // Takes 7/180 of the width off first, then gives shares of the rest: a width of 1440 loses 56,
    // leaving 1384, so the sidebar is 207.6 and the gap about 15.4. Both are still unscaled;
    // relayout() turns them into pixels.
    const double content = viewportWidth - viewportWidth * 7.0 / 180.0;
    return {0.15 * content, 0.0111 * content};
}

QString bomReplaceLinesMessage(int existingLineCount)
{
    // Exactly 1 takes the singular text; any other count goes through the plural one, so 12 reads
    // "12 saved lines".
    return existingLineCount == 1
               ? QStringLiteral("This draft already has 1 saved line. Replace it with the lines of this BOM?")
               : QStringLiteral("This draft already has %1 saved lines. Replace them with the lines of this BOM?")
                     .arg(existingLineCount);
}

// ---- View ---------------------------------------------------------------------------------------------------

BomPdfExtractorView::BomPdfExtractorView(ProviderContainer& container, AppRouter& router,
                                         std::optional<PickedBomFile> initialFile,
                                         std::optional<BomResumeRequest> resumeRequest, QWidget* parent)
    : QWidget(parent), m_container(container), m_guardedContainer(&container), m_router(router)
{
    setObjectName(QStringLiteral("bomPdfExtractorView"));
    setFocusPolicy(Qt::StrongFocus);
    // The three values go into one arg() call, which replaces them in a single pass, so a file
    // name containing "%3" stays as it is.
    qInfo().noquote() << QStringLiteral("[BOM %1] View.initState: initialFile=%2, resumeRequest=%3")
                             .arg(bsc::localIsoNow(), initialFile ? initialFile->name : QStringLiteral("null"),
                                  resumeRequest ? resumeRequest->bomUploadId : QStringLiteral("null"));
    QPointer<BomPdfExtractorView> self(this);
    // Turns a member coroutine into a plain callback for the sidebar. The QPointer is tested at
    // click time, so a callback that outlives the view does nothing.
    auto run = [self](const char* label, QCoro::Task<void> (BomPdfExtractorView::*action)()) {
        return [self, label, action] {
            if (self)
                launchDetached(QString::fromLatin1(label), (self.data()->*action)());
        };
    };

    BomLeftSidebar::Inputs side;
    side.onBack = run("bom.back", &BomPdfExtractorView::runBack);
    side.onUpload = run("bom.upload", &BomPdfExtractorView::runUpload);
    side.onClearBoxes = run("bom.clearBoxes", &BomPdfExtractorView::clearAllBoxes);
    m_sidebar = new BomLeftSidebar(side, this);
    m_sidebar->setThumbnails(createBomThumbnailsSlot(container, m_sidebar));

    // Created without a parent, like the grid below; both are handed to BomSplitSection, which is
    // built last because it needs the two of them.
    m_canvasRegion = new QWidget;
    m_canvasRegion->setObjectName(QStringLiteral("bomCanvasRegion"));
    m_banner = new InstructionBanner([self] {
        if (self)
            self->openWatchDemo();
    }, m_canvasRegion);
    m_chipBand = new bsc::Band(QColor(0x17, 0x18, 0x1D), m_canvasRegion);
    // The description type is just a starting value; the sync() at the end of the constructor
    // selects the type held by the canvas state.
    m_chips = new BoxTypeChipRow(BomBoxType::description, [self](BomBoxType type) {
        if (self)
            self->m_container.read(bomCanvasProvider).selectBoxType(type);
    }, m_chipBand);
    m_toolbarBand = new bsc::Band(Qt::white, m_canvasRegion);
    // Starts with empty inputs, as does the grid; sync() fills in both before the constructor
    // returns.
    m_toolbar = new BomCanvasToolbar({}, m_toolbarBand);
    m_canvas = createBomCanvasSlot(container, m_canvasRegion);
    m_extractBand = new bsc::Band(Qt::white, m_canvasRegion);
    // A child of the canvas region and not of the band behind it, so its position is worked out in
    // the region's coordinates and it has to be raised above its siblings.
    m_extract = new BomExtractButton(m_canvasRegion);

    m_grid = new BomDataGridShell(
        {},
        [self](const QString& field, const QString& rowId, const QString& value) {
            if (!self)
                return;
            ProviderContainer& c = self->m_container;
            c.read(bomGridRowsProvider).editCell(field, rowId, c.read(productSearcherProvider), value);
        },
        [self](const QString& rowId) {
            if (self)
                self->m_container.read(bomGridRowsProvider).deleteRow(rowId);
        });
    // The first split state comes from the rows already held, so a return to a screen with rows
    // starts with the grid part present.
    m_split = new BomSplitSection(m_canvasRegion, m_grid, !container.read(bomGridRowsProvider).state().isEmpty(), this);

    // Must exist before the event filter below is installed, because placeCanvasRegion() reads the
    // factor from it on a resize.
    m_scale = new ScaleBinding(this, [this] { relayout(); });
    // The split resizes the canvas region: its bands and EXTRACT follow.
    m_canvasRegion->installEventFilter(this);
    installShortcuts();
    // Connect first, then sync: a change made from here on queues another sync, and the direct
    // call covers the state as it stands now.
    followHolders();
    sync();
    startInitialLoad(std::move(initialFile), std::move(resumeRequest));
}

BomPdfExtractorView::~BomPdfExtractorView()
{
    // Cut by hand while the members still exist. QObject drops its connections in the base
    // destructor, after this class's members are gone, and a holder signalling in between would
    // run a slot on a half-destroyed view.
    for (const auto& connection : m_connections)
        disconnect(connection);
}

void BomPdfExtractorView::startInitialLoad(std::optional<PickedBomFile> file, std::optional<BomResumeRequest> resume)
{
    // Without an input the screen shows whatever the holders still hold.
    if (!file && !resume)
        return;
    QPointer<BomPdfExtractorView> self(this);
    QPointer<ProviderContainer> container = m_guardedContainer;
    // The reset waits until after the frame, so the holders are not replaced while the view is
    // still being built. View and container may both have gone by then, hence the two guarded
    // pointers.
    runAfterFrame(this, [self, container, file = std::move(file), resume = std::move(resume)]() {
        qInfo().noquote() << QStringLiteral("[BOM %1] View: postFrameCallback firing, mounted=%2")
                                 .arg(bsc::localIsoNow(), self ? QStringLiteral("true") : QStringLiteral("false"));
        if (!self || !container)
            return;
        resetBomModuleState(*container);
        // Attaches to the new holders at once, before loading starts, so that the first progress
        // changes are not missed.
        self->followHolders();
        // Read after the reset, since a reference taken before it could belong to a discarded
        // controller.
        BomExtractionController& controller = container->read(bomExtractionProvider);
        // A resume request wins; its progress reaches the screen through the holders.
        if (resume)
            launchDetached(QStringLiteral("bom.resume"),
                           controller.resumeFromBomUploadId(resume->bomUploadId, resume->bytes, resume->fileName));
        else
            launchDetached(QStringLiteral("bom.load"), controller.loadFile(file->bytes, file->name));
    });
}

BomLayoutMetrics BomPdfExtractorView::metrics() const
{
    return BomLayoutMetrics::fromViewport(UiScale::logicalViewportWidthOf(this));
}

void BomPdfExtractorView::follow(NotifierBase& notifier)
{
    m_followed.emplace_back(&notifier);
    // A change does not bind widgets directly; it goes through scheduleSync(), so several changes
    // in one turn cost one sync.
    m_connections.push_back(connect(&notifier, &NotifierBase::changed, this, &BomPdfExtractorView::scheduleSync));
    // A holder the module reset discards is replaced; follow its successor.
    m_connections.push_back(connect(&notifier, &QObject::destroyed, this, [this] {
        // Runs while a holder is being destroyed, so the providers are read again after the frame
        // and not from inside the destruction.
        QPointer<BomPdfExtractorView> self(this);
        runAfterFrame(this, [self] {
            if (self) {
                self->followHolders();
                self->scheduleSync();
            }
        });
    }));
}

void BomPdfExtractorView::followHolders()
{
    // Old connections go first, so calling this twice for one reset (directly and through the
    // destroyed handler) still leaves a single set of connections.
    for (const auto& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_followed.clear();
    follow(m_container.read(bomCanvasProvider));
    follow(m_container.read(bomGridRowsProvider));
    follow(m_container.read(bomGridColumnTypesProvider));
    follow(m_container.read(bomExtractionProvider));
    follow(m_container.read(bomExtractingProvider));
    follow(m_container.read(bomSubmittingProvider));
    follow(m_container.read(bomExtractTextPendingProvider));
    follow(m_container.read(bomRotatingProvider));
}

void BomPdfExtractorView::scheduleSync()
{
    // One sync is already waiting and will read the latest state when it runs, so further changes
    // need nothing more.
    if (m_syncQueued)
        return;
    m_syncQueued = true;
    // Holders change inside widget callbacks: bind on the next turn, never during one.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before sync() and not after it, so a change raised during the sync can queue
            // another one. Were it cleared afterwards, that change would be dropped and the
            // widgets would stay stale.
            m_syncQueued = false;
            sync();
        },
        Qt::QueuedConnection);
}

// Rebuilds the full input set of each widget from the holders, so it can run at any time and as
// often as needed. The callbacks look the holder up when clicked, which keeps them valid after a
// reset has replaced it.
void BomPdfExtractorView::sync()
{
    QPointer<BomPdfExtractorView> self(this);
    const BomCanvasState canvas = m_container.read(bomCanvasProvider).state();
    m_chips->setSelected(canvas.currentBoxType);

    BomCanvasToolbar::Inputs bar;
    bar.canUndo = canvas.canUndo();
    bar.canRedo = canvas.canRedo();
    bar.onUndo = [self] { if (self) self->m_container.read(bomCanvasProvider).undo(); };
    bar.onRedo = [self] { if (self) self->m_container.read(bomCanvasProvider).redo(); };
    // The toolbar takes a quarter turn to the left as -90, while the state stores it as 270; 0, 90
    // and 180 pass unchanged.
    bar.rotation = canvas.pageRotation == 270 ? -90 : canvas.pageRotation;
    bar.onRotate = [self](double degrees) {
        if (self)
            launchDetached(QStringLiteral("bom.rotate"), self->requestRotation(degrees));
    };
    bar.gridOpacity = canvas.gridOpacity;
    bar.onGridOpacity = [self](double v) { if (self) self->m_container.read(bomCanvasProvider).setGridOpacity(v); };
    bar.zoomPercentage = canvas.zoomPercentage;
    bar.onZoomIn = [self] { if (self) self->m_container.read(bomCanvasProvider).zoomIn(); };
    bar.onZoomOut = [self] { if (self) self->m_container.read(bomCanvasProvider).zoomOut(); };
    m_toolbar->setInputs(std::move(bar));

    const bool pending = m_container.read(bomExtractTextPendingProvider).state();
    const bool extracting = m_container.read(bomExtractingProvider).state();
    const bool enabled = canvas.hasDescriptionBox() && !pending;
    // Stays empty unless the button may start work. With a description box and an extraction
    // running, the button gets enabled and extracting both true but no action, so a second click
    // cannot start another run.
    std::function<void()> extract;
    if (enabled && !extracting) {
        extract = [self] {
            if (self)
                launchDetached(QStringLiteral("bom.extract"), self->runExtract());
        };
    }
    m_extract->setState(enabled, extracting, std::move(extract));

    BomDataGridShell::Inputs grid;
    grid.boxTypes = m_container.read(bomGridColumnTypesProvider).state();
    grid.rows = m_container.read(bomGridRowsProvider).state();
    grid.isSubmitting = m_container.read(bomSubmittingProvider).state();
    grid.isExtractPending = pending;
    grid.onExport = [self] {
        if (self)
            launchDetached(QStringLiteral("bom.export"), self->exportToExcel());
    };
    grid.onGetPricing = [self] {
        if (self)
            launchDetached(QStringLiteral("bom.getPricing"), self->runSubmit());
    };
    // Taken before the inputs are moved into the grid; afterwards grid.rows may no longer hold the
    // rows.
    const bool hasRows = !grid.rows.isEmpty();
    m_grid->setInputs(std::move(grid));
    m_split->setHasRows(hasRows);
}

void BomPdfExtractorView::installShortcuts()
{
    auto add = [this](const QKeySequence& keys, std::function<void()> action) {
        auto* shortcut = new QShortcut(keys, this);
        // The keys work while focus is in the view or one of its children, which is why
        // showEvent() takes the focus.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
    };
    // Reads the holder on each key press instead of keeping a reference, which a module reset
    // would leave dangling.
    auto undo = [this] { m_container.read(bomCanvasProvider).undo(); };
    auto redo = [this] { m_container.read(bomCanvasProvider).redo(); };
    add(QKeySequence(Qt::CTRL | Qt::Key_Z), undo);
    // Both modifiers are bound because Qt on macOS maps CTRL to the Command key and META to the
    // Control key.
    add(QKeySequence(Qt::META | Qt::Key_Z), undo);
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), redo);
    add(QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_Z), redo);
    add(QKeySequence(Qt::CTRL | Qt::Key_Y), redo);
    add(QKeySequence(Qt::Key_Escape), [this] {
        // Escape in a grid cell being edited leaves the cell, as it does everywhere else.
        if (m_grid->grid()->isEditing()) {
            m_grid->grid()->cancelEditing();
            return;
        }
        m_container.read(bomCanvasProvider).toggleMagnifier();
    });
}

void BomPdfExtractorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The shortcuts work as soon as the screen shows.
    if (!m_focusTaken) {
        // Focus is taken on the first show alone, so showing the view again does not pull it away
        // from where the user left it.
        m_focusTaken = true;
        setFocus(Qt::OtherFocusReason);
    }
}

bool BomPdfExtractorView::eventFilter(QObject* watched, QEvent* event)
{
    // The region already has its new size when the event arrives. Placing its children does not
    // resize the region itself, so this cannot loop, and the event is passed on as usual.
    if (watched == m_canvasRegion && event->type() == QEvent::Resize)
        placeCanvasRegion();
    return QWidget::eventFilter(watched, event);
}

void BomPdfExtractorView::resizeEvent(QResizeEvent*)
{
    relayout();
}

void BomPdfExtractorView::relayout()
{
    const double f = m_scale->factor();
    const BomLayoutMetrics m = metrics();
    const int sidebar = scaledPx(m.sidebarWidth, f);
    const int gap = scaledPx(m.gapWidth, f);
    m_sidebar->setGeometry(0, 0, sidebar, height());
    // The split gets what the sidebar and gap leave, held at 0 when the window is narrower than
    // the two together.
    m_split->setGeometry(sidebar + gap, 0, std::max(0, width() - sidebar - gap), height());
    // Needed besides the event filter: a new scale factor can leave the region's size unchanged,
    // and then no resize event arrives to place the bands.
    placeCanvasRegion();
}

// Stacks banner, chips and toolbar from the top, reserves the EXTRACT band at the bottom and gives
// the canvas the rest. At factor 1 with a height of 800, a banner of 40 and a button of 36, the
// bands end at 40 + 61 + 60 = 161, the footer takes 56, the canvas gets 583, and the button sits
// at y 754.
void BomPdfExtractorView::placeCanvasRegion()
{
    const double f = m_scale->factor();
    const int w = m_canvasRegion->width();
    const int h = m_canvasRegion->height();
    int y = 0;
    const int bannerH = m_banner->heightForWidth(w);
    m_banner->setGeometry(0, y, w, bannerH);
    y += bannerH;
    const int chipH = scaledPx(bsc::kChipBand, f);
    m_chipBand->setGeometry(0, y, w, chipH);
    const QSize chips = m_chips->sizeHint();
    // Relative to the chip band, its parent, so y starts from 0 here; the same holds for the
    // toolbar inside its own band.
    m_chips->setGeometry(scaledPx(16, f), (chipH - chips.height()) / 2, chips.width(), chips.height());
    y += chipH;
    const int margin = scaledPx(bsc::kToolbarMargin, f);
    const int barH = scaledPx(bsc::kToolbarHeight, f) + 2 * margin;
    m_toolbarBand->setGeometry(0, y, w, barH);
    m_toolbar->setGeometry(margin, margin, std::max(0, w - 2 * margin), scaledPx(bsc::kToolbarHeight, f));
    y += barH;
    const QSize button = m_extract->sizeHint();
    const int footerH = button.height() + 2 * scaledPx(bsc::kExtractBandPad, f);
    // In a short region the canvas shrinks to 0 first; the band below then takes whatever height
    // is left.
    const int canvasH = std::max(0, h - y - footerH);
    m_canvas->setGeometry(0, y, w, canvasH);
    m_extractBand->setGeometry(0, y + canvasH, w, std::max(0, h - y - canvasH));
    m_extract->setGeometry(w - scaledPx(bsc::kExtractRight, f) - button.width(),
                           y + canvasH + (m_extractBand->height() - button.height()) / 2, button.width(),
                           button.height());
    // The button and its band are siblings, so without this the band or the canvas could be drawn
    // over it.
    m_extract->raise();
}

void BomPdfExtractorView::showSnack(const QString& text)
{
    SnackBar::show(this, text);
}

BomScreenHooks BomPdfExtractorView::hooks()
{
    BomScreenHooks h;
    // The hooks are held by a coroutine that can outlast the view, so they carry a lifetime guard
    // and each callback tests its own QPointer.
    h.screen = m_lifetime.guard();
    QPointer<BomPdfExtractorView> self(this);
    // The captured pointer is read before the first suspension only. A coroutine lambda's captures
    // live in the function object and not in the coroutine frame, so a read after the await would
    // need that object to be alive still. A view already gone counts as "no".
    h.confirm = [self](QString message) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await confirmWithAppDialog(self.data(), std::move(message));
    };
    // Captured as a plain pointer with no guard of its own, so the router must outlive whoever
    // holds the hooks.
    AppRouter* router = &m_router;
    h.navigate = [self, router](QString location, RouteExtra extra) {
        if (self)
            router->go(location, extra);
    };
    h.showSnackBar = [self](QString text) {
        if (self)
            self->showSnack(text);
    };
    return h;
}

// ---- Actions -------------------------------------------------------------------------------------------------

QCoro::Task<void> BomPdfExtractorView::runBack()
{
    // Taken before the first wait, because the view can be deleted while the coroutine is
    // suspended. The failure is logged either way, but the snack bar needs a living view.
    const AliveGuard alive = m_lifetime.guard();
    QPointer<ProviderContainer> container = m_guardedContainer;
    std::exception_ptr error;
    try {
        BomScreenHooks h = hooks();
        co_await handleBomBack(*container, std::move(h));
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        co_return;
    bsc::logFailure("back", error);
    if (alive)
        showSnack(QStringLiteral("Back failed: ") + bomUserFacingMessage(error));
}

QCoro::Task<void> BomPdfExtractorView::runUpload()
{
    const AliveGuard alive = m_lifetime.guard();
    QPointer<ProviderContainer> container = m_guardedContainer;
    // A new file drops the boxes and the rows (edits included): ask first.
    const bool hasWork = container->read(bomCanvasProvider).state().hasBoxes()
                         || !container->read(bomGridRowsProvider).state().isEmpty();
    // With no boxes and no rows there is nothing to lose, so the file picker opens straight away.
    if (hasWork) {
        const bool yes = co_await confirmWithAppDialog(this, kBomUploadConfirmMessage);
        if (!yes || !alive || !container)
            co_return;
    }
    const std::optional<PickedBomFile> picked = co_await pickBomPdfFile();
    if (!picked || !alive || !container)
        co_return;
    // Reset comes after the pick, so cancelling the picker leaves the current boxes and rows
    // untouched.
    resetBomModuleState(*container);
    followHolders();
    BomExtractionController& controller = container->read(bomExtractionProvider);
    launchDetached(QStringLiteral("bom.load"), controller.loadFile(picked->bytes, picked->name));
}

QCoro::Task<void> BomPdfExtractorView::clearAllBoxes()
{
    const AliveGuard alive = m_lifetime.guard();
    QPointer<ProviderContainer> container = m_guardedContainer;
    if (!container->read(bomCanvasProvider).state().hasBoxes())
        co_return;
    const bool yes = co_await confirmWithAppDialog(this, kBomClearBoxesConfirmMessage);
    if (!yes || !alive || !container)
        co_return;
    // The holder is read again here, since it may have been replaced while the dialog was open.
    container->read(bomCanvasProvider).clearAllBoxes();
}

QCoro::Task<void> BomPdfExtractorView::runExtract()
{
    const AliveGuard alive = m_lifetime.guard();
    QPointer<ProviderContainer> container = m_guardedContainer;
    std::exception_ptr error;
    try {
        co_await container->read(bomExtractionProvider).extractText();
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        co_return;
    bsc::logFailure("extract", error);
    // Extract shows the exception's own text, whereas Back and Get Pricing go through
    // bomUserFacingMessage().
    if (alive)
        showSnack(QStringLiteral("Extract failed: ") + bsc::failureText(error));
}

QCoro::Task<void> BomPdfExtractorView::exportToExcel()
{
    const AliveGuard alive = m_lifetime.guard();
    QPointer<ProviderContainer> container = m_guardedContainer;
    const BomUploadModel* loaded = container->read(bomExtractionProvider).state().loaded();
    // With no upload loaded the name is passed on as empty, and the export carries on with the
    // grid's rows.
    const std::optional<QString> name =
        bomExportNameOf(loaded ? std::optional<QString>(loaded->fileName) : std::nullopt);
    const QList<BomBoxType> columns = container->read(bomGridColumnTypesProvider).state();
    const QList<BomExtractedRow> rows = container->read(bomGridRowsProvider).state();
    QByteArray bytes;
    try {
        // The workbook is built in memory from local values before the save step, so a build
        // failure is reported without asking for a place to save, and edits made meanwhile do not
        // alter the file.
        bytes = buildBomExportBytes(name, columns, rows);
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("[BOM export] failed: ") + QString::fromUtf8(e.what());
        if (alive)
            showSnack(QStringLiteral("Export failed: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    const QString suggested = buildBomExportFileName(name);
    const QStringList extensions{QStringLiteral("xlsx")};
    try {
        co_await FileDialogs::saveFile(std::move(bytes), suggested, extensions);
    } catch (const std::exception& e) {
        // A file that could not be written is not a silent success.
        qWarning().noquote() << QStringLiteral("[BOM export] failed: ") + QString::fromUtf8(e.what());
        if (alive)
            showSnack(QStringLiteral("Export failed: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> BomPdfExtractorView::requestRotation(double degrees)
{
    const AliveGuard alive = m_lifetime.guard();
    QPointer<ProviderContainer> container = m_guardedContainer;
    // A page without boxes turns at once; with boxes the user has to agree first.
    if (container->read(bomCanvasProvider).state().hasBoxes()) {
        std::vector<AppDialogAction<bool>> actions{{QStringLiteral("Cancel"), false}, {QStringLiteral("Yes"), true}};
        const std::optional<QString> title = kBomRotateTitle;
        const std::optional<bool> answer =
            co_await showAppDialog<bool>(this, std::move(actions), kBomRotateMessage, AppDialogStatus::info, title);
        // A dialog closed without an answer gives nullopt, which differs from true just as false
        // does, so both cancel the rotation.
        if (answer != std::optional<bool>(true) || !alive || !container) {
            if (alive)
                sync(); // the slider returns to the current rotation
            co_return;
        }
    }
    // The flag goes up before the rotation and stays up for kBomRotationBusyMs, so the busy state
    // lasts that long even though applyRotation() has already returned.
    container->read(bomRotatingProvider).set(true);
    container->read(bomCanvasProvider).applyRotation(degrees);
    co_await container->read(schedulerProvider).sleep(kBomRotationBusyMs);
    // Checks the container and not the view: the flag lives in the container, and leaving the
    // screen during the wait must not leave it set.
    if (container)
        container->read(bomRotatingProvider).set(false);
}

constexpr std::chrono::milliseconds kBomUnmatchedNoticeDuration{8000};

QCoro::Task<void> BomPdfExtractorView::runSubmit()
{
    const AliveGuard alive = m_lifetime.guard();
    QPointer<ProviderContainer> container = m_guardedContainer;
    QPointer<BomPdfExtractorView> self(this);
    // submit() calls this with a line count when it needs consent to replace lines. As in hooks(),
    // the capture is read before the wait, and a view that has gone answers false.
    BomConfirmReplaceLines confirm = [self](int count) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await confirmWithAppDialog(self.data(), bomReplaceLinesMessage(count));
    };
    std::exception_ptr error;
    BomSubmitResult result;
    try {
        result = co_await container->read(bomExtractionProvider).submit(std::move(confirm));
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        bsc::logFailure("get pricing", error);
        if (alive)
            showSnack(QStringLiteral("Get Pricing failed: ") + bomUserFacingMessage(error));
        co_return;
    }
    // The hand-off to the draft is done; leave only while the screen is shown.
    if (!alive || !container)
        co_return;
    // Held in a local before clear() and the reset, because the choice of destination below
    // depends on it.
    const std::optional<BomUploadContext> context = container->read(bomUploadContextProvider).state();
    container->read(bomUploadContextProvider).clear();
    resetBomModuleState(*container);
    const bool purchase = context && context->orderType == PoDraftOrderType::Po;
    // Shown over the window, so that it stays on the order screen this leaves for.
    QWidget* window = this->window();
    // A purchase context goes to /create-po; any other order type, or no context, goes to /quote.
    // Navigating may delete this view, so the code after it uses locals and no members.
    m_router.go(purchase ? QStringLiteral("/create-po") : QStringLiteral("/quote"));
    if (const std::optional<QString> unmatched = bomRowsWithoutProductMessage(result); unmatched && window)
        SnackBar::show(window, *unmatched, kBomUnmatchedNoticeDuration);
}

void BomPdfExtractorView::openWatchDemo()
{
    BomWatchDemoDialog::open(m_container, this);
}

// ---- Screen -------------------------------------------------------------------------------------------------

BomPdfExtractorScreen::BomPdfExtractorScreen(ProviderContainer& container, AppRouter& router, const RouteExtra& extra,
                                             QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("bomPdfExtractorScreen"));
    // Copied out of the route extra, which is just a reference here, because the gate's builder
    // can run after this constructor has returned. If both are present, the view prefers the
    // resume request.
    std::optional<PickedBomFile> file;
    std::optional<BomResumeRequest> resume;
    if (const PickedBomFile* picked = extra.get<PickedBomFile>())
        file = *picked;
    if (const BomResumeRequest* request = extra.get<BomResumeRequest>())
        resume = *request;
    AppRouter* r = &router;
    // The first function admits users who are not sellers; the second builds the view, from the
    // same copied inputs on each call.
    m_gate = new AuthGate(
        container, [](const PostLoginUser& user) { return !user.isSeller(); },
        [&container, r, file, resume](const PostLoginUser&, const QString&) -> QWidget* {
            return new BomPdfExtractorView(container, *r, file, resume);
        },
        this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_gate);
}

BomPdfExtractorView* BomPdfExtractorScreen::view() const
{
    // The static cast holds because the constructor stores an AuthGate there. The result is null
    // while the gate has no screen or shows some other widget, so callers must check it.
    return qobject_cast<BomPdfExtractorView*>(static_cast<AuthGate*>(m_gate)->screen());
}

QWidget* createBomPdfExtractorScreen(ProviderContainer& container, AppRouter& router, const RouteExtra& extra)
{
    return new BomPdfExtractorScreen(container, router, extra);
}

} // namespace ferrolyn
