// The admin form card and the form fields: the card keeps its title while a
// long form scrolls and follows the caller's dismiss choice; the date field's
// text and bounds and its refusal of days the caller's test excludes; the
// strict autocomplete that never passes on text that is not an option; the
// company field that accepts any name; the purchase-order picker's button.

#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/desktop/admin/frame/admin_form_fields.h"

#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/primitives/loading_select_field.h"
#include "support/widget_clicks.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The mixed prefixes matter: "po" in any case fits the first two but not "so-2001", and "1001"
// fits only the first.
const QStringList kPos{QStringLiteral("PO-1001"), QStringLiteral("PO-1002"), QStringLiteral("so-2001")};

// Types at the cursor and does not clear the field, so a test that wants fresh text has to empty
// it first.
void typeInto(FormInputField* field, const QString& text)
{
    field->editor()->setFocus();
    QTest::keyClicks(field->editor(), text);
}

void clickOption(QListWidget* list, const QString& text)
{
    // When the option is missing, QVERIFY records the failure but leaves only this helper. The
    // calling test continues without a click.
    const auto items = list->findItems(text, Qt::MatchExactly);
    QVERIFY(!items.isEmpty());
    const QRect r = list->visualItemRect(items.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

QStringList shownOptions(QListWidget* list)
{
    QStringList out;
    // A null list gives an empty result instead of a crash.
    for (int i = 0; list && i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

class TstAdminFormFields : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void formDialogScrollsUnderItsTitle()
    {
        // The window is kept low so that the 40 rows below cannot fit into it.
        AppWindowTree tree(1366, 600);
        QVERIFY(tree.show());
        auto* form = new QWidget;
        auto* layout = new QVBoxLayout(form);
        for (int i = 0; i < 40; ++i)
            layout->addWidget(new QLabel(QStringLiteral("Row %1").arg(i)));
        // Declared after the tree, so the dialog is destroyed before the window it was opened
        // over.
        AdminFormDialog dialog(tree.page, QStringLiteral("Add User"), 420, form);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.card()->width(), tree.scale->px(420));
        auto* title = dialog.findChild<QLabel*>(QStringLiteral("adminDialogTitle"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Add User"));
        // The visible area is lower than the form wants to be, which means that the form is
        // scrolled and not squeezed.
        QVERIFY(dialog.scrollArea()->height() < form->sizeHint().height());
        // However long the form is, the card's lower edge must stay inside the dialog.
        QVERIFY(dialog.card()->geometry().bottom() <= dialog.height());
        // The title is outside the scrolled area.
        QVERIFY(!dialog.scrollArea()->isAncestorOf(title));
    }

    void formDialogDismissal_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::newRow("barrier closes") << true;
        QTest::newRow("barrier kept") << false;
    }
    void formDialogDismissal()
    {
        QFETCH(bool, dismissible);
        AppWindowTree tree(1366, 768);
        QVERIFY(tree.show());
        AdminFormDialog dialog(tree.page, QStringLiteral("Edit"), 420, new QLabel(QStringLiteral("x")), dismissible);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The point (5, 5) lies on the barrier near the corner, outside the card.
        QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(dialog.isVisible(), !dismissible);
        if (!dismissible) {
            // A dialog that is not dismissible has to ignore Escape as well, which would reject a
            // plain QDialog.
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QVERIFY(dialog.isVisible());
            // finishWith is the way out that remains when dismissal is off, and true becomes the
            // Accepted result.
            dialog.finishWith(true);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        } else {
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
    }

    void dateText_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("withFormat");
        QTest::addColumn<QString>("formatted");
        QTest::addColumn<QString>("shown");
        QTest::newRow("default month/day/year") << QDate(2024, 3, 7) << false << QString() << QStringLiteral("3/7/2024");
        // A format function that returns an empty text counts as none, so the default form is
        // used: 12/25/2024.
        QTest::newRow("format without text: default") << QDate(2024, 12, 25) << true << QString()
                                                      << QStringLiteral("12/25/2024");
        QTest::newRow("format with text") << QDate(2024, 3, 7) << true << QStringLiteral("03/07/24")
                                          << QStringLiteral("03/07/24");
    }
    void dateText()
    {
        QFETCH(QDate, date);
        QFETCH(bool, withFormat);
        QFETCH(QString, formatted);
        // Stays empty when the row has no format. That is a different case from a function that
        // returns an empty text.
        std::function<QString(const QDate&)> format;
        if (withFormat)
            format = [formatted](const QDate&) { return formatted; };
        QTEST(adminDateFieldText(date, format), "shown");
    }

    void dateRange_data()
    {
        QTest::addColumn<QDate>("value");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDate>("expFirst");
        QTest::addColumn<QDate>("expInitial");
        QTest::addColumn<QDate>("expLast");
        // The fixed day the expected values are worked out from. It has to be the same as the one
        // passed to adminDatePickerRange in dateRange().
        const QDate today(2026, 12, 27);
        QTest::newRow("no bounds") << QDate() << QDate() << QDate() << QDate(2000, 1, 1) << today << QDate(2031, 1, 1);
        QTest::newRow("value is initial") << QDate(2025, 5, 1) << QDate() << QDate() << QDate(2000, 1, 1)
                                          << QDate(2025, 5, 1) << QDate(2031, 1, 1);
        // Without a value the first allowed date is the initial one here, because today, 27
        // December 2026, lies before 1 February 2027.
        QTest::newRow("first date is initial") << QDate() << QDate(2027, 2, 1) << QDate() << QDate(2027, 2, 1)
                                               << QDate(2027, 2, 1) << QDate(2031, 1, 1);
        // The value from 2030 lies outside the range, so the initial date is pulled back to the
        // last allowed day, 1 January 2027.
        QTest::newRow("value after last is held") << QDate(2030, 1, 1) << QDate() << QDate(2027, 1, 1)
                                                  << QDate(2000, 1, 1) << QDate(2027, 1, 1) << QDate(2027, 1, 1);
    }
    void dateRange()
    {
        QFETCH(QDate, value);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        // A data column holds a plain QDate, so an invalid date stands for "not given" and becomes
        // an empty optional here.
        const auto opt = [](const QDate& d) { return d.isValid() ? std::optional<QDate>(d) : std::nullopt; };
        const AdminDatePickerRange r = adminDatePickerRange(opt(value), opt(first), opt(last), QDate(2026, 12, 27));
        QTEST(r.first, "expFirst");
        QTEST(r.initial, "expInitial");
        QTEST(r.last, "expLast");
    }

    void datePickRefusesExcludedDays()
    {
        AppWindowTree tree(1366, 768);
        QList<QDate> picked;
        AdminDateFieldOptions options;
        options.hint = QStringLiteral("Select date");
        // A fixed day keeps the test independent of the clock, so the weekdays used below stay the
        // same.
        options.today = [] { return QDate(2026, 12, 27); };
        // Qt counts Monday as 1 and Sunday as 7, so this allows Monday to Friday.
        options.selectableDayPredicate = [](const QDate& d) { return d.dayOfWeek() < 6; };
        options.onChanged = [&picked](const QDate& d) { picked << d; };
        auto* field = new AdminDatePickerField(options);
        (new QVBoxLayout(tree.page))->addWidget(field);
        QVERIFY(tree.show());
        QCOMPARE(field->shownText(), QStringLiteral("Select date"));
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(field->isOpen());
        // 27 December 2026 is a Sunday, which the predicate excludes. The calendar still opens on
        // it: the predicate refuses a pick, not the starting position.
        QCOMPARE(field->calendar()->selectedDate(), QDate(2026, 12, 27));
        field->choose(QDate(2026, 12, 26)); // a Saturday
        // A refused day leaves the calendar open and reports nothing, so the user can choose
        // another one.
        QVERIFY(field->isOpen());
        QVERIFY(picked.isEmpty());
        // A Monday, which the predicate allows: it is reported once and the calendar then closes.
        field->choose(QDate(2026, 12, 28));
        QCOMPARE(picked, QList<QDate>{QDate(2026, 12, 28)});
        QVERIFY(QTest::qWaitFor([field] { return !field->isOpen(); }));
        // The field shows the caller's value, not the pick.
        QCOMPARE(field->shownText(), QStringLiteral("Select date"));
    }

    void strictAutocompleteAcceptsOptionsOnly()
    {
        AppWindowTree tree(1366, 768);
        QList<std::optional<QString>> reports;
        AdminStrictAutocompleteOptions options;
        options.hint = QStringLiteral("Choose PO#");
        options.options = kPos;
        // An empty optional in the list stands for a withdrawn choice, so withdrawals can be told
        // apart from picks.
        options.onSelected = [&reports](const std::optional<QString>& v) { reports << v; };
        auto* field = new AdminStrictAutocomplete(options);
        (new QVBoxLayout(tree.page))->addWidget(field, 0, Qt::AlignTop | Qt::AlignLeft);
        QVERIFY(tree.show());
        QCOMPARE(field->width(), tree.scale->px(320));

        // Mixed case on purpose: matching must ignore it and find both "PO-" entries.
        typeInto(field->input(), QStringLiteral("pO"));
        QVERIFY(field->popup()->isShown());
        QCOMPARE(shownOptions(field->popup()->list()), (QStringList{QStringLiteral("PO-1001"), QStringLiteral("PO-1002")}));
        // A partly typed text is not an option, so nothing has been passed on yet.
        QVERIFY(reports.isEmpty());

        clickOption(field->popup()->list(), QStringLiteral("PO-1002"));
        QCOMPARE(reports, (QList<std::optional<QString>>{QStringLiteral("PO-1002")}));
        QCOMPARE(field->text(), QStringLiteral("PO-1002"));

        // Typing over the choice withdraws it and leaves an empty field.
        QTest::keyClick(field->input()->editor(), Qt::Key_X);
        // The extra "x" makes the text "PO-1002x", which is no option. That gives exactly one more
        // report, an empty one, and the field is cleared instead of keeping the changed text.
        QCOMPARE(reports.size(), 2);
        QCOMPARE(reports.last(), std::nullopt);
        QCOMPARE(field->text(), QString());
        QVERIFY(!field->value());
    }

    void strictAutocompleteWhileLoading()
    {
        AppWindowTree tree(1366, 768);
        AdminStrictAutocompleteOptions options;
        options.hint = QStringLiteral("Choose PO#");
        options.loading = true;
        auto* field = new AdminStrictAutocomplete(options);
        (new QVBoxLayout(tree.page))->addWidget(field);
        QVERIFY(tree.show());
        QVERIFY(field->loadingField()->isVisible());
        QVERIFY(!field->input()->isVisible());
        // The hint shown while loading is built from the caller's: "Choose PO#" followed by a dash
        // and "loading…".
        QCOMPARE(field->loadingField()->field()->options().hint, QStringLiteral("Choose PO# \u2014 loading\u2026"));
        // Nothing can be typed while there are no options to check the text against.
        QVERIFY(field->loadingField()->field()->editor()->isReadOnly());
        // The second argument ends the loading state, and the real input must take the place of
        // the loading field at once.
        field->setOptions(kPos, false);
        QVERIFY(field->input()->isVisible());
    }

    void companyAutocompleteKeepsTypedName()
    {
        AppWindowTree tree(1366, 768);
        QStringList reports;
        AdminCompanyAutocompleteOptions options;
        options.companies = {QStringLiteral("Acme Steel"), QStringLiteral("Birch Metals")};
        options.onChanged = [&reports](const QString& v) { reports << v; };
        auto* field = new AdminCompanyAutocomplete(options);
        (new QVBoxLayout(tree.page))->addWidget(field, 0, Qt::AlignTop);
        QVERIFY(tree.show());
        typeInto(field->input(), QStringLiteral("Zed"));
        // Only the last report is checked, since the name arrives in steps while it is typed.
        QCOMPARE(reports.last(), QStringLiteral("Zed"));
        // No company contains "Zed", so there is nothing to offer, yet the name has been accepted
        // above.
        QVERIFY(!field->popup()->isShown());
        // typeInto adds to what is there. Without this the text would be "ZedCME", which matches
        // no company.
        field->input()->controller()->clear();
        typeInto(field->input(), QStringLiteral("CME"));
        // "CME" is found inside "Acme Steel", so the match ignores case and need not be at the
        // start of the name.
        QCOMPARE(shownOptions(field->popup()->list()), QStringList{QStringLiteral("Acme Steel")});
        clickOption(field->popup()->list(), QStringLiteral("Acme Steel"));
        QCOMPARE(reports.last(), QStringLiteral("Acme Steel"));
    }

    void poPickerButton_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("submitting");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("label");
        QTest::newRow("no choice") << false << false << false << false << QStringLiteral("Submit");
        QTest::newRow("chosen") << true << false << false << true << QStringLiteral("Submit");
        // Loading turns the button off but leaves its label alone, while submitting, in the next
        // row, changes the label too.
        QTest::newRow("chosen, loading") << true << true << false << false << QStringLiteral("Submit");
        QTest::newRow("chosen, submitting") << true << false << true << false << QStringLiteral("Submitting\u2026");
    }
    void poPickerButton()
    {
        QFETCH(bool, choose);
        QFETCH(bool, loading);
        QFETCH(bool, submitting);
        AppWindowTree tree(1366, 768);
        QStringList submitted;
        AdminPoPickerOptions options;
        options.options = kPos;
        options.onSubmit = [&submitted](const QString& po) { submitted << po; };
        auto* form = new AdminPoPickerForm(options);
        (new QVBoxLayout(tree.page))->addWidget(form, 0, Qt::AlignTop);
        QVERIFY(tree.show());
        if (choose) {
            // "1001" fits "PO-1001" alone, although it is not the beginning of that text.
            typeInto(form->picker()->input(), QStringLiteral("1001"));
            clickOption(form->picker()->popup()->list(), QStringLiteral("PO-1001"));
        }
        // Comes after the choice on purpose: "PO-1001" is in the new options too, so the choice
        // must survive the call. Otherwise the "chosen" row would find the button disabled.
        form->setOptions(kPos, loading);
        form->setSubmitting(submitting);
        QTEST(form->submitButton()->isEnabled(), "enabled");
        QTEST(form->submitButton()->text(), "label");
        // The click is made in every row. On a disabled button it must not submit, so the count
        // below is 1 only in the "chosen" row.
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QCOMPARE(submitted.size(), form->submitButton()->isEnabled() ? 1 : 0);
    }

    void poPickerDropsChoiceMissingFromNewOptions()
    {
        AppWindowTree tree(1366, 768);
        AdminPoPickerOptions options;
        options.options = kPos;
        auto* form = new AdminPoPickerForm(options);
        (new QVBoxLayout(tree.page))->addWidget(form, 0, Qt::AlignTop);
        QVERIFY(tree.show());
        typeInto(form->picker()->input(), QStringLiteral("1002"));
        clickOption(form->picker()->popup()->list(), QStringLiteral("PO-1002"));
        QVERIFY(form->submitButton()->isEnabled());
        // The new options no longer contain the chosen "PO-1002". The choice, the text in the
        // field and the button's enabled state must all follow, or an order that is no longer
        // offered could still be submitted.
        form->setOptions({QStringLiteral("PO-1001")}, false);
        QVERIFY(!form->choice());
        QCOMPARE(form->picker()->text(), QString());
        QVERIFY(!form->submitButton()->isEnabled());
    }
};

FERROLYN_TEST_MAIN(TstAdminFormFields)
#include "tst_admin_form_fields.moc"
