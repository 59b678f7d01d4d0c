// The extractor screen over the extractor's real holders, in the app's window
// tree: the questions asked before work is dropped (Upload BOM, Clear All
// Boxes, a rotation), the EXTRACT rules, the keyboard shortcuts, the layout
// metrics and the grid held read-only while Get Pricing runs.

#include "ui/desktop/bom_extractor/bom_pdf_extractor_screen.h"

#include "core/common/app_dialog.h"
#include "core/platform/file_dialogs.h"
#include "core/router/app_router.h"
#include "core/router/router_providers.h"
#include "features/bom_pdf_extractor/state/bom_canvas_state.h"
#include "features/bom_pdf_extractor/state/bom_grid_state.h"
#include "ui/desktop/bom_extractor/parts/bom_canvas_toolbar.h"
#include "ui/desktop/bom_extractor/parts/bom_data_grid.h"
#include "ui/desktop/bom_extractor/parts/bom_left_sidebar.h"
#include "ui/desktop/bom_extractor/parts/bom_split_section.h"
#include "ui/desktop/primitives/snack_bar.h"

#include "support/async_test.h"
#include "ui/app_window_tree.h"

#include <QDir>
#include <QLineEdit>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Stands in for the system dialogs, which would block a test. Both choices return nullopt, so no
// file is ever loaded and a test sees just whether the picker was reached.
class CountingFileDialogs : public FileDialogBackend {
public:
    int opened = 0;
    std::optional<QString> chooseFile(const std::optional<FileTypeGroup>&) override
    {
        ++opened;
        return std::nullopt; // the buyer cancels
    }
    std::optional<QString> chooseSaveLocation(const QString&, const std::optional<FileTypeGroup>&) override
    {
        return std::nullopt;
    }
};

// Answers every app dialog with the action labelled `answer` (none: closed otherwise).
struct DialogAnswers {
    // Holds the messages in the order they were asked, so one comparison checks the number of
    // questions and their wording.
    QStringList asked;
    QString answer;
    // Declared last and therefore destroyed first: the builder goes away before the strings its
    // lambda uses.
    std::unique_ptr<ScopedAppDialogBuilder> scope;
    DialogAnswers()
    {
        // The lambda holds `this`, so the object must stay where it was built. It reads `answer`
        // when a dialog is asked, which is why tests can set it after construction.
        scope = std::make_unique<ScopedAppDialogBuilder>(
            [this](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
                asked << content.message;
                // indexOf() gives -1 for a label the dialog does not have, and that becomes
                // nullopt, the same result as a dialog closed without a choice.
                const int i = int(content.actionLabels.indexOf(answer));
                co_return i >= 0 ? std::optional<int>(i) : std::nullopt;
            });
    }
};

BomExtractedRow oneRow()
{
    BomExtractedRow row;
    row.id = QStringLiteral("r1");
    row.description = QStringLiteral("W8X10 BEAM");
    return row;
}

} // namespace

// The class has no data of its own: each test, and each data row, builds the rig or tree it needs,
// so no boxes, rows or history pass from one to the next.
class TstBomPdfExtractorScreen : public QObject {
    Q_OBJECT

    struct Rig {
        // The order of these members matters. They are destroyed in reverse, so the tree, with the
        // view inside it, goes before the container the view was built on.
        ProviderContainer container;
        AppWindowTree tree;
        // Owned by the tree's page, which becomes its parent through the layout; the rig must not
        // delete it.
        BomPdfExtractorView* view;
        explicit Rig(int width = 1366) : tree(width, 800)
        {
            view = new BomPdfExtractorView(container, container.read(appRouterProvider), std::nullopt, std::nullopt);
            auto* layout = new QVBoxLayout(tree.page);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(view);
        }
        // Tests change the canvas through the notifier of the view's own container, so what they
        // do here reaches the widgets once settle() has run.
        BomCanvasNotifier& canvas() { return container.read(bomCanvasProvider); }
        // The first pass may queue new events while it handles the pending ones; the second picks
        // those up. Neither waits for an animation or a timer still to come, so such checks use
        // QTRY_ macros or qWait().
        void settle() { QCoreApplication::processEvents(); QCoreApplication::processEvents(); }
    };

private Q_SLOTS:
    void layoutMetricsFollowTheViewport_data()
    {
        QTest::addColumn<double>("viewport");
        QTest::addColumn<double>("sidebar");
        QTest::addColumn<double>("gap");
        // A part of 7/180 of the viewport is taken off first: 1800 - 70 leaves 1730, of which 0.15
        // is 259.5 for the sidebar and 0.0111 is 19.203 for the gap.
        QTest::addRow("1800") << 1800.0 << 259.5 << 19.203;
        // The 7.0 keeps the division in floating point. With integers 1366 * 7 / 180 would be cut
        // from 53.12 to 53 and miss the tolerance.
        QTest::addRow("1366") << 1366.0 << 0.15 * (1366 - 1366 * 7.0 / 180) << 0.0111 * (1366 - 1366 * 7.0 / 180);
    }
    void layoutMetricsFollowTheViewport()
    {
        QFETCH(double, viewport);
        QFETCH(double, sidebar);
        QFETCH(double, gap);
        const BomLayoutMetrics m = BomLayoutMetrics::fromViewport(viewport);
        // The tolerance allows for the last bits of floating point, where the same formula worked
        // out in another order may differ.
        QVERIFY(qAbs(m.sidebarWidth - sidebar) < 1e-9);
        QVERIFY(qAbs(m.gapWidth - gap) < 1e-9);
    }

    void regionsAreLaidOutSideBySide_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("1366") << 1366;
        QTest::addRow("1920") << 1920;
    }
    void regionsAreLaidOutSideBySide()
    {
        QFETCH(int, width);
        Rig rig(width);
        QVERIFY(rig.tree.show());
        // Positions are read only after the pending layout events have run.
        rig.settle();
        const double f = rig.tree.scale->factor();
        const BomLayoutMetrics m = rig.view->metrics();
        QCOMPARE(rig.view->sidebar()->width(), scaledPx(m.sidebarWidth, f));
        // Sidebar and gap are each rounded to pixels and then added. Scaling their sum in one go
        // could land one pixel off.
        QCOMPARE(rig.view->split()->x(), rig.view->sidebar()->width() + scaledPx(m.gapWidth, f));
        // QRect::right() is the last column inside the rectangle, left + width - 1, so width() - 1
        // means the split reaches the view's edge.
        QCOMPARE(rig.view->split()->geometry().right(), rig.view->width() - 1);
        // Banner, chips, toolbar, canvas and EXTRACT's band stack in the canvas region.
        QVERIFY(rig.view->chips()->parentWidget()->y() >= rig.view->banner()->geometry().bottom());
        QVERIFY(rig.view->canvas()->y() > rig.view->toolbar()->parentWidget()->y());
        const QRect region = rig.view->canvasRegion()->rect();
        const QRect extract = rig.view->extractButton()->geometry();
        // geometry() is in the parent's coordinates and region.rect() in its own, so they can be
        // compared here because the button lies directly in the canvas region. The distance to the
        // right edge is 20 units before scaling.
        QCOMPARE(region.right() - extract.right(), scaledPx(20, f));
        QVERIFY(extract.top() > rig.view->canvas()->geometry().bottom());
        QVERIFY(region.contains(extract));
    }

    // Nothing is cut or covered, before and after the first rows (which
    // narrow the canvas region): the banner's instruction and its link, the
    // text over the grid, and EXTRACT beside the pages, not over them.
    void everythingFitsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("withRows");
        // Two widths, each with and without rows, give four data rows, named for example "1366"
        // and "1366 with rows".
        for (int width : {1366, 1920}) {
            QTest::addRow("%d", width) << width << false;
            QTest::addRow("%d with rows", width) << width << true;
        }
    }
    void everythingFitsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, withRows);
        Rig rig(width);
        rig.tree.window.resize(width, width == 1366 ? 768 : 1080);
        QVERIFY(rig.tree.show());
        if (withRows) {
            rig.canvas().addBox(0, {0.1, 0.2, 0.4, 0.5});
            // Columns and rows live in separate providers. The column types come from the boxes
            // just drawn and have to be set too, because a grid without types shows no columns.
            rig.container.read(bomGridColumnTypesProvider).setFromBoxes(rig.canvas().state().allBoxes);
            rig.container.read(bomGridRowsProvider).setRows({oneRow()});
            // The first rows set the split moving. Measured before it has stopped, the canvas
            // region would have a width in between.
            QTRY_VERIFY(!rig.view->split()->isAnimating());
        }
        rig.settle();

        InstructionBanner* banner = rig.view->banner();
        // The banner wraps its text, so the lines are joined again and compared with the full
        // sentence: a word that was cut or elided would be missing.
        const QStringList lines = banner->instructionLines();
        QCOMPARE(lines.join(QLatin1Char(' ')),
                 u"Click categories below and draw a box around the relevant information in your PDF."_qs);
        QVERIFY(banner->rect().contains(banner->watchDemoRect()));
        // bottom() is the last row inside the banner, so + 1 is the next one: the chips begin
        // right below, with neither gap nor overlap.
        QCOMPARE(rig.view->chips()->parentWidget()->y(), banner->geometry().bottom() + 1);

        auto* shell = rig.view->findChild<BomDataGridShell*>();
        QVERIFY(shell);
        const QRect text = shell->instructionRect();
        // Measures the wrapped text at the width available. If it needs more lines than fit, the
        // result grows taller than `text` and the contains() check fails.
        const QRect needed = QFontMetrics(shell->instructionFont())
                                 .boundingRect(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                                               BomDataGridShell::instructionText());
        QVERIFY2(text.contains(needed), qPrintable(QStringLiteral("%1 > %2").arg(needed.width()).arg(text.width())));
        QVERIFY(text.right() < shell->exportButton()->geometry().left());
        // Grid and placeholder take turns in the same place, so the one measured is the one on
        // show. The cast gives both branches of ?: a common pointer type.
        const QWidget* grid = withRows ? static_cast<QWidget*>(shell->grid()) : shell->placeholder();
        QVERIFY(grid->geometry().top() >= text.bottom());

        const QRect extract = rig.view->extractButton()->geometry();
        // Both rectangles are relative to the canvas region, so they can be tested against each
        // other directly.
        QVERIFY(!extract.intersects(rig.view->canvas()->geometry()));
        QVERIFY(rig.view->canvasRegion()->rect().contains(extract));
    }

    // A new file drops the boxes and the rows with their edits: the buyer is asked first.
    void uploadAsksBeforeDroppingWork_data()
    {
        // `asked` and `picker` are separate results: either boxes or rows are enough for the
        // question, but after it just "Yes" leads on to the file dialog.
        QTest::addColumn<bool>("boxes");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("picker");
        QTest::addRow("nothing to lose: straight to the file dialog") << false << false << QString() << false << true;
        QTest::addRow("boxes, No keeps them") << true << false << u"No"_qs << true << false;
        QTest::addRow("rows, dialog closed keeps them") << false << true << QString() << true << false;
        QTest::addRow("boxes and rows, Yes opens the file dialog") << true << true << u"Yes"_qs << true << true;
    }
    void uploadAsksBeforeDroppingWork()
    {
        QFETCH(bool, boxes);
        QFETCH(bool, rows);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        QFETCH(bool, picker);
        Rig rig;
        QVERIFY(rig.tree.show());
        if (boxes)
            rig.canvas().addBox(0, {0.1, 0.1, 0.3, 0.2});
        if (rows)
            rig.container.read(bomGridRowsProvider).setRows({oneRow()});
        DialogAnswers dialogs;
        dialogs.answer = answer;
        CountingFileDialogs files;
        // Declared after `files`, so the scope ends first and the backend is not used once the
        // counter is gone.
        ScopedFileDialogBackend scopedFiles(files);
        QTest::mouseClick(rig.view->sidebar()->uploadButton(), Qt::LeftButton, {},
                          rig.view->sidebar()->uploadButton()->rect().center());
        rig.settle();
        // The picker opens after the answer has come back through a coroutine, hence the retry. An
        // expected 0 passes at once, so settle() above gives a wrong opening the chance to happen
        // first.
        QTRY_COMPARE(files.opened, picker ? 1 : 0);
        QCOMPARE(dialogs.asked, asked ? QStringList{kBomUploadConfirmMessage} : QStringList{});
        // Cancelled or refused, the current work stays.
        QCOMPARE(rig.canvas().state().hasBoxes(), boxes);
        // This holds after "Yes" too: the picker was opened, but it returned no file, and the rows
        // are dropped for a chosen file, not for the answer.
        QCOMPARE(rig.container.read(bomGridRowsProvider).state().size(), rows ? 1 : 0);
    }

    // Without boxes the sidebar's button does nothing at all, even with an undo step in the
    // history and a "Yes" waiting.
    void clearAllBoxesAsksFirst_data()
    {
        QTest::addColumn<bool>("boxes");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("cleared");
        QTest::addRow("no boxes: nothing, not even a question") << false << u"Yes"_qs << false << false;
        QTest::addRow("No keeps the boxes and the history") << true << u"No"_qs << true << false;
        QTest::addRow("Yes clears boxes and history") << true << u"Yes"_qs << true << true;
    }
    void clearAllBoxesAsksFirst()
    {
        QFETCH(bool, boxes);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        QFETCH(bool, cleared);
        Rig rig;
        QVERIFY(rig.tree.show());
        rig.canvas().zoomIn(); // one undoable step that a clear empties
        if (boxes) {
            // A type other than description is selected so that the reset of the type after "Yes"
            // can be seen.
            rig.canvas().selectBoxType(BomBoxType::quantity);
            rig.canvas().addBox(0, {0.1, 0.1, 0.3, 0.2});
        }
        // A copy of the whole state, so that "No" is checked against everything its == compares,
        // not just the boxes.
        const BomCanvasState before = rig.canvas().state();
        DialogAnswers dialogs;
        dialogs.answer = answer;
        QTest::mouseClick(rig.view->sidebar()->clearButton(), Qt::LeftButton, {},
                          rig.view->sidebar()->clearButton()->rect().center());
        rig.settle();
        QCOMPARE(dialogs.asked, asked ? QStringList{kBomClearBoxesConfirmMessage} : QStringList{});
        if (cleared) {
            QVERIFY(!rig.canvas().state().hasBoxes());
            QVERIFY(!rig.canvas().state().canUndo());
            // A clear also puts the selected type back to description; here it had been quantity.
            QCOMPARE(rig.canvas().state().currentBoxType, BomBoxType::description);
        } else {
            QCOMPARE(rig.canvas().state(), before);
        }
    }

    // Boxes are tied to the page as it is turned, so a turn with boxes drawn asks first: "Cancel"
    // leaves 0 and the boxes, "Yes" turns to 90 and clears them.
    void rotationAsksWhenBoxesExist_data()
    {
        QTest::addColumn<bool>("boxes");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("rotation");
        QTest::addRow("no boxes: no question") << false << QString() << 90;
        QTest::addRow("Cancel keeps boxes and rotation") << true << u"Cancel"_qs << 0;
        QTest::addRow("Yes turns and clears") << true << u"Yes"_qs << 90;
    }
    void rotationAsksWhenBoxesExist()
    {
        QFETCH(bool, boxes);
        QFETCH(QString, answer);
        QFETCH(int, rotation);
        Rig rig;
        QVERIFY(rig.tree.show());
        if (boxes)
            rig.canvas().addBox(0, {0.1, 0.1, 0.3, 0.2});
        DialogAnswers dialogs;
        dialogs.answer = answer;
        QSlider* slider = rig.view->toolbar()->orientationSlider();
        // Press, move and release are played by hand: the second setSliderDown() emits
        // sliderReleased(), as letting go of the handle does.
        slider->setSliderDown(true);
        // 80 is deliberately not a quarter turn. The state must end at 90, so the released value
        // snaps to the nearest step.
        slider->setValue(80);
        slider->setSliderDown(false);
        rig.settle();
        QCOMPARE(dialogs.asked, boxes ? QStringList{kBomRotateMessage} : QStringList{});
        QCOMPARE(rig.canvas().state().pageRotation, rotation);
        // Boxes survive in one case only, where they existed and the turn was refused; a rotation
        // of 0 stands for that refusal.
        QCOMPARE(rig.canvas().state().hasBoxes(), boxes && rotation == 0);
        if (rotation != 0) {
            // The busy layer stays its full time though the turn itself is immediate.
            QVERIFY(rig.container.read(bomRotatingProvider).state());
            // Checks the busy flag again 300 ms before its time is up, then waits for it to fall.
            // An early end and a flag that sticks both fail.
            QTest::qWait(kBomRotationBusyMs - 300);
            QVERIFY(rig.container.read(bomRotatingProvider).state());
            QTRY_VERIFY_WITH_TIMEOUT(!rig.container.read(bomRotatingProvider).state(), 2000);
        }
        // The slider has to follow the state and not the hand: from 80 it goes on to 90 after a
        // turn and back to 0 after "Cancel".
        QTRY_COMPARE(slider->value(), rotation);
    }

    void extractNeedsADescriptionBoxAndTheUploadId_data()
    {
        // The enum values travel as int, because QList<int> is a type QTest can store in a column
        // as it is; the test casts them back.
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("enabled");
        QTest::addRow("no boxes") << QList<int>{} << false << false;
        // Any box is not enough: a quantity without a description leaves EXTRACT off.
        QTest::addRow("quantity only") << QList<int>{int(BomBoxType::quantity)} << false << false;
        QTest::addRow("description") << QList<int>{int(BomBoxType::description)} << false << true;
        QTest::addRow("description while the upload call runs") << QList<int>{int(BomBoxType::description)} << true
                                                                << false;
    }
    void extractNeedsADescriptionBoxAndTheUploadId()
    {
        QFETCH(QList<int>, types);
        QFETCH(bool, pending);
        QFETCH(bool, enabled);
        Rig rig;
        QVERIFY(rig.tree.show());
        for (int t : types) {
            // addBox() uses the type selected at that moment, so the selection has to come first.
            rig.canvas().selectBoxType(BomBoxType(t));
            rig.canvas().addBox(0, {0.1, 0.1, 0.3, 0.2});
        }
        rig.container.read(bomExtractTextPendingProvider).set(pending);
        rig.settle();
        QCOMPARE(rig.view->extractButton()->isOn(), enabled);
        QCOMPARE(rig.view->extractButton()->drawOpacity(), enabled ? 1.0 : 0.27);
        // The flag is set by hand and no extraction runs. The button must show busy in each data
        // row, even where it was off just before.
        rig.container.read(bomExtractingProvider).set(true);
        rig.settle();
        QVERIFY(rig.view->extractButton()->isBusy());
    }

    void shortcutsDriveTheCanvas()
    {
        Rig rig;
        QVERIFY(rig.tree.show());
        rig.settle();
        rig.canvas().zoomIn();
        // One zoom step is 10, from 150 to 160, so each undo or redo below shows as a move between
        // these two values.
        QCOMPARE(rig.canvas().state().zoomPercentage, 160.0);
        QTest::keyClick(rig.view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(rig.canvas().state().zoomPercentage, 150.0);
        QTest::keyClick(rig.view, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(rig.canvas().state().zoomPercentage, 160.0);
        QTest::keyClick(rig.view, Qt::Key_Z, Qt::ControlModifier);
        // Ctrl+Shift+Z is a second way to redo. The plain undo before it brings the zoom to 150,
        // so 160 can only come from this key.
        QTest::keyClick(rig.view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(rig.canvas().state().zoomPercentage, 160.0);
        QVERIFY(rig.canvas().state().showMagnifier);
        QTest::keyClick(rig.view, Qt::Key_Escape);
        // The magnifier starts switched on and Escape toggles it, so the same key pressed from the
        // sidebar below has to bring it back.
        QVERIFY(!rig.canvas().state().showMagnifier);
        // From inside the sidebar too: the whole screen is one shortcut scope.
        rig.view->sidebar()->setFocusPolicy(Qt::StrongFocus);
        // The key is sent to a child widget this time. It has an effect only if the shortcuts
        // cover the view's children as well as the view.
        rig.view->sidebar()->setFocus();
        QTest::keyClick(rig.view->sidebar(), Qt::Key_Escape);
        QVERIFY(rig.canvas().state().showMagnifier);
    }

    void toolbarAndChipsBindTheCanvas()
    {
        Rig rig;
        QVERIFY(rig.tree.show());
        rig.settle();
        BoxTypeChipRow* chips = rig.view->chips();
        QTest::mouseClick(chips, Qt::LeftButton, {}, chips->chipRect(BomBoxType::grade).center());
        QCOMPARE(rig.canvas().state().currentBoxType, BomBoxType::grade);
        rig.settle();
        // The binding is checked in both directions: the click changed the state, and after
        // settle() the chip row shows what the state says.
        QCOMPARE(chips->selected(), BomBoxType::grade);
        BomCanvasToolbar* bar = rig.view->toolbar();
        // Selecting a chip has just changed the state, yet Undo is still off: a change of type is
        // not a step in the history.
        QVERIFY(!bar->undoButton()->isActive());
        QTest::mouseClick(bar->zoomInButton(), Qt::LeftButton, {}, bar->zoomInButton()->rect().center());
        rig.settle();
        QCOMPARE(bar->zoomText(), u"160%"_qs);
        QVERIFY(bar->undoButton()->isActive()); // zoom steps are undoable
        // Called on the notifier directly, so the question that the slider would bring is not
        // asked.
        rig.canvas().applyRotation(270);
        rig.settle();
        // Angles past the half turn are shown as negative: 270 reads 270 - 360 = -90.
        QCOMPARE(bar->orientationText(), u"-90"_qs);
    }

    void gridTurnsReadOnlyWhileGetPricingRuns()
    {
        Rig rig;
        QVERIFY(rig.tree.show());
        // The column type is given as a box list for page 0 without drawing on the canvas, so the
        // grid is tested apart from the canvas state.
        rig.container.read(bomGridColumnTypesProvider).setFromBoxes({{0, {BomBox{u"b"_qs, BomBoxType::description,
                                                                                  {0.1, 0.1, 0.3, 0.2}, 0}}}});
        rig.container.read(bomGridRowsProvider).setRows({oneRow()});
        rig.settle();
        BomDataGridShell* shell = rig.view->gridShell();
        QVERIFY(shell->model()->flags(shell->model()->index(0, 0)) & Qt::ItemIsEditable);
        // Only the flag is set and no pricing call is made, so the test sees what the grid does
        // with the flag alone.
        rig.container.read(bomSubmittingProvider).set(true);
        rig.settle();
        QVERIFY(shell->model()->isReadOnly());
        QVERIFY(!(shell->model()->flags(shell->model()->index(0, 0)) & Qt::ItemIsEditable));
        QTest::mouseClick(shell->grid()->viewport(), Qt::LeftButton, {}, shell->grid()->deleteButtonRect(0).center());
        QCOMPARE(rig.container.read(bomGridRowsProvider).state().size(), 1);
        rig.container.read(bomSubmittingProvider).set(false);
        rig.settle();
        QVERIFY(!shell->model()->isReadOnly());
        // The same click as before now removes the row. It also proves that the earlier click was
        // on target and had been refused.
        QTest::mouseClick(shell->grid()->viewport(), Qt::LeftButton, {}, shell->grid()->deleteButtonRect(0).center());
        rig.settle();
        QCOMPARE(rig.container.read(bomGridRowsProvider).state().size(), 0);
        QVERIFY(shell->placeholder()->isVisible());
    }

    void snackBarShowsOneMessageAtATime()
    {
        AppWindowTree tree(1366);
        QVERIFY(tree.show());
        SnackBar* first = SnackBar::show(tree.page, u"Extract failed: first"_qs);
        QVERIFY(first && first->isVisible());
        // A QPointer turns null when its object is destroyed, which a plain pointer can't tell;
        // this is how the end of the first message is seen.
        QPointer<SnackBar> gone(first);
        SnackBar* second = SnackBar::show(tree.page, u"Back failed: second"_qs);
        QCOMPARE(SnackBar::current(tree.page), second);
        // The second message is current at once, while the first may take a moment to be
        // destroyed, so this check retries.
        QTRY_VERIFY(!gone);
        // Near the bottom of the view, centred on it.
        const QRect shown(second->mapTo(&tree.window, QPoint(0, 0)), second->size());
        // Both positions are mapped to the window first, because the message and the page need not
        // share a coordinate system.
        QVERIFY(shown.bottom() < tree.page->mapTo(&tree.window, tree.page->rect().bottomLeft()).y());
        // Two pixels of play allow for integer rounding when a centre is worked out from a width.
        QVERIFY(qAbs(shown.center().x() - tree.window.width() / 2) <= 2);
        QTest::mouseClick(second, Qt::LeftButton);
        QTRY_VERIFY(!SnackBar::current(tree.page));
    }

    // Pictures for a person to look at (FERROLYN_SHOT_DIR set): the screen
    // with boxes drawn and the grid filled.
    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("1366") << 1366;
        QTest::addRow("1920") << 1920;
    }
    void screenshots()
    {
        QFETCH(int, width);
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        // QSKIP leaves just the current data row, so without the variable each width is reported
        // as skipped, not failed.
        if (dir.isEmpty())
            QSKIP("FERROLYN_SHOT_DIR not set");
        Rig rig(width);
        rig.tree.window.resize(width, width == 1366 ? 768 : 1080);
        QVERIFY(rig.tree.show());
        rig.canvas().addBox(0, {0.1, 0.2, 0.4, 0.5});
        rig.canvas().selectBoxType(BomBoxType::quantity);
        rig.canvas().addBox(0, {0.55, 0.2, 0.1, 0.5});
        QList<BomExtractedRow> rows;
        const QStringList lines{u"W8X10 A992 40'"_qs, u"W10X12 A992 30'"_qs, u"C6X8.2 A36 20'"_qs, u"L3X3X1/4 A36 20'"_qs};
        for (int i = 0; i < lines.size(); ++i) {
            BomExtractedRow row = BomExtractedRow::create(lines[i], lines[i] + u" BEAM"_qs, i == 2 ? 2 : 1);
            // Gives 4, 7, 10 and 13, so the rows can be told apart in the picture.
            row.quantity = QString::number(4 + i * 3);
            rows << row;
        }
        rig.container.read(bomGridColumnTypesProvider).setFromBoxes(rig.canvas().state().allBoxes);
        rig.container.read(bomGridRowsProvider).setRows(rows);
        rig.settle();
        // settle() does not wait for the split to finish moving once rows arrive. This pause gives
        // it time, so the picture shows the screen at rest.
        QTest::qWait(600);
        QDir().mkpath(dir);
        // save() returns false when the file can't be written, which fails the test. The width in
        // the name keeps the two pictures apart.
        QVERIFY(rig.tree.window.grab().save(dir + QStringLiteral("/bom_screen_%1.png").arg(width)));
    }
};

FERROLYN_TEST_MAIN(TstBomPdfExtractorScreen)
#include "tst_bom_pdf_extractor_screen.moc"
