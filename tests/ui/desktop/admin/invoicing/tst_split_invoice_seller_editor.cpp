// The split invoice's editable seller: every edit hands on the whole seller
// with the editor's current texts (the address's second line untouched), the
// ZIP code keeps at most five digits whatever is typed, the state comes from
// its menu, and an e-mail that is not one shows "Invalid email format".

#include "ui/desktop/admin/invoicing/split_invoice_seller_editor.h"

#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace tst_split_invoice_seller_editor_detail {

// The baseline that the tests compare whole sellers against. Each field set here has a text of its
// own, so one that is lost or swapped on the way through the editor shows up in the comparison.
SplitInvoiceParty storedSeller()
{
    SplitInvoiceParty p;
    p.companyName = QStringLiteral("Demo Steel Supply");
    p.name = QStringLiteral("Sam Seller");
    p.email = QStringLiteral("seller@demo.ferrolyn.test");
    p.address.line1 = QStringLiteral("45 Foundry Ln");
    p.address.line2 = QStringLiteral("Dock 3");
    p.address.city = QStringLiteral("Fort Wayne");
    p.address.state = QStringLiteral("IN");
    p.address.zip = QStringLiteral("46802");
    return p;
}

// A shown editor together with a record of what it hands on. The callback captures this rig's
// address, so a rig has to stay where it was constructed; the tests keep it as a local variable.
struct EditorRig {
    AppWindowTree tree;
    SplitInvoiceSellerEditor* editor = nullptr;
    // One entry per call of the editor's callback, oldest first, so back() is the seller after the
    // latest edit.
    std::vector<SplitInvoiceParty> handed;

    EditorRig()
    {
        auto* layout = new QVBoxLayout(tree.page);
        // The order of the three states is the order of the menu, and stateFromTheMenu counts on
        // OH standing at index 1.
        editor = new SplitInvoiceSellerEditor(storedSeller(), {QStringLiteral("IN"), QStringLiteral("OH"), QStringLiteral("TX")},
                                              [this](const SplitInvoiceParty& p) { handed.push_back(p); }, tree.page);
        layout->addWidget(editor);
        layout->addStretch(1);
        tree.show();
    }
    // Finds a line edit by its object name and gives null when none has that name, which is why
    // the caller verifies the result before typing.
    QLineEdit* field(const QString& name) const { return editor->findChild<QLineEdit*>(name); }
};

} // namespace tst_split_invoice_seller_editor_detail

using namespace tst_split_invoice_seller_editor_detail;

class TstSplitInvoiceSellerEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void startsFromTheSeller()
    {
        EditorRig rig;
        QCOMPARE(rig.editor->companyField()->text(), QStringLiteral("Demo Steel Supply"));
        QCOMPARE(rig.editor->zipField()->text(), QStringLiteral("46802"));
        QCOMPARE(rig.editor->stateField()->shownText(), QStringLiteral("IN"));
        QCOMPARE(rig.editor->companyField()->placeholderText(), QStringLiteral("Seller Company Name"));
        QVERIFY(!rig.editor->emailProblem()->isVisible());
        // Filling the fields from the stored seller must not count as an edit, so nothing has been
        // handed on yet.
        QVERIFY(rig.handed.empty());
    }

    // Typing into one field hands on the whole seller: that field as typed,
    // the rest as they stand, the second address line as stored.
    void eachFieldHandsOnTheWholeSeller_data()
    {
        // The first column holds object names, which the test both looks up and branches on; a new
        // row needs its own branch below, or its text is expected in the e-mail.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("company") << "sellerCompany" << " Ltd";
        QTest::newRow("name") << "sellerName" << " Jr";
        QTest::newRow("address") << "sellerLine1" << " Unit 2";
        QTest::newRow("city") << "sellerCity" << " East";
        QTest::newRow("email") << "sellerEmail" << "x";
    }
    void eachFieldHandsOnTheWholeSeller()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        EditorRig rig;
        QLineEdit* edit = rig.field(field);
        QVERIFY(edit);
        edit->setFocus();
        // Moves the cursor to the end without selecting, so the keys append to the stored text
        // rather than replace a selection.
        edit->end(false);
        QTest::keyClicks(edit, typed);
        // One hand-over per key: " Ltd" is four keys and must give four sellers.
        QCOMPARE(rig.handed.size(), std::size_t(typed.size()));
        SplitInvoiceParty expected = storedSeller();
        const QString text = edit->text();
        if (field == QLatin1String("sellerCompany"))
            expected.companyName = text;
        else if (field == QLatin1String("sellerName"))
            expected.name = text;
        else if (field == QLatin1String("sellerLine1"))
            expected.address.line1 = text;
        else if (field == QLatin1String("sellerCity"))
            expected.address.city = text;
        else
            expected.email = text;
        // The expected text was read back from the field itself, so this check is what proves the
        // keys arrived, as in "Demo Steel Supply Ltd".
        QVERIFY(text.endsWith(typed));
        QCOMPARE(rig.handed.back(), expected);
    }

    void zipKeepsFiveDigits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Letters must not use up the five places: cutting "4a6b802" to five characters first
        // would leave "4a6b8" and so only 468.
        QTest::newRow("letters dropped") << "4a6b802" << "46802";
        QTest::newRow("sixth digit dropped") << "468021" << "46802";
        // Only four digits are among these keys, and the result stays at four: a short ZIP code is
        // neither padded nor refused.
        QTest::newRow("spaces and dashes") << "46-8 0" << "4680";
    }
    void zipKeepsFiveDigits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        EditorRig rig;
        QLineEdit* zip = rig.editor->zipField();
        zip->setFocus();
        zip->selectAll();
        // The stored code already has five digits, so the field is emptied first; otherwise the
        // limit would swallow the typed ones.
        QTest::keyClick(zip, Qt::Key_Backspace);
        QTest::keyClicks(zip, typed);
        QCOMPARE(zip->text(), kept);
        // The callback gets the filtered code, not the raw keys: for "468021" both the field and
        // the seller hold 46802.
        QCOMPARE(rig.handed.back().address.zip, kept);
        QCOMPARE(rig.handed.back().address.line2, QStringLiteral("Dock 3"));
    }

    void invalidEmailIsShownAndStillHandedOn_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("flagged");
        QTest::newRow("well formed") << "ops@mill.example.com" << false;
        QTest::newRow("no dot after the at sign") << "ops@mill" << true;
        QTest::newRow("two at signs") << "ops@@mill.com" << true;
        QTest::newRow("a space inside") << "ops desk@mill.com" << true;
        // Spaces alone are not flagged, yet the last check of the test wants them handed on as
        // typed, without trimming.
        QTest::newRow("blank") << "   " << false;
    }
    void invalidEmailIsShownAndStillHandedOn()
    {
        QFETCH(QString, email);
        QFETCH(bool, flagged);
        EditorRig rig;
        QLineEdit* field = rig.editor->emailField();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(!rig.editor->emailProblem()->isVisible()); // an empty e-mail is valid
        QTest::keyClicks(field, email);
        // Read after the last key only, since a well-formed address passes through unfinished
        // forms such as "ops@mill" while it is being typed.
        QCOMPARE(rig.editor->emailProblem()->isVisible(), flagged);
        // Holds in the unflagged rows too: the label keeps its text and only its visibility
        // changes.
        QCOMPARE(rig.editor->emailProblem()->text(), QStringLiteral("Invalid email format"));
        QCOMPARE(rig.handed.back().email, email);
    }

    // A state picked from the menu goes with the other fields' current texts.
    void stateFromTheMenu()
    {
        EditorRig rig;
        rig.editor->cityField()->setFocus();
        rig.editor->cityField()->selectAll();
        // The first key replaces the selected "Fort Wayne", so the field ends as exactly "Toledo".
        QTest::keyClicks(rig.editor->cityField(), QStringLiteral("Toledo"));
        QTest::mouseClick(rig.editor->stateField(), Qt::LeftButton);
        // Opening and closing the menu are waited for, since neither has to be finished when the
        // click returns.
        QTRY_VERIFY(rig.editor->stateField()->isOpen());
        QListWidget* list = rig.editor->stateField()->menuList();
        QVERIFY(list);
        QCOMPARE(list->count(), 3);
        QListWidgetItem* ohio = list->item(1);
        QCOMPARE(ohio->text(), QStringLiteral("OH"));
        // visualItemRect is given in viewport coordinates, so the click goes to the viewport and
        // not to the list widget around it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(ohio).center());
        QTRY_VERIFY(!rig.editor->stateField()->isOpen());
        QCOMPARE(rig.editor->stateField()->shownText(), QStringLiteral("OH"));
        // Expects both edits in one seller: a menu choice that handed on the stored texts would
        // bring back Fort Wayne here.
        SplitInvoiceParty expected = storedSeller();
        expected.address.city = QStringLiteral("Toledo");
        expected.address.state = QStringLiteral("OH");
        QCOMPARE(rig.handed.back(), expected);
        // Saves a picture only when the environment variable names a folder; the result of the
        // test does not depend on it.
        if (qEnvironmentVariableIsSet("FERROLYN_SHOT_DIR"))
            rig.tree.window.grab().save(qEnvironmentVariable("FERROLYN_SHOT_DIR") + QStringLiteral("/split_seller_editor.png"));
    }
};

FERROLYN_TEST_MAIN(TstSplitInvoiceSellerEditor)
#include "tst_split_invoice_seller_editor.moc"
