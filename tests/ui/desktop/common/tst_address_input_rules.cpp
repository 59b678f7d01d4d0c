/*
 * Runs table-driven checks on the rules behind the address input: when it is expanded, which saved
 * addresses a query finds, and how an address reads as a list row and as an accessible preview. A
 * function ending in _data fills a table, and Qt Test then runs the function of the same name once
 * per row, fetching cells by column name. The rules take plain values and return plain values, so
 * the checks need no window.
 */
#include "ui/desktop/common/address_input_rules.h"

#include <QTest>

using namespace ferrolyn;

// Test table columns are stored through Qt's meta-type system, so both structs are declared to it
// before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(AddressExpansionInputs)
Q_DECLARE_METATYPE(AddressInputValue)

namespace {
// The word "main" sits in a different field of each of the first three entries: address 1, address
// 2 in upper case, and the start of the city Mainville. The fourth has it nowhere, so one query
// covers the three searched fields and a miss.
std::vector<AddressSavedOption> saved()
{
    return {
        {"1", {"12 Main St", "", "Dallas", QString("TX"), "75001"}},
        {"2", {"4 Oak Ave", "Suite MAIN", "Austin", std::nullopt, "73301"}},
        {"3", {"9 Elm Rd", "", "Mainville", QString("OH"), "43001"}},
        {"4", {"7 Pine Ct", "", "Reno", QString("NV"), "89501"}},
    };
}
// Keeps the order of the options, so comparing ids checks the sorting of the result as well as its
// content.
QStringList ids(const std::vector<AddressSavedOption>& options)
{
    QStringList out;
    for (const auto& o : options)
        out << o.id;
    return out;
}
} // namespace

class TestAddressInputRules : public QObject {
    Q_OBJECT
private slots:
    void expansion_data()
    {
        QTest::addColumn<AddressExpansionInputs>("in");
        QTest::addColumn<bool>("expanded");
        QTest::addRow("nothing going on: collapsed") << AddressExpansionInputs{} << false;
        // The flags are filled by position and the lock comes first. With all seven set the result
        // is still false; the later rows set one flag each to show that it is enough alone.
        QTest::addRow("locked wins over errors and activation")
            << AddressExpansionInputs{true, true, true, true, true, true, true} << false;
        QTest::addRow("activated by the user") << AddressExpansionInputs{false, true} << true;
        QTest::addRow("an outline error keeps it open") << AddressExpansionInputs{false, false, true} << true;
        QTest::addRow("a field error keeps it open") << AddressExpansionInputs{false, false, false, true} << true;
        QTest::addRow("a focused text field") << AddressExpansionInputs{false, false, false, false, true} << true;
        QTest::addRow("focus on the State field alone")
            << AddressExpansionInputs{false, false, false, false, false, true} << true;
        QTest::addRow("the state menu open") << AddressExpansionInputs{false, false, false, false, false, false, true}
                                             << true;
    }
    void expansion()
    {
        QFETCH(AddressExpansionInputs, in);
        QFETCH(bool, expanded);
        QCOMPARE(addressInputExpanded(in), expanded);
    }

    void matches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("empty query lists every saved address in order") << "" << QStringList{"1", "2", "3", "4"};
        QTest::addRow("blank query counts as empty") << "   " << QStringList{"1", "2", "3", "4"};
        QTest::addRow("any letter case in address 1, address 2 or city") << "main" << QStringList{"1", "2", "3"};
        QTest::addRow("the query is trimmed") << "  reno " << QStringList{"4"};
        // "TX" is the state of entry 1 and occurs in no street or city here, so a hit could only
        // come from searching the state.
        QTest::addRow("state and zip are not searched") << "TX" << QStringList{};
        QTest::addRow("nothing matches") << "zzz" << QStringList{};
    }
    void matches()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QCOMPARE(ids(matchingSavedAddresses(saved(), query)), expected);
        QVERIFY(matchingSavedAddresses({}, query).empty());
    }

    void texts_data()
    {
        QTest::addColumn<AddressInputValue>("value");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("preview");
        QTest::addRow("all parts")
            << AddressInputValue{"1 A St", "Apt 2", "Reno", QString("NV"), "89501"} << "1 A St, Apt 2, Reno, NV, 89501"
            << "1 A St, Apt 2, Reno, NV, 89501";
        // The row text skips a part made of blanks, but the preview skips address 2 only when it
        // is truly empty. Two blanks between two separators therefore give the three spaces in "1
        // A St,   , Reno". A missing state is left out of both.
        QTest::addRow("blank address 2 and no state")
            << AddressInputValue{"1 A St", "  ", "Reno", std::nullopt, "89501"} << "1 A St, Reno, 89501"
            << "1 A St,   , Reno, 89501";
        QTest::addRow("empty address 1 still leads the preview")
            << AddressInputValue{"", "", "Reno", QString("NV"), ""} << "Reno, NV" << ", Reno, NV";
    }
    void texts()
    {
        QFETCH(AddressInputValue, value);
        QFETCH(QString, row);
        QFETCH(QString, preview);
        QCOMPARE(savedAddressRowText(value), row);
        QCOMPARE(addressPreviewAccessibleValue(value), preview);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestAddressInputRules)
#include "tst_address_input_rules.moc"
