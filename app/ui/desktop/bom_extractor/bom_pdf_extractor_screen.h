#pragma once

// The "/bom-upload" screen: a buyer turns a PDF bill of materials into order
// lines. The sidebar, the canvas region (banner, chips, toolbar, page canvas,
// EXTRACT) and the grid region share the width through the split section.
// Every value is read from the extractor's holders; every action goes to
// them. The screen keeps only interaction state.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "core/router/route_extra.h"
#include "features/bom_pdf_extractor/controllers/bom_upload_entry.h"
#include "features/bom_pdf_extractor/state/bom_upload_context.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace ferrolyn {

class AppRouter;
class BomCanvasToolbar;
class BomDataGridShell;
class BomExtractButton;
class BomLeftSidebar;
class BomSplitSection;
class BoxTypeChipRow;
class InstructionBanner;
class NotifierBase;
class ScaleBinding;

struct BomLayoutMetrics {
    double sidebarWidth = 0;
    double gapWidth = 0;
    // From the viewport width (base units): the content beside the side
    // navigation is the width less 7/180 of it.
    static BomLayoutMetrics fromViewport(double viewportWidth);
};

inline const QString kBomUploadConfirmMessage =
    QStringLiteral("Uploading a new BOM will clear the drawn boxes and the extracted rows, with any edits. Do you "
                   "want to continue?");
inline const QString kBomClearBoxesConfirmMessage =
    QStringLiteral("This will remove every drawn box. Do you want to continue?");
inline const QString kBomRotateTitle = QStringLiteral("Rotate PDF?");
inline const QString kBomRotateMessage =
    QStringLiteral("Rotating PDF will clear all drawn boxes. Do you want to continue?");
inline constexpr int kBomRotationBusyMs = 900;

// The confirmation asked before a Get Pricing replaces a draft's saved lines.
QString bomReplaceLinesMessage(int existingLineCount);

class BomPdfExtractorView : public QWidget {
    Q_OBJECT
public:
    BomPdfExtractorView(ProviderContainer& container, AppRouter& router, std::optional<PickedBomFile> initialFile,
                        std::optional<BomResumeRequest> resumeRequest, QWidget* parent = nullptr);
    ~BomPdfExtractorView() override;

    BomLeftSidebar* sidebar() const { return m_sidebar; }
    InstructionBanner* banner() const { return m_banner; }
    BoxTypeChipRow* chips() const { return m_chips; }
    BomCanvasToolbar* toolbar() const { return m_toolbar; }
    QWidget* canvas() const { return m_canvas; }
    BomExtractButton* extractButton() const { return m_extract; }
    BomDataGridShell* gridShell() const { return m_grid; }
    BomSplitSection* split() const { return m_split; }
    QWidget* canvasRegion() const { return m_canvasRegion; }
    BomLayoutMetrics metrics() const;

    // The screen's actions; each checks after every wait that the screen is still shown.
    QCoro::Task<void> runBack();
    QCoro::Task<void> runUpload();
    QCoro::Task<void> clearAllBoxes();
    QCoro::Task<void> runExtract();
    QCoro::Task<void> exportToExcel();
    QCoro::Task<void> requestRotation(double degrees);
    QCoro::Task<void> runSubmit();
    void openWatchDemo();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(NotifierBase& notifier);
    void followHolders();
    void scheduleSync();
    void sync();
    void relayout();
    void placeCanvasRegion();
    void installShortcuts();
    void startInitialLoad(std::optional<PickedBomFile> file, std::optional<BomResumeRequest> resume);
    void showSnack(const QString& text);
    BomScreenHooks hooks();

    ProviderContainer& m_container;
    QPointer<ProviderContainer> m_guardedContainer;
    AppRouter& m_router;
    BomLeftSidebar* m_sidebar;
    QWidget* m_canvasRegion;
    InstructionBanner* m_banner;
    QWidget* m_chipBand;
    BoxTypeChipRow* m_chips;
    QWidget* m_toolbarBand;
    BomCanvasToolbar* m_toolbar;
    QWidget* m_canvas;
    QWidget* m_extractBand;
    BomExtractButton* m_extract;
    BomDataGridShell* m_grid;
    BomSplitSection* m_split;
    ScaleBinding* m_scale;
    std::vector<QMetaObject::Connection> m_connections;
    std::vector<QPointer<QObject>> m_followed;
    bool m_syncQueued = false;
    bool m_focusTaken = false;
    Lifetime m_lifetime;
};

// The route's screen: buyers only; reads the picked file or the resume
// request from the navigation's extra.
class BomPdfExtractorScreen : public QWidget {
    Q_OBJECT
public:
    BomPdfExtractorScreen(ProviderContainer& container, AppRouter& router, const RouteExtra& extra,
                          QWidget* parent = nullptr);
    BomPdfExtractorView* view() const;

private:
    QWidget* m_gate;
};

QWidget* createBomPdfExtractorScreen(ProviderContainer& container, AppRouter& router, const RouteExtra& extra);

} // namespace ferrolyn
