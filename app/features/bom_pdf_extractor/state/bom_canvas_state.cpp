/*
 * Changes the canvas by value: a notifier method copies the current state, edits the copy and
 * publishes it with setState. Edits that can be undone pass through record, which pushes an action
 * and empties the redo stack. Undo and redo replay the last action through applyAction and move it
 * to the other stack. Grid opacity, box type and magnifier bypass the history, while loading
 * boxes, clearing them or resetting the view empties it.
 */
#include "features/bom_pdf_extractor/state/bom_canvas_state.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

namespace ferrolyn {

namespace {

// Merges several lambdas into one callable, so std::visit picks the branch by the action's type;
// an action type without a branch does not compile.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Writes the page's list back even when it ends up empty, so a page key in the map does not mean
// that the page has boxes.
void removeBoxes(BomPageBoxes& pages, int pageIndex, const QString& id)
{
    QList<BomBox> list = pages.value(pageIndex);
    list.removeIf([&](const BomBox& b) { return b.id == id; });
    pages.insert(pageIndex, list);
}

// The box goes to the end of its own page's list, also when undoing a delete brings it back.
void appendBox(BomPageBoxes& pages, const BomBox& box)
{
    QList<BomBox> list = pages.value(box.pageIndex);
    list.append(box);
    pages.insert(box.pageIndex, list);
}

// Replaces the box at its place in the list, so the drawing order holds; an unknown id leaves the
// boxes as they were.
void setRect(BomPageBoxes& pages, int pageIndex, const QString& id, const NormalizedRect& rect)
{
    QList<BomBox> list = pages.value(pageIndex);
    for (BomBox& b : list) {
        if (b.id == id) {
            b = b.copyWith(rect);
            break;
        }
    }
    pages.insert(pageIndex, list);
}

// The state with `action` undone (`forward` false) or applied again.
BomCanvasState applyAction(BomCanvasState s, const BomCanvasAction& action, bool forward)
{
    // Add and delete mirror each other: undoing one does what applying the other does. The
    // remaining actions carry both values and pick one, so undoing a zoom from 150 to 160 writes
    // 150.
    std::visit(Overloaded{
                   [&](const AddBoxAction& a) {
                       if (forward)
                           appendBox(s.allBoxes, a.box);
                       else
                           removeBoxes(s.allBoxes, a.box.pageIndex, a.box.id);
                   },
                   [&](const DeleteBoxAction& a) {
                       if (forward)
                           removeBoxes(s.allBoxes, a.box.pageIndex, a.box.id);
                       else
                           appendBox(s.allBoxes, a.box);
                   },
                   [&](const ResizeBoxAction& a) {
                       setRect(s.allBoxes, a.pageIndex, a.boxId, forward ? a.newRect : a.oldRect);
                   },
                   [&](const ZoomAction& a) { s.zoomPercentage = forward ? a.to : a.from; },
                   [&](const RotateAction& a) { s.pageRotation = forward ? a.to : a.from; },
               },
               action);
    return s;
}

} // namespace

bool BomCanvasState::hasBoxes() const
{
    // Looks into the lists, since removeBoxes can leave an empty one behind.
    return std::any_of(allBoxes.cbegin(), allBoxes.cend(), [](const QList<BomBox>& l) { return !l.isEmpty(); });
}

bool BomCanvasState::hasDescriptionBox() const
{
    for (const QList<BomBox>& list : allBoxes) {
        for (const BomBox& b : list) {
            if (b.type == BomBoxType::description)
                return true;
        }
    }
    return false;
}

int normalizedQuarterTurn(double degrees)
{
    // Counts in quarter turns: 135 gives 1.5, rounded to 2 (180 degrees), and -45 gives -0.5,
    // rounded to -1.
    const long long quarters = std::llround(degrees / 90.0); // halves away from zero
    // In C++ the remainder keeps the sign of the dividend, so 4 is added before the second one: -1
    // becomes 3 (270 degrees) and 4 becomes 0.
    const long long turned = (quarters % 4 + 4) % 4;
    return static_cast<int>(turned * 90);
}

// `next` must already contain the change that `action` describes. The redo entries go, since they
// followed on from a state this edit replaces.
void BomCanvasNotifier::record(BomCanvasState next, BomCanvasAction action)
{
    next.undoStack.append(std::move(action));
    next.redoStack.clear();
    setState(std::move(next));
}

void BomCanvasNotifier::addBox(int pageIndex, const NormalizedRect& rect)
{
    // The fresh id is what later resizes, deletes and undo steps use to find this box.
    const BomBox box{QUuid::createUuid().toString(QUuid::WithoutBraces), state().currentBoxType, rect, pageIndex};
    BomCanvasState next = state();
    appendBox(next.allBoxes, box);
    record(std::move(next), AddBoxAction{box});
}

void BomCanvasNotifier::resizeBox(const QString& boxId, int pageIndex, const NormalizedRect& rect)
{
    const QList<BomBox> list = state().boxesForPage(pageIndex);
    const auto it = std::find_if(list.cbegin(), list.cend(), [&](const BomBox& b) { return b.id == boxId; });
    // An unknown id, or the wrong page for it, returns before record, so no empty step enters the
    // history and redo stays possible.
    if (it == list.cend())
        return;
    // Keeps the rect from before the change, the value undo writes back.
    const ResizeBoxAction action{pageIndex, boxId, it->rect, rect};
    BomCanvasState next = state();
    setRect(next.allBoxes, pageIndex, boxId, rect);
    record(std::move(next), action);
}

void BomCanvasNotifier::deleteBox(const QString& boxId, int pageIndex)
{
    const QList<BomBox> list = state().boxesForPage(pageIndex);
    const auto it = std::find_if(list.cbegin(), list.cend(), [&](const BomBox& b) { return b.id == boxId; });
    if (it == list.cend())
        return;
    // Stores the whole box, so undo restores it under the same id and older actions naming that id
    // still find it.
    const DeleteBoxAction action{*it};
    BomCanvasState next = state();
    removeBoxes(next.allBoxes, pageIndex, boxId);
    record(std::move(next), action);
}

// The history goes with the boxes, so undo cannot bring them back; zoom, rotation, grid and
// magnifier stay as they are.
void BomCanvasNotifier::clearAllBoxes()
{
    BomCanvasState next = state();
    next.allBoxes.clear();
    next.undoStack.clear();
    next.redoStack.clear();
    next.currentBoxType = BomBoxType::description;
    setState(std::move(next));
}

void BomCanvasNotifier::loadBoxes(BomPageBoxes boxes)
{
    BomCanvasState next = state();
    next.allBoxes = std::move(boxes);
    // The recorded actions refer to boxes of the replaced set.
    next.undoStack.clear();
    next.redoStack.clear();
    setState(std::move(next));
}

void BomCanvasNotifier::adjustZoom(double delta)
{
    const double from = state().zoomPercentage;
    // From 195 a step of 10 stops at 200, and undo returns to 195 because the true start is
    // recorded.
    const double to = std::clamp(from + delta, kBomMinZoom, kBomMaxZoom);
    // At a limit nothing changes, so nothing is recorded and the redo stack survives.
    if (to == from)
        return;
    BomCanvasState next = state();
    next.zoomPercentage = to;
    record(std::move(next), ZoomAction{from, to});
}

void BomCanvasNotifier::setGridOpacity(double opacity)
{
    BomCanvasState next = state();
    next.gridOpacity = std::clamp(opacity, 0.0, 1.0);
    setState(std::move(next));
}

void BomCanvasNotifier::applyRotation(double degrees)
{
    const int from = state().pageRotation;
    // The angle is absolute, not added to the current rotation: asking for 90 twice stays at 90.
    const int to = normalizedQuarterTurn(degrees);
    BomCanvasState next = state();
    next.pageRotation = to;
    if (next.hasBoxes())
        next.allBoxes.clear();
    record(std::move(next), RotateAction{from, to});
}

void BomCanvasNotifier::selectBoxType(BomBoxType type)
{
    BomCanvasState next = state();
    next.currentBoxType = type;
    setState(std::move(next));
}

void BomCanvasNotifier::toggleMagnifier()
{
    BomCanvasState next = state();
    next.showMagnifier = !next.showMagnifier;
    setState(std::move(next));
}

// Boxes, box type, grid and magnifier stay, but the history is emptied as a whole, so earlier box
// edits can no longer be undone either.
void BomCanvasNotifier::resetView()
{
    BomCanvasState next = state();
    next.zoomPercentage = kBomDefaultZoom;
    next.pageRotation = 0;
    next.undoStack.clear();
    next.redoStack.clear();
    setState(std::move(next));
}

void BomCanvasNotifier::undo()
{
    if (!state().canUndo())
        return;
    const BomCanvasAction action = state().undoStack.last();
    // applyAction leaves both stacks alone, so the action is moved between them here; going
    // through record would clear the redo stack.
    BomCanvasState next = applyAction(state(), action, false);
    next.undoStack.removeLast();
    next.redoStack.append(action);
    setState(std::move(next));
}

void BomCanvasNotifier::redo()
{
    if (!state().canRedo())
        return;
    const BomCanvasAction action = state().redoStack.last();
    BomCanvasState next = applyAction(state(), action, true);
    next.redoStack.removeLast();
    // Appended directly, which keeps the remaining redo entries for further steps.
    next.undoStack.append(action);
    setState(std::move(next));
}

const Provider<BomCanvasNotifier> bomCanvasProvider("bomCanvas",
                                                    [](Ref&) { return std::make_shared<BomCanvasNotifier>(); });

const Provider<ValueNotifier<bool>> bomRotatingProvider("bomRotating",
                                                        [](Ref&) { return std::make_shared<ValueNotifier<bool>>(false); });

} // namespace ferrolyn
