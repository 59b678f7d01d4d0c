// The e-mail template editor's widgets: the preview runs no script and loads
// nothing remote, bound fields keep the caret while typing mid-text, the
// "Templates" link asks before dropping unsaved changes, a switch from
// source to blocks asks how, and the top bar's save and send rules.

#include "core/theme/app_theme.h"
#include "features/admin/email/email_template_editor.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/email/email_template_preview.h"
#include "ui/desktop/admin/email/email_template_screen.h"

#include "ui/app_window_tree.h"
#include "support/widget_clicks.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace email_template_screen_test {

// Checks the template editor from both ends: tests type into or click the widgets and read the
// controller's state, or change the state and look at the widgets. ScreenRig makes this possible
// by giving the screen and the test the same ProviderContainer. Questions the screen asks appear
// as modal cards, which openCard() finds and answer() presses. The rig does not show its window,
// so each test calls tree.show() before it touches a widget. A few tests need no screen and call
// the preview, reseed, file name and filter functions directly.
AdminDialogCard* openCard()
{
    return qobject_cast<AdminDialogCard*>(QApplication::activeModalWidget());
}

// Presses the answer labelled `label` of the open card.
bool answer(const QString& label)
{
    AdminDialogCard* card = nullptr;
    // The card may appear some time after the click that asks for it, so this polls for up to 3
    // seconds while events run. The lambda stores the card as it tests for it. On a timeout the
    // false result fails the caller's QVERIFY.
    if (!QTest::qWaitFor([&] { return (card = openCard()) != nullptr; }, 3000))
        return false;
    for (AdminDialogButton* b : card->card()->findChildren<AdminDialogButton*>()) {
        if (b->text() == label) {
            // Returns straight after the click, since the answer may close the card and nothing
            // from its button list should be touched again. Callers wait for the effect
            // themselves.
            QTest::mouseClick(b, Qt::LeftButton);
            return true;
        }
    }
    // A card is open but has no button with exactly this text, so a renamed label shows up as a
    // failure here.
    return false;
}

// Holds one window, one container and the screen that fills the page. The screen is a child of the
// page, so Qt's parent ownership deletes it and the rig must not.
struct ScreenRig {
    AppWindowTree tree{1366, 800};
    ProviderContainer container;
    EmailTemplateScreen* screen = nullptr;
    explicit ScreenRig(int width = 1366, int height = 800) : tree(width, height)
    {
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new EmailTemplateScreen(container, tree.page);
        layout->addWidget(screen);
    }
    // Reads from the container the screen was built with, so changes made here are the ones the
    // screen reacts to.
    EmailTemplateEditorController& editor() { return container.read(emailTemplateEditorProvider); }
};

} // namespace email_template_screen_test

using namespace email_template_screen_test;

// Slots ending in _data supply the rows for the slot of the same name. Tests that need the screen
// build their own ScreenRig, so no template carries over from one to the next; the application's
// palette and style sheet are shared and have to be put back by whoever changes them.
class TstEmailTemplateScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A template with a script, an inline handler, a meta refresh and a remote image.
    void previewRunsAndLoadsNothing()
    {
        const QString html = QStringLiteral(
            "<html><head><meta http-equiv=\"refresh\" content=\"0;url=https://evil.test/\">"
            "<link rel=\"stylesheet\" href=\"https://evil.test/x.css\"></head><body>"
            "<p onclick=\"steal()\">Hello</p><script>document.title='pwned'</script>"
            "<img src=\"https://tracker.test/pixel.png\" alt=\"pixel\"><a href=\"https://evil.test/go\">go</a>"
            "<iframe src=\"https://evil.test/frame\"></iframe></body></html>");
        // The cleaned markup is checked as plain text first, without a widget, so a failure here
        // points at the cleaning and not at the display.
        const QString rendered = emailPreviewDocumentHtml(html);
        QVERIFY(!rendered.contains(QLatin1String("<script"), Qt::CaseInsensitive));
        // The script's body has to go along with its tags, or its code would remain in the mail as
        // readable text.
        QVERIFY(!rendered.contains(QLatin1String("pwned")));
        QVERIFY(!rendered.contains(QLatin1String("onclick")));
        QVERIFY(!rendered.contains(QLatin1String("refresh")));
        QVERIFY(!rendered.contains(QLatin1String("<iframe")));
        QVERIFY(!rendered.contains(QLatin1String("x.css")));

        AppWindowTree tree;
        auto* surface = new EmailTemplatePreviewSurface(tree.page);
        surface->resize(600, 400);
        QVERIFY(tree.show());
        // The surface receives the raw html, not the cleaned string from above, so this also shows
        // that setEmailHtml() does the cleaning on its own.
        surface->setEmailHtml(html);
        QTest::qWait(50);
        QVERIFY(surface->toPlainText().contains(QLatin1String("Hello")));
        QVERIFY(!surface->toPlainText().contains(QLatin1String("pwned")));
        // Being listed as refused shows that the image was asked for and turned down, which a
        // missing picture alone would not prove. The list is printed if the check fails.
        QVERIFY2(surface->refusedResources().contains(QStringLiteral("https://tracker.test/pixel.png")),
                 qPrintable(surface->refusedResources().join(u',')));
        // A link does not navigate.
        const QString before = surface->toPlainText();
        // Calls the navigation directly instead of clicking the link. The text must stay the same
        // and the target must join the refused list.
        surface->setSource(QUrl(QStringLiteral("https://evil.test/go")));
        QCOMPARE(surface->toPlainText(), before);
        QVERIFY(surface->refusedResources().contains(QStringLiteral("https://evil.test/go")));
    }

    // Text without a colour of its own reads dark on the e-mail's white, under the app's dark theme.
    void previewDrawsTheMailInItsOwnColours_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void previewDrawsTheMailInItsOwnColours()
    {
        QFETCH(int, width);
        // The theme is installed on the whole application, so the old palette and style sheet are
        // kept for the end of the test.
        const QPalette appPalette = qApp->palette();
        const QString appSheet = qApp->styleSheet();
        AppTheme::install(*qApp, AppTheme::dark());
        {
            // The rig lives in an inner scope so that its widgets are gone before the
            // application's look is switched back.
            ScreenRig rig(width, width == 1366 ? 768 : 1080);
            QVERIFY(rig.tree.show());
            rig.editor().createBlankSourceTemplate();
            rig.editor().setSourceHtml(QStringLiteral("<html><body style=\"background:#ffffff\">"
                                                      "<p style=\"font-size:28px\">MMMMMMMM</p></body></html>"));
            rig.editor().setViewMode(EmailTemplateViewMode::preview);
            EmailTemplatePreviewSurface* surface = rig.screen->previewPane()->surface();
            QTRY_VERIFY(surface->toPlainText().contains(QLatin1String("MMMM")));
            QTest::qWait(50);
            if (const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR"); !dir.isEmpty())
                rig.tree.window.grab().save(dir + QStringLiteral("/email_preview_%1.png").arg(width));
            const QImage shot = surface->viewport()->grab().toImage();
            // Starts at white and keeps the lowest grey found in the top left 300 by 60 pixels,
            // where the first 28px letters are drawn. The bounds are cut to the image's size so
            // pixel() is never asked for a point outside it.
            int darkest = 255;
            for (int y = 0; y < std::min(shot.height(), 60); ++y)
                for (int x = 0; x < std::min(shot.width(), 300); ++x)
                    darkest = std::min(darkest, qGray(shot.pixel(x, y)));
            // Dark letters bring the minimum close to 0, while the light text of a dark theme on
            // white would leave it high. 80 leaves room for font smoothing.
            QVERIFY2(darkest < 80, qPrintable(QString::number(darkest)));
            QCOMPARE(surface->palette().color(QPalette::Text), QColor(Qt::black));
        }
        // Later tests run in the same QApplication and would otherwise inherit the dark theme.
        qApp->setStyleSheet(appSheet);
        qApp->setPalette(appPalette);
    }

    void reseedKeepsCaret()
    {
        QLineEdit field;
        field.setText(QStringLiteral("Hello World"));
        field.setCursorPosition(5);
        // The same text must not be set again, because QLineEdit::setText() moves the caret to the
        // end: it would jump from 5 to 11.
        reseedLineEdit(&field, QStringLiteral("Hello World"));
        QCOMPARE(field.cursorPosition(), 5);
        reseedLineEdit(&field, QStringLiteral("Other"));
        QCOMPARE(field.text(), QStringLiteral("Other"));
    }

    // Typing in the middle of the name goes through the state and back without garbling.
    void typingMidFieldKeepsText()
    {
        ScreenRig rig;
        QVERIFY(rig.tree.show());
        rig.editor().createBlankBlockTemplate();
        QLineEdit* name = rig.screen->nameField();
        QCOMPARE(name->text(), QStringLiteral("Welcome Template"));
        name->setFocus();
        name->setCursorPosition(7); // after "Welcome"
        // Every key changes the state, which may write back into the field. If that moved the
        // caret to the end after the first key, "New" would land behind "Template". Done right,
        // the caret goes from 7 to 11, four characters further.
        QTest::keyClicks(name, QStringLiteral(" New"));
        QCOMPARE(rig.editor().state().templateName, QStringLiteral("Welcome New Template"));
        QCOMPARE(name->text(), QStringLiteral("Welcome New Template"));
        QCOMPARE(name->cursorPosition(), 11);
    }

    // Loop sample data: a JSON list replaces the collection when the field is
    // left; anything else keeps the collection and the typed text.
    void loopSampleData_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("replaces");
        QTest::newRow("list of objects") << R"([{"name": "Beam"}, {"name": "Plate"}])" << true;
        // An empty list is still a list, so it replaces the collection with nothing and does not
        // count as missing input.
        QTest::newRow("empty list") << "[]" << true;
        // This is valid JSON but not a list, so parsing alone is not enough to accept it; the next
        // row does not parse at all.
        QTest::newRow("object") << R"({"name": "Beam"})" << false;
        QTest::newRow("broken") << R"([{"name": )" << false;
    }
    void loopSampleData()
    {
        QFETCH(QString, typed);
        QFETCH(bool, replaces);
        ScreenRig rig;
        QVERIFY(rig.tree.show());
        // Qt gives widgets keyboard focus only in an active window, and the commit under test
        // depends on the field losing focus.
        rig.tree.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.tree.window));
        EmailTemplate stored;
        stored.id = QStringLiteral("t1");
        stored.displayEvent = QStringLiteral("Lines");
        // The loop over lines is what makes the editor offer a collection of that name with sample
        // data.
        stored.htmlTemplate = QStringLiteral("<html><body>{% for item in lines %}<p>{{ item.name }}</p>{% endfor %}</body></html>");
        rig.editor().loadTemplate(stored);
        // Takes a copy, so the comparison at the end is not affected by what the edit does to the
        // state.
        const std::vector<Json> before = *findEmailTemplateCollection(rig.editor().state().collections, QStringLiteral("lines"));
        QPlainTextEdit* field = nullptr;
        // The field is looked up again on each try, since it may not exist yet right after the
        // template is loaded.
        QTRY_VERIFY((field = rig.screen->collectionField(QStringLiteral("lines"))) && field->isVisible());
        // Both sides are compared as parsed JSON, so indentation and spacing in the field do not
        // matter.
        QCOMPARE(Json::parse(field->toPlainText().toStdString()), Json(before));
        field->setFocus();
        // With everything selected, the first key replaces the old sample data instead of adding
        // to it.
        field->selectAll();
        QTest::keyClicks(field, typed);
        rig.screen->nameField()->setFocus(); // leaving the field commits it
        QTRY_VERIFY(!field->hasFocus());
        const std::vector<Json> after = *findEmailTemplateCollection(rig.editor().state().collections, QStringLiteral("lines"));
        QCOMPARE(field->toPlainText(), typed);
        if (replaces) {
            const Json list = Json::parse(typed.toStdString());
            QCOMPARE(Json(after), list);
            // An empty list gives the loop nothing to render, so the output is searched just for
            // the row that has a Plate.
            if (!list.empty())
                QVERIFY(rig.editor().state().effectiveHtml(true).contains(QLatin1String("<p>Plate</p>")));
        } else {
            QCOMPARE(Json(after), Json(before));
        }
        // The typed text stays while the loop leaves the source and comes back.
        rig.editor().setSourceHtml(QStringLiteral("<html><body>none</body></html>"));
        rig.editor().setSourceHtml(stored.htmlTemplate);
        // Compares pointers: the very same field must come back, not a new one filled with similar
        // text.
        QCOMPARE(rig.screen->collectionField(QStringLiteral("lines")), field);
        QCOMPARE(field->toPlainText(), typed);
    }

    void noLoopsSaysSo()
    {
        ScreenRig rig;
        QVERIFY(rig.tree.show());
        rig.editor().createBlankSourceTemplate();
        auto* panel = rig.screen->findChild<QWidget*>(QStringLiteral("emailCollectionsPanel"));
        QVERIFY(panel);
        bool said = false;
        // The label must be visible as well as present, since a hidden one would tell the user
        // nothing.
        for (QLabel* l : panel->findChildren<QLabel*>())
            said = said || (l->text() == QStringLiteral("No collections detected") && l->isVisible());
        QVERIFY(said);
    }

    void templatesLinkAsksWhenDirty()
    {
        ScreenRig rig;
        QVERIFY(rig.tree.show());
        auto* link = rig.screen->findChild<QPushButton*>(QStringLiteral("emailTemplatesLink"));
        QVERIFY(link);
        rig.editor().createBlankSourceTemplate();
        // One typed character is enough to make the template dirty, and with it the link has to
        // ask.
        QTest::keyClicks(rig.screen->subjectField(), QStringLiteral("!"));
        QVERIFY(rig.editor().state().isDirty);
        // The click has to return while the card is still open, because the answer is given by the
        // next statement. A question that blocked inside the click would never reach it.
        QTest::mouseClick(link, Qt::LeftButton);
        QVERIFY(answer(QStringLiteral("Keep Editing")));
        QTRY_VERIFY(!openCard());
        // Keeping on editing closes the card and leaves the template as it was, so the second
        // click can ask again.
        QVERIFY(rig.editor().state().hasContent());
        QTest::mouseClick(link, Qt::LeftButton);
        QVERIFY(answer(QStringLiteral("Discard")));
        QTRY_VERIFY(!rig.editor().state().hasContent());
        // Once the content is dropped, the screen shows the template picker again.
        QCOMPARE(rig.screen->content()->currentWidget(), rig.screen->picker());
        // A clean template goes back at once.
        rig.editor().createBlankSourceTemplate();
        QTest::mouseClick(link, Qt::LeftButton);
        QTRY_VERIFY(!rig.editor().state().hasContent());
        QVERIFY(!openCard());
    }

    void sourceToBlocksAsks_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("blocks");
        // The blank source template gives one block when kept whole and two when converted, so the
        // count tells which path was taken.
        QTest::newRow("keep whole") << "Keep as One HTML Block" << 1;
        QTest::newRow("convert") << "Convert to Blocks" << 2;
    }
    void sourceToBlocksAsks()
    {
        QFETCH(QString, choice);
        QFETCH(int, blocks);
        ScreenRig rig;
        QVERIFY(rig.tree.show());
        rig.editor().createBlankSourceTemplate();
        auto* blockMode = rig.screen->findChild<QPushButton*>(QStringLiteral("emailBlockMode"));
        QTest::mouseClick(blockMode, Qt::LeftButton);
        // The click alone must not switch the mode; it stays at source until the card is answered.
        QCOMPARE(rig.editor().state().editorMode, EmailTemplateEditorMode::source);
        QVERIFY(answer(choice));
        QTRY_COMPARE(rig.editor().state().editorMode, EmailTemplateEditorMode::block);
        QCOMPARE(int(rig.editor().state().blocks.size()), blocks);
    }

    // In source mode an HTML error disables save and send and shows the badge.
    void htmlErrorsBlockSaveAndSend()
    {
        ScreenRig rig;
        QVERIFY(rig.tree.show());
        rig.editor().createBlankSourceTemplate();
        // A new template has no changes yet, so save starts disabled for a reason other than
        // errors, as the tooltip shows.
        QVERIFY(!rig.screen->saveButton()->isEnabled());
        QCOMPARE(rig.screen->saveButton()->toolTip(), QStringLiteral("No changes to save"));
        QPlainTextEdit* text = rig.screen->sourceEditor()->textEdit();
        text->moveCursor(QTextCursor::End);
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClicks(text, QStringLiteral("<div>"));
        // Validates at once, so the error count below does not depend on when the editor would
        // check by itself.
        rig.screen->sourceEditor()->validateNow();
        QCOMPARE(rig.editor().state().htmlErrorCount, 1);
        // The text has changed by now, so the missing changes no longer explain the disabled
        // button; the new tooltip confirms that the error does.
        QVERIFY(!rig.screen->saveButton()->isEnabled());
        QVERIFY(!rig.screen->sendButton()->isEnabled());
        QCOMPARE(rig.screen->saveButton()->toolTip(), QStringLiteral("Fix HTML error(s) before saving"));
        QVERIFY(rig.screen->findChild<QLabel*>(QStringLiteral("emailErrorBadge"))->isVisible());
        // The caret still stands behind the open tag, so this closes it. The errors fall to 0 and
        // the remaining edit makes save available.
        QTest::keyClicks(text, QStringLiteral("</div>"));
        rig.screen->sourceEditor()->validateNow();
        QCOMPARE(rig.editor().state().htmlErrorCount, 0);
        QVERIFY(rig.screen->saveButton()->isEnabled());
    }

    void exportFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        // The outer spaces, the colon and the question mark go, the inner space stays, and .html
        // is added.
        QTest::newRow("trimmed and cleaned") << "  Order: shipped?  " << "Order shipped.html";
        // Nothing usable is left of this name, so a fixed name is used instead of a bare
        // extension.
        QTest::newRow("nothing left") << " :?*| " << "template.html";
    }
    void exportFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QCOMPARE(emailTemplateExportFileName(name), file);
    }

    void pickerFilter()
    {
        std::vector<EmailTemplate> list(3);
        list[0].displayEvent = QStringLiteral("Order Shipped");
        list[1].displayEvent = QStringLiteral("Welcome");
        list[1].event = QStringLiteral("ORDER_WELCOME");
        list[2].displayEvent = QStringLiteral("Invoice");
        // The filter returns positions in the list and ignores case. Entry 0 matches by its
        // displayEvent and entry 1 by its event, ORDER_WELCOME. The extra parentheses keep the
        // macro from splitting the list at its comma.
        QCOMPARE(filterEmailTemplates(list, QStringLiteral("ORDER")), (std::vector<int>{0, 1}));
        QCOMPARE(filterEmailTemplates(list, QString()), (std::vector<int>{0, 1, 2}));
        // The query is not trimmed: "Invoice" contains no leading space, so " invoice" finds
        // nothing.
        QCOMPARE(filterEmailTemplates(list, QStringLiteral(" invoice")), std::vector<int>{});
    }
};

FERROLYN_TEST_MAIN(TstEmailTemplateScreen)
#include "tst_email_template_screen.moc"
