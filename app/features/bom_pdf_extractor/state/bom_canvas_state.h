#pragma once

// The drawing canvas of the extractor: the boxes of every page, the type of
// the next box, the view settings and the undo and redo history.

#include "core/providers/provider.h"
#include "features/bom_pdf_extractor/models/bom_box.h"

#include <QList>
#include <QMap>

#include <variant>

namespace ferrolyn {

struct AddBoxAction {
    BomBox box;
    bool operator==(const AddBoxAction&) const = default;
};
struct DeleteBoxAction {
    BomBox box;
    bool operator==(const DeleteBoxAction&) const = default;
};
struct ResizeBoxAction {
    int pageIndex = 0;
    QString boxId;
    NormalizedRect oldRect;
    NormalizedRect newRect;
    bool operator==(const ResizeBoxAction&) const = default;
};
struct ZoomAction {
    double from = 0;
    double to = 0;
    bool operator==(const ZoomAction&) const = default;
};
struct RotateAction {
    int from = 0;
    int to = 0;
    bool operator==(const RotateAction&) const = default;
};

using BomCanvasAction = std::variant<AddBoxAction, DeleteBoxAction, ResizeBoxAction, ZoomAction, RotateAction>;

// Page index (0-based) to the page's boxes in drawing order.
using BomPageBoxes = QMap<int, QList<BomBox>>;

inline constexpr double kBomDefaultZoom = 150.0;
inline constexpr double kBomMinZoom = 20.0;
inline constexpr double kBomMaxZoom = 200.0;

struct BomCanvasState {
    BomPageBoxes allBoxes;
    QList<BomCanvasAction> undoStack;
    QList<BomCanvasAction> redoStack;
    BomBoxType currentBoxType = BomBoxType::description;
    double zoomPercentage = kBomDefaultZoom;
    int pageRotation = 0;
    double gridOpacity = 0.7;
    bool showMagnifier = true;

    bool canUndo() const { return !undoStack.isEmpty(); }
    bool canRedo() const { return !redoStack.isEmpty(); }
    bool hasBoxes() const;
    bool hasDescriptionBox() const;
    QList<BomBox> boxesForPage(int pageIndex) const { return allBoxes.value(pageIndex); }
    bool operator==(const BomCanvasState&) const = default;
};

// A requested angle rounded to a quarter turn (halves away from zero) in 0..359.
int normalizedQuarterTurn(double degrees);

class BomCanvasNotifier : public Notifier<BomCanvasState> {
public:
    void addBox(int pageIndex, const NormalizedRect& rect);
    void resizeBox(const QString& boxId, int pageIndex, const NormalizedRect& rect);
    void deleteBox(const QString& boxId, int pageIndex);
    void clearAllBoxes();
    void loadBoxes(BomPageBoxes boxes);

    void zoomIn() { adjustZoom(10); }
    void zoomOut() { adjustZoom(-10); }
    void adjustZoom(double delta);
    void setGridOpacity(double opacity);
    // Every box of every page is removed, even when the angle does not change.
    void applyRotation(double degrees);
    void selectBoxType(BomBoxType type);
    void toggleMagnifier();
    void resetView();

    void undo();
    void redo();

private:
    void record(BomCanvasState next, BomCanvasAction action);
};

extern const Provider<BomCanvasNotifier> bomCanvasProvider;
// True while a rotation runs (the screen shows a busy overlay).
extern const Provider<ValueNotifier<bool>> bomRotatingProvider;

} // namespace ferrolyn
