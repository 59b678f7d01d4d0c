/*
 * Checks the rules that decide what a line cell shows, and the words of its quantity suggestion,
 * as plain functions without a window. Most tests start from one line that meets the conditions,
 * then change a single input per row, so a failing row points at one condition. The suggestion
 * mode splits the cases: the bundle banners need it off, while the quantity suggestion needs it
 * on. The wording test stores an increment on the product first, because the number of decimals is
 * derived from the line.
 */
#include "ui/desktop/line_items/cells/line_cell_rules.h"

#include <QTest>

using namespace ferrolyn;

namespace {

// A priced line of 22 pieces with an offer of 24 (tolerance 3 pieces).
CreatePoLine offeredLine()
{
    // Starts from an empty line and fills in what the offer banner needs: product, quantity, unit
    // price and offer. Taking one of these away must hide the banner, which is what the tweaks
    // below rely on.
    CreatePoLine line = CreatePoLine::empty(1);
    line.description = QStringLiteral("HR SHEET 1/4 X 48 X 96");
    line.product = makeProductRow(Json{{"Product_ID", 7}, {"order_increment_lb", 40.8}});
    line.quantity = 22;
    line.unitPrice = 12.5;
    BundleQtyOffer offer;
    offer.offeredQty = 24;
    offer.unit = QStringLiteral("PC");
    // The line's 22 pieces are 2 away from the offered 24, inside the tolerance of 3. The tests
    // move the quantity to 30, which is 6 away, to leave it.
    offer.toleranceRanges = {BundleToleranceRange{0, 100, 3}};
    line.bundleQtyOffer = offer;
    return line;
}

// Each value other than none spoils one condition of offeredLine() and leaves the others met.
enum class Tweak { none, noOffer, noQuantity, noProduct, noUnitPrice, qtyEqualsOffer, qtyOutsideTolerance };

} // namespace

// Both types are used as test table columns, so both must be known to QVariant: this enum and the
// Json value that holds an increment.
Q_DECLARE_METATYPE(Tweak)
Q_DECLARE_METATYPE(ferrolyn::Json)

class TestLineCellRules : public QObject {
    Q_OBJECT
private slots:
    void bundleOfferBanner_data()
    {
        QTest::addColumn<Tweak>("tweak");
        QTest::addColumn<bool>("suggestions");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("shown");
        QTest::addRow("an offer within tolerance shows") << Tweak::none << false << true << true;
        // This row and the next keep the line untouched and change just a flag, so the line data
        // cannot be what hides the banner.
        QTest::addRow("quantity-suggestion mode hides it") << Tweak::none << true << true << false;
        QTest::addRow("a read-only row hides it") << Tweak::none << false << false << false;
        QTest::addRow("no offer") << Tweak::noOffer << false << true << false;
        QTest::addRow("no quantity") << Tweak::noQuantity << false << true << false;
        QTest::addRow("no product") << Tweak::noProduct << false << true << false;
        QTest::addRow("no unit price") << Tweak::noUnitPrice << false << true << false;
        QTest::addRow("quantity already the offered one") << Tweak::qtyEqualsOffer << false << true << false;
        QTest::addRow("quantity beyond the tolerance") << Tweak::qtyOutsideTolerance << false << true << false;
    }
    void bundleOfferBanner()
    {
        QFETCH(Tweak, tweak);
        QFETCH(bool, suggestions);
        QFETCH(bool, editable);
        QFETCH(bool, shown);
        CreatePoLine line = offeredLine();
        switch (tweak) {
        case Tweak::none: break;
        case Tweak::noOffer: line.bundleQtyOffer.reset(); break;
        case Tweak::noQuantity: line.quantity.reset(); break;
        case Tweak::noProduct: line.product.reset(); break;
        case Tweak::noUnitPrice: line.unitPrice.reset(); break;
        // Off by 0.00004, which has to count as equal to 24. An exact comparison would see two
        // different quantities within tolerance and show the banner for an offer already met.
        case Tweak::qtyEqualsOffer: line.quantity = 24.00004; break;
        case Tweak::qtyOutsideTolerance: line.quantity = 30; break;
        }
        QCOMPARE(showsBundleOfferBanner(line, suggestions, editable), shown);
    }

    void acceptedBanner_data()
    {
        QTest::addColumn<bool>("preBundle");
        QTest::addColumn<bool>("feeApplied");
        QTest::addColumn<bool>("multiplier");
        QTest::addColumn<bool>("suggestions");
        QTest::addColumn<bool>("shown");
        QTest::addRow("accepted, no fee, multiplier applies") << true << false << true << false << true;
        QTest::addRow("no accepted offer") << false << false << true << false << false;
        QTest::addRow("a broken-bundle fee hides it") << true << true << true << false << false;
        QTest::addRow("multiplier does not apply") << true << false << false << false << false;
        QTest::addRow("quantity-suggestion mode") << true << false << true << true << false;
    }
    void acceptedBanner()
    {
        QFETCH(bool, preBundle);
        QFETCH(bool, feeApplied);
        QFETCH(bool, multiplier);
        QFETCH(bool, suggestions);
        QFETCH(bool, shown);
        CreatePoLine line = offeredLine();
        // The accepted banner does not depend on an offer being present. With the offer cleared,
        // it is the stored quantity from before the bundle that marks the line as accepted.
        line.bundleQtyOffer.reset();
        if (preBundle)
            line.preBundleQty = 22;
        // The fee hides the banner even when an earlier quantity is stored, as the third row
        // shows.
        line.isBundleFeeApplied = feeApplied;
        QCOMPARE(showsBundleOfferAcceptedBanner(line, suggestions, true, multiplier), shown);
        QVERIFY(!showsBundleOfferAcceptedBanner(line, suggestions, false, multiplier)); // never on a read-only row
    }

    void qtySuggestion_data()
    {
        QTest::addColumn<bool>("description");
        QTest::addColumn<bool>("invalid");
        QTest::addColumn<bool>("suggested");
        QTest::addColumn<bool>("suggestions");
        QTest::addColumn<bool>("shown");
        QTest::addRow("invalid with a suggestion") << true << true << true << true << true;
        QTest::addRow("other mode") << true << true << true << false << false;
        QTest::addRow("valid quantity") << true << false << true << true << false;
        QTest::addRow("no suggestion") << true << true << false << true << false;
        QTest::addRow("no description") << false << true << true << true << false;
    }
    void qtySuggestion()
    {
        QFETCH(bool, description);
        QFETCH(bool, invalid);
        QFETCH(bool, suggested);
        QFETCH(bool, suggestions);
        QFETCH(bool, shown);
        CreatePoLine line = offeredLine();
        // offeredLine() sets a description, so the missing one has to be made by clearing it.
        if (!description)
            line.description.reset();
        line.qtyInvalid = invalid;
        // The suggested quantity is optional and offeredLine() leaves it alone. An invalid
        // quantity without a suggestion must show nothing.
        if (suggested)
            line.suggestedQty = 40;
        QCOMPARE(showsQtySuggestion(line, suggestions, true), shown);
        // Repeated for each row with the last argument false: a read-only row shows no suggestion,
        // even where the first check expects one.
        QVERIFY(!showsQtySuggestion(line, suggestions, false));
    }

    void bomLineFace_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("actionsOn");
        QTest::addColumn<bool>("hasAction");
        QTest::addColumn<bool>("validQty");
        QTest::addColumn<int>("face");
        // The faces are stored as int, so the enum needs no metatype declaration of its own for
        // the table column.
        const int row = int(BomLineFace::row), actions = int(BomLineFace::rowWithActions);
        QTest::addRow("approved gets the buttons") << "APPROVED" << true << true << true << actions;
        // The buttons need an approved status, line actions switched on, a status action and a
        // valid quantity. This row and the next each remove one of them and fall back to the plain
        // row.
        QTest::addRow("approved without a status action") << "APPROVED" << true << false << true << row;
        QTest::addRow("approved with an invalid quantity") << "APPROVED" << true << true << false << row;
        QTest::addRow("skipped is a placeholder") << "SKIPPED" << true << true << true
                                                  << int(BomLineFace::skippedPlaceholder);
        // Placeholders do not ask for a status action, unlike the buttons, but they do need line
        // actions switched on, as the next row shows.
        QTest::addRow("deleted is a placeholder even without an action")
            << "DELETED" << true << false << true << int(BomLineFace::deletedPlaceholder);
        QTest::addRow("line actions off: skipped stays a row") << "SKIPPED" << false << true << true << row;
        QTest::addRow("no status") << "" << true << true << true << row;
    }
    void bomLineFace()
    {
        QFETCH(QString, status);
        QFETCH(bool, actionsOn);
        QFETCH(bool, hasAction);
        QFETCH(bool, validQty);
        QFETCH(int, face);
        CreatePoLine line = offeredLine();
        // An empty string in the table stands for a line whose status was never set, so the
        // optional stays as offeredLine() left it instead of holding an empty text.
        if (!status.isEmpty())
            line.lineStatus = status;
        line.qtyInvalid = !validQty;
        // The namespace is needed here: inside the class, the plain name finds the test slot
        // bomLineFace(), which takes no arguments and hides the free function.
        QCOMPARE(int(ferrolyn::bomLineFace(line, actionsOn, hasAction)), face);
    }

    void offerNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("whole") << 24.0 << "24";
        QTest::addRow("fraction") << 12.5 << "12.5";
        // No thousands separator here, while the suggestion texts below write the same number as
        // 1,200.
        QTest::addRow("large whole") << 1200.0 << "1200";
    }
    void offerNumbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatQtyOfferNum(value), text);
    }

    void suggestionTexts_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<Json>("increment");
        QTest::addColumn<double>("suggested");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("note");
        // The amount takes the plural, "pcs", and the increment the singular, "pc", so a unit
        // needs both forms. CWT and ft below read the same in both.
        QTest::addRow("EA is worded and counted like pieces")
            << "EA" << Json(6) << 1200.0 << "We can offer 1,200 pcs.\nShould we update to that amount?"
            << "Update quantity to 1,200 pcs"
            << "Note: Once the order minimum has been met, this product is available in 6 pc increments.";
        // The half-pound increment calls for one decimal, so 40.5 is not rounded to a whole
        // number. Whole increments print none: 4.0 becomes 4.
        QTest::addRow("half-pound increments keep one decimal")
            << "lb" << Json(0.5) << 40.5 << "We can offer 40.5 lbs.\nShould we update to that amount?"
            << "Update quantity to 40.5 lbs"
            << "Note: Once the order minimum has been met, this product is available in 0.5 lb increments.";
        QTest::addRow("net tons") << "net_ton" << Json(2) << 4.0
                                  << "We can offer 4 net tons.\nShould we update to that amount?"
                                  << "Update quantity to 4 net tons"
                                  << "Note: Once the order minimum has been met, this product is available in 2 net ton increments.";
        QTest::addRow("CWT stays in capitals") << "cwt" << Json(1) << 3.0
                                               << "We can offer 3 CWT.\nShould we update to that amount?"
                                               << "Update quantity to 3 CWT"
                                               << "Note: Once the order minimum has been met, this product is available in 1 CWT increments.";
        QTest::addRow("another unit in lower case") << "FT" << Json(20) << 40.0
                                                    << "We can offer 40 ft.\nShould we update to that amount?"
                                                    << "Update quantity to 40 ft"
                                                    << "Note: Once the order minimum has been met, this product is available in 20 ft increments.";
    }
    void suggestionTexts()
    {
        QFETCH(QString, unit);
        QFETCH(Json, increment);
        QFETCH(double, suggested);
        QFETCH(QString, message);
        QFETCH(QString, button);
        QFETCH(QString, note);
        CreatePoLine line = offeredLine();
        line.quantityUnit = unit;
        // The product stores its increment under a key that ends in the unit. Building the key
        // with normalizedUnit() lets a spelling such as "EA" end up under the key that the line's
        // own lookup uses.
        line.product = makeProductRow(Json{{(QStringLiteral("order_increment_") + normalizedUnit(unit)).toStdString(), increment}});
        line.suggestedQty = suggested;
        // Reads the line, so the unit, product and suggested quantity must be set before this
        // call.
        const int decimals = qtySuggestionDecimals(line);
        // If the increment were not found, 0 would go into the note and the text comparison would
        // fail, instead of an empty optional being read.
        const QtySuggestionTexts t = qtySuggestionTexts(suggested, line.orderIncrement().value_or(0), decimals, unit);
        QCOMPARE(t.message, message);
        QCOMPARE(t.buttonLabel, button);
        QCOMPARE(t.note, note);
    }
};

// These tests create no widgets, so the variant without a GUI is enough and no display is needed.
FERROLYN_TEST_GUILESS_MAIN(TestLineCellRules)
#include "tst_line_cell_rules.moc"
