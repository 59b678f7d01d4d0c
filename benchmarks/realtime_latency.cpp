// Event-to-screen latency over realtime, end to end.
//
// The driver starts the local backend (with --trace) and two copies of this
// program as receivers: the whole app signed in as the demo seller (its
// offered orders) and as the demo buyer (order management with an order and
// its chat open). The driver then acts as the other side over plain HTTP and
// times, for each run, from the request it sends to the receiver's window
// repainted with the change:
//   offer    a buyer's checkout            -> the seller's offered list holds the order
//   claim    a seller claims an order      -> the buyer's order names the seller
//   counter  the seller counters a line    -> the buyer's open order shows the counter on the line's tile
//   chat     the seller sends a message    -> the buyer's open thread shows it
// Each run opens another of the seller's claimed orders on the buyer's side
// with a fresh line change of the buyer's, so that a counter lands on a trail
// as short as a real order's (one line's trail grown over all runs would not be).
// Beside each: when the backend sent the broadcast, when a plain websocket
// client of the driver received it (the websocket's own round trip), and how
// many requests the receiving app made from the action until a second after
// it showed. All processes read one clock (the steady clock, CLOCK_MONOTONIC).
//
//   realtime_latency [--runs N] [--keep-trace FILE] [--backend PATH]
// Without a display the apps run on the offscreen platform.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/utils/json.h"
#include "core/router/app_router.h"
#include "core/router/router_providers.h"
#include "core/supabase/supabase_realtime.h"
#include "core/theme/app_theme.h"
#include "features/order_management/providers/order_management_detail_providers.h"
#include "features/order_management/providers/order_management_rows.h"
#include "features/order_management/providers/order_management_selection.h"
#include "features/seller_orders/seller_orders_notifier.h"
#include "ui/desktop/line_items/read_only/order_preview.h"
#include "ui/desktop/order_detail/order_detail_pane.h"
#include "ui/desktop/order_management/main_panel/order_main_panel.h"
#include "ui/desktop/order_management/order_management_view.h"
#include "ui/desktop/vendor_chat/vendor_chat_panel.h"

#include "support/async_test.h"
#include "support/backend_http_peer.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Upper limit for one set-up step. The waits end as soon as their condition holds, so a generous
// value costs time only when something fails.
constexpr int kStepMs = 120000;
// How long a receiver looks for an event before it reports a timeout. timed() waits 5 s longer
// than this, so that the receiver's own "timeout" line arrives before the driver gives up.
constexpr int kWatchMs = 15000;
// How long after an event shows its requests still count to it.
constexpr qint64 kSettleNs = 1'000'000'000;

// Receivers print these raw counts and the driver subtracts its own readings from them, so both
// sides must keep the same clock and unit. A wall clock could be adjusted between two readings and
// distort the difference.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Anything that is not an object gives an empty string, and a missing key is read as JSON null.
// Replies and websocket frames can therefore be probed without checking their shape first.
QString text(const Json& object, const char* key)
{
    return object.is_object() ? jsonToText(object.value(key, Json())) : QString();
}

// One line of the receiver's protocol. Standard output is a pipe here and would be block-buffered,
// so without the flush the driver could wait for a line that still sits in this process. The
// newline is what lets ReceiverProcess::next() recognise a whole line.
void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// ---------------------------------------------------------------- receiver

class Receiver : public QObject {
public:
    // The role decides which demo account signs in and which screen start() leads to.
    explicit Receiver(QString role) : m_role(std::move(role)) {}

    // Empty when signed in and on the screen the runs watch.
    QString start()
    {
        AppTheme::install(*qApp, AppTheme::dark());
        if (!runTask(runStartup(StartupOptions{}), kStepMs).backendClientInitialized)
            return QStringLiteral("start-up did not set up the backend client");
        WholeAppWindow app = showWholeApp(QSize(1366, 800));
        // The window is owned here, while m_root is a plain pointer through which container() and
        // location() reach the app's state.
        m_window = std::move(app.window);
        m_root = app.root;
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return QStringLiteral("the window was not shown");
        // Any role other than "seller" is treated as the buyer.
        const bool seller = m_role == QLatin1String("seller");
        if (!submitLoginForm(m_window.get(), seller ? kDemoSeller : kDemoBuyer, kDemoPassword, kStepMs))
            return QStringLiteral("the login form could not be submitted");
        const QString home = seller ? QStringLiteral("/preview-order") : QStringLiteral("/home");
        if (!QTest::qWaitFor([&] { return location() == home; }, kStepMs))
            return QStringLiteral("not on %1 but on %2").arg(home, location());
        if (seller) {
            // The offer watch tells a new order by comparing with the ones already listed. If
            // "ready" were said before the list had loaded, the old orders would look like new
            // arrivals.
            if (!QTest::qWaitFor([&] { return container().read(sellerOrdersProvider).state().hasData()
                                              && !container().read(sellerOrdersProvider).state().orders.empty(); },
                                 kStepMs))
                return QStringLiteral("the offered orders did not load");
            return QString();
        }
        // The router is told to go there, but the view appears later through the event loop, so
        // its presence is polled for before start() reports success.
        container().read(appRouterProvider).go(QStringLiteral("/order-management"));
        if (!QTest::qWaitFor([&] { return m_window->findChild<OrderManagementView*>() != nullptr; }, kStepMs))
            return QStringLiteral("order management did not open");
        return QString();
    }

    // Selects `orderId` and waits until its lines and its chat show; empty when they do.
    QString open(const QString& orderId)
    {
        // Set before the selection because shownPane() compares against it.
        m_orderId = orderId;
        runTask(selectOrderManagementOrder(container(), m_orderId), kStepMs);
        if (!QTest::qWaitFor([&] { return shownPane() != nullptr; }, kStepMs))
            return QStringLiteral("order %1 did not show").arg(orderId);
        // An input that accepts text is taken as the sign that the thread is open. The chat watch
        // reads its messages from this same panel.
        if (!QTest::qWaitFor([&] {
                auto* panel = chatPanel();
                return panel && panel->inputs().canCompose;
            }, kStepMs))
            return QStringLiteral("the chat of order %1 did not open").arg(orderId);
        // When the holders under the screen change, for the breakdown of a run.
        m_watches.clear();
        // Each listener writes the time of the latest change under its name, so a holder that
        // changes twice before the paint keeps the second time. watch() empties the marks when a
        // new event begins. The generic lambda accepts whatever arguments a holder passes to its
        // listeners.
        auto mark = [this](const char* name) { return [this, name](const auto&...) { m_marks[name] = nowNs(); }; };
        m_watches.push_back(container().read(orderManagementRawOrdersProvider).listen(mark("rows")));
        m_watches.push_back(container().read(orderDetailRowProvider(m_orderId)).listen(mark("detail-row")));
        m_watches.push_back(container().read(orderManagementSelectedOrderDetailProvider).listen(mark("detail")));
        return QString();
    }

    // One command a line on standard input: "open ORDER", "offer", "claim PO", "counter LINE QTY", "chat TEXT".
    void listen()
    {
        // Commands are read from within the Qt event loop, so the app keeps running between them
        // and no second thread touches the widgets. The raw read() is deliberate in effect:
        // buffered input could hold back complete lines without the notifier firing again.
        m_stdin = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(m_stdin, &QSocketNotifier::activated, this, [this] {
            char buffer[4096];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            // End of input means that the driver has closed the pipe or is gone, so the receiver
            // quits instead of staying behind.
            if (n <= 0) {
                qApp->quit();
                return;
            }
            m_input.append(buffer, n);
            qsizetype end;
            // One read may bring part of a line or several lines; an unfinished rest stays in
            // m_input for the next read.
            while ((end = m_input.indexOf('\n')) >= 0) {
                const QString line = QString::fromUtf8(m_input.left(end)).trimmed();
                // The line is removed before it is carried out. "open" runs the event loop while
                // it waits, so this handler can be entered again, and a line still in the buffer
                // would then be executed twice.
                m_input.remove(0, end + 1);
                command(line);
            }
        });
        // The interval sets the resolution of the measurement: a change is noticed about 1 ms
        // after it happens at best. A precise timer is needed because coarser types may be shifted
        // to save wake-ups. watch() starts it, so nothing is polled between events.
        m_poll.setTimerType(Qt::PreciseTimer);
        m_poll.setInterval(1);
        connect(&m_poll, &QTimer::timeout, this, [this] { check(); });
    }

private:
    ProviderContainer& container() const { return m_root->container(); }
    QString location() const { return m_root ? container().read(appRouterProvider).location() : QString(); }
    // The centre pane once it shows the open order's detail.
    OrderManagementOrderDetail* shownPane() const
    {
        // Selection, loaded detail and visible pane must all agree on m_orderId. While the app
        // switches orders the selection can already be the new one with the old detail still
        // loaded, and a check of one of them alone would accept the earlier order's pane.
        auto* view = m_window->findChild<OrderManagementView*>();
        if (!view || !view->mainPanel() || container().read(selectedOrderManagementIdProvider).state() != m_orderId)
            return nullptr;
        const auto& detail = container().read(orderManagementSelectedOrderDetailProvider).state().detail;
        OrderManagementOrderDetail* pane = view->mainPanel()->detailPane();
        return detail.hasData() && detail.value && detail.value->id == m_orderId && pane && pane->isVisible() ? pane
                                                                                                            : nullptr;
    }
    VendorChatPanel* chatPanel() const
    {
        // Several chat panels may exist in the widget tree, so the first visible one is taken.
        for (auto* panel : m_window->findChildren<VendorChatPanel*>())
            if (panel->isVisible())
                return panel;
        return nullptr;
    }

    // Runs one line from the driver. "open" blocks until the order shows and answers "opened" or
    // "error ..."; the four event verbs hand a condition to watch() and return, with the result
    // printed later by check().
    void command(const QString& line)
    {
        const QString verb = line.section(QLatin1Char(' '), 0, 0);
        // Everything after the first space is kept, so a chat text with spaces stays whole: "chat
        // Latency check 3" gives "Latency check 3".
        const QString rest = line.section(QLatin1Char(' '), 1);
        if (verb == QLatin1String("quit")) {
            // The window is destroyed while the application object still exists, as widgets
            // require.
            m_window.reset();
            qApp->quit();
            return;
        }
        if (verb == QLatin1String("open")) {
            const QString failed = open(rest);
            say(failed.isEmpty() ? QByteArray("opened") : "error " + failed.toUtf8());
        } else if (verb == QLatin1String("offer")) {
            // The number of the coming order is not known in advance, since the checkout creates
            // it. So the numbers listed now are remembered, and the first one outside this set
            // counts as the event.
            QSet<QString> known;
            for (const SellerOrder& o : container().read(sellerOrdersProvider).state().orders)
                known.insert(o.buyerPoNumber);
            watch(verb, [this, known] {
                for (const SellerOrder& o : container().read(sellerOrdersProvider).state().orders)
                    if (!known.contains(o.buyerPoNumber))
                        return true;
                return false;
            });
        } else if (verb == QLatin1String("claim")) {
            // The event is the moment the row with this buyer number gets a seller number. A list
            // that is not loaded, or one without the row, counts as not yet.
            watch(verb, [this, po = rest] {
                const auto rows = container().read(orderManagementRawOrdersProvider).rows();
                if (!rows)
                    return false;
                for (const OrderRow& row : *rows)
                    if (row && text(*row, "buyer_po_number") == po)
                        return !text(*row, "seller_po_number").isEmpty();
                return false;
            });
        } else if (verb == QLatin1String("counter")) {
            // The line's dispute tile in the centre pane holds the seller's counter.
            const int poLine = rest.section(QLatin1Char(' '), 0, 0).toInt();
            const double qty = rest.section(QLatin1Char(' '), 1, 1).toDouble();
            watch(verb, [this, poLine, qty] {
                OrderManagementOrderDetail* pane = shownPane();
                DisputeLineTile* tile = pane && pane->preview() ? pane->preview()->disputeTileFor(poLine) : nullptr;
                if (!tile || !tile->isVisible())
                    return false;
                // Both the side and the quantity have to match, because the buyer's own change is
                // on the same line with quantity 90. In a run with i = 70 the seller's quantity is
                // 90 too, and then the side alone tells them apart. The quantities are small whole
                // numbers, so comparing doubles for equality is exact.
                const DisputeLineInfo& dispute = tile->inputs().dispute;
                return dispute.createdBy.value_or(QString()).toUpper() == QLatin1String("SELLER")
                    && dispute.latestQty == qty;
            });
        } else if (verb == QLatin1String("chat")) {
            watch(verb, [this, message = rest] {
                VendorChatPanel* panel = chatPanel();
                // Looking at the last message is enough because the driver numbers its texts, so
                // an earlier run's message does not match.
                return panel && !panel->inputs().messages.empty() && panel->inputs().messages.back().text == message;
            });
        } else {
            say("error unknown command " + line.toUtf8());
        }
    }

    // Arms the poll for one event. A new call replaces the previous condition, so the driver must
    // have the answer to one event before it asks for the next.
    void watch(const QString& tag, std::function<bool()> condition)
    {
        m_tag = tag;
        m_marks.clear();
        m_condition = std::move(condition);
        m_deadline = nowNs() + qint64(kWatchMs) * 1'000'000;
        // A condition that holds before the action would give a meaningless time. It is reported
        // as an error, and since that line does not begin with "watching ", timed() stops there.
        if (m_condition()) {
            say("error " + tag.toUtf8() + " already shown");
            m_condition = nullptr;
            return;
        }
        // The driver sends its request after reading this line, so the condition is known to be in
        // place, and false, before the event can happen.
        say("watching " + tag.toUtf8());
        m_poll.start();
    }

    void check()
    {
        if (!m_condition) {
            m_poll.stop();
            return;
        }
        if (m_condition()) {
            // Taken before painting, so the verbose output can separate the time until the state
            // changed from the time spent on the repaint.
            const qint64 state = nowNs();
            // repaint() paints before it returns, whereas update() would merely queue the work and
            // the next reading would come too early.
            m_window->repaint();
            const qint64 painted = nowNs();
            m_poll.stop();
            m_condition = nullptr;
            QByteArray marks;
            for (const auto& [name, at] : m_marks)
                marks += ' ' + QByteArray(name) + '=' + QByteArray::number(at);
            // timed() reads these fields by position: "seen chat 100 130 rows=90" has the state
            // time at index 2, the painted time at index 3 and the marks from index 4. Tags and
            // mark names must therefore contain no spaces.
            say("seen " + m_tag.toUtf8() + ' ' + QByteArray::number(state) + ' ' + QByteArray::number(painted) + marks);
        } else if (nowNs() > m_deadline) {
            m_poll.stop();
            m_condition = nullptr;
            say("timeout " + m_tag.toUtf8());
        }
    }

    QString m_role;
    QString m_orderId;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
    QSocketNotifier* m_stdin = nullptr;
    QByteArray m_input;
    QTimer m_poll;
    QString m_tag;
    std::function<bool()> m_condition;
    qint64 m_deadline = 0;
    // Keyed by the address of the name, not its text. This works because each listener keeps using
    // the one pointer it was created with.
    std::map<const char*, qint64> m_marks;
    std::vector<ListenerHandle> m_watches;
};

// ---------------------------------------------------------------- driver

// A receiver process and its line protocol.
class ReceiverProcess {
public:
    ReceiverProcess(const QString& role, const QStringList& extra, const DevBackendProcess& backend)
    {
        m_home.setAutoRemove(true);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The two receivers get directories of their own, so their settings, caches and sign-ins
        // do not mix with each other or with those of the person running the benchmark.
        for (const char* dir : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            env.insert(QString::fromLatin1(dir), m_home.path() + QLatin1Char('/') + QString::fromLatin1(dir));
        env.insert(QStringLiteral("FERROLYN_BACKEND_URL"), backend.baseUrl().toString());
        env.insert(QStringLiteral("FERROLYN_BACKEND_ANON_KEY"), backend.publishableKey());
        env.insert(QStringLiteral("FERROLYN_SANDBOX_BACKEND_URL"), backend.baseUrl().toString());
        env.insert(QStringLiteral("FERROLYN_SANDBOX_BACKEND_ANON_KEY"), backend.publishableKey());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setReadChannel(QProcess::StandardOutput);
        // Log output goes to a file, so it cannot get between the protocol lines on standard
        // output. errorLog() reads it back when a step fails.
        m_process.setStandardErrorFile(m_home.path() + QStringLiteral("/stderr.log"));
        // Starts this same program again; main() turns into a receiver when it finds --receive.
        m_process.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--receive"), role} + extra);
    }
    ~ReceiverProcess()
    {
        // The receiver is first asked to quit so it can close its window in order, and is killed
        // if that takes more than 5 s.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }
    void send(const QByteArray& line) { m_process.write(line + '\n'); }
    // The next line it prints, or empty after `timeoutMs`.
    QByteArray next(int timeoutMs)
    {
        // Empty also comes back when the process has ended. A line that has already arrived is
        // returned first, even from a finished process.
        const qint64 until = nowNs() + qint64(timeoutMs) * 1'000'000;
        while (!m_process.canReadLine()) {
            if (m_process.state() == QProcess::NotRunning || nowNs() > until)
                return {};
            // The driver's own events have to run during the wait. WireWatch stamps a broadcast
            // when its handler runs, so a blocked loop here would make the websocket times too
            // late.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            m_process.waitForReadyRead(1);
        }
        return m_process.readLine().trimmed();
    }
    QString errorLog() const
    {
        // The last 4,000 bytes are enough for an error message.
        QFile f(m_home.path() + QStringLiteral("/stderr.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(4000)) : QString();
    }

private:
    // Declared before m_process, so the directory is removed after the process object has been
    // destroyed.
    QTemporaryDir m_home;
    QProcess m_process;
};

// Broadcasts as a plain websocket client sees them: arrival times by topic.
class WireWatch {
public:
    // Opens the socket and waits for the connection; topics are joined afterwards, one call each.
    // The handlers stay attached for the whole run and do nothing but record.
    bool open(const QUrl& base, const QString& key)
    {
        QUrl url = realtimeEndpointFor(base);
        url.setQuery(QStringLiteral("apikey=") + key + QStringLiteral("&vsn=1.0.0"));
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& message) {
            // Stamped before the frame is parsed, so the parsing is not counted as transport time.
            const qint64 at = nowNs();
            // Text that is not JSON becomes a null value, for which text() yields no event name,
            // so such a frame is ignored.
            const Json frame = tryParseJson(message.toUtf8()).value_or(Json());
            if (text(frame, "event") == QLatin1String("broadcast"))
                m_arrivals.push_back({text(frame, "topic"), at});
            // Stored as reference and status, for example "3 ok", which is the form join()
            // searches for.
            if (text(frame, "event") == QLatin1String("phx_reply"))
                m_replies.push_back(text(frame, "ref") + QLatin1Char(' ') + text(frame["payload"], "status"));
        });
        m_socket.open(url);
        // The backend closes a socket that stays silent: a heartbeat keeps it for every run.
        m_heartbeat.setInterval(15000);
        QObject::connect(&m_heartbeat, &QTimer::timeout, [this] {
            // Heartbeats draw their reference from the same counter as joins, so the answer to a
            // heartbeat cannot be mistaken for the answer to a join.
            m_socket.sendTextMessage(QString::fromUtf8(dumpJson(Json{{"topic", "phoenix"},
                                                                     {"event", "heartbeat"},
                                                                     {"payload", Json::object()},
                                                                     {"ref", toStd(QString::number(++m_ref))}})));
        });
        m_heartbeat.start();
        return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, kStepMs);
    }
    // The topic is given without the "realtime:" prefix, here as in firstOn(). A refused join is
    // not told apart from a missing answer: both end as false after kStepMs.
    bool join(const QString& topic, const QString& token)
    {
        const QString ref = QString::number(++m_ref);
        m_socket.sendTextMessage(QString::fromUtf8(dumpJson(Json{{"topic", toStd(QStringLiteral("realtime:") + topic)},
                                                                 {"event", "phx_join"},
                                                                 {"ref", toStd(ref)},
                                                                 {"join_ref", toStd(ref)},
                                                                 {"payload", Json{{"access_token", toStd(token)}}}})));
        return QTest::qWaitFor([&] { return m_replies.contains(ref + QStringLiteral(" ok")); }, kStepMs);
    }
    // The first arrival on `topic` at or after `since`.
    std::optional<qint64> firstOn(const QString& topic, qint64 since) const
    {
        // Arrivals pile up over all runs in order of time. The lower bound skips those of earlier
        // events on the same topic, and the first match is the earliest.
        for (const auto& [t, at] : m_arrivals)
            if (at >= since && t == QStringLiteral("realtime:") + topic)
                return at;
        return std::nullopt;
    }

private:
    QWebSocket m_socket;
    QTimer m_heartbeat;
    std::vector<std::pair<QString, qint64>> m_arrivals;
    QStringList m_replies;
    int m_ref = 0;
};

// The backend's trace: requests by user, broadcasts by topic.
class Trace {
public:
    explicit Trace(QString path) : m_path(std::move(path)) {}
    // Reads the whole file again, since the backend keeps appending to it. If it cannot be opened,
    // the entries from the previous reading stay. The queries below see nothing newer than the
    // latest reload.
    void reload()
    {
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly))
            return;
        m_requests.clear();
        m_sends.clear();
        while (!f.atEnd()) {
            const QList<QByteArray> parts = f.readLine().trimmed().split(' ');
            // "100 req x orders 7" becomes a request at time 100 by user 7 for the path "orders";
            // the third field is not used. Lines with too few fields or another kind are skipped.
            if (parts.size() >= 5 && parts[1] == "req")
                m_requests.push_back({parts[0].toLongLong(), parts[4].toLongLong(), QString::fromUtf8(parts[3])});
            else if (parts.size() >= 4 && parts[1] == "ws-send")
                m_sends.push_back({parts[0].toLongLong(), QString::fromUtf8(parts[2])});
        }
    }
    // Requests of `user` within [from, to].
    int requests(qint64 user, qint64 from, qint64 to) const
    {
        // Both ends of the interval are included, here and in paths(), so the count and the listed
        // paths agree.
        return int(std::count_if(m_requests.begin(), m_requests.end(),
                                 [&](const Request& r) { return r.user == user && r.at >= from && r.at <= to; }));
    }
    QStringList paths(qint64 user, qint64 from, qint64 to) const
    {
        QStringList out;
        for (const Request& r : m_requests)
            if (r.user == user && r.at >= from && r.at <= to)
                out << r.path;
        return out;
    }
    std::optional<qint64> firstSend(const QString& topic, qint64 since) const
    {
        // Entries keep the order of the file, so the first match is taken as the earliest. Topics
        // stand in the trace without the "realtime:" prefix.
        for (const Send& s : m_sends)
            if (s.at >= since && s.topic == topic)
                return s.at;
        return std::nullopt;
    }
    // When `user` last made a request (0 for never).
    qint64 lastRequestOf(qint64 user) const
    {
        // Searches from the end because the newest entry is the one wanted.
        for (auto it = m_requests.rbegin(); it != m_requests.rend(); ++it)
            if (it->user == user)
                return it->at;
        return 0;
    }
    // The user of the last request (the one just made).
    qint64 lastUser() const { return m_requests.empty() ? 0 : m_requests.back().user; }

private:
    struct Request {
        qint64 at;
        qint64 user;
        QString path;
    };
    struct Send {
        qint64 at;
        QString topic;
    };
    QString m_path;
    std::vector<Request> m_requests;
    std::vector<Send> m_sends;
};

// With a websocket arrival, totalMs equals wireMs + appMs, as both parts meet at the same reading:
// 30 ms to the client and 12 ms in the app make 42. backendMs is measured from the same start and
// is not a further part of the sum. A backendMs or wireMs of 0 means that no matching broadcast
// was found.
struct Sample {
    double totalMs = 0;
    double backendMs = 0; // request sent -> broadcast sent
    double wireMs = 0;    // request sent -> a websocket client has it
    double appMs = 0;     // websocket client has it -> the receiver's window repainted
    int requests = 0;
};

// Interpolates between the two nearest ranks. For 10, 20, 30, 40 and p = 0.95 the rank is 0.95 * 3
// = 2.85, so the result is 30 + 10 * 0.85 = 38.5; the median is 25. The values are taken by copy
// because they are sorted here.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double rank = p * double(values.size() - 1);
    const auto lo = std::size_t(rank);
    // Keeps the upper index inside the list when the rank falls on the last value, as with a
    // single sample.
    const std::size_t hi = std::min(lo + 1, values.size() - 1);
    return values[lo] + (values[hi] - values[lo]) * (rank - double(lo));
}

// An order the buyer's app opens for one run.
struct OpenOrder {
    // channel stays empty until openOrder() has started the chat.
    QString id, buyerPo, sellerPo, channel;
};

class Driver {
public:
    Driver(int runs, QString keepTrace, QString backendExe)
        : m_runs(runs), m_keepTrace(std::move(keepTrace)), m_backendExe(std::move(backendExe))
    {
    }

    // Prepares the backend, the peers, the websocket client and the two apps in that order, then
    // runs the four events one after another. Nothing overlaps, so the requests counted for an
    // event are not mixed with those of another one the driver started. The first failure ends the
    // program's work with exit code 1.
    int run()
    {
        const QString tracePath = m_scratch.path() + QStringLiteral("/trace.log");
        m_trace.emplace(tracePath);
        // The seed count grows with the runs, 180 orders for 50 of them, because a run uses up one
        // claimed and one claimable order. Whether the seeded mix suffices is checked further
        // down.
        m_backend = std::make_unique<DevBackendProcess>(
            m_backendExe,
            QStringList{QStringLiteral("--quiet"), QStringLiteral("--seed-orders"), QString::number(m_runs * 3 + 30),
                        QStringLiteral("--trace"), tracePath});
        if (!m_backend->start())
            return fail(QStringLiteral("the backend did not start: ") + m_backend->error());
        const QUrl base = m_backend->baseUrl();
        // Three separate sessions: the buyer and the seller share their accounts with the two
        // apps, while the other seller has no app and does the claiming.
        m_buyer = std::make_unique<BackendHttpPeer>(base, m_backend->publishableKey());
        m_seller = std::make_unique<BackendHttpPeer>(base, m_backend->publishableKey());
        m_otherSeller = std::make_unique<BackendHttpPeer>(base, m_backend->publishableKey());
        if (!m_buyer->signIn(kDemoBuyer, kDemoPassword) || !m_seller->signIn(kDemoSeller, kDemoPassword)
            || !m_otherSeller->signIn(kDemoSecondSeller, kDemoPassword))
            return fail(QStringLiteral("a demo sign-in failed"));
        // Has to happen before the receivers start. userOf() takes the user of the newest traced
        // request, and an app's request in between would give the wrong id.
        m_buyerId = userOf(*m_buyer);
        m_sellerId = userOf(*m_seller);

        const Json addresses = m_buyer->get(QStringLiteral("buyer/delivery-address")).second;
        if (!addresses.is_array() || addresses.empty())
            return fail(QStringLiteral("the buyer has no saved delivery address"));
        m_address = addresses[0];

        // The seller's claimed orders, one a run for the counter and the chat; the other seller claims the rest.
        std::vector<OpenOrder> opened;
        // Keeps seeded orders that already have a seller number, since lineCounter() addresses the
        // order by it.
        for (const Json& row : m_buyer->get(QStringLiteral("buyer/orders")).second)
            if (text(row, "buyer_internal_po").startsWith(QLatin1String("Load order"))
                && !text(row, "seller_po_number").isEmpty())
                opened.push_back({text(row, "id"), text(row, "buyer_po_number"), text(row, "seller_po_number"), {}});
        QStringList claimable;
        // The list is read once. Each run claims another entry, so an order claimed earlier is not
        // offered to the claim event again.
        for (const Json& row : m_otherSeller->get(QStringLiteral("orders/seller/available")).second)
            if (text(row, "buyer_internal_po").startsWith(QLatin1String("Load order"))
                && text(row, "claimed_by") == QLatin1String("READY_TO_CLAIM"))
                claimable << text(row, "buyer_po_number");
        // Both supplies are checked before the apps start, so a shortage shows at once and not in
        // the middle of the measurements.
        if (int(opened.size()) < m_runs)
            return fail(QStringLiteral("only %1 claimed orders for %2 runs").arg(opened.size()).arg(m_runs));
        if (claimable.size() < m_runs)
            return fail(QStringLiteral("only %1 claimable orders for %2 runs").arg(claimable.size()).arg(m_runs));

        // The socket must be connected before the joins. The claims topic is joined with the
        // seller's token and the user topic with the buyer's, and buyerTopic() needs the m_buyerId
        // found above.
        if (!m_wire.open(base, m_backend->publishableKey())
            || !m_wire.join(QStringLiteral("po-claims:") + kDemoTenant, m_seller->token())
            || !m_wire.join(buyerTopic(), m_buyer->token()))
            return fail(QStringLiteral("the websocket client could not join its topics"));

        // Local to run(), so both apps are asked to quit on every return path, while the backend
        // they talk to is still alive as a member.
        ReceiverProcess seller(QStringLiteral("seller"), {}, *m_backend);
        ReceiverProcess buyer(QStringLiteral("buyer"), {}, *m_backend);
        for (const auto& [who, name] : {std::pair{&seller, "seller"}, std::pair{&buyer, "buyer"}}) {
            // Start-up consists of several waits, hence the doubled limit. Anything other than
            // "ready" is a failure: a "failed ..." line, or nothing at all if the app ended or
            // took too long.
            const QByteArray ready = who->next(kStepMs * 2);
            if (ready != "ready")
                return fail(QStringLiteral("the %1 app did not get ready (%2):\n%3")
                                .arg(QString::fromLatin1(name), QString::fromUtf8(ready), who->errorLog()));
        }
        QTest::qWait(2000); // the start's own requests and joins settle

        std::map<QString, std::vector<Sample>> samples;
        for (int i = 0; i < m_runs; ++i) {
            auto offer = timed(seller, m_sellerId, QStringLiteral("offer"), QStringLiteral("po-claims:") + kDemoTenant,
                               [&] { return m_buyer->post(QStringLiteral("orders/buyer/checkout"), checkoutBody(i)); });
            if (!offer)
                return fail(m_error + QStringLiteral("\n") + seller.errorLog());
            samples["offer"].push_back(*offer);

            const QString po = claimable[i];
            auto claim = timed(buyer, m_buyerId, QStringLiteral("claim ") + po, buyerTopic(), [&] {
                return m_otherSeller->post(QStringLiteral("orders/seller/claim"), Json{{"buyer_po_number", toStd(po)}});
            });
            if (!claim)
                return fail(m_error + QStringLiteral("\n") + buyer.errorLog());
            samples["claim"].push_back(*claim);

            // The run's order: the buyer asks for another quantity on its first line and opens it with its chat.
            OpenOrder& order = opened[std::size_t(i)];
            if (!openOrder(buyer, order))
                return fail(m_error + QStringLiteral("\n") + buyer.errorLog());
            // The seller answers the newest entry of the trail, so it is read after openOrder()
            // has posted the buyer's change. back() needs at least one entry, which that change is
            // there to provide.
            const Json latest = counterTrail(*m_seller, QStringLiteral("seller/orders/") + order.id).back();
            // A different quantity per run, 20 in the first and 21 in the second, ties the counter
            // on screen to this run's request.
            const int qty = 20 + i;
            auto counter = timed(buyer, m_buyerId, QStringLiteral("counter 1 %1").arg(qty), buyerTopic(), [&] {
                return m_seller->post(QStringLiteral("orders/dispute"), lineCounter(order.sellerPo, latest, qty));
            });
            if (!counter)
                return fail(m_error + QStringLiteral("\n") + buyer.errorLog());
            samples["counter"].push_back(*counter);

            // The number makes the text unique, which the receiver's comparison with the last
            // message depends on.
            const QString message = QStringLiteral("Latency check %1").arg(i + 1);
            auto chat = timed(buyer, m_buyerId, QStringLiteral("chat ") + message, QStringLiteral("chat:") + order.channel, [&] {
                return m_seller->post(QStringLiteral("chat/send-message"),
                               Json{{"channel_id", toStd(order.channel)}, {"text", toStd(message)}});
            });
            if (!chat)
                return fail(m_error + QStringLiteral("\n") + buyer.errorLog());
            samples["chat"].push_back(*chat);
        }
        report(samples);
        keepTrace();
        return 0;
    }

private:
    // Also called by fail(), so a run that broke off leaves its trace for inspection. It has to
    // happen before m_scratch is destroyed, which deletes the original.
    void keepTrace() const
    {
        if (m_keepTrace.isEmpty())
            return;
        // QFile::copy() refuses to overwrite, so an old copy has to go first.
        QFile::remove(m_keepTrace);
        QFile::copy(m_scratch.path() + QStringLiteral("/trace.log"), m_keepTrace);
    }

    QString buyerTopic() const { return QStringLiteral("user:") + kDemoTenant + QLatin1Char(':') + QString::number(m_buyerId); }

    // The numeric user id behind a peer's token, as the backend's trace names it.
    qint64 userOf(BackendHttpPeer& peer)
    {
        // The content of the answer does not matter; the request is made so that the trace gets a
        // line with this user's id.
        peer.get(QStringLiteral("notifications/in-app"));
        m_trace->reload();
        return m_trace->lastUser();
    }

    // A complete order with fixed contents, so that checkouts of different runs cost the same. The
    // internal number and the address are filled in afterwards.
    Json checkoutBody(int run) const
    {
        Json body = Json::parse(R"({"delivery_date":"3/10/27","payment_method":"ach_credit",
            "freight_term":"Delivered","shipping_details":{"line1":"1200 Industrial Pkwy","line2":null,
            "city":"Indianapolis","zip":"46204","delivery_address_id":null,"state_id":null},
            "cart_items":[{"line_id":1,"product_id":100001,"qty":4,"qty_unit":"PC","price_unit":"LB","shape":"FLAT",
                           "description":"Flat bar","domestic_material_only":false,"product_tag":"","line_status":""}],
            "draft_id":null,"user_resale_cert_uuid":null,"checkout_local_timestamp":"2026-03-05T09:00:00.000",
            "delivery_date_offset":null,"order_type":"PO"})");
        body["internal_po_number"] = toStd(QStringLiteral("Latency %1").arg(run + 1));
        // The buyer's saved address supplies the state.
        for (const char* key : {"line1", "city", "zip", "state_id"})
            body["shipping_details"][key] = m_address.value(key, Json());
        // The saved address calls its key "id", while the checkout expects it under another name,
        // so it cannot be part of the loop above.
        body["shipping_details"]["delivery_address_id"] = m_address.value("id", Json());
        return body;
    }

    // The first line's trail.
    static Json counterTrail(BackendHttpPeer& peer, const QString& path)
    {
        const Json detail = peer.get(path).second;
        for (const Json& item : detail.value("cart_items", Json::array()))
            if (text(item, "po_line") == QLatin1String("1"))
                return item.value("line_dispute_counter", Json::array());
        return Json::array();
    }

    static Json lineCounter(const QString& po, const Json& latest, int qty)
    {
        // Refers to the entry being answered through its counter_id; if the entry has none, null
        // is sent.
        return Json{{"po_number", toStd(po)},
                    {"order_line_level", Json::array({Json{{"po_line", 1},
                                                           {"action", "counter"},
                                                           {"qty", qty},
                                                           {"counter_id", latest.value("counter_id", Json())}}})}};
    }

    // The buyer's quantity change on the first line of `order`, then the order
    // and its chat open in the buyer's app; false with `m_error` set.
    bool openOrder(ReceiverProcess& buyer, OpenOrder& order)
    {
        // 90 is the buyer's side of the trail; the seller then counters with 20 + i.
        const Json change{{"po_number", toStd(order.buyerPo)},
                          {"order_line_level", Json::array({Json{{"po_line", 1}, {"qty", 90}}})}};
        if (const auto [status, reply] = m_buyer->post(QStringLiteral("orders/dispute"), change); status != 200) {
            m_error = QStringLiteral("the line change of %1 answered %2 %3")
                          .arg(order.buyerPo).arg(status).arg(QString::fromUtf8(dumpJson(reply)));
            return false;
        }
        // The status is not looked at: a failed start shows as a reply without a channel_id. The
        // channel is joined here, before the chat event, so that the driver's websocket client
        // receives the broadcast too.
        const Json channel = m_buyer->post(QStringLiteral("chat/start-chat"), Json{{"reference_id", toStd(order.buyerPo)}}).second;
        order.channel = text(channel, "channel_id");
        if (order.channel.isEmpty() || !m_wire.join(QStringLiteral("chat:") + order.channel, m_buyer->token())) {
            m_error = QStringLiteral("no chat channel for %1").arg(order.buyerPo);
            return false;
        }
        // Sent after the line change and the start of the chat, so the app finds both when it
        // loads the order.
        buyer.send("open " + order.id.toUtf8());
        const QByteArray reply = buyer.next(kStepMs);
        if (reply != "opened") {
            m_error = QStringLiteral("open %1: receiver said: %2").arg(order.id, QString::fromUtf8(reply));
            return false;
        }
        // The opening's own requests (the detail, the chat, its catch-up once its
        // channel is joined and the quiet re-fetch a re-join asks for, which
        // waits 2 s) are over when the app has been quiet for longer than that.
        constexpr qint64 kQuietNs = 2'500'000'000;
        // The wait for quiet is limited to 15 s. Reaching that limit is not an error: the run goes
        // on, and requests that are still trickling in may then be counted to the next event.
        const qint64 until = nowNs() + qint64(kWatchMs) * 1'000'000;
        do {
            // At least one pause comes before the first check, which gives the opening's requests
            // time to reach the trace. qWait() also keeps the driver's websocket served.
            QTest::qWait(200);
            m_trace->reload();
        } while (nowNs() - m_trace->lastRequestOf(m_buyerId) < kQuietNs && nowNs() < until);
        return true;
    }

    // Asks `receiver` to watch for `command`, runs `act`, and reads the times.
    std::optional<Sample> timed(ReceiverProcess& receiver, qint64 receiverUser, const QString& command,
                                const QString& topic, const std::function<std::pair<int, Json>()>& act)
    {
        // The order matters: the receiver confirms its watch first, then the request goes out,
        // then the result is read. Had the request gone first, the change could show before
        // anybody looked for it.
        receiver.send(command.toUtf8());
        const QByteArray watching = receiver.next(kWatchMs);
        if (!watching.startsWith("watching ")) {
            m_error = command + QStringLiteral(": receiver said: ") + QString::fromUtf8(watching);
            return std::nullopt;
        }
        // Read after the handshake and right before the request, so the total covers the request
        // but not the preparation.
        const qint64 sent = nowNs();
        const auto [status, reply] = act();
        if (status != 200) {
            m_error = command + QStringLiteral(": the request answered %1 %2").arg(status).arg(QString::fromUtf8(dumpJson(reply)));
            return std::nullopt;
        }
        QByteArray seen;
        const qint64 until = nowNs() + qint64(kWatchMs + 5000) * 1'000'000;
        // "seen" may have been printed while act() was still waiting for its reply. That does no
        // harm, because the line carries the receiver's own clock readings and not the time at
        // which it is read here.
        while (seen.isEmpty() && nowNs() < until)
            seen = receiver.next(50);
        // A "timeout ..." line or an empty one fails this test and ends up in the error text.
        const QList<QByteArray> parts = seen.split(' ');
        if (parts.size() < 4 || parts[0] != "seen") {
            m_error = command + QStringLiteral(": receiver said: ") + QString::fromUtf8(seen);
            return std::nullopt;
        }
        const qint64 painted = parts[3].toLongLong();
        // Lets the follow-up requests happen and reach the trace before it is read. It must not be
        // shorter than the margin used for the count below.
        QTest::qWait(int(kSettleNs / 1'000'000));
        m_trace->reload();
        Sample s;
        s.totalMs = double(painted - sent) / 1e6;
        // Without a matching broadcast the field keeps its 0.
        if (auto at = m_trace->firstSend(topic, sent))
            s.backendMs = double(*at - sent) / 1e6;
        const std::optional<qint64> wire = m_wire.firstOn(topic, sent);
        if (wire) {
            s.wireMs = double(*wire - sent) / 1e6;
            s.appMs = double(painted - *wire) / 1e6;
        }
        // The window runs from the request to one second after the paint: an event painted after
        // 40 ms counts what the receiver's user asked for during 1,040 ms. The counting goes by
        // user, so requests made with the same account by the driver's own peer would be included.
        s.requests = m_trace->requests(receiverUser, sent, painted + kSettleNs);
        if (qEnvironmentVariableIsSet("FERROLYN_LATENCY_VERBOSE")) {
            // Each mark in ms after the request was sent.
            QStringList marks{QStringLiteral("state %1").arg(double(parts[2].toLongLong() - sent) / 1e6, 0, 'f', 1)};
            // The first four fields are the word, the tag and the two times; the marks follow.
            for (qsizetype i = 4; i < parts.size(); ++i) {
                const QList<QByteArray> kv = parts[i].split('=');
                if (kv.size() == 2)
                    marks << QStringLiteral("%1 %2").arg(QString::fromUtf8(kv[0])).arg(double(kv[1].toLongLong() - sent) / 1e6, 0, 'f', 1);
            }
            // The action's own clock reading too, to line the run up with the trace and a profile.
            std::fprintf(stderr, "%s at %lld: %.1f ms (ws %.1f; %s), requests: %s\n", qPrintable(command),
                         static_cast<long long>(sent), s.totalMs, s.wireMs,
                         qPrintable(marks.join(QStringLiteral(", "))),
                         qPrintable(m_trace->paths(receiverUser, sent, painted + kSettleNs).join(QStringLiteral(", "))));
        }
        return s;
    }

    void report(const std::map<QString, std::vector<Sample>>& samples) const
    {
        std::printf("event-to-screen latency, %d runs each (ms; median / p95)\n", m_runs);
        std::printf("%-8s %17s %17s %17s %17s %14s\n", "event", "to screen", "backend sent", "websocket has it",
                    "app after ws", "requests/event");
        // A fixed order for the table, since the map would sort the names alphabetically.
        for (const char* name : {"offer", "claim", "counter", "chat"}) {
            const auto it = samples.find(QString::fromLatin1(name));
            if (it == samples.end())
                continue;
            std::vector<double> total, backend, wire, app;
            int requests = 0, most = 0;
            for (const Sample& s : it->second) {
                total.push_back(s.totalMs);
                backend.push_back(s.backendMs);
                // Samples without a websocket arrival are left out of these two columns, because
                // their zeros would pull the percentiles down.
                if (s.wireMs > 0) {
                    wire.push_back(s.wireMs);
                    app.push_back(s.appMs);
                }
                requests += s.requests;
                most = std::max(most, s.requests);
            }
            auto cell = [](const std::vector<double>& v) {
                return QStringLiteral("%1 / %2").arg(percentile(v, 0.5), 0, 'f', 1).arg(percentile(v, 0.95), 0, 'f', 1);
            };
            // The size cannot be 0 here: an entry in the map comes into being with its first
            // sample.
            std::printf("%-8s %17s %17s %17s %17s %8.2f (max %d)\n", name, qPrintable(cell(total)), qPrintable(cell(backend)),
                        qPrintable(cell(wire)), qPrintable(cell(app)), double(requests) / double(it->second.size()), most);
        }
        std::fflush(stdout);
    }

    // Returns the exit code, so that callers can write "return fail(...)".
    int fail(const QString& why)
    {
        keepTrace();
        std::fprintf(stderr, "realtime_latency: %s\n", qPrintable(why));
        return 1;
    }

    int m_runs;
    QString m_keepTrace;
    QString m_backendExe;
    // Declared before m_backend, so the directory with the trace outlives the process that writes
    // to it.
    QTemporaryDir m_scratch;
    std::optional<Trace> m_trace;
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<BackendHttpPeer> m_buyer, m_seller, m_otherSeller;
    WireWatch m_wire;
    qint64 m_buyerId = 0, m_sellerId = 0;
    Json m_address;
    QString m_error;
};

} // namespace

int main(int argc, char** argv)
{
    // Has to be decided before QApplication is constructed. The receivers inherit it, since their
    // environment is copied from this process.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Runs of each event."), QStringLiteral("N"),
                                  QStringLiteral("50"));
    const QCommandLineOption keep(QStringLiteral("keep-trace"), QStringLiteral("Copy the backend's trace here."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption receive(QStringLiteral("receive"), QStringLiteral("(internal) be a receiver"),
                                     QStringLiteral("ROLE"));
    // The default path is fixed when the program is built.
    const QCommandLineOption backend(QStringLiteral("backend"), QStringLiteral("The local backend to start."),
                                     QStringLiteral("PATH"), QStringLiteral(FERROLYN_DEV_BACKEND_EXE));
    parser.addOptions({runs, keep, backend, receive});
    parser.process(app);
    // Checked before the other options, so a receiver does not look at them.
    if (parser.isSet(receive)) {
        Receiver receiver(parser.value(receive));
        const QString failed = receiver.start();
        if (!failed.isEmpty()) {
            say("failed " + failed.toUtf8());
            return 1;
        }
        // Set up before "ready" is printed, as the driver takes that line as leave to send
        // commands.
        receiver.listen();
        say("ready");
        // The watches and the commands live in this event loop, which ends on "quit" or when the
        // input closes.
        return app.exec();
    }
    const int count = parser.value(runs).toInt();
    // Text that is not a number converts to 0 and is refused here as well. Exit code 2 marks a
    // wrong argument, 1 a failed run.
    if (count < 1) {
        std::fprintf(stderr, "realtime_latency: --runs must be 1 or more\n");
        return 2;
    }
    return Driver(count, parser.value(keep), parser.value(backend)).run();
}
