// The admin e-mail tools end to end against the real local backend, through
// the app's screens: a template's errors, subject and preview, its save; a
// block template through settings, source, export and import; a test send
// into the outbox; Generate Email for an order's lines and for a company;
// a broadcast to two of 2,000 users, and a templated one for an order.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/platform/file_dialogs.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/email/email_template_canvas.h"
#include "ui/desktop/admin/email/email_template_preview.h"
#include "ui/desktop/admin/email/email_template_screen.h"
#include "ui/desktop/admin/email/email_tool_screens.h"

#include "ui/desktop/admin/frame/admin_card_waits.h"

#include "support/async_test.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/whole_app_window.h"
#include "ui/desktop/admin/email/email_block_drop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QCompleter>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace admin_email_tools_detail {

// Joins the text of the labels in a card, one per line, so that a check can look for a phrase
// without knowing which label holds it.
QString cardBodyText(AdminDialogCard* card)
{
    QStringList texts;
    for (QLabel* l : card->card()->findChildren<QLabel*>())
        texts << l->text();
    return texts.join(u'\n');
}

// Waits for a card, checks it holds `expect`, and presses `label`.
bool answerCard(const QString& label, const QString& expect = QString(), QString* seen = nullptr)
{
    AdminDialogCard* card = nullptr;
    // A card can be up before its buttons are, so both are waited for. The lambda stores the card
    // it found, and the code below works with that same card.
    if (!QTest::qWaitFor([&] { return (card = openAdminCard()) != nullptr && !card->card()->findChildren<AdminDialogButton*>().isEmpty(); },
                         kSlowStepMs))
        return false;
    const QString text = cardBodyText(card);
    // Handed out before the text is checked, so the caller gets it even when the expected phrase
    // is missing.
    if (seen)
        *seen = text;
    if (!expect.isEmpty() && !text.contains(expect)) {
        // The callers see just true or false, so the text found is logged here to explain a
        // failure.
        qWarning() << "dialog text" << text;
        return false;
    }
    for (AdminDialogButton* b : card->card()->findChildren<AdminDialogButton*>()) {
        if (b->text() == label) {
            QTest::mouseClick(b, Qt::LeftButton);
            // Success means that this card is no longer the open one; another may have taken its
            // place. That keeps a following answerCard from picking up the card just answered.
            return QTest::qWaitFor([&] { return openAdminCard() != card; }, kSlowStepMs);
        }
    }
    // The card was there but has no button with this label, so nothing was pressed.
    return false;
}

// Stands in for the native file dialogs and answers both questions, open and save, with the same
// path. That is how the block test imports the very file it has just exported.
class SaveTo : public FileDialogBackend {
public:
    explicit SaveTo(QString path) : m_path(std::move(path)) {}
    std::optional<QString> chooseFile(const std::optional<FileTypeGroup>&) override { return m_path; }
    std::optional<QString> chooseSaveLocation(const QString& suggested, const std::optional<FileTypeGroup>&) override
    {
        // Kept so that the test can check the name the app proposed, although the file goes to the
        // fixed path.
        suggestedName = suggested;
        return m_path;
    }
    QString suggestedName;

private:
    QString m_path;
};

} // namespace admin_email_tools_detail

using namespace admin_email_tools_detail;

// The tests share one window, one admin session and one backend and run in the order they are
// declared. The block test begins on the template screen where the first one ended. Actions go
// through the screens, while the results are read back over HTTP with a token of its own, so
// stored templates, the outbox and the users' notifications are checked apart from what the app
// shows.
class TestAdminEmailTools : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Has to be set before the backend starts. The broadcast test later expects its user
        // picker to list at least 2000 rows.
        qputenv("FERROLYN_DEV_ADMIN_USERS", "2000");
        WholeAppWindow app;
        const QString failed = startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1440, 900));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        m_window = std::move(app.window);
        m_root = app.root;
        // A separate sign-in over HTTP for the checks. The app's own session is not involved, so
        // the login form is still used below.
        m_adminToken = tokenOf(QStringLiteral("admin@demo.ferrolyn.test"));
        QVERIFY(!m_adminToken.isEmpty());
        QVERIFY(submitLoginForm(m_window.get(), QStringLiteral("admin@demo.ferrolyn.test"), kDemoPassword, kSlowStepMs));
        QTRY_VERIFY_WITH_TIMEOUT(router().location() != QLatin1String("/login"), kSlowStepMs);
    }

    void cleanupTestCase()
    {
        // Closes the window while the backend is still running, lets pending events finish, then
        // stops the backend.
        m_window.reset();
        QTest::qWait(200);
        m_backend.reset();
    }

    // Opens a broken template to see that it cannot be saved, then changes the subject of a good
    // one, previews it at two sizes and saves it. The stored record is read back at the end.
    void aStoredTemplateIsCheckedPreviewedAndSaved()
    {
        router().go(QStringLiteral("/admin/email-template"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<EmailTemplateScreen>(), kSlowStepMs);
        EmailTemplateScreen* s = screen<EmailTemplateScreen>();
        auto* tiles = s->findChild<QListView*>(QStringLiteral("emailTemplateTiles"));
        // The tiles arrive from the backend, so the full number is waited for before one is picked
        // by name.
        QTRY_COMPARE_WITH_TIMEOUT(tiles->model()->rowCount(), 10, kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("email_template_picker"));

        openTile(tiles, QStringLiteral("Broken Markup Example"));
        QTRY_VERIFY_WITH_TIMEOUT(s->sourceEditor()->isVisible(), kSlowStepMs);
        // Runs the check at once, so the counts below can be read without waiting for the editor.
        s->sourceEditor()->validateNow();
        // The error count in the state and the list beside the source are fed by the same check,
        // so both are looked at. More findings than two are allowed.
        QVERIFY(editor().state().htmlErrorCount >= 2);
        QVERIFY(s->sourceEditor()->issueList()->count() >= 2);
        QVERIFY(!s->saveButton()->isEnabled());
        QVERIFY(s->findChild<QLabel*>(QStringLiteral("emailErrorBadge"))->isVisible());
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("emailTemplatesLink")), Qt::LeftButton);
        // Nothing was edited, so going back to the templates asks no question. The block test
        // below has to confirm a discard at the same link.
        QTRY_VERIFY(!editor().state().hasContent());

        openTile(tiles, QStringLiteral("Welcome Email"));
        QTRY_VERIFY_WITH_TIMEOUT(s->sourceEditor()->isVisible(), kSlowStepMs);
        QCOMPARE(s->subjectField()->text(), QStringLiteral("Welcome to {{companyName}}!"));
        s->subjectField()->setFocus();
        // Moves the cursor to the end without selecting, so the typed word is added and the
        // subject becomes "Welcome to {{companyName}}! Today".
        s->subjectField()->end(false);
        QTest::keyClicks(s->subjectField(), QStringLiteral(" Today"));
        // The subject field and the title element in the source are kept in step: typing in one
        // changes the other.
        QVERIFY(editor().state().sourceHtml.contains(QLatin1String("<title>Welcome to {{companyName}}! Today</title>")));
        auto* company = s->findChild<QLineEdit*>(QStringLiteral("emailVar_companyName"));
        QVERIFY(company && company->isVisible());
        // A sample value for the preview. It must not find its way into the saved template, which
        // the stored subject shows at the end.
        QTest::keyClicks(company, QStringLiteral("Acme Steel"));
        saveWindowShots(m_window.get(), QStringLiteral("email_editor_source"));
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("emailViewPreview")), Qt::LeftButton);
        EmailTemplatePreviewSurface* preview = s->previewPane()->surface();
        // The placeholder is replaced by the sample value, so "{{companyName}}" reads "Acme
        // Steel".
        QTRY_VERIFY(preview->toPlainText().contains(QLatin1String("Welcome to Acme Steel!")));
        // A placeholder without a sample value is shown as its name in square brackets, so the gap
        // can be seen in the preview.
        QVERIFY(preview->toPlainText().contains(QLatin1String("Hello [firstName]")));
        saveWindowShots(m_window.get(), QStringLiteral("email_editor_preview_desktop"));
        editor().setDeviceSize(EmailTemplateDeviceSize::mobile);
        // Renders now, so the width can be compared directly without a retry.
        s->previewPane()->refreshNow();
        QCOMPARE(s->previewPane()->findChild<QWidget*>(QStringLiteral("emailPreviewFrame"))->width(), 375);
        saveWindowShots(m_window.get(), QStringLiteral("email_editor_preview_mobile"));
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("emailViewEdit")), Qt::LeftButton);

        QVERIFY(s->saveButton()->isEnabled());
        QTest::mouseClick(s->saveButton(), Qt::LeftButton);
        QVERIFY(answerCard(QStringLiteral("Yes"), QStringLiteral("Are you sure you want to save?")));
        QVERIFY(answerCard(QStringLiteral("Ok"), QStringLiteral("Template saved successfully")));
        // A successful save closes the editor and goes back to the templates, which is also where
        // the next test expects to be.
        QTRY_VERIFY(!editor().state().hasContent());
        bool saved = false;
        // Looks at the record in the backend: the version has gone up to 2, and the subject holds
        // the placeholder, not the sample value.
        for (const Json& t : httpJson(QStringLiteral("/functions/v1/admin/email-templates"), m_adminToken))
            if (t["display_event"] == "Welcome Email")
                saved = t["version"] == Json(2) && t["subject"] == "Welcome to {{companyName}}! Today";
        QVERIFY(saved);
    }

    // Builds a template from blocks, turns it into source, exports it, discards it, imports the
    // exported file and sends a test from the import. The source text is the thread: the export
    // and the import both have to give it back unchanged.
    void aBlockTemplateGoesThroughSourceExportAndImport()
    {
        EmailTemplateScreen* s = screen<EmailTemplateScreen>();
        QVERIFY(s);
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("emailStartBlock")), Qt::LeftButton);
        // A new block template starts with two blocks, so the dropped button below has to be the
        // third.
        QTRY_COMPARE(editor().state().blocks.size(), size_t(2));
        // A button chip dropped on the heading still lands at the end.
        QTRY_COMPARE(s->canvas()->blockWidgets().size(), size_t(2));
        // Looked up after the canvas shows as many widgets as the state has blocks; before that
        // the front widget might not be there yet.
        QWidget* heading = s->canvas()->blockWidgets().front();
        const auto chip = emailTemplateBlockTypeDragData(EmailTemplateBlockType::button);
        // The drop point is the middle of the heading, converted from the heading's own
        // coordinates to those of the window.
        QVERIFY(dropOnEmailCanvas(s->canvas(), heading->mapTo(s->window(), heading->rect().center()), *chip).dropped);
        QCOMPARE(editor().state().blocks.size(), size_t(3));
        QCOMPARE(editor().state().blocks.back().type, EmailTemplateBlockType::button);
        auto* href = s->findChild<QLineEdit*>(QStringLiteral("emailProp_href"));
        // The link field belongs to the button block, so seeing it means that the dropped block is
        // the one being edited.
        QTRY_VERIFY(href && href->isVisible());
        href->selectAll();
        // The address holds an ampersand and quotation marks on purpose. In the source they have
        // to be escaped, so ?a=1&b="2" turns into ?a=1&amp;b=&quot;2&quot; inside the attribute.
        QTest::keyClicks(href, QStringLiteral("https://ferrolyn.test/?a=1&b=\"2\""));
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("emailSettingsButton")), Qt::LeftButton);
        QTRY_VERIFY(openAdminCard());
        auto* font = openAdminCard()->findChild<QComboBox*>(QStringLiteral("emailSettingsFont"));
        // The second entry is Georgia, as the state shows after Apply. Choosing it is not enough;
        // the settings take it over when the button is pressed.
        font->setCurrentIndex(1);
        QTest::mouseClick(openAdminCard()->findChild<QPushButton*>(QStringLiteral("emailSettingsApply")), Qt::LeftButton);
        QTRY_COMPARE(editor().state().blockSettings.fontFamily, EmailTemplateFontFamily::georgia);
        saveWindowShots(m_window.get(), QStringLiteral("email_editor_block"));
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("emailSourceMode")), Qt::LeftButton);
        QTRY_COMPARE(editor().state().editorMode, EmailTemplateEditorMode::source);
        // A copy taken before the export, to compare the written file with.
        const QString source = editor().state().sourceHtml;
        QVERIFY(source.contains(QLatin1String("Georgia, sans-serif")));
        QVERIFY(source.contains(QLatin1String("href=\"https://ferrolyn.test/?a=1&amp;b=&quot;2&quot;\"")));
        saveWindowShots(m_window.get(), QStringLiteral("email_editor_block_as_source"));

        QTemporaryDir dir;
        SaveTo dialogs(dir.filePath(QStringLiteral("out.html")));
        // Declared after the dialogs object it refers to, so it is destroyed first and never
        // outlives it.
        ScopedFileDialogBackend scoped(dialogs);
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("emailExportButton")), Qt::LeftButton);
        // The file can exist before the test gets here or a little later, so it is waited for and
        // then read back.
        QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("out.html"))));
        // The proposed name is made from the template's name with .html added.
        QCOMPARE(dialogs.suggestedName, QStringLiteral("Welcome Template.html"));
        QFile exported(dir.filePath(QStringLiteral("out.html")));
        QVERIFY(exported.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(exported.readAll());
        // The export is the source as it stands, with nothing added or converted.
        QCOMPARE(text, source);

        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("emailTemplatesLink")), Qt::LeftButton);
        // Exporting does not count as saving, so leaving still warns about unsaved changes.
        QVERIFY(answerCard(QStringLiteral("Discard"), QStringLiteral("unsaved changes")));
        QTRY_VERIFY(!editor().state().hasContent());
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("emailImportButton")), Qt::LeftButton);
        QTRY_VERIFY(openAdminCard());
        // The replaced file dialog answers with the path used for the export, so this loads the
        // same file.
        QTest::mouseClick(openAdminCard()->findChild<QPushButton*>(QStringLiteral("emailImportChoose")), Qt::LeftButton);
        QTRY_VERIFY(openAdminCard()->findChild<QPlainTextEdit*>(QStringLiteral("emailImportText"))->toPlainText() == text);
        // The name is taken from the file without its extension: out.html gives "out".
        QCOMPARE(openAdminCard()->findChild<QLineEdit*>(QStringLiteral("emailImportName"))->text(), QStringLiteral("out"));
        QTest::mouseClick(openAdminCard()->findChild<QPushButton*>(QStringLiteral("emailImportSubmit")), Qt::LeftButton);
        QTRY_VERIFY(editor().state().isImported);
        QCOMPARE(editor().state().sourceHtml, text);
        // An imported template that has not been saved offers no duplicate button.
        QVERIFY(!s->findChild<QPushButton*>(QStringLiteral("emailDuplicateButton"))->isVisible());

        // The test send reaches the backend's outbox, resolved.
        QTest::mouseClick(s->sendButton(), Qt::LeftButton);
        // The dialog is told apart from other cards by its object name, which the wait for the
        // result below also uses.
        QTRY_VERIFY(openAdminCard() && openAdminCard()->objectName() == QLatin1String("emailSendTestDialog"));
        QTest::keyClicks(openAdminCard()->findChild<QLineEdit*>(QStringLiteral("emailSendTestRecipients")), QStringLiteral("qa@example.test"));
        QTest::mouseClick(openAdminCard()->findChild<QPushButton*>(QStringLiteral("emailSendTestSubmit")), Qt::LeftButton);
        // The send-test dialog stays open under the result and closes with it.
        QTRY_VERIFY_WITH_TIMEOUT(openAdminCard() && openAdminCard()->objectName() != QLatin1String("emailSendTestDialog"), kSlowStepMs);
        QVERIFY(answerCard(QStringLiteral("Ok"), QStringLiteral("outbox")));
        // answerCard is content once a different card is open, and that could be the send-test
        // dialog under the result. This wait makes sure both are gone.
        QTRY_VERIFY(!openAdminCard());
        const Json outbox = httpJson(QStringLiteral("/functions/v1/admin/email-outbox"), m_adminToken);
        // The newest message is at the end of the outbox.
        QCOMPARE(outbox.back()["kind"], Json("test"));
        QCOMPARE(outbox.back()["to"], Json({"qa@example.test"}));
        // A test send fills in the placeholders too, so no opening braces may be left in the mail.
        QVERIFY(outbox.back()["html"].get<std::string>().find("{{") == std::string::npos);
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("emailTemplatesLink")), Qt::LeftButton);
        // The import was never saved, so leaving asks again. The answer puts the editor back to
        // empty.
        QVERIFY(answerCard(QStringLiteral("Discard")));
    }

    // Sends an invoice mail for two lines of an order, then a statement for a company. Both are
    // checked by the last entry in the backend's outbox.
    void generateEmailForAnOrderAndACompany()
    {
        router().go(QStringLiteral("/admin/generate-email"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<GenerateEmailScreen>(), kSlowStepMs);
        GenerateEmailScreen* s = screen<GenerateEmailScreen>();
        QString po;
        // Looks for the first order with at least two lines instead of relying on a fixed number.
        // The order number becomes part of a path, so it is percent-encoded in case it holds
        // characters such as a slash.
        for (const Json& o : httpJson(QStringLiteral("/functions/v1/admin/orders/all-pos"), m_adminToken)) {
            const QString number = fromStd(o["buyer_po_number"].get<std::string>());
            if (httpJson(QStringLiteral("/functions/v1/admin/email-generate-po-details/") + QUrl::toPercentEncoding(number), m_adminToken).size() >= 2) {
                po = number;
                break;
            }
        }
        // Without a suitable order the rest would test nothing, so the test stops here.
        QVERIFY(!po.isEmpty());
        QTest::keyClicks(s->poField(), po);
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("generateEmailFetch")), Qt::LeftButton);
        // The lines come from the backend after the fetch; two are needed for the ticks that
        // follow.
        QTRY_VERIFY_WITH_TIMEOUT(s->lineList()->count() >= 2, kSlowStepMs);
        s->lineList()->item(0)->setCheckState(Qt::Checked);
        s->lineList()->item(1)->setCheckState(Qt::Checked);
        s->typeBox()->setCurrentIndex(2); // Buyer Invoice
        // Two recipients separated by a semicolon and a space. They have to arrive as two entries
        // without the space.
        QTest::keyClicks(s->toField(), QStringLiteral("ap@example.test; audit@example.test"));
        // Editing the number after the fetch does not send these lines with another order.
        s->poField()->setText(QStringLiteral("SOMETHING-ELSE"));
        saveWindowShots(m_window.get(), QStringLiteral("generate_email_po"));
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("generateEmailSend")), Qt::LeftButton);
        QVERIFY(answerCard(QStringLiteral("Yes"), QStringLiteral("Do you want to continue ?")));
        QVERIFY(answerCard(QStringLiteral("Ok"), QStringLiteral("Email Sent")));
        Json outbox = httpJson(QStringLiteral("/functions/v1/admin/email-outbox"), m_adminToken);
        QCOMPARE(outbox.back()["event"], Json("WIDGET_SERVICE_BUYER_INVOICE_VIA_AD"));
        // The order number of the fetch is the one that was sent, not the text typed into the
        // field afterwards.
        QCOMPARE(outbox.back()["po_number"], Json(toStd(po)));
        QCOMPARE(outbox.back()["po_lines"].size(), size_t(2));
        QCOMPARE(outbox.back()["to"], Json({"ap@example.test", "audit@example.test"}));

        // Changes the same screen to company mode. The type list is chosen from again, because its
        // entries depend on the mode: the first one is the account statement here.
        s->setMode(GenerateEmailMode::company);
        QTRY_VERIFY_WITH_TIMEOUT(s->companyBox()->count() > 0, kSlowStepMs);
        s->companyBox()->setCurrentIndex(0);
        s->typeBox()->setCurrentIndex(0);
        QTest::keyClicks(s->toField(), QStringLiteral("ar@example.test"));
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("generateEmailSend")), Qt::LeftButton);
        QVERIFY(answerCard(QStringLiteral("Yes")));
        QVERIFY(answerCard(QStringLiteral("Ok"), QStringLiteral("Email Sent")));
        // Fetched again, since the earlier copy does not contain the second mail.
        outbox = httpJson(QStringLiteral("/functions/v1/admin/email-outbox"), m_adminToken);
        QCOMPARE(outbox.back()["event"], Json("ACCOUNT_STATEMENT"));
        // The company id is sent as text, so it is compared with "1" and not with a number.
        QCOMPARE(outbox.back()["company_id"], Json("1"));
    }

    // Covers both kinds of broadcast: a free message to two picked users, which has to turn up in
    // their notifications, and a templated one whose recipient follows from the order chosen.
    void broadcastToTwoUsersThenForAnOrder()
    {
        router().go(QStringLiteral("/admin/broadcast-notifications"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<BroadcastNotificationsScreen>(), kSlowStepMs);
        BroadcastNotificationsScreen* s = screen<BroadcastNotificationsScreen>();
        QTRY_VERIFY_WITH_TIMEOUT(s->eventsLoaded(), kSlowStepMs);
        // findText gives -1 for an entry that does not exist, so a value below zero means the
        // event is not offered.
        QVERIFY(s->eventBox()->findText(QStringLiteral("Legacy promotion")) < 0); // inactive
        QVERIFY(s->eventBox()->findText(QStringLiteral("Custom Notification")) >= 0);
        s->chooseEvent(QStringLiteral("Custom Notification"));
        const QString message = QStringLiteral("Scheduled maintenance at 11 pm");
        QTest::keyClicks(s->messageField(), message);
        QTest::mouseClick(s->findChild<QRadioButton*>(QStringLiteral("broadcastSendTo3")), Qt::LeftButton);
        // With picked users as the target and nobody picked yet, sending is blocked and the screen
        // says why.
        QVERIFY(!s->sendButton()->isEnabled());
        QCOMPARE(s->blockedReason()->text(), QStringLiteral("Select at least one user to send to."));
        BroadcastUserPicker* picker = s->userPicker();
        QTRY_VERIFY_WITH_TIMEOUT(picker->loaded(), kSlowStepMs);
        QVERIFY(picker->list()->model()->rowCount() >= 2000);
        for (const QString& who : {QStringLiteral("buyer@demo.ferrolyn.test"), QStringLiteral("seller@demo.ferrolyn.test")}) {
            // Replaces the whole search text, so the second user is not looked for within the
            // results of the first. The full address narrows the list to one row.
            picker->searchField()->setText(who);
            QTRY_COMPARE(picker->list()->model()->rowCount(), 1);
            // Item views take mouse input on their viewport, and visualRect is given in its
            // coordinates, so the click goes there and not to the list itself.
            QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {}, picker->list()->visualRect(picker->list()->model()->index(0, 0)).center());
        }
        // The first pick has to survive the second search, although its row is no longer listed by
        // then.
        QCOMPARE(picker->chosen().size(), size_t(2));
        QVERIFY(s->sendButton()->isEnabled());
        saveWindowShots(m_window.get(), QStringLiteral("broadcast_screen"));
        QTest::mouseClick(s->sendButton(), Qt::LeftButton);
        QVERIFY(answerCard(QStringLiteral("Yes"), QStringLiteral("2 selected users")));
        QString outcome;
        QVERIFY(answerCard(QStringLiteral("Ok"), QStringLiteral("Delivered to 2 recipients."), &outcome));
        // Signs in as each of the two users and looks for the message among their own
        // notifications, which goes further than the count reported to the admin.
        for (const QString& who : {QStringLiteral("buyer@demo.ferrolyn.test"), QStringLiteral("seller@demo.ferrolyn.test")}) {
            bool seen = false;
            for (const Json& n : httpJson(QStringLiteral("/functions/v1/notifications/in-app"), tokenOf(who)))
                seen = seen || n.value("body", std::string()) == toStd(message);
            // Names the user in the failure text, as the same check runs for both.
            QVERIFY2(seen, qPrintable(who));
        }

        s->chooseEvent(QStringLiteral("Order delayed"));
        QTRY_VERIFY_WITH_TIMEOUT(s->posLoaded() && s->poBox()->count() > 0, kSlowStepMs);
        // A templated event needs an order, so sending is blocked until one is chosen.
        QVERIFY(!s->sendButton()->isEnabled());
        // Typed text from the middle of a number, in lower case, lists the orders holding it.
        const QString first = s->poBox()->itemText(0);
        // Takes three characters from the second one on, in lower case. From AB-1234 that would be
        // "b-1", which a search from the start of the number, or one that minds the case, would
        // not find.
        const QString part = first.mid(1, 3).toLower();
        QTest::keyClicks(s->poBox()->lineEdit(), part);
        QCompleter* completer = s->poBox()->completer();
        QVERIFY(completer->completionCount() > 0);
        QStringList listed;
        // The completer gives out one suggestion at a time: it is moved to each row in turn and
        // the text there is collected.
        for (int i = 0; i < completer->completionCount(); ++i) {
            completer->setCurrentRow(i);
            listed << completer->currentCompletion();
        }
        // The order the text was cut from has to be among the suggestions; on failure the list
        // that was found is printed.
        QVERIFY2(listed.contains(first), qPrintable(listed.join(u',')));
        // The other half of the check: a suggestion without the typed text would mean that the
        // list is not filtered.
        for (const QString& po : listed)
            QVERIFY2(po.contains(part, Qt::CaseInsensitive), qPrintable(po));
        // Removes the typed part before an order is chosen by index.
        s->poBox()->lineEdit()->clear();
        s->poBox()->setCurrentIndex(0);
        QTRY_VERIFY(s->sendButton()->isEnabled());
        QTest::mouseClick(s->sendButton(), Qt::LeftButton);
        QVERIFY(answerCard(QStringLiteral("Yes"), QStringLiteral("the BUYER on PO")));
        // The event goes to the buyer of that order alone, hence one recipient and the singular in
        // the text.
        QVERIFY(answerCard(QStringLiteral("Ok"), QStringLiteral("Delivered to 1 recipient.")));
    }

private:
    // Finds the tile by its name, scrolls to it and clicks its middle. Scrolling comes first
    // because the click needs a position inside the visible part of the list.
    void openTile(QListView* tiles, const QString& name)
    {
        for (int row = 0; row < tiles->model()->rowCount(); ++row) {
            const QModelIndex index = tiles->model()->index(row, 0);
            if (index.data().toString() == name) {
                tiles->scrollTo(index);
                QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {}, tiles->visualRect(index).center());
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no tile ") + name));
    }

    // A blocking GET as the user the token belongs to. It uses its own network manager, so the
    // app's client and session are not involved. The callers pass a path starting with a slash,
    // which is put after the backend's base address.
    Json httpJson(const QString& path, const QString& token)
    {
        QNetworkAccessManager net;
        QNetworkRequest request(QUrl(m_backend->baseUrl().toString() + path));
        request.setRawHeader("apikey", m_backend->publishableKey().toUtf8());
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply* reply = net.get(request);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // Waits only if the reply is not finished yet, as a signal that has already been sent
        // would not come again and the wait would run to its limit.
        if (!reply->isFinished())
            done.wait(kSlowStepMs);
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        // Parses without exceptions: a body that is not JSON gives a discarded value instead of
        // ending the test run.
        return Json::parse(body.toStdString(), nullptr, false);
    }

    // Signs in with the demo password and returns the access token. The result is empty when the
    // reply is not a JSON object or holds no token, so callers can test for that.
    QString tokenOf(const QString& email)
    {
        QNetworkAccessManager net;
        QNetworkRequest request(QUrl(m_backend->baseUrl().toString() + QStringLiteral("/auth/v1/token?grant_type=password")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("apikey", m_backend->publishableKey().toUtf8());
        QNetworkReply* reply = net.post(request, dumpJson(Json{{"email", email}, {"password", kDemoPassword}}));
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait(kSlowStepMs);
        const Json body = Json::parse(reply->readAll().toStdString(), nullptr, false);
        reply->deleteLater();
        return body.is_object() ? fromStd(body.value("access_token", std::string())) : QString();
    }

    // Returns the first visible widget of the type, or null while there is none, so it can be
    // polled after a change of route.
    template <typename T>
    T* screen() const
    {
        for (T* s : m_window->findChildren<T*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }
    ProviderContainer& container() const { return m_root->container(); }
    AppRouter& router() const { return container().read(appRouterProvider); }
    // The editor state the screen works on, taken from the app's own container. The tests use it
    // to see what a click changed, and once to change the device size directly.
    EmailTemplateEditorController& editor() const { return container().read(emailTemplateEditorProvider); }

    // Declared before the window, so it is destroyed after it.
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
    // The admin token for the HTTP checks, fetched once at the start and used by the tests that
    // read templates, orders and the outbox.
    QString m_adminToken;
};

FERROLYN_TEST_MAIN(TestAdminEmailTools)
#include "tst_admin_email_tools.moc"
