// What the payments page writes and which view it chooses: amounts, EINs,
// the amount field's caret, the net-terms view per state and tenant, and the
// badge of each state.

#include "ui/desktop/buyer_settings/payments_tab.h"

#include <QtTest>

using namespace ferrolyn;

// Checks, row by row, the functions that turn payment data into text, caret positions, views and
// badges. Qt Test runs a slot once per row of the table filled by its _data twin, and QFETCH reads
// the columns back by name and exact type, so a column and its fetch must change together. No
// state passes between rows: models and formatters are built afresh. The badge test chains two
// functions, since a badge depends on the view chosen first. The metatype declarations let the
// optional and enum types serve as columns.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(ferrolyn::PaymentsVariant)
Q_DECLARE_METATYPE(ferrolyn::Net30View)
Q_DECLARE_METATYPE(ferrolyn::BnplStatus)
Q_DECLARE_METATYPE(ferrolyn::BnplAccountStatus)

class TestPaymentsFormatting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Amounts are whole dollars, not cents: 123 becomes $123.00. The balance format adds a space
    // after the dollar sign.
    void amounts_data()
    {
        QTest::addColumn<std::optional<qint64>>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("balance");
        // No amount gives empty text in both formats, while a real zero prints in full. QString
        // compares null and empty as equal, so either result passes.
        QTest::newRow("none") << std::optional<qint64>() << QString() << QString();
        QTest::newRow("zero") << std::optional<qint64>(0) << "$0.00" << "$ 0.00";
        QTest::newRow("three digits stay ungrouped") << std::optional<qint64>(123) << "$123.00" << "$ 123.00";
        QTest::newRow("thousands") << std::optional<qint64>(25000) << "$25,000.00" << "$ 25,000.00";
        QTest::newRow("millions") << std::optional<qint64>(1234567) << "$1,234,567.00" << "$ 1,234,567.00";
        // Grouping counts digits and not the sign: 1500 becomes 1,500, and the minus lands between
        // the dollar sign and the first digit.
        QTest::newRow("negative: sign after the dollar") << std::optional<qint64>(-1500) << "$-1,500.00" << "$ -1,500.00";
    }
    void amounts()
    {
        QFETCH(std::optional<qint64>, amount);
        QFETCH(QString, currency);
        QFETCH(QString, balance);
        QCOMPARE(formatUsCurrency(amount), currency);
        QCOMPARE(formatSettingsBalance(amount), balance);
    }

    void eins_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nine digits") << "123456789" << "12-3456789";
        QTest::newRow("three digits") << "123" << "12-3";
        // The dash needs a third digit after it, so a half-typed number gets no dangling dash.
        QTest::newRow("two digits stay") << "12" << "12";
        QTest::newRow("extra digits cut") << "12345678901" << "12-3456789";
        // The digits alone count: this reduces to 123456789, and the dash goes back in after the
        // second digit wherever it stood before.
        QTest::newRow("punctuation dropped") << "12 345-6789" << "12-3456789";
        // Reducing this one to digits would leave 6789 and show 67-89, so masked text has to pass
        // through untouched.
        QTest::newRow("a masked EIN is shown as stored") << "xx-xxx6789" << "xx-xxx6789";
        QTest::newRow("empty") << "" << "";
    }
    void eins()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(formatEin(text), shown);
    }

    // The typed text (caret at `caret`) and what the field then holds.
    void theAmountFieldGroupsAndKeepsTheCaret_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caretAfter");
        // The caret is kept by counting digits, not characters. Two digits, 1 and 9, stand before
        // position 3 of 1,9234; in 19,234 two digits end at position 2, in front of the comma.
        QTest::newRow("9 after the comma of 1,234") << "1,9234" << 3 << "19,234" << 2;
        // The tenth digit is dropped and the caret behind it comes to rest at the end: nine digits
        // plus two commas make 11.
        QTest::newRow("ten digits keep nine") << "1234567890" << 10 << "123,456,789" << 11;
        QTest::newRow("letters only give empty") << "abc" << 3 << "" << -1;
        QTest::newRow("caret at the start") << "51,000" << 0 << "51,000" << 0;
        QTest::newRow("no caret: the end") << "25000" << -1 << "25,000" << 6;
        // This is 1,234 just after its comma was removed, with the caret behind the 1. The comma
        // returns and the caret stays in front of it, as one digit precedes it both times.
        QTest::newRow("deleting a comma keeps the digits") << "1234" << 1 << "1,234" << 1;
    }
    void theAmountFieldGroupsAndKeepsTheCaret()
    {
        QFETCH(QString, typed);
        QFETCH(int, caret);
        QFETCH(QString, text);
        QFETCH(int, caretAfter);
        // The old value is empty for every row, so the result must follow from the new text and
        // caret alone.
        const TextEditingValue out = ThousandsSeparatorFormatter().formatEditUpdate({}, TextEditingValue{typed, caret, caret, -1, -1});
        QCOMPARE(out.text, text);
        QCOMPARE(out.selectionExtent, caretAfter);
    }

    void tenants_data()
    {
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<PaymentsVariant>("variant");
        QTest::newRow("ferrolyn") << "ferrolyn" << PaymentsVariant::standard;
        QTest::newRow("mardex") << "mardex" << PaymentsVariant::standard;
        QTest::newRow("zdx") << "zdx" << PaymentsVariant::netTerms;
        QTest::newRow("kestrom") << "kestrom" << PaymentsVariant::netTerms;
        // Ids are matched by case, and one that isn't recognised gets the standard variant.
        QTest::newRow("Kestrom is another id") << "Kestrom" << PaymentsVariant::standard;
        QTest::newRow("duvanel") << "duvanel" << PaymentsVariant::headerOnly;
    }
    void tenants()
    {
        QFETCH(QString, clientId);
        QFETCH(PaymentsVariant, variant);
        QCOMPARE(paymentsVariantFor(clientId), variant);
    }

    void theNetTermsViewFollowsTheState_data()
    {
        QTest::addColumn<BnplStatus>("status");
        QTest::addColumn<QString>("creditStatus");
        QTest::addColumn<PaymentsVariant>("variant");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<Net30View>("view");
        QTest::newRow("not applied: the form") << BnplStatus::notApplied << "" << PaymentsVariant::standard << false << Net30View::form;
        QTest::newRow("rejected: the form again") << BnplStatus::rejected << "" << PaymentsVariant::standard << false << Net30View::form;
        QTest::newRow("pending") << BnplStatus::pending << "" << PaymentsVariant::standard << false << Net30View::pending;
        // Differs from the row above in the editing flag only, which turns the pending view back
        // into the form.
        QTest::newRow("pending, editing: the form") << BnplStatus::pending << "" << PaymentsVariant::standard << true << Net30View::form;
        QTest::newRow("approved") << BnplStatus::approved << "" << PaymentsVariant::standard << false << Net30View::approved;
        // An increase is not a status of its own: the application stays approved and the credit
        // status text selects the view.
        QTest::newRow("approved, increase pending")
            << BnplStatus::approved << "Pending Increase" << PaymentsVariant::standard << false << Net30View::increasePending;
        QTest::newRow("net-terms tenant approved")
            << BnplStatus::approved << "" << PaymentsVariant::netTerms << false << Net30View::approved;
        // A standard tenant with these values would get the form; the header-only variant wins
        // over both status and flag.
        QTest::newRow("header-only tenant, any state")
            << BnplStatus::pending << "" << PaymentsVariant::headerOnly << true << Net30View::headerOnly;
    }
    void theNetTermsViewFollowsTheState()
    {
        QFETCH(BnplStatus, status);
        QFETCH(QString, creditStatus);
        QFETCH(PaymentsVariant, variant);
        QFETCH(bool, editing);
        QFETCH(Net30View, view);
        // Fields not set here keep their defaults. Editing is an argument and no part of the
        // model.
        PaymentsFormModel p;
        p.bnplStatus = status;
        p.creditStatus = creditStatus;
        QCOMPARE(net30ViewFor(p, variant, editing), view);
    }

    void badges_data()
    {
        QTest::addColumn<BnplStatus>("status");
        QTest::addColumn<BnplAccountStatus>("account");
        QTest::addColumn<QString>("creditStatus");
        QTest::addColumn<std::optional<qint64>>("restrictedTo");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("colour");
        QTest::newRow("pending") << BnplStatus::pending << BnplAccountStatus::approved << "" << std::optional<qint64>()
                                 << "Pending Review" << "#ffca0e";
        QTest::newRow("approved") << BnplStatus::approved << BnplAccountStatus::approved << "" << std::optional<qint64>()
                                  << "Approved" << "#32ff6c";
        QTest::newRow("increase pending") << BnplStatus::approved << BnplAccountStatus::approved << "Pending Increase"
                                          << std::optional<qint64>() << "CL Increase Pending Review" << "#32ff6c";
        // The account's state overrides the application's: a hold replaces both the label and the
        // colour of plain approval.
        QTest::newRow("on credit hold") << BnplStatus::approved << BnplAccountStatus::onCreditHold << "" << std::optional<qint64>()
                                        << "On Credit Hold" << "#ff4848";
        QTest::newRow("restricted to 5000") << BnplStatus::approved << BnplAccountStatus::restricted << ""
                                            << std::optional<qint64>(5000) << "Restricted $ 5,000.00" << "#ff4848";
        // A missing limit reads as zero here, although formatSettingsBalance gives empty text for
        // a missing amount.
        QTest::newRow("restricted without an amount") << BnplStatus::approved << BnplAccountStatus::restricted << ""
                                                      << std::optional<qint64>() << "Restricted $ 0.00" << "#ff4848";
        QTest::newRow("not applied: none") << BnplStatus::notApplied << BnplAccountStatus::approved << ""
                                           << std::optional<qint64>() << "" << "";
    }
    void badges()
    {
        QFETCH(BnplStatus, status);
        QFETCH(BnplAccountStatus, account);
        QFETCH(QString, creditStatus);
        QFETCH(std::optional<qint64>, restrictedTo);
        QFETCH(QString, label);
        QFETCH(QString, colour);
        PaymentsFormModel p;
        p.bnplStatus = status;
        p.bnplAccountStatus = account;
        p.creditStatus = creditStatus;
        p.maxRestrictedAmount = restrictedTo;
        // The view comes first because the badge is derived from model and view together.
        const Net30Badge badge = net30BadgeFor(p, net30ViewFor(p, PaymentsVariant::standard, false));
        QCOMPARE(badge.label, label);
        // An empty expected colour marks a row without a badge. An invalid QColor still names
        // itself #000000, so comparing it with empty text would fail.
        if (!colour.isEmpty())
            QCOMPARE(badge.color.name(), colour);
    }
};

// The moc include has to follow the class, because a Q_OBJECT class defined in a .cpp gets its
// meta-object code from there.
FERROLYN_TEST_MAIN(TestPaymentsFormatting)
#include "tst_payments_formatting.moc"
