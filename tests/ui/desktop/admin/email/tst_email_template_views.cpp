// The e-mail template editor's send-test dialog (its recipients rules and the
// template and subject it names), the preview's desktop card and phone frame
// on the e-mail's background, the HTML view's Copy, the variables' plain
// labels and remove buttons, and the source editor's line-number gutter with
// its issue markers.

#include "core/theme/app_theme.h"
#include "features/admin/email/email_template_editor.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/email/email_template_preview.h"
#include "ui/desktop/admin/email/email_template_screen.h"
#include "ui/desktop/primitives/snack_bar.h"

#include "ui/app_window_tree.h"
#include "ui/responsive/ui_scale.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace email_template_views_test {

// One window with the e-mail screen filling its page. The tree is built first because the screen
// takes tree.page as its parent, and that parent owns it. Showing the window is left to each test.
struct ViewsRig {
    AppWindowTree tree;
    ProviderContainer container;
    EmailTemplateScreen* screen = nullptr;
    explicit ViewsRig(int width = 1366, int height = 800) : tree(width, height)
    {
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new EmailTemplateScreen(container, tree.page);
        layout->addWidget(screen);
    }
    // Reads the controller from the container the screen was given, so changes made here reach the
    // screen under test.
    EmailTemplateEditorController& editor() { return container.read(emailTemplateEditorProvider); }
};

// Returns the send-test dialog only while it is the active modal window, otherwise null. The tests
// use it both to wait for the dialog and to prove that a refused send left it open.
AdminDialogCard* sendTestCard()
{
    auto* card = qobject_cast<AdminDialogCard*>(QApplication::activeModalWidget());
    return card && card->objectName() == QLatin1String("emailSendTestDialog") ? card : nullptr;
}

// A label that isn't found gives "<missing>", so a comparison fails with readable text instead of
// a crash on a null pointer.
QString labelText(QWidget* root, const QString& name)
{
    auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<missing>");
}

// Searches all descendants and skips hidden ones, so a widget of the same name in a view that is
// not showing is never returned. Null means that none is visible at this moment.
template <typename T>
T* shownChild(QWidget* root, const QString& name)
{
    for (T* w : root->findChildren<T*>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

// Looks for the exact text in any visible label, for captions that the test doesn't find by object
// name.
bool showsLabel(QWidget* root, const QString& text)
{
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->text() == text && l->isVisible())
            return true;
    return false;
}

} // namespace email_template_views_test

using namespace email_template_views_test;

// Apart from the recipients rules, which are tested as a plain function, each test builds its own
// ViewsRig, so no editor state passes from one to the next.
class TstEmailTemplateViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void sendTestRecipients_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("valid");
        QTest::addColumn<QString>("error");
        // Text of blanks alone counts as nothing entered. Commas alone, in a later row, do count
        // as text but leave no piece to check, and so get the other message with "valid" in it.
        QTest::newRow("blank") << "   " << QStringList{} << "Please enter at least one email address.";
        // The text splits at commas into a good piece, a blank one and "ridge". The blank one is
        // dropped, "ridge" is refused, and the good one is not returned either: one bad piece
        // empties the valid list.
        QTest::newRow("one bad, empty piece ignored")
            << "ann@ridge.test, , ridge" << QStringList{} << "Invalid email: ridge";
        // Two bad pieces switch the message to the plural and are listed in typed order. The
        // second shows that a domain without a dot is refused.
        QTest::newRow("two bad") << "ann, bob@x" << QStringList{} << "Invalid emails: ann, bob@x";
        QTest::newRow("only commas") << " , ,," << QStringList{} << "Please enter at least one valid email address.";
        QTest::newRow("blank inside") << "ann lee@ridge.test" << QStringList{} << "Invalid email: ann lee@ridge.test";
        // Only commas split, so the whole text is one piece and the message stays in the singular.
        QTest::newRow("a semicolon is no separator")
            << "ann@ridge.test; bob@ridge.test" << QStringList{} << "Invalid email: ann@ridge.test; bob@ridge.test";
        // Blanks around a piece are trimmed, and the result keeps the typed order instead of being
        // sorted.
        QTest::newRow("two good, in order") << " bob@ridge.test ,ann@ridge.test"
                                            << QStringList{QStringLiteral("bob@ridge.test"), QStringLiteral("ann@ridge.test")}
                                            << QString();
    }
    void sendTestRecipients()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, valid);
        QFETCH(QString, error);
        const EmailSendTestRecipients got = readSendTestRecipients(text);
        QCOMPARE(QStringList(got.valid.begin(), got.valid.end()), valid);
        // No error is an unset optional, which is read here as the empty string of the table's
        // last row.
        QCOMPARE(got.error.value_or(QString()), error);
    }

    // The dialog names the template and the subject as it will be sent,
    // "(no subject)" when that is empty; Send waits for text; a bad address
    // is said under the field until the text changes.
    void sendTestDialog_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << QString() << "(no subject)";
        // firstName has a default, so its value "Nora" goes in; po has none, so its name is shown
        // in square brackets.
        QTest::newRow("variables resolved") << "Hi {{firstName}}, {{po}}" << "Hi Nora, [po]";
    }
    void sendTestDialog()
    {
        QFETCH(QString, subject);
        QFETCH(QString, shown);
        ViewsRig rig;
        QVERIFY(rig.tree.show());
        rig.editor().createBlankSourceTemplate();
        // The name carries tags on purpose: the dialog has to show them as characters, not as bold
        // text.
        rig.editor().setTemplateName(QStringLiteral("Order <b>Shipped</b>"));
        rig.editor().setSubjectLine(subject);
        // The variable is added before its default is set, since the default is stored under its
        // name. po is left without one for the bracket case.
        rig.editor().addVariable(QStringLiteral("firstName"));
        rig.editor().updateVariableDefault(QStringLiteral("firstName"), QStringLiteral("Nora"));
        rig.editor().addVariable(QStringLiteral("po"));
        QTRY_VERIFY(rig.screen->sendButton()->isEnabled());
        QTest::mouseClick(rig.screen->sendButton(), Qt::LeftButton);
        AdminDialogCard* card = nullptr;
        // The test goes on while the dialog is open, so opening it must not block the click. The
        // lambda stores the card as soon as it is the active modal window.
        QVERIFY(QTest::qWaitFor([&] { return (card = sendTestCard()) != nullptr; }));
        QCOMPARE(labelText(card, QStringLiteral("emailSendTestTemplate")), QStringLiteral("Order <b>Shipped</b>"));
        // The text alone would compare equal even if the label rendered the tags, so the format is
        // checked too.
        QCOMPARE(card->findChild<QLabel*>(QStringLiteral("emailSendTestTemplate"))->textFormat(), Qt::PlainText);
        QCOMPARE(labelText(card, QStringLiteral("emailSendTestSubject")), shown);
        QVERIFY(showsLabel(card, QStringLiteral("Recipient(s)")));
        QVERIFY(showsLabel(card, QStringLiteral("Separate multiple email addresses with commas")));
        auto* field = card->findChild<QLineEdit*>(QStringLiteral("emailSendTestRecipients"));
        auto* send = card->findChild<QPushButton*>(QStringLiteral("emailSendTestSubmit"));
        QCOMPARE(send->text(), QStringLiteral("Send Email"));
        QVERIFY(!send->isEnabled());
        QTest::keyClicks(field, QStringLiteral("  "));
        // Two blanks are not enough to enable Send, so the button looks at the trimmed text.
        QVERIFY(!send->isEnabled());
        // Enter runs the checks on any text.
        QTest::keyClick(field, Qt::Key_Return);
        // The Enter key reaches the recipients check even though the button is still disabled, and
        // the message is the one for blank text.
        QCOMPARE(labelText(card, QStringLiteral("emailSendTestErrorText")), QStringLiteral("Please enter at least one email address."));
        QVERIFY(card->findChild<QWidget*>(QStringLiteral("emailSendTestError"))->isVisible());
        QVERIFY(sendTestCard());
        // The keys are added after the two blanks already in the field, which trimming removes
        // again. The error from the Enter key has to vanish with this edit.
        QTest::keyClicks(field, QStringLiteral("ann@ridge.test, ridge"));
        QVERIFY(!card->findChild<QWidget*>(QStringLiteral("emailSendTestError"))->isVisible());
        QVERIFY(send->isEnabled());
        QTest::mouseClick(send, Qt::LeftButton);
        // Send is enabled by any text that isn't blank; whether the addresses are good is decided
        // only on the press. The dialog then stays open so that the text can be corrected.
        QCOMPARE(labelText(card, QStringLiteral("emailSendTestErrorText")), QStringLiteral("Invalid email: ridge"));
        QVERIFY(sendTestCard());
        // Gives the layout time to make room for the error line before heights are measured.
        QTest::qWait(50);
        // The card grows to hold the error line; the summary keeps its height.
        auto* summary = card->findChild<QWidget*>(QStringLiteral("emailSendTestSummary"));
        QVERIFY(summary->height() >= summary->sizeHint().height());
        // The row's tag goes into the file name with its blanks turned into underscores, as in
        // "variables_resolved", so the rows don't overwrite each other's picture.
        if (const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR"); !dir.isEmpty())
            card->grab().save(dir + QStringLiteral("/email_send_test_%1.png").arg(QTest::currentDataTag()).replace(u' ', u'_'));
        // Closes the dialog before the rig goes, so the next row cannot find this one as the
        // active modal window.
        card->reject();
    }

    // The preview sits on the e-mail background setting (white when it is no
    // colour); "Mobile view" shows the phone frame, whose lower part a short
    // pane reaches by scrolling.
    void previewCardAndPhone()
    {
        // A window 700 high is shorter than the phone frame of 828, which forces the scroll bar
        // checked further down.
        ViewsRig rig(1366, 700);
        QVERIFY(rig.tree.show());
        rig.editor().createBlankSourceTemplate();
        rig.editor().setViewMode(EmailTemplateViewMode::preview);
        EmailTemplatePreviewPane* pane = rig.screen->previewPane();
        for (const auto& [setting, expected] : {std::pair{QStringLiteral("#FFEECC"), QColor(0xFF, 0xEE, 0xCC)},
                                                std::pair{QStringLiteral("not-a-colour"), QColor(Qt::white)}}) {
            // setBlockSettings() takes a function from the old settings to the new ones, so only
            // the background changes. The value gets a name of its own in the capture because
            // C++17 lambdas cannot capture a structured binding directly.
            rig.editor().setBlockSettings([value = setting](const EmailBlockSettings& s) {
                EmailBlockSettings next = s;
                next.emailBackgroundColor = value;
                return next;
            });
            // Brings the pane up to date before it is read, so the checks don't depend on when it
            // would refresh by itself.
            pane->refreshNow();
            QCOMPARE(pane->background(), expected);
            // Base is the palette colour a text view fills its background with, so this checks
            // what is painted and not only what the pane reports.
            QCOMPARE(pane->surface()->palette().color(QPalette::Base), expected);
        }
        QVERIFY(pane->surface()->isVisibleTo(pane->desktopCard()));
        QCOMPARE(pane->desktopButton()->toolTip(), QStringLiteral("Desktop view"));
        QCOMPARE(pane->mobileButton()->toolTip(), QStringLiteral("Mobile view"));
        QTest::mouseClick(pane->mobileButton(), Qt::LeftButton);
        // The button changes the editor's state, and the pane then takes the device from there.
        QCOMPARE(rig.editor().state().deviceSize, EmailTemplateDeviceSize::mobile);
        pane->refreshNow();
        // The frame is the screen plus a rim of 8 on each side: 375 + 16 = 391 and 812 + 16 = 828.
        // That is also why the screen starts at (8, 8).
        QCOMPARE(pane->phoneFrame()->size(), QSize(391, 828));
        QCOMPARE(pane->phoneScreen()->size(), QSize(375, 812));
        QCOMPARE(pane->phoneScreen()->mapTo(pane->phoneFrame(), QPoint(0, 0)), QPoint(8, 8));
        // There is a single e-mail surface, which moves between the desktop card and the phone
        // screen. Code that holds on to its parent must expect it to change with the device.
        QCOMPARE(pane->surface()->parentWidget(), pane->phoneScreen());
        QVERIFY(pane->phoneScreen()->isVisible());
        // The scroll range is known only after layout, hence the wait. The next line makes sure
        // that the phone opens at its top.
        QTRY_VERIFY(pane->phoneScroll()->verticalScrollBar()->maximum() > 0);
        QCOMPARE(pane->phoneScroll()->verticalScrollBar()->value(), 0);
        if (const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR"); !dir.isEmpty())
            rig.tree.window.grab().save(dir + QStringLiteral("/email_preview_phone.png"));
        QTest::mouseClick(pane->desktopButton(), Qt::LeftButton);
        pane->refreshNow();
        // Going back must return the surface to the desktop card, or the card would be left empty.
        QVERIFY(pane->surface()->isVisibleTo(pane->desktopCard()));
    }

    // The bar and the inset follow the UI scale; the box inside the inset is
    // exactly the room left (at scale 1: the pane below the bar less 20 all
    // round), and the e-mail and the phone keep their own pixel sizes at any
    // scale. Window widths 1969, 3000 and 1200 give scales 1, about 1.16 and
    // below 0.9 (the screen's least width keeps the last above 1200).
    void previewBoxFollowsScale()
    {
        // What one window width gave: its scale factor and the widths of the two text lines. The
        // entries are compared after the loop, when all three are known.
        struct Seen {
            double factor;
            qreal headingWidth;
            qreal textWidth;
        };
        std::vector<Seen> seen;
        for (const int width : {1969, 3000, 1200}) {
            // A new window for each width, so nothing is carried over from the phone view that the
            // previous pass ended in.
            ViewsRig rig(width, 760);
            QVERIFY(rig.tree.show());
            rig.editor().createBlankSourceTemplate();
            // One line with its own font size and one with the default, both short enough not to
            // wrap. Their widths then depend on the font alone and would show any scaling of the
            // e-mail.
            rig.editor().setSourceHtml(QStringLiteral("<p style=\"font-size:22px\">Plate S355 ready</p><p>Ridge Steel order update</p>"));
            rig.editor().setViewMode(EmailTemplateViewMode::preview);
            EmailTemplatePreviewPane* pane = rig.screen->previewPane();
            pane->refreshNow();
            QTest::qWait(20);
            const double f = rig.tree.scale->factor();
            // Expected sizes go through the same rounding helper as the interface, so odd factors
            // don't cause differences of one pixel.
            const auto px = [f](double units) { return scaledPx(units, f); };
            const QString at = QStringLiteral("at width %1").arg(width);
            QVERIFY2(pane->desktopButton()->size() == QSize(px(36), px(32)), qPrintable(at));
            auto* bar = pane->findChild<QWidget*>(QStringLiteral("emailPreviewDeviceBar"));
            // QRect::bottom() is the last row inside the rectangle, so the free room starts one
            // below it. Its height is what the bar leaves of the pane.
            const QRect room(0, bar->geometry().bottom() + 1, pane->width(), pane->height() - bar->height());
            const auto boxIn = [pane](QWidget* box) { return QRect(box->mapTo(pane, QPoint(0, 0)), box->size()); };
            // Each edge moves inward by the scaled 20, so at scale 1 the box is 40 smaller than
            // the room in both directions.
            QCOMPARE(boxIn(pane->previewBox()), room.adjusted(px(20), px(20), -px(20), -px(20)));
            QTextDocument* doc = pane->surface()->document();
            const QTextBlock last = doc->lastBlock();
            QTextLayout* text = last.layout();
            // A wrapped line would measure the box instead of the font, so the text must lie on
            // one line. The heading is held to the same rule below.
            QVERIFY2(text && text->lineCount() == 1, qPrintable(at));
            const QTextBlock heading = doc->find(QStringLiteral("Plate S355 ready")).block();
            QVERIFY2(heading.layout() && heading.layout()->lineCount() == 1, qPrintable(at));
            // The natural width is that of the text itself, whatever width the layout offers, so
            // different windows can be compared.
            seen.push_back({f, heading.layout()->lineAt(0).naturalTextWidth(), text->lineAt(0).naturalTextWidth()});

            QTest::mouseClick(pane->mobileButton(), Qt::LeftButton);
            pane->refreshNow();
            // In the phone view the pane's box is the scroll area, and it keeps the same inset on
            // the left and right.
            QCOMPARE(pane->previewBox(), static_cast<QWidget*>(pane->phoneScroll()));
            QCOMPARE(boxIn(pane->phoneScroll()).width(), room.width() - 2 * px(20));
            QCOMPARE(pane->phoneFrame()->size(), QSize(391, 828));
            QCOMPARE(pane->phoneScreen()->size(), QSize(375, 812));
            if (const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR"); !dir.isEmpty()) {
                QTest::qWait(100);
                rig.tree.window.grab().save(dir + QStringLiteral("/email_preview_phone_w%1.png").arg(width));
                // The pictures are taken phone first, so the pane is switched back for the desktop
                // one. The waits let it repaint before each grab.
                QTest::mouseClick(pane->desktopButton(), Qt::LeftButton);
                pane->refreshNow();
                QTest::qWait(100);
                rig.tree.window.grab().save(dir + QStringLiteral("/email_preview_desktop_w%1.png").arg(width));
            }
        }
        QCOMPARE(seen[0].factor, 1.0);
        // The bounds prove that the windows really had different scales. Without that, the equal
        // widths below would say nothing.
        QVERIFY2(seen[1].factor > 1.1 && seen[2].factor < 0.9,
                 qPrintable(QStringLiteral("%1 %2").arg(seen[1].factor).arg(seen[2].factor)));
        for (const Seen& s : seen) {
            // The first entry was measured at scale 1 and serves as the reference for the others.
            QCOMPARE(s.headingWidth, seen[0].headingWidth);
            QCOMPARE(s.textWidth, seen[0].textWidth);
        }
    }

    // "Copy" puts exactly the shown HTML on the clipboard and says so.
    void htmlViewCopies()
    {
        ViewsRig rig;
        QVERIFY(rig.tree.show());
        rig.editor().createBlankSourceTemplate();
        // Holds a condition and a placeholder, both of which must come through unresolved in the
        // view and on the clipboard.
        const QString html = QStringLiteral("<html><body>{% if vip %}<p>Hi {{firstName}}</p>{% endif %}</body></html>");
        rig.editor().setSourceHtml(html);
        rig.editor().setViewMode(EmailTemplateViewMode::html);
        QTRY_VERIFY(rig.screen->htmlCopyButton()->isVisible());
        QCOMPARE(rig.screen->htmlView()->toPlainText(), html);
        // Emptied first, so text left there by something else cannot pass for a successful copy.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(rig.screen->htmlCopyButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), html);
        SnackBar* snack = SnackBar::current(rig.screen->htmlView());
        QVERIFY(snack);
        QCOMPARE(snack->text(), QStringLiteral("Copied to clipboard"));
    }

    // A variable's label is its name as written, never read as markup; its
    // remove button takes it out of the list.
    void variablesArePlainAndRemovable()
    {
        ViewsRig rig;
        QVERIFY(rig.tree.show());
        rig.editor().createBlankSourceTemplate();
        rig.editor().addVariable(QStringLiteral("<img src=x>name"));
        rig.editor().addVariable(QStringLiteral("po"));
        QLabel* label = nullptr;
        // The assignment sits inside the condition, so every retry searches again until the row is
        // built and visible. The object name contains the variable's name unchanged, tags
        // included.
        QTRY_VERIFY((label = shownChild<QLabel>(rig.screen, QStringLiteral("emailVarLabel_<img src=x>name"))) != nullptr);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), QStringLiteral("{{<img src=x>name}}"));
        QToolButton* remove = nullptr;
        QTRY_VERIFY((remove = shownChild<QToolButton>(rig.screen, QStringLiteral("emailVarRemove_po"))) != nullptr);
        // Reads the list afresh on every call, so it can be compared before and after an edit.
        const auto names = [&rig] {
            QStringList out;
            for (const EmailTemplateVariable& v : rig.editor().state().variables)
                out << v.name;
            return out;
        };
        const QStringList before = names();
        QTest::mouseClick(remove, Qt::LeftButton);
        // The expectation starts from the list as it was, so variables that a blank template may
        // bring along don't matter. Only po may go, and the rest keeps its order.
        QStringList expected = before;
        expected.removeAll(QStringLiteral("po"));
        QCOMPARE(names(), expected);
        QVERIFY(names().contains(QStringLiteral("<img src=x>name")));
        // The list changes at once, but the row may leave the screen later, so this check waits.
        QTRY_VERIFY(!shownChild<QToolButton>(rig.screen, QStringLiteral("emailVarRemove_po")));
        // Adding empties the name field, also when nothing was added.
        QLineEdit* add = nullptr;
        QTRY_VERIFY((add = shownChild<QLineEdit>(rig.screen, QStringLiteral("emailVarAdd"))) != nullptr);
        // A name of blanks alone must not become a variable, while the field is still emptied.
        QTest::keyClicks(add, QStringLiteral("   "));
        QTest::keyClick(add, Qt::Key_Return);
        QCOMPARE(add->text(), QString());
        QCOMPARE(names(), expected);
    }

    // Line numbers run down the gutter; a line with an HTML issue carries a
    // marker, which goes once the issue is fixed.
    void gutterNumbersAndMarksIssues()
    {
        ViewsRig rig;
        QVERIFY(rig.tree.show());
        rig.editor().createBlankSourceTemplate();
        // The div on the third line is never closed, which gives the checker an issue to report.
        rig.editor().setSourceHtml(QStringLiteral("<html>\n<body>\n<div>\n</body>\n</html>"));
        EmailSourceTextEdit* text = rig.screen->sourceEditor()->textEdit();
        // The text must have reached the widget before the check is run, or the old text would be
        // checked.
        QTRY_COMPARE(text->toPlainText(), rig.editor().state().sourceHtml);
        rig.screen->sourceEditor()->validateNow();
        QVERIFY(!text->issueLines().isEmpty());
        QCOMPARE(text->gutter()->width(), EmailSourceTextEdit::kGutterWidth);
        // The text area has to begin to the right of the gutter, or the numbers would cover the
        // start of the lines.
        QVERIFY(text->viewport()->x() >= EmailSourceTextEdit::kGutterWidth);
        // Issue lines are block numbers counted from 0, as the document lookup below uses them.
        const int marked = text->issueLines().first();
        // The gutter is painted into an image so that its pixels can be read. The inner braces end
        // the painter before that happens.
        QImage shot(text->gutter()->size(), QImage::Format_ARGB32);
        {
            QPainter p(&shot);
            text->paintGutter(p, shot.rect());
        }
        // Gives the middle of a line in the viewport's coordinates, and the same height is then
        // read in the gutter image.
        const auto lineTop = [text](int line) {
            return int(text->cursorRect(QTextCursor(text->document()->findBlockByNumber(line))).center().y());
        };
        // Tries the first 20 pixels of a row for one that is strongly red and low in green. A
        // loose range copes with smoothed edges and does not tie the test to one exact shade.
        const auto reddish = [&shot](int y) {
            for (int x = 0; x < 20; ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 120)
                    return true;
            }
            return false;
        };
        if (const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR"); !dir.isEmpty())
            rig.tree.window.grab().save(dir + QStringLiteral("/email_source_gutter.png"));
        QVERIFY(reddish(lineTop(marked)));
        const int clean = marked == 0 ? 1 : 0;
        QVERIFY(!reddish(lineTop(clean)));
        // Line numbers are drawn at the right of the gutter.
        bool numbered = false;
        // Any pixel in the right half that differs from the corner pixel, taken as the background,
        // counts as part of a number.
        for (int x = EmailSourceTextEdit::kGutterWidth / 2; x < shot.width(); ++x)
            numbered = numbered || shot.pixelColor(x, lineTop(clean)) != shot.pixelColor(0, 0);
        QVERIFY(numbered);
        // Closing the div leaves the line count at five, so the marker must go because the issue
        // is gone, not because the line is.
        rig.editor().setSourceHtml(QStringLiteral("<html>\n<body>\n<div></div>\n</body>\n</html>"));
        QTRY_COMPARE(text->toPlainText(), rig.editor().state().sourceHtml);
        rig.screen->sourceEditor()->validateNow();
        QVERIFY(text->issueLines().isEmpty());
    }
};

FERROLYN_TEST_MAIN(TstEmailTemplateViews)
#include "tst_email_template_views.moc"
