// The share-by-e-mail window driven through its widgets in the app's window
// tree: the send rule, what SEND hands over, the recipients box (pills,
// separators, keys, the cap), the message toolbar and emoji picker, Escape,
// the product rows, the success view and the price panel's single send.

#include "core/theme/app_theme.h"
#include "support/widget_clicks.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/instant_price_search/share_pricing_panel.h"
#include "ui/desktop/share/share_email_window.h"
#include "ui/desktop/share/share_message_editor.h"
#include "ui/desktop/share/share_recipients_input.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::AppWindowTree;

// The data tables store the mode as a meta type in their columns, so the enum is registered here.
// The macro specialises a Qt template, which is why it stands outside every namespace and ahead of
// the first addColumn<ShareEmailMode>.
Q_DECLARE_METATYPE(ShareEmailMode)

namespace {

// Builds a product with a fixed unit and id, so two calls with the same arguments give equal
// values and a sent list can be compared with a freshly built one. With the defaults a row shows
// the price as $12.50 and the unit as PER CWT.
ShareProduct product(const QString& description, double price = 12.5, int decimals = 2)
{
    ShareProduct p;
    p.description = description;
    p.price = price;
    p.unitLabel = QStringLiteral("cwt");
    p.productId = QStringLiteral("202");
    p.decimals = decimals;
    return p;
}

// One window in a fresh window tree, plus a record of each callback it makes. The callbacks
// capture this, so a rig has to stay where it was built and must not be copied or moved.
struct WindowRig {
    AppWindowTree tree;
    ShareEmailWindow* window = nullptr;
    QList<ShareSubmission> sent;
    int closed = 0;
    int emojiPressed = 0;

    // Takes the inputs by value and fills in the callbacks before moving them into the window.
    // onSend and onClose are overwritten whatever the caller passed. The window is parented to the
    // tree's page, which owns it, so the rig never deletes it.
    explicit WindowRig(ShareEmailWindowInputs in = {}, int width = 1366) : tree(width, 900)
    {
        in.onSend = [this](const ShareSubmission& s) { sent << s; };
        in.onClose = [this] { ++closed; };
        // A caller's own emoji callback is kept, and in that case emojiPressed stays at 0.
        if (!in.onEmojiPressed)
            in.onEmojiPressed = [this] { ++emojiPressed; };
        auto* column = new QVBoxLayout(tree.page);
        column->setAlignment(Qt::AlignTop | Qt::AlignRight);
        window = new ShareEmailWindow(std::move(in), tree.page);
        window->setFixedWidth(tree.scale->px(420));
        column->addWidget(window, 0, Qt::AlignRight | Qt::AlignTop);
    }
    // Tests call this before they click or type, since focus and mouse events need a shown window.
    bool show() { return tree.show(); }
    ShareRecipientsInput* box() const { return window->recipientsInput(); }
    QLineEdit* entry() const { return box()->entry(); }

    // Sends real key events instead of setting the text, so the entry's own handling of
    // separators, spaces and Return takes part. With enter false the text is left in the entry
    // unless a typed separator commits it.
    void typeRecipient(const QString& text, bool enter = true)
    {
        entry()->setFocus();
        QTest::keyClicks(entry(), text);
        if (enter)
            QTest::keyClick(entry(), Qt::Key_Return);
    }
};

// Inputs for pricing mode with one product by default. Pricing refuses to send without a product,
// so with the default list the send button depends on the recipients alone.
ShareEmailWindowInputs pricingWith(QStringList recipients = {}, QList<ShareProduct> products = {product("A")})
{
    ShareEmailWindowInputs in;
    in.mode = ShareEmailMode::pricing;
    in.initialRecipients = std::move(recipients);
    in.products = std::move(products);
    return in;
}

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data fills the table
// that its namesake reads row by row. Tests build their own window, so none depends on what
// another left behind.
class TestShareEmailWindow : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test, so that every window is built with the dark theme already
    // installed.
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    // Four rows for each of the three modes, twelve in all. A recipient and the caller's canSubmit
    // are needed in every mode; products matter only for pricing.
    void sendRule_data()
    {
        QTest::addColumn<ShareEmailMode>("mode");
        QTest::addColumn<bool>("withRecipient");
        QTest::addColumn<bool>("withProducts");
        QTest::addColumn<bool>("canSubmit");
        QTest::addColumn<bool>("enabled");
        for (ShareEmailMode mode : {ShareEmailMode::pricing, ShareEmailMode::quote, ShareEmailMode::invite}) {
            const QByteArray name = mode == ShareEmailMode::pricing ? "pricing" : mode == ShareEmailMode::quote ? "quote" : "invite";
            QTest::addRow("%s: no recipient", name.constData()) << mode << false << true << true << false;
            QTest::addRow("%s: caller holds the send", name.constData()) << mode << true << true << false << false;
            QTest::addRow("%s: recipient, allowed", name.constData()) << mode << true << true << true << true;
            // The one case where the modes differ: with a recipient but no product, pricing stays
            // disabled while quote and invite can still send.
            QTest::addRow("%s: nothing shared", name.constData())
                << mode << true << false << true << (mode != ShareEmailMode::pricing);
        }
    }
    void sendRule()
    {
        QFETCH(ShareEmailMode, mode);
        QFETCH(bool, withRecipient);
        QFETCH(bool, withProducts);
        QFETCH(bool, canSubmit);
        QFETCH(bool, enabled);
        ShareEmailWindowInputs in;
        in.mode = mode;
        in.canSubmit = canSubmit;
        if (withRecipient)
            in.initialRecipients = {QStringLiteral("ana@mill.example")};
        if (withProducts)
            in.products = {product("A")};
        WindowRig rig(in);
        QVERIFY(rig.show());
        QCOMPARE(rig.window->sendButton()->isEnabled(), enabled);
        QCOMPARE(rig.window->sendButton()->accessibleName(), QStringLiteral("Send"));
        QTest::mouseClick(rig.window->sendButton(), Qt::LeftButton);
        // Calling the handler directly bypasses the disabled button, so a blocked window must
        // refuse here as well and the count stays 0. When sending is allowed, the click and the
        // call each submit, giving 2: the window by itself does not hold back a repeat.
        rig.window->handleSend();
        QCOMPARE(rig.sent.size(), enabled ? 2 : 0);
    }

    void typedButUncommittedAddressIsNotSentUntilFocusLeaves()
    {
        WindowRig rig(pricingWith());
        QVERIFY(rig.show());
        rig.typeRecipient(QStringLiteral("ana@mill.example"), false);
        QVERIFY(!rig.window->sendButton()->isEnabled());
        // The submission is built from committed pills only, so text still in the entry does not
        // appear in it.
        QCOMPARE(rig.window->submission().recipients, QStringList());
        // Moving to the message commits the entry.
        QTest::mouseClick(rig.window->messageBody()->viewport(), Qt::LeftButton);
        // Polled, because the commit follows from the focus change and may need a turn of the
        // event loop.
        QTRY_COMPARE(rig.box()->recipients(), QStringList{"ana@mill.example"});
        QVERIFY(rig.window->sendButton()->isEnabled());
        QTest::mouseClick(rig.window->sendButton(), Qt::LeftButton);
        QCOMPARE(rig.sent.size(), 1);
        QCOMPARE(rig.sent[0].recipients, QStringList{"ana@mill.example"});
        // An untouched message is sent as two empty strings, with no empty markup in the HTML
        // part.
        QCOMPARE(rig.sent[0].messageText, QString());
        QCOMPARE(rig.sent[0].messageHtml, QString());
        QCOMPARE(rig.sent[0].products, (QList<ShareProduct>{product("A")}));
    }

    void separatorsCommitButNotInsideQuotes()
    {
        WindowRig rig(pricingWith());
        QVERIFY(rig.show());
        // The comma at the end acts as the commit key: the address becomes a pill without it and
        // the entry is left empty.
        rig.typeRecipient(QStringLiteral("ana@mill.example,"), false);
        QTRY_COMPARE(rig.box()->recipients(), QStringList{"ana@mill.example"});
        QCOMPARE(rig.entry()->text(), QString());
        // A quoted local part keeps its comma and semicolon and becomes one pill.
        rig.typeRecipient(QStringLiteral("\"smith, j;r\"@mill.example"), false);
        // Lets any queued commit run first. Without this, the count of one pill below could pass
        // merely because a wrong split had not happened yet.
        QCoreApplication::processEvents();
        // The space typed after the comma is gone: spaces are dropped from the entry even inside
        // quotes, while the comma and semicolon there are kept.
        QCOMPARE(rig.entry()->text(), QStringLiteral("\"smith,j;r\"@mill.example"));
        QCOMPARE(rig.box()->recipients().size(), 1);
        // This semicolon comes after the closing quote, so it is a separator again and commits the
        // whole address.
        QTest::keyClick(rig.entry(), Qt::Key_Semicolon);
        QTRY_COMPARE(rig.box()->recipients(),
                     (QStringList{"ana@mill.example", "\"smith,j;r\"@mill.example"}));
        QTest::mouseClick(rig.window->sendButton(), Qt::LeftButton);
        QCOMPARE(rig.sent.size(), 1);
        QCOMPARE(rig.sent[0].recipients.size(), 2);
    }

    // An invalid address stays in the entry, where it can be corrected, while a duplicate or the
    // sender's own address is cleared. The message is compared character by character, including
    // its leading symbol.
    void refusalsShowUnderTheBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("entryAfter");
        QTest::addRow("invalid stays in the entry") << "ana@mill" << "Please enter a valid email address" << "ana@mill";
        QTest::addRow("duplicate in other case") << "ANA@MILL.EXAMPLE"
                                                 << "\u26A0\uFE0F This email address is already added" << "";
        QTest::addRow("own address") << "me@mill.example" << "\u26D4 To and from email cannot be same." << "";
    }
    void refusalsShowUnderTheBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, entryAfter);
        ShareEmailWindowInputs in;
        in.mode = ShareEmailMode::invite;
        in.initialRecipients = {QStringLiteral("ana@mill.example")};
        in.senderEmail = QStringLiteral("Me@Mill.example");
        WindowRig rig(in);
        QVERIFY(rig.show());
        rig.typeRecipient(typed);
        QCOMPARE(rig.window->recipientErrorLabel()->text(), message);
        QVERIFY(rig.window->recipientErrorLabel()->isVisible());
        QCOMPARE(rig.entry()->text(), entryAfter);
        // Whatever the reason for the refusal, the list keeps just the recipient it started with.
        QCOMPARE(rig.box()->recipients(), QStringList{"ana@mill.example"});
        // Enter on an empty entry changes nothing, not even the error.
        rig.entry()->clear();
        QTest::keyClick(rig.entry(), Qt::Key_Return);
        QCOMPARE(rig.window->recipientErrorLabel()->text(), message);
    }

    // The window sets no cap on recipients: a 51st and a 101st are taken like the first.
    void anyNumberOfRecipientsIsTaken()
    {
        QStringList full;
        for (int i = 0; i < 100; ++i)
            full << QStringLiteral("r%1@mill.example").arg(i);
        // The first hundred, r0 to r99, come in through the inputs and the next is typed, so both
        // ways of adding are covered and the total is 101.
        WindowRig rig(pricingWith(full));
        QVERIFY(rig.show());
        rig.typeRecipient(QStringLiteral("one.more@mill.example"));
        QCOMPARE(rig.box()->recipients().size(), 101);
        QVERIFY(!rig.box()->error().has_value());
        QCOMPARE(rig.entry()->text(), QString());
        // The box scrolls; every recipient is sent.
        QVERIFY(rig.box()->scrollArea()->verticalScrollBar()->maximum() > 0);
        QTest::mouseClick(rig.window->sendButton(), Qt::LeftButton);
        QCOMPARE(rig.sent.size(), 1);
        // The order is kept too: initial recipients first, then the typed one.
        QCOMPARE(rig.sent[0].recipients, full + QStringList{QStringLiteral("one.more@mill.example")});
    }

    void pillKeysAndClicks()
    {
        WindowRig rig(pricingWith({QStringLiteral("a@x.com"), QStringLiteral("b@y.com"), QStringLiteral("c@z.com")}));
        QVERIFY(rig.show());
        // Sets up an error to follow through the steps below. Clearing the entry from code leaves
        // the error showing, and the empty entry is what lets Left and Backspace act on the pills.
        rig.typeRecipient(QStringLiteral("bad"));
        QVERIFY(rig.box()->error().has_value());
        rig.entry()->clear();
        // Left in the empty entry walks the pills; Left on the first stays.
        QTest::keyClick(rig.entry(), Qt::Key_Left);
        // Tags count from 0, so 2 is the last of the three pills, the one next to the entry.
        QCOMPARE(rig.box()->focusedTag(), std::optional<int>(2));
        QWidget* flow = rig.box()->flow();
        // While a pill is focused the keyboard focus sits on the flow widget, not the entry, so
        // the next keys have to be sent there.
        QTRY_VERIFY(flow->hasFocus());
        QTest::keyClick(flow, Qt::Key_Left);
        QTest::keyClick(flow, Qt::Key_Left);
        // From tag 2 the three presses go to 1, then 0, then stay at 0 instead of wrapping round
        // or leaving the pills.
        QTest::keyClick(flow, Qt::Key_Left);
        QCOMPARE(rig.box()->focusedTag(), std::optional<int>(0));
        // Escape on a pill goes back to the entry and does not close the window.
        QTest::keyClick(flow, Qt::Key_Escape);
        QCOMPARE(rig.closed, 0);
        QTRY_VERIFY(rig.entry()->hasFocus());
        QCOMPARE(rig.box()->focusedTag(), std::nullopt);
        // Right on the last pill returns to the entry.
        QTest::keyClick(rig.entry(), Qt::Key_Left);
        QTest::keyClick(flow, Qt::Key_Right);
        QTRY_VERIFY(rig.entry()->hasFocus());
        // Backspace in the empty entry pulls the last pill back, fully selected, and clears the error.
        QTest::keyClick(rig.entry(), Qt::Key_Backspace);
        QCOMPARE(rig.box()->recipients(), (QStringList{"a@x.com", "b@y.com"}));
        QCOMPARE(rig.entry()->text(), QStringLiteral("c@z.com"));
        QCOMPARE(rig.entry()->selectedText(), QStringLiteral("c@z.com"));
        QCOMPARE(rig.box()->error(), std::nullopt);
        // The pulled-back address is still selected, so this Backspace deletes the text and takes
        // no further pill.
        QTest::keyClick(rig.entry(), Qt::Key_Backspace);
        QCOMPARE(rig.entry()->text(), QString());

        // A click on a pill's X removes it and keeps a shown error; a click on its text edits it.
        rig.typeRecipient(QStringLiteral("bad"));
        rig.entry()->clear();
        ferrolyn::test::clickAt(rig.box(), rig.box()->pillRemoveRect(0).center());
        QCOMPARE(rig.box()->recipients(), QStringList{"b@y.com"});
        QVERIFY(rig.box()->error().has_value());
        // Twelve pixels in from the left edge at mid height lands on the address text, clear of
        // the X. The pill then leaves the list and its address goes back into the entry.
        ferrolyn::test::clickAt(rig.box(), rig.box()->pillRect(0).topLeft() + QPoint(12, rig.box()->pillRect(0).height() / 2));
        QCOMPARE(rig.box()->recipients(), QStringList());
        QCOMPARE(rig.entry()->text(), QStringLiteral("b@y.com"));
        QVERIFY(rig.box()->error().has_value());
    }

    void escapeClosesFromTheEntryAndTheMessage_data()
    {
        QTest::addColumn<bool>("inMessage");
        QTest::addRow("entry") << false;
        QTest::addRow("message") << true;
    }
    void escapeClosesFromTheEntryAndTheMessage()
    {
        QFETCH(bool, inMessage);
        WindowRig rig(pricingWith());
        QVERIFY(rig.show());
        // The cast gives both branches a common type: the message body and the line edit are
        // unrelated classes that meet only at QWidget.
        QWidget* target = inMessage ? static_cast<QWidget*>(rig.window->messageBody()) : rig.entry();
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key_Escape);
        // Exactly one close: the key must not be handled once by the focused field and again by
        // the window around it.
        QCOMPARE(rig.closed, 1);
    }

    void toolbarFormatsTheSelectionAndKeepsTheFieldFocused()
    {
        WindowRig rig(pricingWith({QStringLiteral("a@x.com")}));
        QVERIFY(rig.show());
        ShareMessageBody* body = rig.window->messageBody();
        body->setFocus();
        QTest::keyClicks(body, QStringLiteral("Hi there"));
        // Typing leaves the caret at the end. Shift+Home selects everything, Home drops that
        // selection at the start, and two Shift+Right presses then select just "Hi".
        QTest::keyClick(body, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(body, Qt::Key_Home);
        QTest::keyClick(body, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(body, Qt::Key_Right, Qt::ShiftModifier);
        ShareToolbarButton* bold = rig.window->toolbar()->formatButton(MessageFormat::bold);
        QTest::mouseClick(bold, Qt::LeftButton);
        QVERIFY(bold->isActive());
        // The click must not leave focus on the button, and the selection has to survive it, or a
        // second format could not be applied to the same words.
        QTRY_VERIFY(body->hasFocus());
        QCOMPARE(body->textCursor().selectedText(), QStringLiteral("Hi"));
        // Typing on at the end of the text goes on plain.
        QTest::keyClick(body, Qt::Key_End);
        // The button follows the caret: End drops the selection and lands after the plain "there",
        // so bold is shown as off.
        QVERIFY(!bold->isActive());
        QTest::keyClick(body, Qt::Key_Return);
        QTest::keyClicks(body, QStringLiteral("x<y"));
        QTest::mouseClick(rig.window->sendButton(), Qt::LeftButton);
        QCOMPARE(rig.sent.size(), 1);
        QCOMPARE(rig.sent[0].messageText, QStringLiteral("Hi there\nx<y"));
        // The first line is sent bare and the following one is wrapped in a div. Typed text is
        // escaped, so x<y arrives as x&lt;y and cannot turn into markup.
        QCOMPARE(rig.sent[0].messageHtml, QStringLiteral("<b>Hi</b> there<div>x&lt;y</div>"));
        // The field shows the format it sends.
        QTextCursor probe(body->document());
        probe.setPosition(1);
        // Reads the formats laid over the block's text layout, which is where the bold run is
        // shown. value(0) yields a default entry when there are none, so missing formatting fails
        // the comparison instead of reading out of range.
        QCOMPARE(probe.block().layout()->formats().value(0).format.fontWeight(), int(QFont::Bold));
    }

    void emojiPickerInsertsAndClosesOnAPressOutside()
    {
        WindowRig rig(pricingWith());
        QVERIFY(rig.show());
        ShareToolbarButton* emoji = rig.window->toolbar()->emojiButton();
        QTest::mouseClick(emoji, Qt::LeftButton);
        // The accessor is null while the picker is closed, so it doubles as the open test
        // throughout.
        QVERIFY(rig.window->emojiPicker());
        QVERIFY(emoji->isActive());
        QCOMPARE(rig.emojiPressed, 1);
        QCOMPARE(ShareEmojiPicker::options().size(), 40);
        QAbstractButton* first = rig.window->emojiPicker()->optionButtons().first();
        QTest::mouseClick(first, Qt::LeftButton);
        QTest::mouseClick(first, Qt::LeftButton);
        // The message never had a caret: the emoji is appended, and the picker stays open.
        QCOMPARE(rig.window->messageController().text(), QStringLiteral("\U0001F600\U0001F600"));
        QVERIFY(rig.window->emojiPicker());
        QTest::mouseClick(rig.window->titleLabel(), Qt::LeftButton);
        // Polled because the picker may go away a little after the press that closes it.
        QTRY_VERIFY(!rig.window->emojiPicker());
        QVERIFY(!emoji->isActive());
        // Only the button reports; a press outside just closes.
        QCOMPARE(rig.emojiPressed, 1);
        QTest::mouseClick(emoji, Qt::LeftButton);
        // The first click opens the picker and the second closes it. If the second press also
        // counted as a press outside, the picker would close and the button would open it again.
        // Both clicks report, so the count goes from 1 to 3.
        QTest::mouseClick(emoji, Qt::LeftButton);
        QVERIFY(!rig.window->emojiPicker());
        QCOMPARE(rig.emojiPressed, 3);
    }

    // The quote window is the one mode without a placeholder, and only pricing has its own success
    // title; the other two share INVITATION SENT.
    void copyPerMode_data()
    {
        QTest::addColumn<ShareEmailMode>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("placeholder");
        QTest::addColumn<QString>("successTitle");
        QTest::addRow("pricing") << ShareEmailMode::pricing << "SHARE\nPRICING" << true << "PRICING SENT";
        QTest::addRow("quote") << ShareEmailMode::quote << "SHARE THIS QUOTE\nWITH YOUR FRIEND OR COWORKER" << false
                               << "INVITATION SENT";
        QTest::addRow("invite") << ShareEmailMode::invite << "SHARE THIS APPLICATION WITH\nYOUR FRIEND OR COWORKER"
                                << true << "INVITATION SENT";
    }
    void copyPerMode()
    {
        QFETCH(ShareEmailMode, mode);
        QFETCH(QString, title);
        QFETCH(bool, placeholder);
        QFETCH(QString, successTitle);
        ShareEmailWindowInputs in;
        in.mode = mode;
        WindowRig rig(in);
        QVERIFY(rig.show());
        QCOMPARE(rig.window->titleLabel()->text(), title);
        // The accessible name is the same in every mode, although the visible title changes.
        QCOMPARE(rig.window->titleLabel()->accessibleName(), QStringLiteral("Share Pricing"));
        QCOMPARE(rig.window->messageBody()->placeholder()->isVisible(), placeholder);
        rig.window->messageBody()->setFocus();
        // Focus alone hides the placeholder, before any text is typed. For quote it was never
        // visible, so this holds at once.
        QTRY_VERIFY(!rig.window->messageBody()->placeholder()->isVisible());

        int closed = 0;
        int again = 0;
        // Built directly and not reached by sending, so the success view is checked apart from the
        // window. Its two callbacks count into local variables.
        auto* success = new ShareEmailSuccess(mode, [&closed] { ++closed; }, [&again] { ++again; }, rig.tree.page);
        success->show();
        QCOMPARE(success->titleLabel()->text(), successTitle);
        QCOMPARE(success->titleLabel()->accessibleName(), successTitle.toLower());
        QTRY_VERIFY(success->hasFocus());
        QTest::keyClick(success, Qt::Key_Escape);
        QTest::mouseClick(success->shareAgainButton(), Qt::LeftButton);
        // One Escape and one click give one call each, which shows that neither action triggers
        // the other's callback.
        QCOMPARE(closed, 1);
        QCOMPARE(again, 1);
    }

    // The quote card sits in the summary column, 270 wide at 1366: the window
    // and its success panel wrap their titles instead of running past it.
    void theQuoteWindowAndItsSuccessFitTheSummaryColumn()
    {
        AppWindowTree tree(1366, 900);
        auto* layout = new QVBoxLayout(tree.page);
        layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        auto* column = new QWidget(tree.page);
        column->setFixedWidth(270);
        auto* cards = new QVBoxLayout(column);
        cards->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(column);
        ShareEmailWindowInputs in;
        in.mode = ShareEmailMode::quote;
        auto* window = new ShareEmailWindow(std::move(in), column);
        cards->addWidget(window);
        auto* success = new ShareEmailSuccess(ShareEmailMode::quote, [] {}, [] {}, column);
        cards->addWidget(success, 0, Qt::AlignHCenter | Qt::AlignTop);
        QVERIFY(tree.show());
        QTRY_VERIFY(window->isVisible() && success->isVisible());
        // Both panels must be able to shrink to 270 and must also have been placed inside it.
        // QRect::right() is left + width - 1, so a panel filling the column ends at 269. The class
        // name tells which one failed.
        for (QWidget* w : {static_cast<QWidget*>(window), static_cast<QWidget*>(success)}) {
            QVERIFY2(w->minimumSizeHint().width() <= 270, w->metaObject()->className());
            QVERIFY2(w->geometry().right() < 270, w->metaObject()->className());
        }
        // The quote title already has one line break, so two lines would prove nothing; more than
        // two line heights means that the text really wrapped.
        QVERIFY(window->titleLabel()->height() > window->titleLabel()->fontMetrics().height() * 2);
        // With room, the success panel keeps its own width.
        column->setFixedWidth(600);
        // At 270 the panel had to shrink, so the column is widened to show that it returns to its
        // scaled width of 314 and does not stretch to 600.
        QTRY_COMPARE(success->width(), tree.scale->px(314));
    }

    // The first line of the description becomes the caption and the rest the details, trimmed and
    // in upper case. In the second row the double CR leaves a blank line, which is dropped, so two
    // detail lines remain.
    void productRows_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("price");
        QTest::addRow("single line") << " Flat bar 1/4 x 2 " << 2 << "FLAT BAR 1/4 X 2" << "" << "$12.50";
        QTest::addRow("CR LF and CR lines, blanks dropped") << "Angle\r\n a36 \r\r20 ft" << 4 << "ANGLE"
                                                             << "A36\n20 FT" << "$12.5000";
        // An empty first line is kept as an empty caption; the next line does not move up to
        // replace it.
        QTest::addRow("empty first line, grouped price") << "\nDetail" << 0 << "" << "DETAIL" << "$1,234";
    }
    void productRows()
    {
        QFETCH(QString, description);
        QFETCH(int, decimals);
        QFETCH(QString, caption);
        QFETCH(QString, details);
        QFETCH(QString, price);
        // Zero decimals selects the larger price, so 1234.4 has to be both rounded and grouped to
        // give $1,234. The other rows use 12.5.
        WindowRig rig(pricingWith({}, {product(description, decimals == 0 ? 1234.4 : 12.5, decimals)}));
        QVERIFY(rig.show());
        const QList<ShareProductRow*> rows = rig.window->productRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]->caption(), caption);
        QCOMPARE(rows[0]->details(), details);
        QCOMPARE(rows[0]->price(), price);
        QCOMPARE(rows[0]->unit(), QStringLiteral("PER CWT"));
    }

    void flowLayout_data()
    {
        QTest::addColumn<QList<QSize>>("pills");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QRect>>("rects");
        QTest::addColumn<QRect>("entry");
        QTest::addColumn<int>("height");
        QTest::addRow("no pills: the entry takes the line") << QList<QSize>{} << 300 << QList<QRect>{}
                                                            << QRect(0, 0, 300, 32) << 32;
        // The pills and their gaps take 100 + 4 + 80 + 4 = 188, leaving 112 for the entry, enough
        // to share the line. That line is 32 high, so the 18-high pills are centred at y = (32 -
        // 18) / 2 = 7.
        QTest::addRow("entry beside the pills") << QList<QSize>{{100, 18}, {80, 18}} << 300
                                                << QList<QRect>{{0, 7, 100, 18}, {104, 7, 80, 18}}
                                                << QRect(188, 0, 112, 32) << 32;
        // Here 104 + 120 + 4 = 228 leaves only 72, below the minimum of 100. The entry moves down
        // to y = 18 + 4 = 22 and the height is 22 + 32 = 54. The line without the entry is only as
        // tall as its pills, so they stay at y = 0.
        QTest::addRow("under 100 left: entry on its own line")
            << QList<QSize>{{100, 18}, {120, 18}} << 300 << QList<QRect>{{0, 0, 100, 18}, {104, 0, 120, 18}}
            << QRect(0, 22, 300, 32) << 54;
        // 200 + 4 + 150 = 354 exceeds 300, so the second pill wraps. The entry joins it at x = 154
        // with 146 left, and the pill is centred in that line at 22 + 7 = 29.
        QTest::addRow("a pill that does not fit starts a line")
            << QList<QSize>{{200, 18}, {150, 18}} << 300 << QList<QRect>{{0, 0, 200, 18}, {0, 29, 150, 18}}
            << QRect(154, 22, 146, 32) << 54;
        // The 400-wide pill is cut to the line's 300, which leaves no room beside it, so the entry
        // goes to the next line.
        QTest::addRow("a pill is never wider than the line") << QList<QSize>{{400, 18}} << 300
                                                             << QList<QRect>{{0, 0, 300, 18}} << QRect(0, 22, 300, 32)
                                                             << 54;
    }
    void flowLayout()
    {
        QFETCH(QList<QSize>, pills);
        QFETCH(int, width);
        QFETCH(QList<QRect>, rects);
        QFETCH(QRect, entry);
        QFETCH(int, height);
        // The fixed arguments are the entry height of 32, a gap of 4 both between pills and
        // between lines, and 100 as the narrowest entry allowed beside pills.
        const RecipientsFlowLayout layout = layoutRecipientsFlow(pills, 32, width, 4, 100);
        QCOMPARE(layout.pills, rects);
        QCOMPARE(layout.entry, entry);
        QCOMPARE(layout.height, height);
    }

    void longAddressPillIsCutToTheMaximumWidth()
    {
        const QString longAddress = QString(90, QLatin1Char('x')) + QStringLiteral("@mill.example");
        WindowRig rig(pricingWith({longAddress, QStringLiteral("b@y.com")}));
        QVERIFY(rig.show());
        // The limit is scaled like the window's own width, so the comparison goes through the
        // tree's scale and not a raw pixel count.
        QVERIFY(rig.box()->pillRect(0).width() <= rig.tree.scale->px(264));
        // The short one no longer fits beside it with the entry and starts its own line.
        QVERIFY(rig.box()->pillRect(1).top() > rig.box()->pillRect(0).top() || rig.box()->pillRect(1).left() > 0);
    }

    // The panel adds what the bare window lacks: after one send it holds further ones until it is
    // told that sending has ended.
    void pricePanelMailsOnceOnADoubleSend()
    {
        AppWindowTree tree;
        int sends = 0;
        SharePricingInputs in;
        in.products = {product("A")};
        in.onSend = [&sends](const ShareSubmission&) { ++sends; };
        auto* panel = new SharePricing(in, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(panel);
        QVERIFY(tree.show());
        QLineEdit* entry = panel->window()->recipientsInput()->entry();
        entry->setFocus();
        QTest::keyClicks(entry, QStringLiteral("a@x.com"));
        QTest::keyClick(entry, Qt::Key_Return);
        QTest::mouseClick(panel->window()->sendButton(), Qt::LeftButton);
        QTest::mouseClick(panel->window()->sendButton(), Qt::LeftButton);
        // The second click meets a disabled button, but this direct call does not, so the hold has
        // to work in the handler as well.
        panel->window()->handleSend();
        QCOMPARE(sends, 1);
        QVERIFY(!panel->window()->sendButton()->isEnabled());
        // Ends the hold. The recipient is still in the box, so the next click can send at once and
        // the count reaches 2.
        panel->setSending(false);
        QTest::mouseClick(panel->window()->sendButton(), Qt::LeftButton);
        QCOMPARE(sends, 2);
    }

    // The two widths are also used in the file names, so the rows do not overwrite each other's
    // pictures.
    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("1366") << 1366;
        QTest::addRow("1920") << 1920;
    }
    void screenshots()
    {
        QFETCH(int, width);
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        // Pictures are written only when a target folder is given; an ordinary run reports this
        // test as skipped, not failed.
        if (dir.isEmpty())
            QSKIP("FERROLYN_SHOT_DIR is not set");
        WindowRig rig(pricingWith({QStringLiteral("ana.lopez@mill.example"), QStringLiteral("bo@steelworks.example"),
                                   QStringLiteral("procurement.team@northern-fabrication.example")},
                                  {product("Flat bar 1/4 x 2\nA36 hot rolled\n20 ft", 84.2512, 4),
                                   product("Square tube 2 x 2 x 1/8\nA500 grade B", 131.5)}),
                      width);
        QVERIFY(rig.show());
        // This address is already among the initial recipients, so it is refused and the picture
        // includes the error under the box.
        rig.typeRecipient(QStringLiteral("bo@steelworks.example"));
        rig.window->messageBody()->setFocus();
        QTest::keyClicks(rig.window->messageBody(), QStringLiteral("Hi Ana, here are the prices we talked about."));
        QTest::mouseClick(rig.window->toolbar()->emojiButton(), Qt::LeftButton);
        // Gives the event loop time to lay out and paint the opened picker before the window is
        // grabbed.
        QTest::qWait(50);
        QDir().mkpath(dir);
        QVERIFY(rig.tree.window.grab().save(dir + QStringLiteral("/share-window-%1.png").arg(width)));
        QVERIFY(rig.window->grab().save(dir + QStringLiteral("/share-window-only-%1.png").arg(width)));
        auto* success = new ShareEmailSuccess(ShareEmailMode::pricing, {}, {}, rig.tree.page);
        success->show();
        // The panel is put on the page without being added to a layout, so nothing else sizes it;
        // without this the grab could have the wrong size.
        success->adjustSize();
        QVERIFY(success->grab().save(dir + QStringLiteral("/share-success-%1.png").arg(width)));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class, for the test slots to be found.
FERROLYN_TEST_MAIN(TestShareEmailWindow)
#include "tst_share_email_window.moc"
