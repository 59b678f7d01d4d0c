// The Chats screen in the app's window tree against a loopback backend: a PO
// number typed in any letter case is searched on the backend and opens its
// thread; the message menu's rules; a failed send keeps the text and says why;
// a delete asks first; a ban reply that confirms nothing is a failure.
// Pictures at 1366 and 1920 wide are saved when FERROLYN_SHOT_DIR is set.

#include "ui/desktop/admin/order_actions/admin_chat_screen.h"

#include "core/theme/app_theme.h"
#include "features/chat/chat_composer.h"
#include "support/loopback_http_server.h"
#include "ui/desktop/admin/frame/admin_card_waits.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_form_fields.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/vendor_chat/vendor_chat_message_list.h"
#include "ui/desktop/vendor_chat/vendor_chat_parts.h"
#include "ui/responsive/ui_scale.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Runs the admin chat view inside a real window tree and checks it through simulated keys, clicks
// and mouse moves. ChatRig joins a loopback server, a network state, a window tree and the view;
// its request handler answers from fields a test may change and records what it receives. A test
// normally shows the tree first, then calls open() to reach a thread, then acts and checks both
// the widgets and the recorded requests. Rigs are not shared between tests, so records start empty
// each time. Json is registered as a metatype so that a data table can carry whole replies.
Q_DECLARE_METATYPE(Json)

namespace {

// Builds one channel as the handler lists it. The ids tie in with the canned messages: 7 is the
// buyer, 8 the seller, and 3 the moderator, whose own message cannot lead to a ban. The buyer's
// name turns up again in the ban question.
Json chatChannel(const char* po)
{
    return Json{{"channel_id", std::string("ch-") + po},
                {"reference_id", po},
                {"status", "active"},
                {"buyer", {{"id", 7}, {"first_name", "Bea"}, {"last_name", "Buyer"}}},
                {"seller", {{"id", 8}, {"first_name", "Sam"}, {"last_name", "Seller"}}},
                {"moderator", {{"id", 3}, {"first_name", "Ada"}, {"last_name", "Admin"}}},
                {"last_message", {{"text", "hi"}}}};
}

// Member order matters. The server and state are declared before the tree, so they are destroyed
// after it, and the view parented into the tree keeps valid targets until then. The handler
// captures this and reads fields declared after the server; that works because requests start only
// once the constructor body has made the view.
struct ChatRig {
    LoopbackHttpServer server;
    AppNetworkState state;
    AppWindowTree tree;
    AdminChatsView* view = nullptr;
    // One message for each case of the menu rules. Ids 4 and 5 share the moderator role, but only
    // id 4 comes from the channel's own moderator, user 3. Id 3 has no sender at all.
    Json messages = Json::parse(R"([
        {"id":1,"sender_user_id":7,"role":"buyer","text":"Can you confirm the date?","created_at":"2026-12-01T09:00:00Z"},
        {"id":2,"sender_user_id":8,"role":"seller","text":"Confirmed.","created_at":"2026-12-01T09:05:00Z"},
        {"id":3,"role":"system","text":"The seller updated the delivery date.","created_at":"2026-12-01T09:06:00Z"},
        {"id":4,"sender_user_id":3,"role":"moderator","text":"Please keep pricing in the order.","created_at":"2026-12-01T09:07:00Z"},
        {"id":5,"sender_user_id":99,"role":"moderator","text":"Second admin here.","created_at":"2026-12-01T09:08:00Z"}])");
    // Read anew for each request, so a test can swap the reply between two sends on the same rig.
    TestReply sendReply = TestReply::json(Json::object(), 201);
    TestReply banReply = TestReply::json(Json{{"changed", true}});
    QList<Json> sent;
    QList<QString> deleted;
    QList<Json> bans;

    explicit ChatRig(int width = 1366)
        : server([this](const RecordedRequest& r) {
              if (r.path == QLatin1String("/admin/chats")) {
                  // Without a search the first page lacks PO-3003, as a first 100 would lack the rest.
                  const QString search = r.query.queryItemValue(QStringLiteral("search")).toLower();
                  Json items = Json::array();
                  for (const char* po : {"PO-1001", "PO-2002", "PO-3003"}) {
                      const QString number = QString::fromLatin1(po);
                      // An empty search lists PO-1001 and PO-2002 only. Otherwise both sides are
                      // lower case and a part is enough: "po-2" finds PO-2002 and "3003" finds
                      // PO-3003.
                      if (search.isEmpty() ? number != QLatin1String("PO-3003") : number.toLower().contains(search))
                          items.push_back(chatChannel(po));
                  }
                  // The meta block is the same for every answer: a total of 3 against a limit of 2
                  // tells the client that the list it holds is not complete.
                  return TestReply::json(Json{{"items", items}, {"meta", Json{{"total", 3}, {"limit", 2}}}});
              }
              // Tested by path before the general POST branch, which would otherwise record a
              // posted ban as a sent message.
              if (r.path == QLatin1String("/chat/participant/ban")) {
                  bans << *r.json();
                  return banReply;
              }
              if (r.method == QLatin1String("POST")) {
                  sent << *r.json();
                  return sendReply;
              }
              if (r.method == QLatin1String("DELETE")) {
                  // Keeps only the last path segment, which is the message id as text.
                  deleted << r.path.section(QLatin1Char('/'), -1);
                  return TestReply::json(Json{{"deleted", true}});
              }
              // Whatever matched no branch above gets the message list, including the reload of a
              // thread after a send.
              return TestReply::json(messages);
          }),
          tree(width, 800)
    {
        server.setKeepBodies(true);
        ApiClientOptions options;
        options.baseUrl = server.baseUrl();
        options.state = &state;
        options.idleTimeoutMs = 5000;
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new AdminChatsView(ChatAdminService(ApiClient(options)), tree.page);
        layout->addWidget(view);
    }
    AdminChatThreadView* thread() const { return view->threadView(); }

    // Types into the PO field and takes the first suggestion with the keyboard.
    bool open(const QString& typed)
    {
        QLineEdit* editor = thread()->poField()->editor();
        // Lets the load that is already running finish first, so that the later wait on
        // optionsLoading() is about the typed search.
        if (!QTest::qWaitFor([this] { return !thread()->controller()->optionsLoading(); }, 5000))
            return false;
        editor->setFocus();
        QTest::keyClicks(editor, typed);
        // The backend's answer to the typed text, then its first suggestion.
        const auto searched = [this, typed] {
            for (const RecordedRequest& r : server.requests()) {
                // The match is exact and keeps letter case, so the client must send the text as
                // typed. Requests for a half-typed prefix, such as "30" on the way to "3003", do
                // not count.
                if (r.path == QLatin1String("/admin/chats") && r.query.queryItemValue(QStringLiteral("search")) == typed)
                    return true;
            }
            return false;
        };
        // A recorded request only proves that the server was asked. The loading flag, the open
        // popup and a filled list together show that the answer has arrived and that there is a
        // row to pick.
        if (!QTest::qWaitFor([this, searched] {
                return searched() && !thread()->controller()->optionsLoading() && thread()->suggestions()->isShown()
                       && thread()->suggestions()->list()->count() > 0;
            }, 5000))
            return false;
        QTest::keyClick(editor, Qt::Key_Down);
        QTest::keyClick(editor, Qt::Key_Return);
        return QTest::qWaitFor([this] { return thread()->isShowingThread(); }, 5000);
    }
};

// Wraps the text in the same two-character marker at both ends: character 1, then "b". The marker
// is joined from two parts because in a literal "\x01b" the b would be read as one more hex digit.
QString bold(const QString& text)
{
    const QString marker = QString(QChar(1)) + QLatin1Char('b');
    return marker + text + marker;
}

// Does nothing unless the variable is set, so ordinary runs write no files. Pending events are
// processed before the grab so that the picture shows the latest state. A picture that cannot be
// saved does not fail the test.
void saveChatShot(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QApplication::processEvents();
    widget->grab().save(dir + QLatin1Char('/') + name);
}

} // namespace

class TstAdminChatScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void typedNumberIsSearchedOnTheBackendAndOpensItsThread_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("po");
        QTest::newRow("lower case") << "po-2" << "PO-2002";
        // PO-3003 is missing from the unsearched list, so this row passes only if the typed text
        // really reaches the backend.
        QTest::newRow("beyond the first page") << "3003" << "PO-3003";
    }
    void typedNumberIsSearchedOnTheBackendAndOpensItsThread()
    {
        QFETCH(QString, typed);
        QFETCH(QString, po);
        ChatRig rig;
        QVERIFY(rig.tree.show());
        QCOMPARE(rig.thread()->hintLabel()->text(), QStringLiteral("Select a PO Number to open chat."));
        QVERIFY(rig.open(typed));
        QCOMPARE(rig.thread()->heading()->text(), QStringLiteral("Chat with ") + po);
        // Picking a suggestion replaces the typed part with the full number: "po-2" becomes
        // "PO-2002".
        QCOMPARE(rig.thread()->poField()->editor()->text(), po);
        QCOMPARE(rig.thread()->messageList()->model()->rowCount(), 5);
        QVERIFY(rig.server.count(QStringLiteral("/admin/chats/ch-") + po + QStringLiteral("/messages")) >= 1);
    }

    // The rule under test: a system message has no menu, and a ban is barred for the channel's own
    // moderator but not for another admin with the same role. Deleting stays possible wherever a
    // menu exists.
    void messageMenuRules_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("hasMenu");
        QTest::addColumn<bool>("banEnabled");
        QTest::newRow("buyer") << "1" << true << true;
        QTest::newRow("system") << "3" << false << false;
        QTest::newRow("the channel's moderator") << "4" << true << false;
        QTest::newRow("another admin") << "5" << true << true;
    }
    void messageMenuRules()
    {
        QFETCH(QString, id);
        QFETCH(bool, hasMenu);
        ChatRig rig;
        QVERIFY(rig.tree.show());
        QVERIFY(rig.open(QStringLiteral("PO-1001")));
        QMenu* menu = rig.thread()->menuFor(id);
        QCOMPARE(menu != nullptr, hasMenu);
        if (!menu)
            return;
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions[0]->text(), QStringLiteral("Ban User"));
        // QTEST reads the expected value from the row's banEnabled column itself, which is why
        // that column is not fetched above.
        QTEST(actions[0]->isEnabled(), "banEnabled");
        QCOMPARE(actions[1]->text(), QStringLiteral("Delete Message"));
        QVERIFY(actions[1]->isEnabled());
    }

    void moreButtonFollowsTheHoveredMessage()
    {
        ChatRig rig;
        QVERIFY(rig.tree.show());
        QVERIFY(rig.open(QStringLiteral("PO-1001")));
        QListView* list = rig.thread()->messageList()->view();
        // The list has no valid row rectangles until it has been laid out, so the position is read
        // only after this wait.
        QTRY_VERIFY(list->visualRect(list->model()->index(0, 0)).isValid());
        const QRect first = list->visualRect(list->model()->index(0, 0));
        QTest::mouseMove(list->viewport(), first.center());
        QTRY_VERIFY(rig.thread()->moreButton()->isVisible());
        QVERIFY(first.intersects(rig.thread()->moreButton()->geometry()) || first.contains(rig.thread()->moreButton()->geometry().center()));
        // Row 2 is the system message, which has no menu, so moving onto it must hide the button.
        const QRect system = list->visualRect(list->model()->index(2, 0));
        QTest::mouseMove(list->viewport(), system.center());
        QTRY_VERIFY(!rig.thread()->moreButton()->isVisible());
    }

    void failedSendKeepsTheTextAndSaysWhy()
    {
        ChatRig rig;
        rig.sendReply = TestReply::json(Json{{"error", "This chat does not accept messages."}}, 403);
        QVERIFY(rig.tree.show());
        QVERIFY(rig.open(QStringLiteral("PO-1001")));
        VendorChatInputBar* input = rig.thread()->inputBar();
        input->setFocus();
        // Blanks only: nothing is sent.
        QTest::keyClicks(input, QStringLiteral("   "));
        QTest::mouseClick(rig.thread()->toolbar()->sendButton(), Qt::LeftButton);
        // There is no event to wait for when nothing should happen, so a short fixed wait gives a
        // wrong request time to show up.
        QTest::qWait(50);
        QVERIFY(rig.sent.isEmpty());
        // Selects the blanks so that typing replaces them instead of adding to them.
        input->selectAll();
        QTest::keyClicks(input, QStringLiteral("hello"));
        QTest::mouseClick(rig.thread()->toolbar()->button(QStringLiteral("bold")), Qt::LeftButton);
        QVERIFY(rig.thread()->isBold());
        QTest::mouseClick(rig.thread()->toolbar()->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.sent.size(), 1);
        // The style travels as markers in the sent text, while the composer goes on showing plain
        // "hello".
        QCOMPARE(rig.sent.first(), (Json{{"text", bold(QStringLiteral("hello"))}}));
        // The server records the request before the client has its reply, so the error needs a
        // wait of its own.
        QTRY_VERIFY(rig.thread()->sendError()->isVisible());
        QVERIFY(rig.thread()->sendError()->text().contains(QStringLiteral("This chat does not accept messages.")));
        QCOMPARE(rig.thread()->composer()->text(), QStringLiteral("hello"));
        QVERIFY(rig.thread()->isBold());
        QVERIFY(!input->isReadOnly());

        // The same text again, now accepted: the composer empties and the styles reset.
        rig.sendReply = TestReply::json(Json::object(), 201);
        // The baseline is taken after the first load and the refused send, so that only requests
        // from the second send count towards the two expected.
        const int loads = rig.server.count(QStringLiteral("/admin/chats/ch-PO-1001/messages"));
        QTest::mouseClick(rig.thread()->toolbar()->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.sent.size(), 2);
        QTRY_COMPARE(rig.thread()->composer()->text(), QString());
        QVERIFY(!rig.thread()->isBold());
        QVERIFY(rig.thread()->sendError()->isHidden());
        QTRY_VERIFY(rig.server.count(QStringLiteral("/admin/chats/ch-PO-1001/messages")) >= loads + 2); // POST and reload
    }

    void deleteAsksFirst()
    {
        ChatRig rig;
        QVERIFY(rig.tree.show());
        QVERIFY(rig.open(QStringLiteral("PO-1001")));
        rig.thread()->menuFor(QStringLiteral("2"))->actions().at(1)->trigger();
        AdminDialogCard* card = nextAdminCard();
        QVERIFY(card);
        QVERIFY(adminCardText(card).contains(QStringLiteral("Delete this message")));
        card->answerWith(1); // "No"
        QTest::qWait(100);
        // Answering "No" must leave the backend untouched; the same action is then repeated with
        // "Yes" to show that the delete does go out.
        QVERIFY(rig.deleted.isEmpty());

        rig.thread()->menuFor(QStringLiteral("2"))->actions().at(1)->trigger();
        AdminDialogCard* again = nextAdminCard(card);
        QVERIFY(again);
        again->answerWith(0); // "Yes"
        QTRY_COMPARE(rig.deleted, QList<QString>{QStringLiteral("2")});
        // Waits until no dialog is open before the rig goes out of scope.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTest::qWait(20);
    }

    // A 200 status alone is not success: the reply must carry "changed". True and false both count
    // as banned, with different wording, while an empty object is reported as a failure. A refusal
    // shows the backend's own error text.
    void banOutcome_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("new ban") << (Json{{"changed", true}}) << 200 << "User Banned" << "User banned from this chat.";
        QTest::newRow("banned before") << (Json{{"changed", false}}) << 200 << "User Banned" << "User was already banned from this chat.";
        QTest::newRow("reply confirms nothing") << Json::object() << 200 << "Could Not Ban User" << "Unexpected response from the server.";
        QTest::newRow("refused") << (Json{{"error", "Chat not found."}}) << 404 << "Could Not Ban User" << "Chat not found.";
    }
    void banOutcome()
    {
        QFETCH(Json, reply);
        QFETCH(int, status);
        ChatRig rig;
        rig.banReply = TestReply::json(reply, status);
        QVERIFY(rig.tree.show());
        QVERIFY(rig.open(QStringLiteral("PO-1001")));
        rig.thread()->menuFor(QStringLiteral("1"))->actions().at(0)->trigger();
        AdminDialogCard* ask = nextAdminCard();
        QVERIFY(ask);
        QVERIFY(adminCardText(ask).contains(QStringLiteral("Stop Bea Buyer from posting in this chat?")));
        ask->answerWith(0); // "Yes"
        AdminDialogCard* outcome = nextAdminCard(ask);
        QVERIFY(outcome);
        // No wait is needed here, because the outcome card appears only after the ban request has
        // been answered.
        QCOMPARE(rig.bans.size(), 1);
        // The user id goes out as the string "7", although the backend delivers it as a number.
        QCOMPARE(rig.bans.first(), Json::parse(R"({"channel_id":"ch-PO-1001","user_id":"7"})"));
        const QString text = adminCardText(outcome);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QVERIFY2(text.contains(title) && text.contains(message), qPrintable(text));
        outcome->answerWith(0);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTest::qWait(20);
    }

    void layoutAtBothWidths_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void layoutAtBothWidths()
    {
        QFETCH(int, width);
        ChatRig rig(width);
        QVERIFY(rig.tree.show());
        QVERIFY(rig.open(QStringLiteral("PO-1001")));
        AdminChatThreadView* thread = rig.thread();
        // The field keeps one design width, 280 scaled by the UI scale, and does not stretch with
        // the window.
        QCOMPARE(thread->poField()->width(), scaledPx(280, UiScale::of(thread)));
        // Composer and toolbar sit inside the view, below the messages.
        const QRect area = thread->rect();
        for (QWidget* w : {static_cast<QWidget*>(thread->inputBar()), static_cast<QWidget*>(thread->toolbar()),
                           static_cast<QWidget*>(thread->messageList())}) {
            // Each widget's position is mapped into the thread's coordinates first, since nested
            // widgets report positions relative to their own parents.
            const QRect r(w->mapTo(thread, QPoint(0, 0)), w->size());
            QVERIFY2(area.contains(r), qPrintable(w->objectName()));
        }
        QVERIFY(thread->messageList()->mapTo(thread, QPoint(0, 0)).y() < thread->inputBar()->mapTo(thread, QPoint(0, 0)).y());
        QVERIFY(thread->toolbar()->sendButton()->isVisible());
        // Hovers the last message, one that has a menu, so that the picture is taken in the
        // hovered state.
        QTest::mouseMove(thread->messageList()->view()->viewport(),
                         thread->messageList()->view()->visualRect(thread->messageList()->model()->index(4, 0)).center());
        saveChatShot(&rig.tree.window, QStringLiteral("admin_chats_%1.png").arg(width));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated meta-object code has to be
// included here at the end, after the class is complete.
FERROLYN_TEST_MAIN(TstAdminChatScreen)
#include "tst_admin_chat_screen.moc"
