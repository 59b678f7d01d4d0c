// An order chat end to end: the app, signed in as the buyer, opens a claimed
// order in order management and sends a bold message with an attachment from
// the chat panel; the seller (a second client over HTTP and its own realtime
// connection) sees it live and downloads the file, and the seller's bold
// answer appears in the buyer's panel live. Screenshots at 1366 and 1920.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/async/async.h"
#include "core/platform/file_dialogs.h"
#include "core/router/router_providers.h"
#include "core/supabase/supabase_realtime.h"
#include "core/theme/app_theme.h"
#include "features/chat/chat_thread.h"
#include "features/order_management/providers/order_management_selection.h"
#include "ui/desktop/order_management/order_management_view.h"
#include "ui/desktop/vendor_chat/order_chat_section.h"
#include "ui/desktop/vendor_chat/vendor_chat_message_list.h"
#include "ui/desktop/vendor_chat/vendor_chat_panel.h"
#include "ui/desktop/vendor_chat/vendor_chat_parts.h"

#include "support/app_widgets.h"
#include "support/async_test.h"
#include "support/backend_http_peer.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/dialog_answers.h"
#include "support/flow_waits.h"
#include "support/reply_fields.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The seller: password sign-in, function calls, and the chat topic over its own websocket.
class SellerClient {
public:
    // Members are initialised in the order they are declared, so m_http reads the address and the
    // key before they are moved into m_base and m_key. Declaring m_http after those two would hand
    // it emptied values.
    SellerClient(QUrl base, QString key) : m_http(base, key), m_base(std::move(base)), m_key(std::move(key)) {}

    // The seller is the default, but setup uses the same class with the buyer's address to look
    // for a suitable order.
    bool signIn(const QString& email = kDemoSeller) { return m_http.signIn(email, kDemoPassword); }
    // Keeps the reply body and drops the status that comes with it. A refused call therefore shows
    // up as fields missing from the JSON, which is what callers test.
    Json call(const QString& path, const Json& body) { return m_http.post(path, body).second; }
    Json get(const QString& path) { return m_http.get(path).second; }
    // Fetches the attachment from the URL in the message, with no header of the seller's session
    // added. The spy exists before the finished check, so the signal cannot slip in between. After
    // a timeout the bytes received so far are returned, and the caller's comparison fails on them.
    QByteArray download(const QString& url)
    {
        QNetworkReply* reply = m_net.get(QNetworkRequest(QUrl(url)));
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait(kSlowStepMs);
        const QByteArray bytes = reply->readAll();
        // The caller of QNetworkAccessManager::get owns the reply and has to dispose of it;
        // deleteLater lets signals still being handled finish first.
        reply->deleteLater();
        return bytes;
    }
    // Opens the websocket, asks for the chat topic and returns true once the server has accepted.
    // signIn has to come first, because the request carries the token it obtained. Call it once
    // per client: a second call would connect the message handler again and store frames twice.
    bool join(const QString& channel)
    {
        QUrl url = realtimeEndpointFor(m_base);
        url.setQuery("apikey=" + m_key + "&vsn=1.0.0");
        // The spy and the message handler are both in place before open(), so neither the
        // connection nor an early frame can be missed.
        QSignalSpy connected(&m_socket, &QWebSocket::connected);
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& m) {
            // A frame that cannot be parsed is stored as a null value. The handler writes to
            // events, which is declared before the socket and so outlives it.
            events.push_back(tryParseJson(m).value_or(Json()));
        });
        m_socket.open(url);
        if (!connected.wait(kSlowStepMs))
            return false;
        m_socket.sendTextMessage(dumpJsonString(Json{{"topic", toStd("realtime:chat:" + channel)}, {"event", "phx_join"},
                                                     {"ref", "1"}, {"join_ref", "1"}, {"payload", Json{{"access_token", toStd(m_http.token())}}}}));
        // The answer is recognised by the reference "1" given in the request. A refusal keeps the
        // predicate false, so it is reported as false when the time runs out, the same as no
        // answer.
        return QTest::qWaitFor([this] {
            for (const Json& e : events) {
                if (textOf(e, "event") == "phx_reply" && textOf(e, "ref") == "1")
                    return textOf(e["payload"], "status") == "ok";
            }
            return false;
        }, kSlowStepMs);
    }
    // The message lies two levels down: a broadcast frame, inside it an event called new-message,
    // inside that the message itself. The first match is returned, or a null value while none has
    // arrived, so callers can poll with is_null().
    Json newMessage(const QString& containing) const
    {
        for (const Json& e : events) {
            if (textOf(e, "event") == "broadcast" && textOf(e["payload"], "event") == "new-message"
                && textOf(e["payload"]["payload"], "text").contains(containing))
                return e["payload"]["payload"];
        }
        return nullptr;
    }
    std::vector<Json> events;

private:
    BackendHttpPeer m_http;
    QNetworkAccessManager m_net;
    QWebSocket m_socket;
    QUrl m_base;
    QString m_key;
};

} // namespace

// Runs one conversation between the app as the buyer and a SellerClient as the other side. Setup
// picks the order over HTTP before the app starts and leaves its id for the screen and its channel
// for the seller, so both sides talk in the same chat.
class TstOrderChatLive : public QObject {
    Q_OBJECT
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
    // Zero stands for "no order found"; setup checks for it before the app is started.
    qint64 m_orderId = 0;
    QString m_channel;
    QTemporaryDir m_files;

    ProviderContainer& container() const { return m_root->container(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<DevBackendProcess>(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), QStringList{QStringLiteral("--quiet")});
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        {
            // The seeded active chat that carries an attachment, found as the buyer sees it.
            SellerClient buyer(m_backend->baseUrl(), m_backend->publishableKey());
            QVERIFY(buyer.signIn(kDemoBuyer));
            for (const Json& row : buyer.get(QStringLiteral("buyer/orders"))) {
                // Orders without a seller PO number are passed over, as the chat to be tested
                // needs an order that a seller has claimed.
                if (textOf(row, "seller_po_number").isEmpty())
                    continue;
                // The reply gives the state of the order's chat and its channel id. Only an active
                // chat goes on to the message check.
                const Json channel = buyer.call("chat/start-chat", Json{{"reference_id", toStd(textOf(row, "buyer_po_number"))}});
                if (textOf(channel, "status") != QLatin1String("active"))
                    continue;
                // The limit lies well above the 50 messages asked for below; with a limit of 50 or
                // less the size test could not succeed.
                const Json messages = buyer.get("chat/messages/" + textOf(channel, "channel_id") + "?limit=200");
                bool withFile = false;
                for (const Json& m : messages)
                    withFile = withFile || m.contains("attachment_url");
                // More than 50 messages are required because the conversation slot waits until the
                // panel holds at least 50. The first order that also has an attachment is taken,
                // and the search stops there.
                if (withFile && messages.size() > 50) {
                    m_orderId = textOf(row, "id").toLongLong();
                    m_channel = textOf(channel, "channel_id");
                    break;
                }
            }
        }
        QVERIFY(m_orderId != 0);
        pointAppAtBackend(*m_backend);
        AppTheme::install(*qApp, AppTheme::dark());
        const StartupResult started = runTask(runStartup(StartupOptions{}));
        QVERIFY(started.backendClientInitialized);
        WholeAppWindow app = showWholeApp(QSize(1366, 768));
        m_window = std::move(app.window);
        m_root = app.root;
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        // The window is closed while the backend still runs, and the short wait lets the event
        // loop finish deferred deletions before the process is stopped.
        m_window.reset();
        QTest::qWait(200);
        m_backend.reset();
    }

    void buyerAndSellerTalkLive()
    {
        QVERIFY(submitLoginForm(m_window.get(), kDemoBuyer, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kSlowStepMs);
        container().read(appRouterProvider).go(QStringLiteral("/order-management"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleWidget<OrderManagementView>() != nullptr, kSlowStepMs);
        runTask(selectOrderManagementOrder(container(), QString::number(m_orderId)), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(visibleWidget<VendorChatPanel>() != nullptr, kSlowStepMs);
        VendorChatPanel* panel = visibleWidget<VendorChatPanel>();
        // Waits for both the history and the permission to write. Typing earlier could be lost,
        // because the input may not be open yet.
        QTRY_VERIFY_WITH_TIMEOUT(panel->inputs().messages.size() >= 50 && panel->inputs().canCompose, kSlowStepMs);
        QVERIFY(panel->inputs().participant.title.startsWith(QStringLiteral("PO#:PO-")));

        SellerClient seller(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(seller.signIn());
        // The seller joins before the buyer writes anything, since the client collects only the
        // frames that reach it while connected.
        QVERIFY(seller.join(m_channel));

        // The buyer: bold text, then a file, sent from the panel.
        const QString path = m_files.filePath(QStringLiteral("Cut list.pdf"));
        {
            // The inner block closes the file, so its content is flushed to disk before the picker
            // hands the path to the panel.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4 cut list");
        }
        // Answers the attachment dialog with the prepared path. It is declared before the scope
        // that uses it and so outlives it.
        PickOneFile picker(path);
        ScopedFileDialogBackend dialogs(picker);
        panel->inputBar()->setFocus();
        QTest::keyClicks(panel->inputBar(), "Please use the ");
        // Bold is switched on for one word and off again. The spaces are typed while it is off, so
        // the tags in the sent text enclose the word and nothing else.
        QTest::mouseClick(panel->toolbar()->button("bold"), Qt::LeftButton);
        QTest::keyClicks(panel->inputBar(), "revised");
        QTest::mouseClick(panel->toolbar()->button("bold"), Qt::LeftButton);
        QTest::keyClicks(panel->inputBar(), " cut list");
        QTest::mouseClick(panel->toolbar()->button("attachment"), Qt::LeftButton);
        // The file is attached asynchronously; pressing Send before the panel holds it could send
        // the text without the file.
        QTRY_VERIFY_WITH_TIMEOUT(panel->pendingAttachment().has_value(), kSlowStepMs);
        QTest::mouseClick(panel->toolbar()->sendButton(), Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(!seller.newMessage("revised").is_null(), kSlowStepMs);
        const Json received = seller.newMessage("revised");
        QCOMPARE(textOf(received, "text"), QStringLiteral("Please use the <b>revised</b> cut list"));
        QCOMPARE(textOf(received, "file_name"), QStringLiteral("Cut list.pdf"));
        // The bytes must equal those written to the local file, which proves the whole way from
        // upload to download and not just that a link came with the message.
        QCOMPARE(seller.download(textOf(received, "attachment_url")), QByteArray("%PDF-1.4 cut list"));
        // The buyer's draft is cleared once confirmed, and its own message shows once.
        QTRY_VERIFY_WITH_TIMEOUT(panel->composer()->text().isEmpty() && !panel->pendingAttachment(), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(panel->inputs().messages.back().fileName == std::optional<QString>("Cut list.pdf"), kSlowStepMs);
        QVERIFY(panel->inputs().messages.back().isMine);

        // The seller answers; the buyer's panel shows it live.
        const Json answer = seller.call("chat/send-message", Json{{"channel_id", toStd(m_channel)}, {"text", "<b>Received</b>, thanks"}});
        QVERIFY(answer.contains("id"));
        QTRY_VERIFY_WITH_TIMEOUT(panel->inputs().messages.back().text == QStringLiteral("<b>Received</b>, thanks"), kSlowStepMs);
        QVERIFY(!panel->inputs().messages.back().isMine);
        // Counts the buyer's message by its file name once the seller's answer has arrived. That
        // leaves time for a second copy, one from sending and one from the live topic, to show up
        // if the panel failed to merge them.
        int ownCopies = 0;
        for (const VendorChatMessage& m : panel->inputs().messages)
            ownCopies += m.fileName == std::optional<QString>("Cut list.pdf") ? 1 : 0;
        QCOMPARE(ownCopies, 1);

        // Pictures are optional: with the variable unset or empty the block is skipped and the
        // test ends without writing images.
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            for (const int width : {1366, 1920}) {
                // Both window sizes are captured in one run as order_chat_1366.png and
                // order_chat_1920.png; the pause gives the layout time to settle before the grab.
                m_window->resize(width, width == 1366 ? 768 : 1080);
                QTest::qWait(600);
                QVERIFY(m_window->grab().save(QDir(dir).filePath(QStringLiteral("order_chat_%1.png").arg(width))));
            }
        }
    }
};

FERROLYN_TEST_MAIN(TstOrderChatLive)
#include "tst_order_chat_live.moc"
