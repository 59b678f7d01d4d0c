// The account-setup card: its rows, their labels and where they and CONTINUE lead.

#include "ui/desktop/onboarding/complete_account_setup_card.h"

#include "core/theme/app_theme.h"

#include "support/widget_clicks.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

using S = AccountSetupSection;

// Puts the card into a plain window and records each path it asks for. The window is declared
// before the card because the card's constructor receives its address. The callback captures this,
// so the object has to stay in place.
struct Shown {
    QWidget window;
    QStringList visited;
    CompleteAccountSetupCard* card;

    Shown(const AccountSetupStatus& status, bool isSeller)
        : card(new CompleteAccountSetupCard(status, isSeller, [this](const QString& path) { visited << path; }, &window))
    {
        window.resize(400, 500);
        // No layout manages the card, so its size is set by hand: 360 wide and as tall as its own
        // hint.
        card->setGeometry(0, 0, 360, card->sizeHint().height());
        window.show();
    }

    void click(QWidget* w) { clickAt(&window, w->mapTo(&window, w->rect().center())); }
};

// The order of applicable is the order of the rows; incomplete holds the sections still to be
// filled in.
AccountSetupStatus status(QList<S> applicable, QSet<S> incomplete)
{
    AccountSetupStatus s;
    s.applicable = std::move(applicable);
    s.incomplete = std::move(incomplete);
    return s;
}

} // namespace

class TestCompleteAccountSetupCard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void rowsAndContinueLeadToTheMissingTabs_data()
    {
        QTest::addColumn<bool>("isSeller");
        // Lists three paths although the test makes five clicks, because rows that are done lead
        // nowhere.
        QTest::addColumn<QStringList>("visited");
        QTest::newRow("buyer") << false
                               << QStringList{"/buyer-settings/user", "/buyer-settings/payments", "/buyer-settings/user"};
        QTest::newRow("seller") << true
                                << QStringList{"/seller-settings/user", "/seller-settings/payments",
                                               "/seller-settings/user"};
    }
    void rowsAndContinueLeadToTheMissingTabs()
    {
        QFETCH(bool, isSeller);
        QFETCH(QStringList, visited);
        // Done and missing sections alternate, so both kinds of row are seen in one card.
        Shown shown(status({S::company, S::user, S::shipment, S::payment}, {S::user, S::payment}), isSeller);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        const auto rows = shown.card->stepRows();
        QCOMPARE(rows.size(), 4);
        QStringList names;
        for (AccountSetupStepRow* row : rows)
            names << row->accessibleName();
        // A finished row says so in its accessible name, which is how a screen reader can tell it
        // from a missing one.
        QCOMPARE(names, (QStringList{"Add Company Information, done", "Add User Information",
                                     "Add Shipments Details, done", "Add Payments"}));
        // Rows stack in order, with CONTINUE last.
        for (int i = 1; i < rows.size(); ++i)
            QVERIFY(rows[i]->geometry().top() > rows[i - 1]->geometry().bottom());
        QVERIFY(shown.card->continueButton()->geometry().top() > rows.last()->geometry().bottom());

        // In click order: company is done and adds nothing, user adds its path, shipment adds
        // nothing, payment adds its path. CONTINUE then goes to the first missing section, which
        // is user again.
        for (AccountSetupStepRow* row : rows)
            shown.click(row);
        shown.click(shown.card->continueButton());
        QCOMPARE(shown.visited, visited);
        // The cursor follows the same split: an arrow over a done row, a hand over one that can be
        // clicked.
        QCOMPARE(rows[0]->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(rows[1]->cursor().shape(), Qt::PointingHandCursor);
    }

    void cardLayout()
    {
        Shown shown(status({S::company, S::user, S::payment}, {S::company}), false);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        auto* heading = shown.card->findChild<QLabel*>(QStringLiteral("accountSetupHeading"));
        QVERIFY(heading);
        QCOMPARE(heading->text(), QStringLiteral("COMPLETE YOUR ACCOUNT SETUP"));
        QCOMPARE(heading->geometry().topLeft(), QPoint(16, 16));
        AccountSetupContinueButton* cont = shown.card->continueButton();
        QCOMPARE(cont->height(), 50);
        QCOMPARE(cont->accessibleName(), QStringLiteral("Continue"));
        QCOMPARE(cont->geometry().left(), 16);
        // QRect::bottom() is top + height - 1, so each gap subtracts one more. In a card 300 high
        // with the button at y 234, bottom() is 283 and 300 - 283 - 1 = 16.
        QCOMPARE(shown.card->height() - cont->geometry().bottom() - 1, 16);
        // Between two widgets the same rule applies: a last row ending at y 209 and a button
        // starting at 234 leave 24.
        QCOMPARE(cont->geometry().top() - shown.card->stepRows().last()->geometry().bottom() - 1, 24);
        QCOMPARE(shown.card->stepRows()[1]->geometry().top() - shown.card->stepRows()[0]->geometry().bottom() - 1, 10);
    }

    // In the summary column's 270 at 1366 the heading wraps rather than widening the card.
    void theHeadingWrapsInANarrowColumn()
    {
        Shown shown(status({S::company, S::user, S::payment}, {S::company}), false);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        // The card must be able to shrink this far; a larger minimum would mean the heading's
        // single line dictates the width.
        QVERIFY(shown.card->minimumSizeHint().width() <= 250);
        // heightForWidth() is -1 for a widget whose height does not depend on its width; the size
        // hint stands in then.
        shown.card->setGeometry(0, 0, 250, shown.card->heightForWidth(250) > 0 ? shown.card->heightForWidth(250)
                                                                                : shown.card->sizeHint().height());
        // Lets pending layout work finish before the geometry is read.
        QCoreApplication::processEvents();
        auto* heading = shown.card->findChild<QLabel*>(QStringLiteral("accountSetupHeading"));
        QVERIFY(heading);
        QVERIFY(heading->geometry().right() < 250);
        // Two lines of text, with 2 px of slack: at a font height of 17 the label must be at least
        // 32 high.
        QVERIFY(heading->height() >= 2 * heading->fontMetrics().height() - 2);
    }

    // The pointer over an active CONTINUE lightens it; an inert one stays as it is.
    void hoverLightensOnlyAnActiveContinue_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("active") << true;
        QTest::newRow("inert") << false;
    }
    void hoverLightensOnlyAnActiveContinue()
    {
        QFETCH(bool, active);
        AccountSetupContinueButton button(active);
        button.resize(200, 50);
        // grab() renders the button without it being shown. The sampled pixel is near the left
        // end, at half of the 50 px height.
        auto centreLeft = [&button] { return button.grab().toImage().pixelColor(20, 25); };
        const QColor plain = centreLeft();
        const QPointF at(20, 25);
        // Built by hand and sent directly, so the result does not depend on where the real pointer
        // is.
        QEnterEvent enter(at, at, at);
        QApplication::sendEvent(&button, &enter);
        const QColor hovered = centreLeft();
        // Compares two booleans: the active button must get lighter and the inert one must not.
        // The exact shade is left open.
        QCOMPARE(hovered.lightness() > plain.lightness(), active);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
        // Leaving has to restore the very same colour, not just a darker one.
        QCOMPARE(centreLeft(), plain);
    }

    // With nothing missing CONTINUE is inert (the hosts do not show the card then).
    void continueIsInertWithoutAMissingSection()
    {
        // With an empty incomplete set neither CONTINUE nor a row has a target, so none of the
        // clicks below may add a path.
        Shown shown(status({S::company, S::user, S::payment}, {}), false);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        shown.click(shown.card->continueButton());
        for (AccountSetupStepRow* row : shown.card->stepRows())
            shown.click(row);
        QVERIFY(shown.visited.isEmpty());
        QVERIFY(!shown.card->continueButton()->isActive());
        QCOMPARE(shown.card->continueButton()->cursor().shape(), Qt::ArrowCursor);
    }
};

FERROLYN_TEST_MAIN(TestCompleteAccountSetupCard)
#include "tst_complete_account_setup_card.moc"
