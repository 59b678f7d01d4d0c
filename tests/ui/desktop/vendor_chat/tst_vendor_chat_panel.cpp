// The order chat panel in the app's window tree: the draft stays until the
// host confirms the send, Shift+Enter, the sending state, the new-message
// pill, attachments (chip, link opening only over http(s)), plain-text
// display, and screenshots at 1366 and 1920 wide.

#include "core/async/async.h"
#include "features/chat/chat_composer.h"
#include "ui/desktop/vendor_chat/order_chat_section.h"
#include "ui/desktop/vendor_chat/vendor_chat_message_list.h"
#include "ui/desktop/vendor_chat/vendor_chat_panel.h"
#include "ui/desktop/vendor_chat/vendor_chat_parts.h"

#include "core/services/file_storage_download.h"
#include "support/loopback_http_server.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/common/app_dialog.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Builds one message from a number: i becomes the id and, modulo 60 and padded to two digits, the
// minute of the time label, so 5 gives "2:05pm" and 62 gives "2:02pm". An empty text selects the
// default one with bold and italic markup, so a caller can't get a message with no text from here.
VendorChatMessage bubble(int i, bool mine, const QString& text = {})
{
    VendorChatMessage m;
    m.id = QString::number(i);
    m.text = text.isEmpty() ? QStringLiteral("Message <b>%1</b> about the <i>delivery</i> window").arg(i) : text;
    m.isMine = mine;
    m.timeLabel = QStringLiteral("Feb 3, 2025 2:%1pm").arg(i % 60, 2, 10, QLatin1Char('0'));
    return m;
}

// Even numbers are the user's own messages and odd ones the other side's. The ids run from 0 to
// count - 1, so a test that appends to the thread goes on from count to keep ids unique.
std::vector<VendorChatMessage> sampleThread(int count)
{
    std::vector<VendorChatMessage> out;
    for (int i = 0; i < count; ++i)
        out.push_back(bubble(i, i % 2 == 0));
    return out;
}

// Record of what the panel asked its host to do, shared by the rig and the callbacks. The gate is
// null until the first send and is replaced by each later one, so a test must first see the send
// in texts or files and then complete the gate.
struct Sends {
    QStringList texts;
    QList<QPair<QString, QString>> files; // html, file name
    std::shared_ptr<Completer<bool>> gate;
    int typing = 0;
};

// Plays the host. Both send callbacks record their arguments and then stay suspended on a fresh
// gate, so the test decides when a send ends and whether it succeeded. The callbacks hold shared
// copies of sends, which keeps the record alive as long as the panel can call them.
VendorChatPanelInputs inputsFor(const std::shared_ptr<Sends>& sends, std::vector<VendorChatMessage> messages = {})
{
    VendorChatPanelInputs in;
    in.participant = {QStringLiteral("PO#:PO-900003"), QStringLiteral("Acme Steel"), QStringLiteral("Sam Seller")};
    in.messages = std::move(messages);
    in.canCompose = true;
    in.onSendText = [sends](QString html) -> QCoro::Task<bool> {
        // A QCoro task runs at once up to its first suspension, so the text and the gate appear in
        // the same step: whoever sees the text recorded can use the gate.
        sends->texts << html;
        sends->gate = std::make_shared<Completer<bool>>();
        // The local copy lives in the coroutine frame. It keeps this completer alive while
        // waiting, even if another send replaces the shared gate, and spares the resumed code from
        // reading the lambda's capture.
        auto gate = sends->gate;
        co_return co_await gate->wait();
    };
    in.onSendAttachment = [sends](QString html, PickedChatFile file) -> QCoro::Task<bool> {
        sends->files.append({html, file.fileName});
        sends->gate = std::make_shared<Completer<bool>>();
        auto gate = sends->gate;
        co_return co_await gate->wait();
    };
    // The pick answers at once with the same PDF, with no file dialog. Its 37-character name is
    // long enough to be shortened on the chip.
    in.pickAttachment = []() -> QCoro::Task<ChatFilePick> {
        co_return ChatFilePick{PickedChatFile{"%PDF", QStringLiteral("mill-certificate-for-order-900003.pdf"),
                                              QStringLiteral("application/pdf")},
                               QString()};
    };
    in.onTyping = [sends] { ++sends->typing; };
    return in;
}

// One panel inside the window tree, with its own record of sends. The page is the panel's Qt
// parent and deletes it, so the raw pointer is valid for as long as the tree is and must not be
// deleted here.
struct PanelRig {
    AppWindowTree tree;
    std::shared_ptr<Sends> sends = std::make_shared<Sends>();
    VendorChatPanel* panel = nullptr;

    explicit PanelRig(std::vector<VendorChatMessage> messages = {}, int width = 1366) : tree(width, 800)
    {
        auto* layout = new QVBoxLayout(tree.page);
        // The left margin grows with the window, 886 at 1366 and 1440 at 1920, so the extra width
        // goes into the margin and the panel stays a narrow column at the right.
        layout->setContentsMargins(width - 480, 40, 40, 40);
        panel = new VendorChatPanel(inputsFor(sends, std::move(messages)), tree.page);
        layout->addWidget(panel);
    }
    // Sends one key event per character instead of setting the text, so the input's own key
    // handling runs. That is what lets a test show that typing is refused while sending.
    void type(const QString& text)
    {
        panel->inputBar()->setFocus();
        QTest::keyClicks(panel->inputBar(), text);
    }
    // The sending flag belongs to the host, so the rig must push it in as a host would. It changes
    // a copy of the current inputs, which keeps the messages and callbacks, and it leaves the gate
    // alone: a test completes the gate and ends the sending state as two separate steps.
    void setSending(bool sending)
    {
        VendorChatPanelInputs in = panel->inputs();
        in.isSending = sending;
        panel->setInputs(in);
    }
};

} // namespace

// Each test slot builds its own rig, so no draft, scroll position or record carries over to the
// next. A slot ending in _data supplies the rows for the slot of the same name, which Qt Test runs
// once per row.
class TstVendorChatPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void draftStaysUntilTheSendIsConfirmed_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addRow("confirmed: cleared") << true;
        QTest::addRow("failed: kept for another try") << false;
    }
    // Follows one send from click to answer: the callback records the text, the host reports
    // sending, the gate gives the result, and the host ends the sending state. With true the draft
    // ends up empty, with false it is still "hello".
    void draftStaysUntilTheSendIsConfirmed()
    {
        QFETCH(bool, confirmed);
        PanelRig rig;
        QVERIFY(rig.tree.show());
        rig.type("hello");
        QTest::mouseClick(rig.panel->toolbar()->sendButton(), Qt::LeftButton);
        // This wait also guards the gate: it exists once the text is recorded, and completing it
        // further down would otherwise go through a null pointer.
        QTRY_COMPARE(rig.sends->texts, QStringList{"hello"});
        rig.setSending(true);
        // No answer has come yet, so the draft must still be there, now behind the "Sending..."
        // placeholder.
        QCOMPARE(rig.panel->composer()->text(), QStringLiteral("hello"));
        QCOMPARE(rig.panel->inputBar()->placeholderText(), QStringLiteral("Sending..."));
        rig.sends->gate->complete(confirmed);
        rig.setSending(false);
        QTRY_COMPARE(rig.panel->composer()->text(), confirmed ? QString() : QStringLiteral("hello"));
        // The click and the sending state must not cost the user the cursor: the input has the
        // focus again after a success and after a failure.
        QTRY_VERIFY(rig.panel->inputBar()->hasFocus());
    }

    void shiftEnterSendsOnlySomething()
    {
        PanelRig rig;
        QVERIFY(rig.tree.show());
        rig.type("   ");
        QTest::keyClick(rig.panel->inputBar(), Qt::Key_Return, Qt::ShiftModifier);
        // Something that must not happen can't be polled for, so a short wait gives a wrongly
        // started send time to reach the record.
        QTest::qWait(20);
        QVERIFY(rig.sends->texts.isEmpty());
        // Three spaces count as nothing to send, yet they stay in the draft as typed.
        QCOMPARE(rig.panel->composer()->text(), QStringLiteral("   "));
        // A pending file goes with an empty text.
        QTest::mouseClick(rig.panel->toolbar()->button("attachment"), Qt::LeftButton);
        // The pick is a coroutine, so its result is waited for instead of being expected right
        // after the click.
        QTRY_VERIFY(rig.panel->pendingAttachment().has_value());
        // The short name is the first ten characters, three dots and the last eight: "mill-certi",
        // "...", "0003.pdf". The end is kept so that the extension stays readable.
        QCOMPARE(rig.panel->attachmentChip()->label(), QStringLiteral("mill-certi...0003.pdf"));
        // The chip shows the whole short name once laid out, not the first letters of it.
        QTRY_COMPARE(rig.panel->attachmentChip()->shownName(), QStringLiteral("mill-certi...0003.pdf"));
        // Key_Enter is the keypad key, while the blank draft above was tried with Key_Return;
        // Shift with either one asks for a send.
        QTest::keyClick(rig.panel->inputBar(), Qt::Key_Enter, Qt::ShiftModifier);
        QTRY_COMPARE(rig.sends->files.size(), 1);
        // The composer still holds the three spaces, but a blank draft reaches the host as an
        // empty string next to the file.
        QCOMPARE(rig.sends->files[0].first, QString());
        // Plain Enter is a line break, never a send.
        QTest::keyClick(rig.panel->inputBar(), Qt::Key_Return);
        QCOMPARE(rig.sends->files.size(), 1);
        rig.sends->gate->complete(true);
        // The attachment follows the same rule as the text: it is let go after the host has
        // confirmed, not when the send starts.
        QTRY_VERIFY(!rig.panel->pendingAttachment().has_value());
    }

    // While the host reports sending, the draft, the toolbar and the chip are all locked. The
    // draft and the file are put in place first, so that there is something an edit or a send
    // could change.
    void sendingStateRefusesEditsAndActions()
    {
        PanelRig rig;
        QVERIFY(rig.tree.show());
        rig.type("abc");
        QTest::mouseClick(rig.panel->toolbar()->button("attachment"), Qt::LeftButton);
        QTRY_VERIFY(rig.panel->pendingAttachment().has_value());
        rig.setSending(true);
        rig.type("XYZ");
        QTest::keyClick(rig.panel->inputBar(), Qt::Key_Backspace);
        // If the keys got through, the text would read "abcXY" here: three letters added and the
        // last one removed again.
        QCOMPARE(rig.panel->composer()->text(), QStringLiteral("abc"));
        QVERIFY(!rig.panel->toolbar()->sendButton()->hasAction());
        QCOMPARE(rig.panel->toolbar()->sendButton()->paintedOpacity(), 0.35);
        QVERIFY(!rig.panel->toolbar()->button("bold")->hasAction());
        QVERIFY(!rig.panel->attachmentChip()->isRemovable());
        QTest::keyClick(rig.panel->inputBar(), Qt::Key_Return, Qt::ShiftModifier);
        // With a file pending, a send goes through the attachment callback, so this is the list
        // that has to stay empty.
        QVERIFY(rig.sends->files.isEmpty());
    }

    // Bold pressed with nothing selected applies to what is typed next. The "a " typed before it
    // stays plain, which gives "a <b>b</b>", and the focus returns to the input so that typing can
    // go on.
    void boldButtonStylesTheNextTypedText()
    {
        PanelRig rig;
        QVERIFY(rig.tree.show());
        rig.type("a ");
        QTest::mouseClick(rig.panel->toolbar()->button("bold"), Qt::LeftButton);
        QVERIFY(rig.panel->toolbar()->button("bold")->isActive());
        QTRY_VERIFY(rig.panel->inputBar()->hasFocus());
        rig.type("b");
        QCOMPARE(rig.panel->composer()->toHtml(), QStringLiteral("a <b>b</b>"));
    }

    void newMessagePillCountsOthersWhileScrolledUp()
    {
        PanelRig rig(sampleThread(40));
        QVERIFY(rig.tree.show());
        QScrollBar* bar = rig.panel->messageList()->view()->verticalScrollBar();
        // Until the list is laid out the scroll range is 0 to 0, where "at the end" would be true
        // by accident. The range has to exist before the position means anything.
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());
        bar->setValue(0);
        QTRY_VERIFY(!rig.panel->atBottom());
        VendorChatPanelInputs in = rig.panel->inputs();
        // Three messages arrive, and the middle one is the user's own. The pill counts those of
        // the other side, 40 and 42, hence 2.
        in.messages.push_back(bubble(40, false));
        in.messages.push_back(bubble(41, true));
        in.messages.push_back(bubble(42, false));
        rig.panel->setInputs(in);
        QCOMPARE(rig.panel->unreadCount(), 2);
        QVERIFY(rig.panel->newMessagePill()->isVisible());
        QCOMPARE(rig.panel->newMessagePill()->text(), QStringLiteral("2 new messages"));
        // Arrivals must not move the text of someone who is reading further up.
        QCOMPARE(bar->value(), 0);
        bar->setValue(bar->maximum());
        // Reaching the end by scrolling is enough to hide the pill and set the count back to 0; it
        // need not be clicked.
        QTRY_VERIFY(!rig.panel->newMessagePill()->isVisible());
        QCOMPARE(rig.panel->unreadCount(), 0);
    }

    // At the end, arrivals glide into view: the glide never counts as leaving the end.
    void atTheEndNewMessagesStayInView()
    {
        PanelRig rig(sampleThread(30));
        QVERIFY(rig.tree.show());
        QScrollBar* bar = rig.panel->messageList()->view()->verticalScrollBar();
        // Both conditions are needed: a range greater than 0 shows that the layout is done, and
        // the value at the maximum shows that the list opened at its end.
        QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());
        for (int i = 30; i < 33; ++i) {
            VendorChatPanelInputs in = rig.panel->inputs();
            in.messages.push_back(bubble(i, false, QStringLiteral("A longer answer that wraps over several lines of the "
                                                                   "bubble, number %1, so the list grows while it glides").arg(i)));
            rig.panel->setInputs(in);
            // The pause is short, so a later message can arrive while the list is still moving for
            // the one before. The end it moves towards then shifts, and the panel must still count
            // as being at the bottom.
            QTest::qWait(60);
        }
        QTRY_COMPARE(bar->value(), bar->maximum());
        QVERIFY(rig.panel->atBottom());
        QCOMPARE(rig.panel->unreadCount(), 0);
        QVERIFY(!rig.panel->newMessagePill()->isVisible());
    }

    // A name of 22 characters is shown whole. The longer one becomes its first ten characters,
    // three dots and its last eight, 21 in total.
    void pendingLabels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::addRow("34 characters") << "abcdefghij0123456789012345678.pdf" << "abcdefghij...5678.pdf";
        QTest::addRow("exactly 22") << "abcdefghij0123456789.x" << "abcdefghij0123456789.x";
    }
    void pendingLabels()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QCOMPARE(pendingAttachmentLabel(name), label);
        // One message takes the singular; the plural form is checked on the pill itself in the
        // scrolling test.
        QCOMPARE(newMessagePillText(1), QStringLiteral("1 new message"));
    }

    // The preview opens the address over http(s) only, and says why when
    // nothing on the computer opens it; the download arrow saves the file where
    // the user chooses, or shows the download's reason.
    void attachmentOpensOrSaves_data()
    {
        // The opened column counts calls to the address opener, not successes: the row without a
        // browser expects 1 call and a message. A row with an empty message expects that no dialog
        // appears at all.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("download");
        QTest::addColumn<bool>("browser");
        QTest::addColumn<int>("opened");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("message");
        const QString noBrowser = QString::fromUtf8(kChatAttachmentNoBrowserText);
        QTest::addRow("preview, https") << "https://127.0.0.1/storage/v1/object/sign/a.pdf?token=1" << false << true << 1
                                        << QString() << QString();
        QTest::addRow("preview, file") << "file:///etc/passwd" << false << true << 0 << QString() << QString();
        QTest::addRow("preview, app scheme") << "mardex://logout" << false << true << 0 << QString() << QString();
        QTest::addRow("preview, no browser") << "https://127.0.0.1/storage/v1/object/sign/a.pdf?token=1" << false << false
                                             << 1 << QString() << noBrowser;
        // FILES stands for the test server's base address, which is known only once the server
        // runs; the test puts it in.
        QTest::addRow("arrow saves") << "FILES/cert.pdf" << true << false << 0 << "report.final.PDF" << QString();
        QTest::addRow("arrow, file gone") << "FILES/gone.pdf" << true << false << 0 << QString()
                                          << "Could not download the file. Please try again.";
        QTest::addRow("arrow, file scheme") << "file:///etc/passwd" << true << false << 0 << QString() << QString();
    }
    // Clicks the preview or the download arrow of a real row, with the browser, the save dialog
    // and the file server replaced by local ones that record or answer.
    void attachmentOpensOrSaves()
    {
        QFETCH(QString, url);
        QFETCH(bool, download);
        QFETCH(bool, browser);
        QFETCH(int, opened);
        QFETCH(QString, saved);
        QFETCH(QString, message);
        LoopbackHttpServer files([](const RecordedRequest& r) {
            return r.path == QStringLiteral("/cert.pdf") ? TestReply::text("%PDF-1.4") : TestReply::untyped(404);
        });
        url.replace(QStringLiteral("FILES"), files.baseUrl());
        QList<QUrl> calls;
        QStringList suggested;
        QTemporaryDir dir;
        setChatUrlOpener([&calls, browser](const QUrl& u) {
            calls << u;
            return browser;
        });
        FileDownloadService::setSaveDialog([&](const QString& name) -> std::optional<QString> {
            suggested << name;
            return dir.filePath(name);
        });
        setAppDialogBuilder(desktopAppDialogBuilder());
        // A failed check returns from the test at once, so the hooks are cleared by a guard. They
        // refer to local variables, and as the guard is declared after those, it runs before they
        // are destroyed.
        const auto restore = qScopeGuard([] {
            setChatUrlOpener({});
            FileDownloadService::setSaveDialog({});
            setAppDialogBuilder({});
        });
        VendorChatMessage m = bubble(1, false, QStringLiteral("see file"));
        m.attachmentUrl = url;
        m.fileName = QStringLiteral("report.final.PDF");
        PanelRig rig({m});
        QVERIFY(rig.tree.show());
        QListView* view = rig.panel->messageList()->view();
        QTRY_VERIFY(view->visualRect(view->model()->index(0, 0)).height() > 0);
        const QRect row = view->visualRect(view->model()->index(0, 0));
        auto* delegate = static_cast<VendorChatBubbleDelegate*>(view->itemDelegate());
        // The target comes from the delegate's own layout for the width of the row. Its rectangles
        // are relative to the row, so the row's top left corner is added for the click.
        const auto layout = delegate->layoutFor(m, row.width());
        const QRect target = download ? layout.download : layout.preview;
        QVERIFY(!target.isEmpty());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.topLeft() + target.center());
        if (!saved.isEmpty()) {
            // The suggested name is the message's file name, report.final.PDF, and not the
            // cert.pdf of the address.
            QTRY_COMPARE(suggested, QStringList{saved});
            QTRY_VERIFY(QFile::exists(dir.filePath(saved)));
        }
        if (!message.isEmpty()) {
            AppDialogView* dialog = nullptr;
            // The assignment sits inside the polled condition so that the search is repeated until
            // the dialog has been built.
            QTRY_VERIFY((dialog = rig.tree.window.findChild<AppDialogView*>()) != nullptr);
            QVERIFY2(dialog->messageLabel()->text().contains(message, Qt::CaseInsensitive),
                     qPrintable(dialog->messageLabel()->text()));
        } else {
            QTest::qWait(50);
            QVERIFY(!rig.tree.window.findChild<AppDialogView*>());
        }
        QCOMPARE(calls.size(), opened);
        // This holds for the missing file as well: the user is asked for a place only after the
        // download has succeeded, so a 404 leads to the message without a save dialog.
        if (saved.isEmpty())
            QVERIFY(suggested.isEmpty());
    }

    // A save name loses its folders, with slash or backslash, and its leading dot; a colon or
    // question mark turns into an underscore. The extension is what follows the last dot, in its
    // own case, while the glyph kind is lower case and falls back to "file" when there is no
    // extension.
    void attachmentNamesAndGlyphs()
    {
        QCOMPARE(chatAttachmentSaveName(QStringLiteral("../../.bashrc")), QStringLiteral("bashrc"));
        QCOMPARE(chatAttachmentSaveName(QStringLiteral("C:\\x\\mill:cert?.pdf")), QStringLiteral("mill_cert_.pdf"));
        QCOMPARE(chatFileExtension(QStringLiteral("report.final.PDF")), QStringLiteral("PDF"));
        QCOMPARE(chatFileGlyphFor(QStringLiteral("report.final.PDF")).kind, QStringLiteral("pdf"));
        QCOMPARE(chatFileGlyphFor("README").kind, QStringLiteral("file"));
    }

    // The heart beside a message's header likes it (the host toggles); an unsent message and a
    // system line have none, and a click elsewhere on the bubble likes nothing.
    void heartTogglesTheLike_data()
    {
        QTest::addColumn<bool>("mine");
        QTest::addRow("other's message") << false;
        QTest::addRow("own message") << true;
    }
    void heartTogglesTheLike()
    {
        QFETCH(bool, mine);
        VendorChatMessage liked = bubble(1, mine, QStringLiteral("Truck is on its way"));
        liked.likeCount = 2;
        liked.likedByMe = true;
        VendorChatMessage pending = bubble(2, true, QStringLiteral("sending"));
        pending.isPending = true;
        VendorChatMessage system = bubble(3, false, QStringLiteral("Seller joined"));
        system.isSystem = true;
        PanelRig rig({liked, pending, system});
        QStringList toggled;
        VendorChatPanelInputs in = rig.panel->inputs();
        // The callback records the id and changes no message, so the panel is tested for asking,
        // not for counting.
        in.onToggleLike = [&toggled](QString id) { toggled << id; };
        rig.panel->setInputs(in);
        QVERIFY(rig.tree.show());
        QListView* view = rig.panel->messageList()->view();
        QTRY_VERIFY(view->visualRect(view->model()->index(0, 0)).height() > 0);
        auto* delegate = static_cast<VendorChatBubbleDelegate*>(view->itemDelegate());
        // Each message must be paired with its own row, since the row's width goes into the
        // layout.
        auto layoutAt = [&](int row, const VendorChatMessage& m) {
            return delegate->layoutFor(m, view->visualRect(view->model()->index(row, 0)).width());
        };
        const auto l = layoutAt(0, liked);
        QVERIFY(!l.like.isEmpty());
        QVERIFY(!l.like.intersects(l.header));
        QVERIFY(layoutAt(1, pending).like.isEmpty());
        QVERIFY(layoutAt(2, system).like.isEmpty());
        const QPoint origin = view->visualRect(view->model()->index(0, 0)).topLeft();
        // The click on the bubble comes first: the list being empty after it shows that the one
        // entry at the end came from the heart.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, origin + l.bubble.center());
        QVERIFY(toggled.isEmpty());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, origin + l.like.center());
        QCOMPARE(toggled, QStringList{QStringLiteral("1")});
    }

    // The thread's likes become the bubble's count and the signed-in user's own like.
    void likesMapToTheBubble()
    {
        ChatMessageModel m;
        m.id = QStringLiteral("m1");
        m.senderUserId = QStringLiteral("9");
        m.likes = {QStringLiteral("9"), QStringLiteral("7")};
        // Users 9 and 7 like the message, so the count is 2 for whoever looks, while likedByMe
        // depends on the id passed in: true for 7, false for 5 and for an empty id.
        const VendorChatMessage byMe = orderChatBubble(m, QStringLiteral("7"));
        QCOMPARE(byMe.likeCount, 2);
        QVERIFY(byMe.likedByMe);
        QVERIFY(!orderChatBubble(m, QStringLiteral("5")).likedByMe);
        QVERIFY(!orderChatBubble(m, QString()).likedByMe);
        m.likes.clear();
        QCOMPARE(orderChatBubble(m, QStringLiteral("7")).likeCount, 0);
        // A message without a time has an empty time label.
        QCOMPARE(byMe.timeLabel, QString());
    }

    // Message texts are painted as plain runs; no label ever takes them as markup.
    void messagesAreShownAsPlainText()
    {
        VendorChatMessage system = bubble(2, false, QStringLiteral("<img src=x> joined"));
        system.isSystem = true;
        system.attachmentUrl = QStringLiteral("https://x.test/a");
        // The two kinds of text are read differently. An ordinary message is HTML, so its escaped
        // brackets come out as visible characters; a system line keeps its text as it stands, tag
        // included.
        PanelRig rig({bubble(1, false, QStringLiteral("&lt;a href='mardex://x'&gt;tap&lt;/a&gt;")), system});
        VendorChatPanelInputs in = rig.panel->inputs();
        in.participant.companyName = QStringLiteral("<b>Bold Co</b>");
        in.statusText = QStringLiteral("<i>closed</i>");
        rig.panel->setInputs(in);
        QVERIFY(rig.tree.show());
        const auto* model = rig.panel->messageList()->model();
        QCOMPARE(model->data(model->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("<a href='mardex://x'>tap</a>"));
        QCOMPARE(model->data(model->index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("<img src=x> joined"));
        // A QLabel guesses the format by default and would render a company name that looks like
        // markup. New labels in the panel must therefore be set to plain text, or this loop fails.
        for (QLabel* label : rig.panel->findChildren<QLabel*>())
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
        QCOMPARE(rig.panel->statusBanner()->text(), QStringLiteral("<i>closed</i>"));
    }

    // Loading wins over content: three messages are present and the spinner still shows. Once
    // loading ends with no messages, the empty state takes over.
    void loadingShowsOnlyTheSpinnerAndComposeOffHidesTheComposer()
    {
        PanelRig rig(sampleThread(3));
        VendorChatPanelInputs in = rig.panel->inputs();
        in.isLoading = true;
        in.canCompose = false;
        rig.panel->setInputs(in);
        QVERIFY(rig.tree.show());
        QVERIFY(rig.panel->messageList()->isShowingSpinner());
        QVERIFY(!rig.panel->inputBar()->isVisible());
        QVERIFY(!rig.panel->toolbar()->isVisible());
        in.isLoading = false;
        in.messages.clear();
        rig.panel->setInputs(in);
        QVERIFY(rig.panel->messageList()->isShowingEmpty());
    }

    // The mapping from thread state to panel inputs is a plain function, so it is tested without a
    // window. The same value is changed step by step, which shows which status text wins.
    void threadStateMapsToPanelInputs()
    {
        ChatThreadValue value;
        value.status = ChatThreadStatus::data;
        value.data.channel = ChatChannel{"c", "PO-1", "closed", true};
        auto mine = std::make_shared<ChatMessageModel>();
        mine->id = "1";
        mine->senderUserId = "7";
        mine->role = "moderator";
        mine->createdAt = QDateTime(QDate(2025, 2, 3), QTime(14, 5));
        value.data.messages = {mine};
        value.data.typingRole = "seller";
        const VendorChatPanelInputs in = orderChatPanelState({"PO#:PO-1", "", ""}, value, "7");
        QCOMPARE(in.statusText, std::optional<QString>("This chat is closed."));
        QVERIFY(!in.canCompose);
        QCOMPARE(in.typingText, std::optional<QString>(QStringLiteral("Typing\u2026")));
        QVERIFY(in.messages[0].isMine && in.messages[0].isModerator);
        QCOMPARE(in.messages[0].timeLabel, QStringLiteral("Feb 3, 2025 2:05pm"));
        // The channel is now read-only and also has an error: the error is shown first, and the
        // read-only text returns when it is reset. A failed load then replaces that text, although
        // the channel is still read-only.
        value.data.channel.status = "read_only";
        value.data.error = "Could not send message.";
        QCOMPARE(orderChatPanelState({}, value, "7").statusText, std::optional<QString>("Could not send message."));
        value.data.error.reset();
        QCOMPARE(orderChatPanelState({}, value, "7").statusText, std::optional<QString>("This chat is read-only."));
        value.status = ChatThreadStatus::error;
        QCOMPARE(orderChatPanelState({}, value, "7").statusText, std::optional<QString>("Could not load chat."));
        // The edges of the 12-hour clock: half past midnight is 12:30am and noon is 12:00pm, so
        // hour 0 must be written as 12.
        QCOMPARE(formatChatTimestamp(QDateTime(QDate(2025, 2, 3), QTime(0, 30))), QStringLiteral("Feb 3, 2025 12:30am"));
        QCOMPARE(formatChatTimestamp(QDateTime(QDate(2025, 2, 3), QTime(12, 0))), QStringLiteral("Feb 3, 2025 12:00pm"));
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("1366") << 1366;
        QTest::addRow("1920") << 1920;
    }
    // Writes one image per width for people to look at, and is skipped unless the environment
    // names a folder. The thread holds each kind of bubble: own, other, moderator, system and
    // attachment.
    void screenshots()
    {
        QFETCH(int, width);
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("FERROLYN_SHOT_DIR not set");
        std::vector<VendorChatMessage> messages = sampleThread(12);
        VendorChatMessage moderator = bubble(12, false, QStringLiteral("Please keep pricing in the order itself."));
        moderator.isModerator = true;
        VendorChatMessage system = bubble(13, false, QStringLiteral("The seller updated the delivery date."));
        system.isSystem = true;
        VendorChatMessage file = bubble(14, true, QStringLiteral("Here is the <b>mill certificate</b>."));
        file.attachmentUrl = QStringLiteral("https://127.0.0.1/x.pdf");
        file.fileName = QStringLiteral("Mill Certificate.pdf");
        messages.push_back(moderator);
        messages.push_back(system);
        messages.push_back(file);
        PanelRig rig(messages, width);
        VendorChatPanelInputs in = rig.panel->inputs();
        in.typingText = QStringLiteral("Typing\u2026");
        rig.panel->setInputs(in);
        QVERIFY(rig.tree.show());
        rig.type("Draft with ");
        QTest::mouseClick(rig.panel->toolbar()->button("bold"), Qt::LeftButton);
        rig.type("bold");
        // Gives layout and painting time to finish, since a grab takes the window as it is at that
        // moment.
        QTest::qWait(300);
        QDir().mkpath(dir);
        QVERIFY(rig.tree.window.grab().save(QDir(dir).filePath(QStringLiteral("vendor_chat_panel_%1.png").arg(width))));
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// here, after the class.
FERROLYN_TEST_MAIN(TstVendorChatPanel)
#include "tst_vendor_chat_panel.moc"
