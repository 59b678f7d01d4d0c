// The notification panel opened on 5,000 rows (only the rows near the
// viewport are built), and a login catch-up of 1,000 unread rows over a
// loopback HTTP server: the reply read, 20 OS notifications presented and one
// mark-read request with every id.

#include "core/network/api_client.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/theme/app_theme.h"
#include "features/notifications/in_app_notifications.h"
#include "features/notifications/login_catchup.h"
#include "features/notifications/notification_presenter.h"
#include "ui/desktop/notifications/in_app_notification_panel.h"

#include <QApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>

using namespace ferrolyn;

namespace {

// Times two notification paths with every outside part replaced through provider overrides. The
// panel benchmark fills a list notifier by hand and opens the panel on it. The catch-up benchmark
// runs the login coroutine against a small HTTP server in the same process and counts what reaches
// the notification surface and the mark-read route. Server, client and widgets share one thread,
// so nothing moves on unless the benchmark processes events.
class FilledList final : public InAppNotificationListNotifier {
public:
    using InAppNotificationListNotifier::InAppNotificationListNotifier;
    // Passes a ready state straight to setState, so the rows come from the benchmark and not from
    // a reply.
    void fill(InAppNotificationListState s) { setState(std::move(s)); }
};

std::vector<InAppNotification> panelRows(int count)
{
    std::vector<InAppNotification> rows;
    rows.reserve(count);
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < count; ++i) {
        InAppNotification n;
        n.notificationId = QStringLiteral("n-%1").arg(i);
        n.event = QStringLiteral("ORDER_STATUS_UPDATE");
        n.title = QStringLiteral("Order status update");
        n.body = QStringLiteral("Order PO-9%1 moved to its next step; the delivery is planned for next week.").arg(i);
        n.route = QStringLiteral("order-management");
        n.referenceId = QStringLiteral("PO-9%1").arg(i);
        n.isRead = i % 3 == 0;
        // Rows are ten minutes apart, newest first, all measured from one now: row 144 is exactly
        // a day old.
        n.sentDate = formatSentDate(now.addSecs(-600LL * i));
        rows.push_back(std::move(n));
    }
    return rows;
}

void BM_PanelOpen5000(benchmark::State& state)
{
    ProviderContainer container{{
        inAppNotificationListProvider.overrideWith([](Ref&) {
            return std::make_shared<FilledList>(InAppNotificationService(ApiClient()));
        }),
    }};
    auto list = container.watch(inAppNotificationListProvider.key());
    // The cast holds because the override above creates a FilledList for this provider. The
    // override has to be in place before the first watch.
    static_cast<FilledList&>(*list).fill({InAppNotificationListState::Phase::data, QString(), panelRows(5000)});
    QWidget host;
    host.resize(1920, 1080);
    host.show();
    std::size_t built = 0;
    for (auto _ : state) {
        auto* panel = new InAppNotificationPanel(container, &host);
        panel->setGeometry(1496, 80, 400, panel->heightFor(900));
        panel->show();
        // Showing only queues part of the work; processing events here brings layout and painting
        // into the timed section.
        QApplication::processEvents();
        built = panel->rows().size();
        benchmark::DoNotOptimize(built);
        // Removing the panel and clearing the events it leaves behind is not part of opening it,
        // so the clock is stopped.
        state.PauseTiming();
        delete panel;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = 5000;
    state.counters["rowWidgets"] = static_cast<double>(built);
}

// A one-connection-at-a-time HTTP responder: GET "notifications/unread" and
// "notifications/custom", POST counted.
class CatchupServer : public QTcpServer {
public:
    explicit CatchupServer(QByteArray unread) : m_unread(std::move(unread))
    {
        // Port 0 lets the system choose a free port, which url() reads back. It has a value only
        // once listen has succeeded.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                // One buffer per connection, on the heap because it must outlive this handler. The
                // disconnected handler frees it.
                auto* buffer = new QByteArray;
                connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    buffer->append(s->readAll());
                    // TCP may deliver a request in pieces, so the handler returns and keeps what
                    // it has until the blank line after the headers arrives.
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    // Header names are case-insensitive, so the search uses a lowercase copy,
                    // whose positions also fit the original. A match past end would be body text
                    // and is ignored; with no header the length stays 0.
                    const qsizetype lengthAt = buffer->toLower().indexOf("content-length:");
                    qsizetype length = 0;
                    if (lengthAt >= 0 && lengthAt < end)
                        length = buffer->mid(lengthAt + 15, buffer->indexOf("\r\n", lengthAt) - lengthAt - 15).trimmed().toLongLong();
                    // The 4 is the blank line's "\r\n\r\n". Headers of 120 bytes with a body of 42
                    // need 166 bytes before the request is answered.
                    if (buffer->size() < end + 4 + length)
                        return;
                    const QByteArray head = buffer->left(end);
                    // Removes just this request, so bytes of a following one on the same
                    // connection stay in the buffer. head was copied first because this shifts the
                    // contents.
                    buffer->remove(0, end + 4 + length);
                    QByteArray body = "{}";
                    if (head.startsWith("GET /notifications/unread"))
                        body = m_unread;
                    else if (head.startsWith("GET /notifications/custom"))
                        body = "[]";
                    else if (head.startsWith("POST /notifications/mark-as-read"))
                        ++markReads;
                    // The connection stays open after the reply, so the client needs
                    // Content-Length to know where the body ends.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                });
                connect(s, &QTcpSocket::disconnected, s, [s, buffer] {
                    delete buffer;
                    // The socket is still emitting its signal here, so it is deleted later from
                    // the event loop.
                    s->deleteLater();
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    int markReads = 0;

private:
    QByteArray m_unread;
};

class CountingSurface final : public OsNotificationSurface {
public:
    // Counts the call and finishes at once, so no real notification appears and no time is spent
    // in the system.
    QCoro::Task<void> show(AppNotification) override
    {
        ++shown;
        co_return;
    }
    int shown = 0;
};

void BM_LoginCatchup1000(benchmark::State& state)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Json rows = Json::array();
    // Row 0 is one hour old and row 19 twenty hours; row 30 is 8 days old and row 59 is 37.
    for (int i = 0; i < 1000; ++i) {
        rows.push_back(Json{{"notification_id", toStd(QStringLiteral("c-%1").arg(i))},
                            {"event", "ORDER_STATUS_UPDATE"},
                            {"title", "Order status update"},
                            {"body", toStd(QStringLiteral("Order PO-9%1 moved on.").arg(i))},
                            {"route", "order-management"},
                            {"reference_id", toStd(QStringLiteral("PO-9%1").arg(i))},
                            // 20 rows of the last day, the rest older than a week.
                            {"created_date", toStd(now.addSecs(i < 20 ? -3600LL * (i + 1) : -86400LL * (8 + i % 30))
                                                       .toString(Qt::ISODateWithMs))}});
    }
    // server and network are declared before the container because its client is built with the
    // server's address and a pointer to network.
    CatchupServer server(dumpJson(Json{{"notificationList", rows}}));
    AppNetworkState network;
    auto surface = std::make_shared<CountingSurface>();
    ProviderContainer container{{
        apiClientProvider.overrideWith([&](Ref&) {
            ApiClientOptions options;
            options.baseUrl = server.url();
            options.state = &network;
            return std::make_shared<ApiClient>(options);
        }),
        osNotificationSurfaceProvider.overrideWithValue(surface),
        notificationDeviceIdReaderProvider.overrideWith([](Ref&) {
            return std::make_shared<NotificationDeviceIdReader>([]() -> QCoro::Task<QString> { co_return QStringLiteral("dev"); });
        }),
    }};
    for (auto _ : state) {
        bool done = false;
        auto task = [&]() -> QCoro::Task<void> {
            co_await runLoginCatchupNotifications(container);
            done = true;
        }();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.PauseTiming();
        QApplication::processEvents();
        // The container is kept between iterations, so the ids presented in one run are cleared
        // before the next one begins.
        container.read(presentedNotificationIdsProvider).clear();
        state.ResumeTiming();
    }
    // Both counters add up over all iterations, so they are divided to give figures for one run.
    state.counters["shownPerRun"] = static_cast<double>(surface->shown) / static_cast<double>(state.iterations());
    state.counters["markReadPerRun"] = static_cast<double>(server.markReads) / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_PanelOpen5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginCatchup1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::install(app, AppTheme::dark());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
