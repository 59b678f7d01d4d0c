/*
 * Tests adding a resale certificate at three levels: the date and form rules, the submit
 * coroutine, and the dialog in its order form and its settings form. FakeApp supplies the ports
 * that the code under test calls, records those calls, and can make a step fail or wait. For an
 * order, the file is uploaded, a record with the resulting address is registered, and the returned
 * id is attached if the same draft is still open. The settings form stops after the upload and
 * emits the record instead. Tests that need a step in progress set a completer first, wait for the
 * call to be recorded, change something, and then release it.
 */
#include "core/async/async.h"
#include "core/common/app_dialog.h"
#include "ui/desktop/common/file_upload_input.h"
#include "core/providers/core_providers.h"
#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"
#include "support/async_test.h"
#include "ui/desktop/resale_certificate/add_resale_cert_dialog.h"
#include "ui/desktop/resale_certificate/resale_cert_rules.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include "ui/desktop/common/state_selection_menu.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/resale_certificate/state_multi_select_field.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::AppWindowTree;

namespace {

// The date rules take today as an argument or through a port, so this fixed day keeps the boundary
// rows valid whenever the tests run.
const QDate kToday(2024, 5, 15);

// The known states, with TX deliberately usable as a first entry that is not first in the
// alphabet. Codes outside this list, such as "ZZ", are dropped when a form's states are
// normalized.
QList<StateRef> refStates()
{
    return {{43, QStringLiteral("TX"), QStringLiteral("Texas")}, {36, QStringLiteral("OK"), QStringLiteral("Oklahoma")}};
}

// The app's side of the dialog, with the open draft and each backend step under the test's control.
struct FakeApp {
    // An empty value stands for a draft that has no id yet. Assigning another id while a
    // submission waits imitates the buyer switching drafts.
    std::optional<QString> openDraft = QStringLiteral("draft-1");
    bool loggedIn = true;
    bool uploadFails = false;
    // When set, registration throws with this text, and the tests expect the same text to reach
    // the user unchanged.
    std::optional<QString> registerError;
    // Left null, the step runs through without waiting. When set, the step suspends after
    // recording its call and goes on once the test calls complete(). The same holds for the
    // upload's completer below.
    std::shared_ptr<Completer<void>> registering;
    std::shared_ptr<Completer<void>> uploading;
    QList<QPair<QString, QStringList>> uploads;
    QList<ResaleCertRecord> registered;
    QStringList scopes;
    QList<QPair<PoMode, QString>> attached;
    int identified = 0;

    // The lambdas read this object's fields at the time of each call, so a test may change a field
    // after handing out the ports. It also means that the FakeApp must outlive the ports and any
    // submission still running; the tests declare it first so that it is destroyed last.
    ResaleCertPorts ports()
    {
        ResaleCertPorts p;
        p.userId = [this]() -> std::optional<qint64> { return loggedIn ? std::optional<qint64>(77) : std::nullopt; };
        p.clientId = [] { return QStringLiteral("ferrolyn"); };
        p.tenantDisplayName = [] { return QStringLiteral("Ferrolyn"); };
        p.states = [] { return refStates(); };
        p.today = [] { return kToday; };
        // A coroutine lambda reaches its captures through the lambda object, not through the
        // coroutine frame. The ports that hold it must therefore stay alive while a call is
        // suspended.
        p.upload = [this](QByteArray, QStringList folders, QString name) -> QCoro::Task<std::pair<QString, QString>> {
            // Recorded before the wait, so a test can tell that the upload has begun while it is
            // still held.
            uploads.append({name, folders});
            if (uploading)
                co_await uploading->wait();
            // Checked after the wait, so the result can still be decided while the upload is
            // suspended. The failure is an exception, which the submission has to turn into an
            // outcome.
            if (uploadFails)
                throw std::runtime_error("storage refused");
            co_return std::make_pair(QStringLiteral("https://files/cert.pdf"), QStringLiteral("a/b/cert.pdf"));
        };
        p.registerForOrder = [this](ResaleCertRecord record, QString scope) -> QCoro::Task<QString> {
            // The record and its scope are logged before the wait, which lets a test use the size
            // of this list as the sign that registration is in progress.
            registered << record;
            scopes << scope;
            if (registering)
                co_await registering->wait();
            if (registerError)
                throw std::runtime_error(registerError->toStdString());
            co_return QStringLiteral("cert-9");
        };
        p.openDraftId = [this](PoMode) { return openDraft; };
        p.identifyOpenDraft = [this](PoMode) -> QCoro::Task<void> {
            ++identified;
            // Gives the unnamed draft an id that later calls to openDraftId return, so a check
            // made after the registration can recognize the draft.
            openDraft = QStringLiteral("local-1");
            co_return;
        };
        p.attachAndSave = [this](PoMode mode, QString id) -> QCoro::Task<void> {
            attached.append({mode, id});
            co_return;
        };
        p.pickPdf = []() -> QCoro::Task<std::optional<ResaleCertPickedFile>> {
            co_return ResaleCertPickedFile{QByteArray("%PDF-1.4"), QStringLiteral("cert.PDF"), QStringLiteral("/tmp/cert.PDF")};
        };
        return p;
    }
};

// A form that passes validation against kToday, with an expiration exactly one year later. "ZZ" is
// there on purpose: it must not block the submission, and it must be gone from the registered
// record, which keeps TX and OK.
ResaleCertFormValues validForm()
{
    ResaleCertFormValues v;
    v.file = ResaleCertPickedFile{QByteArray("%PDF"), QStringLiteral("cert.pdf"), QStringLiteral("/tmp/cert.pdf")};
    v.states = {QStringLiteral("TX"), QStringLiteral("ZZ"), QStringLiteral("OK")};
    v.expirationText = QStringLiteral("05/15/2025");
    v.applyOption = ResaleCertApplyOption::ThisOrderOnly;
    return v;
}

// Starts the submission and runs the event loop until it has an outcome, for at most 2000 ms. If
// none arrives, the caller gets a default-constructed outcome.
ResaleCertSubmitOutcome runSubmit(FakeApp& app, const ResaleCertFormValues& values)
{
    std::optional<ResaleCertSubmitOutcome> out;
    // The lambda object dies at the end of this statement, while its coroutine may still be
    // suspended. It therefore captures nothing and takes the ports, the form and the result
    // pointer as parameters, which live in the coroutine frame.
    launchDetached(QStringLiteral("test.submit"), [](ResaleCertPorts ports, ResaleCertFormValues v,
                                                    std::optional<ResaleCertSubmitOutcome>* sink) -> QCoro::Task<void> {
        *sink = co_await submitResaleCertificate(std::move(ports), PoMode::Purchase, std::move(v));
    }(app.ports(), values, &out));
    (void)QTest::qWaitFor([&] { return out.has_value(); }, 2000);
    return out.value_or(ResaleCertSubmitOutcome{});
}

} // namespace

// Qt Test runs each private slot as a test, feeding it the rows of the slot with the same name
// plus "_data" where there is one. Each test builds its own FakeApp and container, so no calls or
// failures carry over.
class TestResaleCert : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, so the theme is in place before any dialog is built.
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    // A null QDate in a row means that the text must be rejected. The two leap day rows differ
    // only in the year: 2028 is divisible by 4 and has a February 29, 2027 is not and has none.
    void parsesDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::addRow("padded") << "05/15/2025" << QDate(2025, 5, 15);
        QTest::addRow("short parts and blanks") << " 5/7/2025 " << QDate(2025, 5, 7);
        QTest::addRow("leap day") << "02/29/2028" << QDate(2028, 2, 29);
        QTest::addRow("leap day of a common year") << "02/29/2027" << QDate();
        QTest::addRow("month 13") << "13/01/2025" << QDate();
        QTest::addRow("two parts") << "05/2025" << QDate();
        QTest::addRow("letters") << "May/15/2025" << QDate();
    }
    void parsesDates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        // The parser returns an empty optional for bad text. Mapping that to a null QDate lets one
        // comparison cover both the accepted and the rejected rows.
        QCOMPARE(parseResaleCertDate(text).value_or(QDate()), date);
    }

    // Both ends of the range are inclusive. With today at 05/15/2024, that day and 05/15/2034
    // pass, while one day earlier or later gives an error. An empty text is fine when the
    // certificate never expires, and 02/30/2025 has the right shape but is no real day, so it gets
    // the format message.
    void checksTheExpiration_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("never");
        QTest::addColumn<QString>("error");
        QTest::addRow("never expires") << "" << true << "";
        QTest::addRow("today") << "05/15/2024" << false << "";
        QTest::addRow("yesterday") << "05/14/2024" << false << "Expiration date cannot be in the past.";
        QTest::addRow("the ten-year bound") << "05/15/2034" << false << "";
        QTest::addRow("past the bound") << "05/16/2034" << false << "Expiration date is too far in the future.";
        QTest::addRow("unparsable") << "02/30/2025" << false << "Enter a valid date (MM/DD/YYYY).";
    }
    void checksTheExpiration()
    {
        QFETCH(QString, text);
        QFETCH(bool, never);
        QFETCH(QString, error);
        QCOMPARE(resaleCertExpirationError(text, never, kToday).value_or(QString()), error);
    }

    void validatesEveryFieldAtOnce()
    {
        // An empty form must produce all four messages in one pass, so the user sees everything
        // that is missing instead of one error per attempt.
        const ResaleCertFormErrors e = validateResaleCertForm({}, kToday);
        QCOMPARE(e.file, std::optional<QString>("Resale certificate file is required"));
        QCOMPARE(e.states, std::optional<QString>("Select at least one state."));
        QCOMPARE(e.expiration, std::optional<QString>("Enter a valid date (MM/DD/YYYY)."));
        QCOMPARE(e.apply, std::optional<QString>("Please select how to apply this certificate"));
        QVERIFY(validateResaleCertForm(validForm(), kToday).ok());
        // Unknown codes are dropped and the order of the input is kept. The result starts with OK
        // although the reference list starts with TX, and the submit test below keeps TX before
        // OK, so the order is neither the list's nor alphabetical.
        QCOMPARE(normalizeResaleCertStates({"OK", "ZZ", "TX"}, refStates()), (QStringList{"OK", "TX"}));
    }

    void submitsAndAttachesToTheOpenDraft()
    {
        FakeApp app;
        const ResaleCertSubmitOutcome out = runSubmit(app, validForm());
        QCOMPARE(int(out.kind), int(ResaleCertSubmitOutcome::Kind::success));
        QCOMPARE(app.uploads.size(), 1);
        // The folder path is the client id, then the user id, then a fixed folder name. The 77 is
        // the number from the userId port written as text.
        QCOMPARE(app.uploads[0].second, (QStringList{"ferrolyn", "77", "resale-certificates"}));
        QCOMPARE(app.registered.size(), 1);
        QCOMPARE(app.registered[0].stateCodes, (QStringList{"TX", "OK"}));
        QCOMPARE(app.registered[0].certificateUrl, std::optional<QString>("https://files/cert.pdf"));
        QCOMPARE(app.registered[0].expirationDate, std::optional<QDate>(QDate(2025, 5, 15)));
        QCOMPARE(app.scopes, QStringList{"THIS_ORDER_ONLY"});
        // The id attached is the one that registration returned, and it is attached exactly once,
        // under the mode the submission was started with.
        QCOMPARE(app.attached, (QList<QPair<PoMode, QString>>{{PoMode::Purchase, QStringLiteral("cert-9")}}));
    }

    // The draft that was open at the start is the one the certificate belongs to. If another is
    // open when the registration returns, the certificate stays registered but is not attached,
    // and the outcome says that the order changed.
    void aDraftOpenedDuringRegistrationIsNotGivenTheCertificate()
    {
        FakeApp app;
        app.registering = std::make_shared<Completer<void>>();
        std::optional<ResaleCertSubmitOutcome> out;
        launchDetached(QStringLiteral("test.submit"), [](ResaleCertPorts ports, ResaleCertFormValues v,
                                                        std::optional<ResaleCertSubmitOutcome>* sink)
                                                         -> QCoro::Task<void> {
            *sink = co_await submitResaleCertificate(std::move(ports), PoMode::Purchase, std::move(v));
        }(app.ports(), validForm(), &out));
        // The switch must come after the submission has noted the first draft. Waiting for the
        // recorded registration guarantees that, because the coroutine is then held at the
        // completer.
        QTRY_COMPARE(app.registered.size(), 1);
        // The buyer opens another draft while the registration waits.
        app.openDraft = QStringLiteral("draft-2");
        app.registering->complete();
        QTRY_VERIFY(out.has_value());
        QCOMPARE(int(out->kind), int(ResaleCertSubmitOutcome::Kind::orderChanged));
        QVERIFY(app.attached.isEmpty());
        QCOMPARE(out->message, kResaleCertOrderChanged);
    }

    // A draft without an id could not be compared after the wait. The submission has it identified
    // once, here as "local-1", finds the same id at the end and attaches.
    void aFreshDraftIsIdentifiedBeforeTheWait()
    {
        FakeApp app;
        app.openDraft.reset();
        const ResaleCertSubmitOutcome out = runSubmit(app, validForm());
        QCOMPARE(app.identified, 1);
        QCOMPARE(int(out.kind), int(ResaleCertSubmitOutcome::Kind::success));
        QCOMPARE(app.attached.size(), 1);
    }

    // An empty registerError means that registration is not made to fail. Being signed out is
    // reported with the same kind and message as a refused upload, while a refused registration
    // passes on the backend's own text. Nothing may be attached in any of these rows.
    void failuresAreReported_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("uploadFails");
        QTest::addColumn<QString>("registerError");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addRow("signed out") << false << false << "" << int(ResaleCertSubmitOutcome::Kind::uploadFailed)
                                    << kResaleCertUploadFailed;
        QTest::addRow("upload refused") << true << true << "" << int(ResaleCertSubmitOutcome::Kind::uploadFailed)
                                        << kResaleCertUploadFailed;
        QTest::addRow("registration refused")
            << true << false << "Certificate already on file" << int(ResaleCertSubmitOutcome::Kind::registrationFailed)
            << "Certificate already on file";
    }
    void failuresAreReported()
    {
        QFETCH(bool, loggedIn);
        QFETCH(bool, uploadFails);
        QFETCH(QString, registerError);
        QFETCH(int, kind);
        QFETCH(QString, message);
        FakeApp app;
        app.loggedIn = loggedIn;
        app.uploadFails = uploadFails;
        if (!registerError.isEmpty())
            app.registerError = registerError;
        const ResaleCertSubmitOutcome out = runSubmit(app, validForm());
        QCOMPARE(int(out.kind), kind);
        QCOMPARE(out.message, message);
        QVERIFY(app.attached.isEmpty());
    }

    void dialogShowsErrorsAndAFailedRegistration()
    {
        FakeApp app;
        app.registerError = QStringLiteral("Certificate already on file");
        // The dialog gets its ports from this provider, so overriding it puts FakeApp behind the
        // whole dialog.
        ProviderContainer container{{resaleCertPortsProvider.overrideWithValue(
            std::make_shared<ResaleCertPorts>(app.ports()))}};
        AppWindowTree tree(1366, 900);
        QVERIFY(tree.show());
        auto* dialog = new AddResaleCertDialog(container, PoMode::Purchase, tree.page);
        dialog->resize(715, 520);
        dialog->show();
        // Submit stays disabled until both a state and a file are present. The checks below
        // confirm that states alone are not enough. A missing date or option does not disable it,
        // so those errors can appear on a click.
        QVERIFY(!dialog->submitButton()->isEnabled());

        auto* states = qobject_cast<StateMultiSelectField*>(dialog->statesField());
        QVERIFY(states);
        QTest::mouseClick(states, Qt::LeftButton);
        QVERIFY(states->isMenuOpen());
        // The filter box also takes a list of codes: lower-case codes separated by a comma select
        // both states without a click on either row.
        QTest::keyClicks(states->menu()->filterEdit(), QStringLiteral("tx, ok"));
        states->closeMenu();
        QCOMPARE(dialog->values().states, (QStringList{"TX", "OK"}));
        QVERIFY(!dialog->submitButton()->isEnabled());
        launchDetached(QStringLiteral("test.pick"), dialog->pickFile());
        QTRY_VERIFY(dialog->values().file.has_value());
        QVERIFY(dialog->submitButton()->isEnabled());

        // Missing expiration and option show only after Submit.
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(dialog->errors().expiration, std::optional<QString>("Enter a valid date (MM/DD/YYYY)."));
        QCOMPARE(dialog->errors().apply, std::optional<QString>("Please select how to apply this certificate"));
        QVERIFY(app.uploads.isEmpty());

        dialog->setNeverExpires(true);
        // The expiration error goes away as soon as the value is corrected, with no second Submit
        // needed.
        QVERIFY(!dialog->errors().expiration);
        dialog->setApplyOption(ResaleCertApplyOption::AllFutureOrders);
        // Saves a picture of the dialog when the variable names a folder. Without it the step is
        // skipped, and no check depends on it.
        if (const QByteArray dir = qgetenv("FERROLYN_SHOT_DIR"); !dir.isEmpty())
            tree.window.grab().save(QString::fromUtf8(dir) + QStringLiteral("/resale_cert_dialog.png"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isSubmitting());
        QVERIFY(!dialog->isSuccess());
        QCOMPARE(dialog->formMessage(), QStringLiteral("Certificate already on file"));
        auto* shown = dialog->findChild<QLabel*>(QStringLiteral("resaleCertFormError"));
        QVERIFY(shown && shown->isVisible());
        QCOMPARE(shown->text(), QStringLiteral("Certificate already on file"));
        // After a refused registration the form must stay usable, with its values kept, so the
        // user can try again.
        QVERIFY(dialog->submitButton()->isEnabled());
        // The scope string is singular although the enum value is AllFutureOrders, so it cannot be
        // derived from the enum's name.
        QCOMPARE(app.scopes, QStringList{"ALL_FUTURE_ORDER"});

        // A retry that goes through shows the success body.
        app.registerError.reset();
        container.read(resaleCertPortsProvider) = app.ports();
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->isSuccess());
        // The first attempt failed at registration and attached nothing, so the single entry comes
        // from the retry.
        QCOMPARE(app.attached.size(), 1);
        QSignalSpy closed(dialog, &AddResaleCertDialog::closed);
        QTest::mouseClick(dialog->gotItButton(), Qt::LeftButton);
        QCOMPARE(closed.size(), 1);
    }

    // Once started, an order submission must not depend on the dialog being open. The dialog is
    // closed while registration is held, and the certificate must still be attached after the
    // release.
    void closingDuringASubmissionStillAttaches()
    {
        FakeApp app;
        app.registering = std::make_shared<Completer<void>>();
        ProviderContainer container{{resaleCertPortsProvider.overrideWithValue(
            std::make_shared<ResaleCertPorts>(app.ports()))}};
        AppWindowTree tree(1366, 900);
        QVERIFY(tree.show());
        bool closed = false;
        // The awaited call returns when the dialog closes, so the flag tells the test about the
        // close. The lambda takes pointers as parameters for the same reason as in runSubmit; what
        // they point to must outlive the wait.
        launchDetached(QStringLiteral("test.show"),
                       [](ProviderContainer* c, QWidget* page, bool* done) -> QCoro::Task<void> {
                           co_await showAddResaleCertDialog(*c, page, PoMode::Quote);
                           *done = true;
                       }(&container, tree.page, &closed));
        AddResaleCertDialog* dialog = nullptr;
        // The dialog is created by the coroutine, so the search is repeated until it turns up. The
        // assignment inside the condition keeps the pointer that was found.
        QTRY_VERIFY((dialog = tree.window.findChild<AddResaleCertDialog*>()));
        dialog->setStates({QStringLiteral("TX")});
        launchDetached(QStringLiteral("test.pick"), dialog->pickFile());
        QTRY_VERIFY(dialog->values().file.has_value());
        dialog->setNeverExpires(true);
        dialog->setApplyOption(ResaleCertApplyOption::ThisOrderOnly);
        dialog->submit();
        QTRY_COMPARE(app.registered.size(), 1);
        // In the order form Cancel is disabled during a submission, unlike in the settings form,
        // where it stays enabled during the upload.
        QVERIFY(!dialog->cancelButton()->isEnabled());
        // A click outside the dialog closes it while the registration waits.
        QTest::mouseClick(tree.window.findChild<QWidget*>(QStringLiteral("resaleCertDialogLayer")), Qt::LeftButton, {},
                          QPoint(5, 5));
        QTRY_VERIFY(closed);
        app.registering->complete();
        QTRY_COMPARE(app.attached.size(), 1);
        // The Quote mode given when the dialog was opened must reach the attach step unchanged.
        QCOMPARE(app.attached[0].first, PoMode::Quote);
    }

    // The settings' form: no apply option; Submit uploads and hands back a pending certificate.
    void theSettingsFormHandsBackAnUploadedCertificate()
    {
        FakeApp app;
        ProviderContainer container{{resaleCertPortsProvider.overrideWithValue(std::make_shared<ResaleCertPorts>(app.ports()))}};
        AppWindowTree tree(1366, 900);
        QVERIFY(tree.show());
        // The constructor without a PoMode selects the settings form. The apply dropdown still
        // exists there but is hidden, and its missing choice must not count as an error.
        auto* dialog = new AddResaleCertDialog(container, tree.page);
        dialog->resize(715, 480);
        dialog->show();
        QVERIFY(dialog->forSettings());
        QCOMPARE(dialog->objectName(), QStringLiteral("resale.modal"));
        QVERIFY(!dialog->applyDropdown()->isVisible());
        // Both spies are set up before the first Submit, so the counts below cover the rejected
        // attempt as well as the accepted one.
        QSignalSpy ready(dialog, &AddResaleCertDialog::recordReady);
        QSignalSpy closed(dialog, &AddResaleCertDialog::closed);
        auto* states = qobject_cast<StateMultiSelectField*>(dialog->statesField());
        QVERIFY(states);
        QTest::mouseClick(states, Qt::LeftButton);
        QVERIFY(states->isMenuOpen());
        QTest::keyClicks(states->menu()->filterEdit(), QStringLiteral("tx"));
        states->closeMenu();
        launchDetached(QStringLiteral("test.pick"), dialog->pickFile());
        QTRY_VERIFY(dialog->submitButton()->isEnabled());
        // The date is checked at Submit; nothing is uploaded before it passes.
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(dialog->errors().expiration, std::optional<QString>("Enter a valid date (MM/DD/YYYY)."));
        QVERIFY(!dialog->errors().apply);
        QVERIFY(app.uploads.isEmpty());
        // This is the last accepted day, exactly ten years after kToday, so the second Submit
        // passes the date check.
        dialog->setExpirationText(QStringLiteral("05/15/2034"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(ready.size(), 1);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(app.uploads.size(), 1);
        QCOMPARE(app.uploads.first().second, (QStringList{"ferrolyn", "77", "resale-certificates"}));
        const ResaleCertRecord record = ready.first().first().value<ResaleCertRecord>();
        // The record has no id because nothing has registered it yet. It carries the uploaded
        // file's address, is marked pending and can be deleted.
        QVERIFY(!record.id);
        QCOMPARE(record.certificateUrl, std::optional<QString>(QStringLiteral("https://files/cert.pdf")));
        QCOMPARE(record.stateCodes, (QStringList{"TX"}));
        QCOMPARE(record.expirationDate, std::optional<QDate>(QDate(2034, 5, 15)));
        QCOMPARE(record.status, ResaleCertStatus::pending);
        QVERIFY(record.isDeletable);
        // Nothing was registered: the settings list saves it.
        QVERIFY(app.registered.isEmpty());
    }

    // In the settings form a failed upload is reported in an app dialog and not in the form's own
    // error label. No record is emitted, and the form keeps its values and lets the user submit
    // again.
    void aFailedSettingsUploadKeepsTheForm()
    {
        FakeApp app;
        app.uploadFails = true;
        ProviderContainer container{{resaleCertPortsProvider.overrideWithValue(std::make_shared<ResaleCertPorts>(app.ports()))}};
        QStringList shown;
        // Takes the place of the app's message dialog while it is in scope: it notes the message
        // and answers 0 at once, so the test does not stall on a modal window. It refers to the
        // list above, which must outlive it.
        ScopedAppDialogBuilder answer([&shown](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
            shown << content.message;
            co_return 0;
        });
        AppWindowTree tree(1366, 900);
        QVERIFY(tree.show());
        auto* dialog = new AddResaleCertDialog(container, tree.page);
        dialog->show();
        QSignalSpy ready(dialog, &AddResaleCertDialog::recordReady);
        dialog->setStates({QStringLiteral("OK")});
        dialog->setNeverExpires(true);
        ferrolyn::test::runTask(dialog->pickFile());
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(shown, (QStringList{"Something went wrong uploading the certificate. Please try again."}));
        QCOMPARE(ready.size(), 0);
        QVERIFY(!dialog->isSubmitting());
        QVERIFY(dialog->submitButton()->isEnabled());
        QCOMPARE(dialog->values().states, (QStringList{"OK"}));
    }

    // Cancel while the file goes up closes at once; the upload's answer is dropped.
    void cancellingTheSettingsFormDuringTheUploadDropsIt()
    {
        FakeApp app;
        app.uploading = std::make_shared<Completer<void>>();
        ProviderContainer container{{resaleCertPortsProvider.overrideWithValue(std::make_shared<ResaleCertPorts>(app.ports()))}};
        AppWindowTree tree(1366, 900);
        QVERIFY(tree.show());
        auto* dialog = new AddResaleCertDialog(container, tree.page);
        dialog->show();
        QSignalSpy ready(dialog, &AddResaleCertDialog::recordReady);
        QSignalSpy closed(dialog, &AddResaleCertDialog::closed);
        dialog->setStates({QStringLiteral("TX")});
        dialog->setNeverExpires(true);
        ferrolyn::test::runTask(dialog->pickFile());
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        // Makes sure that the upload has started and is held at the completer before Cancel is
        // pressed.
        QTRY_COMPARE(app.uploads.size(), 1);
        QVERIFY(dialog->cancelButton()->isEnabled());
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QCOMPARE(closed.size(), 1);
        // The dialog is destroyed while the upload is still suspended, so whatever runs after the
        // release must not touch it.
        delete dialog;
        app.uploading->complete();
        // Lets queued work from the resumed upload run first; otherwise the check for an absent
        // signal could pass merely because nothing had happened yet.
        QCoreApplication::processEvents();
        QCOMPARE(ready.size(), 0);
    }
};

FERROLYN_TEST_MAIN(TestResaleCert)
#include "tst_resale_cert.moc"
