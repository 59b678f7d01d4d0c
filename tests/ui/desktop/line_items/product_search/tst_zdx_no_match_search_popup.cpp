/*
 * Drives the popup in which a user sends a text suggestion, using key and mouse events in an
 * active window. NoMatchPopupRig plays the receiving side: each submitted text goes into sent, and
 * its pending answer waits in answers until the test completes the oldest one with answer(). That
 * lets a test inspect the popup while a submission is running, or close it before the answer
 * arrives. The last test opens the popup through showZdxNoMatchSearchPopup() with a provider
 * container and checks the state that closing leaves behind.
 */
#include "ui/desktop/line_items/product_search/zdx_no_match_search_popup.h"

#include "core/async/async.h"
#include "features/purchase_order/header/zdx_no_match_state.h"
#include "shots.h"
#include "support/widget_clicks.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/primitives/kit_line_edit.h"

#include <QtTest>

#include <deque>

using namespace ferrolyn;

namespace {

// The popup over the app's window, with suggestions answered by the test.
struct NoMatchPopupRig {
    test::AppWindowTree tree;
    // The layer deletes itself some time after closing, and this pointer then turns null, which
    // the closing tests wait for. popup() and field() must not be called after that.
    QPointer<ZdxNoMatchPopupLayer> layer;
    QStringList sent;
    // Answers are given oldest first. Adding at the back of a deque leaves references to the
    // waiting entries valid.
    std::deque<Completer<bool>> answers;
    int closed = 0;

    // themeForShots() runs first for its effect; the comma operator then passes width to the tree.
    explicit NoMatchPopupRig(int width = 1366) : tree((test::themeForShots(), width), 900)
    {
        if (!tree.show())
            qFatal("window not shown");
        tree.window.activateWindow();
        if (!QTest::qWaitForWindowActive(&tree.window))
            qFatal("window not active");
        // Created only once the window is active, so the focus that the field takes on opening is
        // real and a test can type at once.
        layer = new ZdxNoMatchPopupLayer(
            tree.page,
            [this](QString text) {
                // Recorded before the answer exists, so a test can read the text while the
                // submission is still pending.
                sent << text;
                answers.emplace_back();
                return answers.back().wait();
            },
            [this] { ++closed; });
    }
    ZdxNoMatchSearchPopup* popup() const { return layer->popup(); }
    KitLineEdit* field() const { return popup()->suggestionField(); }
    void answer(bool ok)
    {
        // Needs a pending submission, since front() on an empty deque is undefined. The completer
        // is used before it is removed, and the event pass lets queued follow-up work run before
        // the test goes on.
        answers.front().complete(ok);
        answers.pop_front();
        QCoreApplication::processEvents();
    }
};

} // namespace

class TestZdxNoMatchSearchPopup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cardIsCentred_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("1366") << 1366;
        QTest::addRow("1920") << 1920;
    }
    void cardIsCentred()
    {
        QFETCH(int, width);
        NoMatchPopupRig rig(width);
        const QRect card = rig.popup()->geometry();
        QCOMPARE(card.width(), qRound(560 * rig.tree.scale->factor()));
        // One pixel of slack is needed because QRect::center() works with an inclusive right edge
        // and whole numbers. A 560 px card in a 1366 px window spans 403 to 962, so its centre is
        // 682, not 683.
        QVERIFY(qAbs(card.center().x() - width / 2) <= 1);
        QCOMPARE(rig.layer->barrier()->geometry(), rig.tree.window.rect());
        QVERIFY(rig.field()->hasFocus());
        QTRY_VERIFY(!rig.layer->barrier()->graphicsEffect()); // faded in
        test::saveShot(&rig.tree.window, QStringLiteral("no_match_popup_%1").arg(width));
    }

    void blankSuggestionCannotBeSent()
    {
        NoMatchPopupRig rig;
        QVERIFY(!rig.popup()->submitButton()->active());
        QTest::keyClicks(rig.field(), QStringLiteral("   "));
        QVERIFY(!rig.popup()->submitButton()->active());
        // Return and the button are tried separately, because an inactive button alone does not
        // prove that Return is blocked too.
        QTest::keyClick(rig.field(), Qt::Key_Return);
        QTest::mouseClick(rig.popup()->submitButton(), Qt::LeftButton);
        QVERIFY(rig.sent.isEmpty());
    }

    void submission_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("fieldAfter");
        QTest::addRow("success empties the field") << true << "Suggestion submitted. Thank you!" << "";
        // Both outer blanks are expected back: trimming applies to the text that is sent, not to
        // the field.
        QTest::addRow("failure keeps the text") << false << "Unable to submit. Please try again." << " beam a992 ";
    }
    void submission()
    {
        QFETCH(bool, ok);
        QFETCH(QString, status);
        QFETCH(QString, fieldAfter);
        NoMatchPopupRig rig;
        QTest::keyClicks(rig.field(), QStringLiteral(" beam a992 "));
        QVERIFY(rig.popup()->submitButton()->active());
        QTest::keyClick(rig.field(), Qt::Key_Return);
        QTest::keyClick(rig.field(), Qt::Key_Return); // a second Enter while it runs
        QTest::mouseClick(rig.popup()->submitButton(), Qt::LeftButton);
        // Three attempts leave one entry, so a running submission blocks Return as well as the
        // button. The text arrives trimmed.
        QCOMPARE(rig.sent, QStringList{QStringLiteral("beam a992")});
        QVERIFY(rig.popup()->submitting());
        QCOMPARE(rig.popup()->submitButton()->label(), QStringLiteral("..."));
        QVERIFY(!rig.popup()->submitButton()->active());
        rig.answer(ok);
        QTRY_VERIFY(!rig.layer->barrier()->graphicsEffect()); // faded in
        test::saveShot(&rig.tree.window, ok ? QStringLiteral("no_match_popup_sent") : QStringLiteral("no_match_popup_failed"));
        QVERIFY(!rig.popup()->submitting());
        QCOMPARE(rig.popup()->statusText(), status);
        QCOMPARE(rig.popup()->suggestionText()->text(), fieldAfter);
        // Success has emptied the field, so there is nothing to send. After a failure the text is
        // still there and can be sent again at once.
        QCOMPARE(rig.popup()->submitButton()->active(), !ok);
        QCOMPARE(rig.popup()->submitButton()->label(), QStringLiteral("Submit"));
        QVERIFY(rig.layer->isOpen()); // it stays open
        // Typing hides the status line.
        QTest::keyClicks(rig.field(), QStringLiteral("x"));
        QCOMPARE(rig.popup()->status(), SuggestionSubmitStatus::idle);
        QCOMPARE(rig.popup()->statusText(), QString());
    }

    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("got it") << "gotIt";
        QTest::addRow("barrier") << "barrier";
        QTest::addRow("escape") << "escape";
    }
    void closing()
    {
        // For the barrier case, the point (8, 8) lies in the window's corner, which the barrier
        // covers and the centred card does not reach.
        QFETCH(QString, how);
        NoMatchPopupRig rig;
        if (how == QStringLiteral("gotIt"))
            QTest::mouseClick(rig.popup()->gotItButton(), Qt::LeftButton);
        else if (how == QStringLiteral("barrier"))
            test::clickAt(&rig.tree.window, QPoint(8, 8));
        else
            QTest::keyClick(rig.field(), Qt::Key_Escape); // from the field it has the focus in
        // The callback has run by the time the click or key returns, exactly once, while the layer
        // itself disappears later and has to be waited for.
        QCOMPARE(rig.closed, 1);
        QTRY_VERIFY(rig.layer.isNull());
    }

    void keyboardStaysInsideAndCloses()
    {
        NoMatchPopupRig rig;
        QVERIFY(rig.field()->hasFocus());
        // With an empty field the submit button is inactive and Tab passes over it. The focus
        // therefore goes from the field to the other button and wraps round, in both directions,
        // without leaving the popup.
        QTest::keyClick(rig.field(), Qt::Key_Tab);
        QVERIFY(rig.popup()->gotItButton()->hasFocus());
        QTest::keyClick(rig.popup()->gotItButton(), Qt::Key_Tab);
        QVERIFY(rig.field()->hasFocus());
        QTest::keyClick(rig.field(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(rig.popup()->gotItButton()->hasFocus());
        QCOMPARE(rig.closed, 0);
        QTest::keyClick(rig.popup()->gotItButton(), Qt::Key_Return);
        QCOMPARE(rig.closed, 1);
    }

    void clickOnTheCardKeepsItOpen()
    {
        NoMatchPopupRig rig;
        // The point is in the card's own coordinates. A click that fell through to the barrier
        // would close the popup.
        QTest::mouseClick(rig.popup(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(rig.closed, 0);
        QVERIFY(rig.layer->isOpen());
    }

    void answerAfterCloseIsDropped()
    {
        NoMatchPopupRig rig;
        QTest::keyClicks(rig.field(), QStringLiteral("tube"));
        QTest::keyClick(rig.field(), Qt::Key_Return);
        // The popup is closed while its submission is still pending; the rig keeps the completer,
        // so the answer can arrive later.
        QTest::mouseClick(rig.popup()->gotItButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.layer.isNull());
        rig.answer(true); // must not touch the gone popup
        QCOMPARE(rig.closed, 1);
    }

    // Through the app's wiring: closing hands the line back to the search.
    void closingDismissesTheModesPopupState()
    {
        test::AppWindowTree tree;
        QVERIFY(tree.show());
        ProviderContainer container;
        // A reference to the state held by the container, so the checks below see what the popup
        // changes there.
        auto& state = container.read(zdxNoMatchProviderFor(PoMode::Quote));
        QVERIFY(state.autoTrigger(4, QStringLiteral("draft-1")));
        QVERIFY(state.state().popupOpen);
        QPointer<ZdxNoMatchPopupLayer> layer = showZdxNoMatchSearchPopup(tree.page, container, PoMode::Quote);
        QVERIFY(layer);
        QTest::mouseClick(layer->popup()->gotItButton(), Qt::LeftButton);
        // The state changes during the click itself, before the layer is gone.
        QVERIFY(!state.state().popupOpen);
        QCOMPARE(state.state().refocusLineNumber, std::optional<int>(4));
        QTRY_VERIFY(layer.isNull());
    }
};

FERROLYN_TEST_MAIN(TestZdxNoMatchSearchPopup)
#include "tst_zdx_no_match_search_popup.moc"
