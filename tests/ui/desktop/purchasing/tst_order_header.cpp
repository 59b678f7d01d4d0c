/*
 * Checks how the order header turns one OrderHeaderInputs value into labels, enabled states, sizes
 * and positions, and which clicks it reports back. The column width rule is called directly; the
 * other tests build a HeaderRig, which puts the header in a window and records its callbacks in a
 * list and counters. To change something, a test edits its own inputs, hands them over with
 * setInputs and reads the same child widgets again. Tests that click or measure show the window
 * first, so that the layout has placed the widgets.
 */
#include "ui/desktop/purchasing/order_header_info.h"
#include "ui/desktop/purchasing/order_header_parts.h"

#include "ui/app_window_tree.h"
#include "ui/desktop/common/address_input.h"
#include "ui/desktop/purchasing/date_picker.h"
#include "ui/desktop/purchasing/title_input.h"
#include "core/network/save_retry.h"
#include "ui/desktop/primitives/kit_line_edit.h"

#include <QLabel>
#include <QLineEdit>

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

struct HeaderRig {
    AppWindowTree tree;
    OrderHeaderInfo* header = nullptr;
    QStringList terms;
    int uploads = 0;
    int pricingUpdates = 0;
    int addShipments = 0;

    // The inputs are a copy, so the callbacks set here do not reach the caller's own value. A test
    // that later passes its value to setInputs and still wants the counts must call wire on it
    // first.
    explicit HeaderRig(OrderHeaderInputs in, int width = 1366) : tree(width, 768)
    {
        wire(in);
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        header = new OrderHeaderInfo(in, nullptr, tree.page);
        layout->addWidget(header);
        layout->addStretch(1);
    }
    // Changes the given inputs in place. The callbacks point back to this rig, so inputs wired
    // here should not be used with a header that outlives it.
    void wire(OrderHeaderInputs& in)
    {
        in.onFreightTermChanged = [this](const QString& t) { terms << t; };
        in.onUploadBom = [this]() { ++uploads; };
        in.onAddShipment = [this]() { ++addShipments; };
        // The callback is left unset for a header without the pricing pill, so showUpdatePricing
        // has to be set before wire runs.
        if (in.showUpdatePricing)
            in.onUpdatePricing = [this]() { ++pricingUpdates; };
    }
};

} // namespace

class TestOrderHeader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rightColumnWidth_data()
    {
        QTest::addColumn<std::optional<double>>("width");
        QTest::addColumn<bool>("willCall");
        QTest::addColumn<bool>("updatePricing");
        QTest::addColumn<double>("expected");
        QTest::newRow("unbounded") << std::optional<double>() << false << false << 180.0;
        // A gap of 20 comes off before the division: (820 - 20) / 4 = 200.
        QTest::newRow("a quarter of the width after the gap") << std::optional(820.0) << false << true << 200.0;
        // The plain quarter would be (500 - 20) / 4 = 120, too narrow for the toggle, so the will
        // call minimum takes over. The next row has the same width with UPDATE PRICING and gets
        // the plain 120.
        QTest::newRow("will call keeps room for the toggle") << std::optional(500.0) << true << false << 249.6;
        QTest::newRow("with UPDATE PRICING no minimum") << std::optional(500.0) << true << true << 120.0;
    }

    void rightColumnWidth()
    {
        QFETCH(std::optional<double>, width);
        QFETCH(bool, willCall);
        QFETCH(bool, updatePricing);
        QFETCH(double, expected);
        // QCOMPARE compares doubles with a small relative tolerance, so 249.6 need not match to
        // the last bit.
        QCOMPARE(orderHeaderRightColumnWidth(width, willCall, updatePricing), expected);
    }

    // The freight term is "Will Call" in both rows and only the tenant switch differs. The term
    // alone must neither rename the date field nor lock the address.
    void willCallLabelsNeedTheTenant_data()
    {
        QTest::addColumn<bool>("willCallEnabled");
        QTest::addColumn<QString>("dateLabel");
        QTest::addColumn<bool>("addressEditable");
        QTest::newRow("pickup tenant") << true << QStringLiteral("PICKUP BY") << false;
        QTest::newRow("other tenant") << false << QStringLiteral("Deliver By") << true;
    }

    void willCallLabelsNeedTheTenant()
    {
        QFETCH(bool, willCallEnabled);
        QFETCH(QString, dateLabel);
        QFETCH(bool, addressEditable);
        OrderHeaderInputs in;
        in.willCallEnabled = willCallEnabled;
        in.freightTerm = QStringLiteral("Will Call");
        HeaderRig rig(in);
        // The values passed down to the child widgets are read directly, so this test needs no
        // visible window.
        QCOMPARE(rig.header->datePicker()->inputs().label, dateLabel);
        QCOMPARE(rig.header->addressInput()->inputs().enabled, addressEditable);
    }

    void freightToggleOnlyTakesWillCallWhileOpen()
    {
        OrderHeaderInputs in;
        in.willCallEnabled = true;
        in.editable = true;
        HeaderRig rig(in);
        QVERIFY(rig.tree.show());
        // This pointer is used again after setInputs, so the header has to update its toggle in
        // place and not build a new one.
        FreightTermToggle* toggle = rig.header->freightTermToggle();
        QVERIFY(toggle->isVisible());
        // None shows "Delivered" selected; it never reacts.
        QVERIFY(toggle->delivered()->isSelected());
        QTest::mouseClick(toggle->delivered(), Qt::LeftButton);
        QVERIFY(rig.terms.isEmpty());
        QTest::mouseClick(toggle->willCall(), Qt::LeftButton);
        QCOMPARE(rig.terms, QStringList{QStringLiteral("Will Call")});

        // The freight term in the inputs is still unset, so the lock is the one setting that
        // differs from the click that worked.
        in.freightTermLocked = true;
        // Without this the inputs would carry no callback, and the count below would stay at 1
        // even if the locked toggle still reported.
        rig.wire(in);
        rig.header->setInputs(in);
        QTest::mouseClick(toggle->willCall(), Qt::LeftButton);
        QCOMPARE(rig.terms.size(), 1);
        QCOMPARE(toggle->willCall()->cursor().shape(), Qt::ForbiddenCursor);
    }

    // The tile needs both conditions; each of the two inactive rows takes away one of them.
    void uploadTileNeedsAFilledEditableHeader_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("active");
        QTest::newRow("filled and editable") << true << true << true;
        QTest::newRow("not filled") << true << false << false;
        QTest::newRow("read only") << false << true << false;
    }

    void uploadTileNeedsAFilledEditableHeader()
    {
        QFETCH(bool, editable);
        QFETCH(bool, filled);
        QFETCH(bool, active);
        OrderHeaderInputs in;
        in.editable = editable;
        in.orderInfoFilled = filled;
        HeaderRig rig(in);
        QVERIFY(rig.tree.show());
        UploadBomButton* tile = rig.header->uploadBomButton();
        QCOMPARE(tile->isActive(), active);
        // Both opacities are exact binary fractions and are returned as they are, so the drawn
        // state can be compared directly.
        QCOMPARE(tile->drawOpacity(), active ? 1.0 : 0.5);
        QTest::mouseClick(tile, Qt::LeftButton);
        QCOMPARE(rig.uploads, active ? 1 : 0);
        // Alone in its column the tile is 180 high.
        QCOMPARE(tile->inputs().height, 180.0);
        QCOMPARE(tile->captionLines(), (QStringList{QStringLiteral("UPLOAD BILL"), QStringLiteral("OF MATERIAL")}));
        // The click above already counted once, so a working Space key brings the total to 2. This
        // covers keyboard use of the tile.
        if (active) {
            tile->setFocus(Qt::TabFocusReason);
            QTest::keyClick(tile, Qt::Key_Space);
            QCOMPARE(rig.uploads, 2);
        }
    }

    // However narrow the centre column, the address card ends before the
    // upload tile and spans the field row above it.
    void theAddressCardStaysInItsColumn_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("headerWidth");
        QTest::newRow("1366, narrow centre") << 1366 << 640;
        QTest::newRow("1366, order screen centre") << 1366 << 700;
        QTest::newRow("1920, order screen centre") << 1920 << 1020;
    }
    void theAddressCardStaysInItsColumn()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, headerWidth);
        OrderHeaderInputs in;
        HeaderRig rig(in, windowWidth);
        // Fixing the width stands in for the centre column of a real screen, which is narrower
        // than the window. It is set before the window is shown, so the first layout already uses
        // it.
        rig.header->setFixedWidth(headerWidth);
        QVERIFY(rig.tree.show());
        // Lets pending layout work finish, since the positions below are read only once.
        QCoreApplication::processEvents();
        const QWidget* card = rig.header->addressInput();
        const QWidget* tile = rig.header->uploadBomButton();
        // Both edges are mapped into the header's coordinates, because the widgets may have
        // different parents. The point at width() lies just past the last pixel, so the strict
        // comparison below demands at least one free pixel before the tile.
        const int cardRight = card->mapTo(rig.header, QPoint(card->width(), 0)).x();
        const int tileLeft = tile->mapTo(rig.header, QPoint(0, 0)).x();
        QVERIFY2(cardRight < tileLeft, qPrintable(QStringLiteral("card ends at %1, tile starts at %2").arg(cardRight).arg(tileLeft)));
        const QWidget* date = rig.header->datePicker();
        const int dateRight = date->mapTo(rig.header, QPoint(date->width(), 0)).x();
        // The date picker closes the field row on the right, so its edge marks where the card
        // should end. Two pixels are allowed for rounding in the layouts.
        QVERIFY2(std::abs(cardRight - dateRight) <= 2, qPrintable(QStringLiteral("card ends at %1, date at %2").arg(cardRight).arg(dateRight)));
    }

    // The open draft's save note sits inside the Job/PO field at its right
    // end, clear of the longest Job/PO the field takes, and goes once saved.
    void saveNoteSitsBesideTheJobPo_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("headerWidth");
        QTest::addColumn<QString>("note");
        QTest::newRow("1366, not saved") << 1366 << 700 << QStringLiteral("Not saved yet");
        QTest::newRow("1366, refused") << 1366 << 640 << QStringLiteral("Save refused");
        QTest::newRow("1920, not saved") << 1920 << 1020 << QStringLiteral("Not saved yet");
    }
    void saveNoteSitsBesideTheJobPo()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, headerWidth);
        QFETCH(QString, note);
        OrderHeaderInputs in;
        in.jobPo = QStringLiteral("JOB-2026-0000011111"); // 20 is the field's limit
        in.saveNote = note;
        HeaderRig rig(in, windowWidth);
        rig.header->setFixedWidth(headerWidth);
        QVERIFY(rig.tree.show());
        QCoreApplication::processEvents();
        QLabel* pill = rig.header->saveNoteLabel();
        // The null check comes first, so a header without a note label fails here and does not
        // crash in the lines after it.
        QVERIFY(pill && pill->isVisible());
        QCOMPARE(pill->text(), note);
        // The tooltip must open with the note itself and a colon, leaving room for an explanation
        // after it.
        QVERIFY(pill->toolTip().startsWith(note + QLatin1Char(':')));
        const QWidget* field = rig.header->titleInput();
        const QRect fieldBox(field->mapTo(rig.header, QPoint(0, 0)), field->size());
        const QRect pillBox(pill->mapTo(rig.header, QPoint(0, 0)), pill->size());
        // Within the header and over the field's right half.
        QVERIFY(rig.header->rect().contains(pillBox));
        // Overlap with the field plus a left edge beyond its centre places the pill inside the
        // field at its right end, not merely next to it.
        QVERIFY(pillBox.intersects(fieldBox) && pillBox.left() > fieldBox.center().x());
        // The text must fit the label's inner width, or the note would be cut off in the narrow
        // columns.
        QVERIFY(pill->fontMetrics().horizontalAdvance(note) <= pill->contentsRect().width());
        // Never over the typed Job/PO.
        const QLineEdit* editor = rig.header->titleInput()->editor();
        const QFontMetrics metrics = editor->fontMetrics();
        const QPoint editorAt = editor->mapTo(rig.header, QPoint(0, 0));
        // Estimates where the typed text is drawn: from the editor's left edge, one text line high
        // and centred vertically, with 8 pixels added to the measured width as slack. Testing the
        // whole editor instead would fail, as the pill is meant to lie over the field.
        const QRect textBox(editorAt.x(), editorAt.y() + (editor->height() - metrics.height()) / 2,
                            metrics.horizontalAdvance(in.jobPo) + 8, metrics.height());
        QVERIFY2(!textBox.intersects(pillBox),
                 qPrintable(QStringLiteral("Job/PO at %1,%2 %3x%4, pill at %5,%6 %7x%8")
                                .arg(textBox.x()).arg(textBox.y()).arg(textBox.width()).arg(textBox.height())
                                .arg(pillBox.x()).arg(pillBox.y()).arg(pillBox.width()).arg(pillBox.height())));
        // Pictures are written only if this variable names a folder, which must already exist
        // because saving does not create it. The window width and the kind of note go into the
        // file name.
        const QString shots = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!shots.isEmpty())
            rig.header->grab().save(shots + QStringLiteral("/order_header_save_note_%1_%2.png")
                                                .arg(windowWidth)
                                                .arg(note == kChangeRefusedNote ? QStringLiteral("refused") : QStringLiteral("unsaved")));

        // The pill pointer is read again after setInputs, so the header must hide its label when
        // the note is empty and not delete it.
        in.saveNote.clear();
        rig.wire(in);
        rig.header->setInputs(in);
        QVERIFY(!pill->isVisible());
    }

    void updatePricingPill()
    {
        OrderHeaderInputs in;
        in.showUpdatePricing = true;
        // The pill is shown but switched off at first, so the first click must be swallowed; the
        // same pill then has to work once the inputs enable it.
        in.updatePricingEnabled = false;
        HeaderRig rig(in);
        QVERIFY(rig.tree.show());
        UpdatePricingButton* pill = rig.header->updatePricingButton();
        QVERIFY(pill->isVisible());
        // With the pill in the column the tile shrinks to 120, against 180 when it stands alone.
        QCOMPARE(rig.header->uploadBomButton()->inputs().height, 120.0);
        QTest::mouseClick(pill, Qt::LeftButton);
        QCOMPARE(rig.pricingUpdates, 0);
        in.updatePricingEnabled = true;
        rig.wire(in);
        rig.header->setInputs(in);
        QTest::mouseClick(pill, Qt::LeftButton);
        QCOMPARE(rig.pricingUpdates, 1);
        // Clicking the pill must not pull the focus away from the field being edited.
        QCOMPARE(pill->focusPolicy(), Qt::NoFocus);
    }

    void noSavedAddressesOpensTheShipmentPath_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("calls");
        QTest::newRow("editable") << true << 1;
        QTest::newRow("read only") << false << 0;
    }

    void noSavedAddressesOpensTheShipmentPath()
    {
        QFETCH(bool, editable);
        QFETCH(int, calls);
        OrderHeaderInputs in;
        in.noSavedAddresses = true;
        in.editable = editable;
        HeaderRig rig(in);
        QVERIFY(rig.tree.show());
        QWidget* layer = rig.header->addShipmentLayer();
        // The layer shows in both rows; being read only stops its click from reporting but does
        // not hide it.
        QVERIFY(layer->isVisible());
        QTest::mouseClick(layer, Qt::LeftButton);
        QCOMPARE(rig.addShipments, calls);
        // The address input lets mouse events pass through while the layer stands in for it, so it
        // cannot react to a click of its own.
        QVERIFY(rig.header->addressInput()->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void hostDateWinsOverAJustPickedOne()
    {
        OrderHeaderInputs in;
        // The header is given no date of its own here, so the days are counted from the real
        // current date to keep them in the future.
        in.allowedDeliveryDates = QSet<QDate>{QDate::currentDate().addDays(2), QDate::currentDate().addDays(3)};
        in.selectedDeliveryDate = QDate::currentDate().addDays(2);
        HeaderRig rig(in);
        QList<QDate> reported;
        // Set after the rig was built, so it reaches the header through the setInputs call that
        // follows.
        in.onDeliveryDateChanged = [&reported](const QDate& d) { reported << d; };
        rig.header->setInputs(in);
        QVERIFY(rig.tree.show());
        rig.header->datePicker()->openMenu();
        QVERIFY(rig.header->menuOpen());
        rig.header->datePicker()->pickFromMenu(QDate::currentDate().addDays(3));
        QCOMPARE(reported, QList<QDate>{QDate::currentDate().addDays(3)});
        // The inputs still say two days ahead, yet the header shows the picked day at once without
        // waiting for the host to confirm it.
        QCOMPARE(rig.header->shownDate(), std::optional(QDate::currentDate().addDays(3)));
        QVERIFY(!rig.header->menuOpen());
        // A new date from the host replaces the pick, even though this day is outside the allowed
        // set. The set limits what the user can pick, not what the host may show.
        in.selectedDeliveryDate = QDate::currentDate().addDays(1);
        rig.header->setInputs(in);
        QCOMPARE(rig.header->shownDate(), std::optional(QDate::currentDate().addDays(1)));
    }
};

FERROLYN_TEST_MAIN(TestOrderHeader)
#include "tst_order_header.moc"
