#pragma once

// The loopback backend, fake time, recording ports and a stand-in screen
// shared by the extraction controller and upload entry tests.

#include "features/bom_pdf_extractor/controllers/bom_extraction_controller.h"
#include "features/bom_pdf_extractor/controllers/bom_upload_entry.h"

#include "core/network/models/api_exception.h"
#include "core/providers/core_providers.h"
#include "features/bom_pdf_extractor/services/bom_service.h"
#include "features/bom_pdf_extractor/state/bom_grid_state.h"
#include "features/purchase_order/services/draft_service.h"
#include "support/async_test.h"
#include "support/fake_clock.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

#define JCOMPARE(actual, expected) \
    QCOMPARE(QString::fromStdString(ferrolyn::Json(actual).dump()), QString::fromStdString(ferrolyn::Json(expected).dump()))

namespace ferrolyn::test {

template <typename T>
inline std::shared_ptr<T> unowned(T& value)
{
    return std::shared_ptr<T>(&value, [](T*) {});
}

// A bill of one page per entry: typed text rows (true) or a page with no
// text at all; `rotation` is the first page's own.
inline QByteArray billPdfPages(const QList<bool>& typedPages, int rotation = 0)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(612, 792), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(10);
        painter.setFont(font);
        for (qsizetype i = 0; i < typedPages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            if (typedPages[i]) {
                painter.drawText(QPointF(72, 130), QStringLiteral("W10X12 20'"));
                painter.drawText(QPointF(72, 150), QStringLiteral("W8X10 20'"));
                painter.drawText(QPointF(72, 170), QStringLiteral("HELLO THERE"));
            } else {
                painter.fillRect(QRectF(100, 100, 200, 50), Qt::black);
            }
        }
    }
    QByteArray pdf = buffer.data();
    if (rotation) {
        const QByteArray key = "/Type /Page\n";
        pdf.insert(pdf.indexOf(key) + key.size(), "/Rotate " + QByteArray::number(rotation) + "\n");
    }
    return pdf;
}

// A one-page bill: typed text rows, or a page with no text at all.
inline QByteArray billPdf(bool typed, int rotation = 0)
{
    return billPdfPages({typed}, rotation);
}

inline Json product(int id, const char* description, const char* key2, bool safe = false)
{
    Json r = Json::object();
    r["Product_ID"] = id;
    r["UI_Description"] = description;
    r["Key1"] = "W";
    r["Key2"] = key2;
    r["Key3"] = "A992";
    if (safe)
        r["is_safe_product_code"] = true;
    return r;
}

inline PoHeaderFormModel header(PoDraftOrderType type)
{
    PoHeaderFormModel h;
    h.buyerInternalPo = QStringLiteral("Job 7");
    h.orderType = type;
    h.deliveryDate = QDate(2025, 3, 5);
    h.freightTerm = QStringLiteral("Delivered");
    h.shippingDetails.line1 = QStringLiteral("1 Main St");
    h.shippingDetails.city = QStringLiteral("Austin");
    h.shippingDetails.stateId = 44;
    h.shippingDetails.zip = QStringLiteral("78701");
    return h;
}

struct Upload {
    QByteArray bytes;
    QStringList folders;
    QString name;
};

// The backend on a loopback port, the ports and the draft seam as recorders.
struct BomRig {
    FakeClock clock;
    AppNetworkState network;
    LoopbackHttpServer server;
    QMap<QString, std::function<TestReply(const RecordedRequest&)>> routes;
    QList<Upload> uploads;
    // While set, uploads wait for the test to finish them.
    bool holdUploads = false;
    QList<std::shared_ptr<Completer<QString>>> heldUploads;
    std::optional<qint64> userId = 42;
    QList<QPair<QString, std::vector<Json>>> handedItems;
    QList<bool> handedReplacing; // per hand-off: whether the draft's own lines were removed first
    QList<std::pair<QString, std::optional<QString>>> reselected;
    bool connectHandoff = true;
    std::unique_ptr<ProviderContainer> container;

    BomRig()
    {
        server.setHandler([this](const RecordedRequest& r) {
            const QString key = r.method + QLatin1Char(' ') + r.path;
            return routes.contains(key) ? routes[key](r) : TestReply::json({{"message", "no route"}}, 404);
        });
        routes["POST /buyer/bom/extract-text-from-file"] = [](const RecordedRequest& r) {
            const Json body = *r.json();
            Json reply{{"bom_upload_id", "U1"}};
            if (body["is_textract"].get<bool>())
                reply["Blocks"] = Json::array();
            return TestReply::json(reply);
        };
        routes["POST /buyer/bom/selection-box-details"] = [](const RecordedRequest&) { return TestReply::json({{"ok", true}}); };
        const ApiClient api = apiClientOn(server, network);
        auto ports = std::make_shared<BomExtractionPorts>();
        ports->uploadPdf = [this](QByteArray bytes, QStringList folders, QString name) -> QCoro::Task<QString> {
            uploads.append({bytes, folders, name});
            const QString path = folders.join('/') + QStringLiteral("/stored-") + name;
            if (!holdUploads)
                co_return path;
            auto gate = std::make_shared<Completer<QString>>();
            heldUploads.append(gate);
            co_return co_await gate->wait();
        };
        ports->downloadPdf = [](QString) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
        ports->deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        ports->userId = [this] { return userId; };
        ports->clientId = [] { return QStringLiteral("client-9"); };
        auto handoff = std::make_shared<BomDraftHandoff>();
        handoff->resolveDraftId = [](PoMode, std::optional<QString> id) { return id; };
        handoff->addPricedItems = [this](BomUploadContext, QString id, std::vector<Json> items,
                                         bool replacing) -> QCoro::Task<void> {
            handedItems.append({id, items});
            handedReplacing.append(replacing);
            co_return;
        };
        handoff->reselectAndPersist = [this](PoMode, QString draftId, std::optional<QString> bomId) -> QCoro::Task<void> {
            reselected.append({draftId, bomId});
            co_return;
        };
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            clockProvider.overrideWithValue(unowned<Clock>(clock)),
            schedulerProvider.overrideWithValue(unowned<Scheduler>(clock)),
            bomServiceProvider.overrideWith([api](Ref&) { return std::make_shared<BomService>(api); }),
            purchaseOrderServiceProvider.overrideWith([api](Ref&) {
                return std::make_shared<PurchaseOrderService>(api, PurchaseOrderService::Hooks{});
            }),
            bomExtractionPortsProvider.overrideWithValue(ports),
            bomDraftHandoffProvider.overrideWith([this, handoff](Ref&) {
                if (connectHandoff)
                    return handoff;
                auto unconnected = std::make_shared<BomDraftHandoff>();
                unconnected->resolveDraftId = handoff->resolveDraftId;
                return unconnected;
            }),
        });
    }

    BomExtractionController& controller() { return container->read(bomExtractionProvider); }
    bool pending() { return container->read(bomExtractTextPendingProvider).state(); }
    void setContext(std::optional<QString> draftId, PoDraftOrderType type = PoDraftOrderType::Po)
    {
        container->read(bomUploadContextProvider).set(BomUploadContext{draftId, type, header(type)});
    }

    // Runs a task to its end, moving fake time on whenever only timers are left.
    template <typename T>
    T settle(QCoro::Task<T> task)
    {
        auto state = startTask(std::move(task));
        QDeadlineTimer deadline(15000);
        while (!state->done && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (!state->done && clock.pendingTimers() > 0)
                clock.advance(clock.nextDueInMs());
        }
        if (!state->done)
            throw std::runtime_error("task did not finish");
        if (state->error)
            std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*state->value);
    }
    bool waitFor(const std::function<bool()>& condition)
    {
        QDeadlineTimer deadline(15000);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }
    void loadTyped()
    {
        setContext(QStringLiteral("D1"));
        settle(controller().loadFile(billPdf(true), QStringLiteral("/home/me/plans/tower.pdf")));
        QVERIFY(waitFor([this] { return !pending(); }));
        QVERIFY(controller().state().loaded());
        QVERIFY(controller().state().loaded()->bomUploadId);
    }
    QList<RecordedRequest> requestsTo(const QString& key) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : server.requests())
            if (r.method + QLatin1Char(' ') + r.path == key)
                out << r;
        return out;
    }
    int indexOf(const QString& key) const
    {
        const auto& all = server.requests();
        for (int i = 0; i < all.size(); ++i)
            if (all[i].method + QLatin1Char(' ') + all[i].path == key)
                return i;
        return -1;
    }
};

// The backend side of Get Pricing, with two saved lines on draft D1.
inline void pricingRoutes(BomRig& rig)
{
    rig.routes["POST /buyer/bom/product-extract"] = [](const RecordedRequest&) { return TestReply::json({{"status", "ok"}}); };
    rig.routes["GET /buyer/bom/U1"] = [](const RecordedRequest&) {
        return TestReply::json({{"items", Json::array({Json{{"id", "i1"}}, Json{{"id", "i2"}}})}});
    };
    rig.routes["GET /buyer/drafts/D1/lines"] = [](const RecordedRequest&) {
        return TestReply::json(Json::array({Json{{"id", "L1"}, {"description", "OLD"}}, Json{{"id", "L2"}}}));
    };
    rig.routes["PUT /buyer/drafts"] = [](const RecordedRequest&) { return TestReply::json({{"id", "D1"}}); };
}

struct Screen {
    QObject object;
    QList<QPair<QString, RouteExtra>> navigations;
    QStringList snacks;
    QStringList questions;
    bool answer = true;
    std::optional<PickedBomFile> file = PickedBomFile{QByteArray("%PDF"), QStringLiteral("/tmp/a/plan.pdf")};
    int picks = 0;

    BomScreenHooks hooks()
    {
        BomScreenHooks h;
        h.screen = AliveGuard(&object);
        h.confirm = [this](QString message) -> QCoro::Task<bool> {
            questions << message;
            co_return answer;
        };
        h.pickFile = [this]() -> QCoro::Task<std::optional<PickedBomFile>> {
            ++picks;
            co_return file;
        };
        h.navigate = [this](QString location, RouteExtra extra) { navigations.append({location, extra}); };
        h.showSnackBar = [this](QString text) { snacks << text; };
        return h;
    }
};

// A description box over the three typed rows.
inline void drawDescriptionBox(BomRig& rig)
{
    rig.container->read(bomCanvasProvider).addBox(0, NormalizedRect{0.1, 0.14, 0.4, 0.09});
}


} // namespace ferrolyn::test
