// The bill-of-materials calls against the real local backend, driven by the
// client's own service: a PDF stored by the buyer is registered, its boxes and
// grid are saved and read back, rows are submitted and come back as items;
// another user reaches none of it. OCR of huge pages is read at a capped size
// and ends at the job's deadline while the server answers other requests.

#include "dev_backend/tst_server_parts/backend_process.h"

#include "core/network/api_client.h"
#include "features/bom_pdf_extractor/controllers/bom_extraction_controller.h"
#include "features/bom_pdf_extractor/services/bom_service.h"
#include "seed/seed_data.h"
#include "support/async_test.h"
#include "support/bearer_header.h"
#include "support/demo_sign_ins.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include "support/backend_call_table.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

// Both sides are compared as dumped JSON text, so a failure prints the two values in full. The
// kind of value counts too: the string "4" and the number 4 dump differently.
#define JCOMPARE(actual, expected) \
    QCOMPARE(QString::fromStdString(Json(actual).dump()), QString::fromStdString(Json(expected).dump()))

namespace {

// The service's client holds a pointer to network, so network must outlive service. Members are
// destroyed in reverse order, which ends the service first. Sessions are handed round by
// unique_ptr so that the address of network stays the same.
struct BomSession {
    QString token;
    qint64 userId = 0;
    AppNetworkState network;
    std::unique_ptr<BomService> service;
};

// A scanned bill: the text exists only as pixels of a picture.
QByteArray scannedPdf()
{
    // The picture is three times as wide as high, like the 612 by 204 point area it is drawn into,
    // so the letters are not distorted. The baseline at y 200 of 400 lands 102 points down a 792
    // point page, a fraction of about 0.13, and the text starts at 80 / 1200, about 0.07 of the
    // width. The position checks in imagePdfsAnswerWithOcrBlocks depend on these numbers.
    QImage picture(1200, 400, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The block ends this painter before the picture is drawn into the PDF.
        QPainter paint(&picture);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(60);
        paint.setFont(font);
        paint.setPen(Qt::black);
        paint.drawText(QPointF(80, 200), QStringLiteral("W8X10 BEAM"));
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The PDF is complete only once the painter has ended, so both objects live in a block
        // that closes before the buffer is read. The painter is declared after the writer and
        // therefore goes first.
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one painter unit is one point, so the rectangle below can be given
        // in points. The zero margins put the origin at the corner of the page.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(612, 792), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.drawImage(QRectF(0, 0, 612, 204), picture);
    }
    return buffer.data();
}

// The line is drawn as text, not as a picture, so this bill can be registered without OCR. Page
// size and resolution stay at the writer's defaults because no test looks at positions in it.
QByteArray billPdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("W8X10 BEAM 20'"));
    }
    return buffer.data();
}

// A bill of huge pages (points on a side), each with a few lines of text.
QByteArray hugePagesPdf(int pages, double side)
{
    // All measures scale with the side. For 5000 points the font is 200 units high, the first
    // baseline is at 250, and lines are about 227 apart, so the twentieth sits near 4568 and still
    // fits on the page.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(side, side), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(int(side / 25));
        painter.setFont(font);
        for (int p = 0; p < pages; ++p) {
            // The writer opens with a page already begun, so a new one is asked for only between
            // pages; asking before the first would leave a blank page in front.
            if (p > 0)
                writer.newPage();
            for (int line = 0; line < 20; ++line)
                painter.drawText(QPointF(side / 20, side / 20 + line * side / 22),
                                 QStringLiteral("W8X10 BEAM 20' LINE %1").arg(line + 1));
        }
    }
    return buffer.data();
}

} // namespace

// Most tests share the one backend in m_backend, and what they store stays there between tests, so
// each uses file names of its own. The two tests that need a short OCR deadline start separate
// processes instead.
class TstBomRoutes : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;

    // Signs in with the password over plain HTTP, then builds the client's own service around the
    // token. A failed login throws, so a test never goes on with an empty session.
    std::unique_ptr<BomSession> signIn(const QString& kind)
    {
        const DemoAccount account = demoAccountOfKind(kind);
        const RawReply login =
            m_backend->send("POST", m_backend->baseUrl() + QStringLiteral("/auth/v1/token?grant_type=password"),
                            dumpJson(Json{{"email", toStd(account.email)}, {"password", toStd(kGivenDemoPassword)}}),
                            {{"apikey", m_backend->publishableKey().toUtf8()}});
        if (login.status != 200)
            throw std::runtime_error("login failed");
        auto session = std::make_unique<BomSession>();
        session->token = fromStd(login.json().value("access_token", std::string()));
        session->userId = account.user.value("id", qint64(0));
        ApiClientOptions options;
        options.baseUrl = m_backend->functionUrl(QString());
        // The state lives in the session object on the heap, so this pointer stays good when the
        // session is returned.
        options.state = &session->network;
        ApiClient client(options);
        // The interceptor has to be added before the client is moved into the service; it puts
        // this user's token on the service's requests.
        client.transport.addInterceptor(std::make_shared<BearerHeader>(session->token));
        session->service = std::make_unique<BomService>(std::move(client));
        return session;
    }

    // Stores a PDF in the uploads bucket as `session`; gives its object path.
    QString storePdf(const BomSession& session, const QString& name, const QByteArray& pdf = billPdf())
    {
        return storePdfOn(*m_backend, session.token, session.userId, name, pdf);
    }
    // Static and given its backend, so that tests with a process of their own can store files
    // there rather than in m_backend.
    static QString storePdfOn(BackendProcess& backend, const QString& token, qint64 userId, const QString& name,
                              const QByteArray& pdf)
    {
        // The path names the tenant, then the user, then the file. The bucket appears only in the
        // URL, so the returned path is what registration expects as storage_path.
        const QString path = QStringLiteral("%1/%2/bom/%3").arg(kDemoTenant).arg(userId).arg(name);
        const RawReply stored =
            backend.send("POST", backend.baseUrl() + QStringLiteral("/storage/v1/object/velk-uploads/") + path,
                         pdf, {{"Authorization", "Bearer " + token.toUtf8()}, {"Content-Type", "application/pdf"}});
        if (stored.status != 200)
            throw std::runtime_error("upload failed");
        return path;
    }

    // Gives the id under which the bill is saved and read later, or an empty string if the reply
    // has none. A refusal by the server comes out as an HttpFailure, which
    // onlyTheCallersOwnFileCanBeRegistered relies on.
    QString registerPdf(BomSession& session, const QString& path, bool textract)
    {
        BomExtractTextRequest request;
        request.fileName = QStringLiteral("tower.pdf");
        request.bomName = QStringLiteral("Job 7");
        request.bomType = QStringLiteral("PO");
        request.deviceId = QStringLiteral("dev");
        request.isTextract = textract;
        request.storagePath = path;
        const Json reply = runTask(session.service->extractTextFromFile(request));
        return fromStd(reply.value("bom_upload_id", std::string()));
    }

    // Stores `pdf` and registers it with OCR; the reply and its words.
    std::pair<Json, QList<TextractBlock>> readByOcr(BomSession& session, const QString& name, const QByteArray& pdf)
    {
        BomExtractTextRequest request;
        request.fileName = name;
        request.bomType = QStringLiteral("QUOTE");
        request.isTextract = true;
        request.storagePath = storePdf(session, name, pdf);
        // The reply is not const, so that it can be moved out at the end; the words are built from
        // it before that.
        Json reply = runTask(session.service->extractTextFromFile(request), 120000);
        QList<TextractBlock> words;
        for (const Json& block : reply["Blocks"])
            words.append(TextractBlock::fromJson(block));
        return {std::move(reply), words};
    }

private Q_SLOTS:
    // Runs once before the first test. The process gets the same demo password that signIn()
    // sends.
    void initTestCase()
    {
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
    }
    void cleanupTestCase() { m_backend.reset(); }

    void aBillGoesFromUploadToPricedItems()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        const QString path = storePdf(*buyer, QStringLiteral("a1.pdf"));
        const QString id = registerPdf(*buyer, path, false);
        QVERIFY(!id.isEmpty());

        BomCanvasState canvas;
        // The map key and the box's own page index are both 1, which is the second page, since
        // pages count from 0 here.
        canvas.allBoxes.insert(1, {BomBox{"b1", BomBoxType::description, {0.1, 0.2, 0.5, 0.3}, 1}});
        const BomExtractedRow row = BomExtractedRow::create(QStringLiteral("W8X10 20'"), std::nullopt, 0);
        runTask(buyer->service->saveGeometryData(id, buildGeometryPayload(canvas, 1), Json::array({row.toJson()})));
        const Json selection = runTask(buyer->service->getGeometryData(id));
        // What is read back differs from what was saved in one way: pages without boxes come back
        // as empty entries, so the expected map needs one added for page 0.
        BomPageBoxes expected = canvas.allBoxes;
        expected.insert(0, {}); // page 1 had no boxes
        QCOMPARE(boxesFromGeometryData(selection["geometryData"]), expected);
        QCOMPARE(bomRowFromResumeJson(selection["gridData"][0]), row);

        BomSubmissionPayload payload;
        payload.bomUploadId = id;
        payload.totalPages = 1;
        BomExtractedRow::Columns c;
        c.quantity = QStringLiteral("4");
        // The row carries a whole product object, but the stored item keeps just its id:
        // {"Product_ID": 77} is read back as [77].
        c.selectedProducts = {Json{{"Product_ID", 77}}};
        payload.rows = {BomExtractedRow::create(QStringLiteral("W8X10 20'"), QStringLiteral("W8X10 A992 20'"), 1, c)};
        const Json submitted = runTask(buyer->service->saveExtractedData(payload));
        QVERIFY(!submitted.contains("error_message"));
        const Json record = runTask(buyer->service->getBomData(id));
        // The record keeps the storage path as it was registered. The file name checked next is
        // the one given in the request, tower.pdf, and not the stored object's name, a1.pdf.
        JCOMPARE(record["s3_url"], toStd(path));
        JCOMPARE(record["actual_file_name"], "tower.pdf");
        QCOMPARE(record["items"].size(), std::size_t(1));
        JCOMPARE(record["items"][0]["qty"], "4");
        // The item comes back as submitted: its selection is where the product is.
        JCOMPARE(record["items"][0]["selected_products"], Json::array({77}));
        QVERIFY(!record["items"][0].contains("product_id"));
    }

    void imagePdfsAnswerWithOcrBlocks()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        const auto [reply, words] = readByOcr(*buyer, QStringLiteral("scan.pdf"), scannedPdf());
        const QString id = fromStd(reply.value("bom_upload_id", std::string()));
        // The text was drawn as "W8X10 BEAM", and OCR gives a block for each word, so the first
        // word is looked for alone.
        const auto beam = std::find_if(words.begin(), words.end(), [](const TextractBlock& b) { return b.text == "W8X10"; });
        QVERIFY(beam != words.end());
        QCOMPARE(beam->page, 1);
        // The word sits in the top quarter of the page, left of the middle.
        QVERIFY(beam->geometry.boundingBox.top > 0.05 && beam->geometry.boundingBox.top < 0.25);
        QVERIFY(beam->geometry.boundingBox.left < 0.5);
        // The blocks must also work in the index the client builds from them. The query covers the
        // left half and the top 30 percent of page 1, which holds the word drawn at about 0.07
        // across and 0.13 down.
        const TextractSpatialIndex index(words);
        const auto found = index.query(NormalizedRect{0, 0, 0.5, 0.3}, QSizeF(612, 792), 1, 0, 0.2);
        QVERIFY(std::any_of(found.begin(), found.end(), [](const SpatialQueryResult& r) { return r.text.contains("W8X10"); }));

        // The words are stored with the upload: a later request gets the same blocks as the
        // registration did, without a new registration.
        const Json text = runTask(buyer->service->getExtractedText(id));
        JCOMPARE(text["Blocks"], reply["Blocks"]);
    }

    // A job of huge pages stops at its deadline, and the server answers
    // other requests while it runs.
    void ocrEndsAtItsDeadlineWhileOtherRequestsAreAnswered()
    {
        constexpr int kDeadlineSeconds = 2;
        // A process of its own, so the two second deadline does not cut short the OCR of the other
        // tests. The small catalogue keeps its start quick.
        BackendProcess backend(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword, QStringLiteral("--catalogue-rows"),
                                           QStringLiteral("50"), QStringLiteral("--ocr-deadline"),
                                           QString::number(kDeadlineSeconds)});
        const DemoAccount account = demoAccountOfKind(QStringLiteral("buyer"));
        const QString token = backend.signIn(account.email, kGivenDemoPassword);
        const QString path =
            storePdfOn(backend, token, account.user.value("id", qint64(0)), QStringLiteral("huge.pdf"), hugePagesPdf(12, 5000));

        // The request is posted directly rather than through the service and runTask, because it
        // has to stay open while other calls are made, and its status and error body are read
        // afterwards.
        QNetworkAccessManager network;
        QNetworkRequest ocrRequest{QUrl(backend.functionUrl(QStringLiteral("buyer/bom/extract-text-from-file")))};
        ocrRequest.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        ocrRequest.setRawHeader("Content-Type", "application/json");
        // Far longer than the server's deadline, so it is the server that ends the job. If the
        // client gave up first there would be no 504 to read.
        ocrRequest.setTransferTimeout(60000);
        QElapsedTimer sinceSent;
        sinceSent.start();
        QNetworkReply* ocr = network.post(ocrRequest, dumpJson(sampleRequest(QStringLiteral("bill of materials registered"),
                                                                 Json{{"storage_path", toStd(path)},
                                                                      {"actual_file_name", "huge.pdf"},
                                                                      {"bom_type", "PO"},
                                                                      {"is_textract", true}})));
        // -1 means the job is still running. The handler sets the time when the event loop
        // delivers finished, so the loop below has to let events through.
        qint64 ocrMs = -1;
        connect(ocr, &QNetworkReply::finished, this, [&ocrMs, &sinceSent] { ocrMs = sinceSent.elapsed(); });

        int answeredMeanwhile = 0;
        // Stops when the OCR reply is in, or after 60 seconds, so a server that never answers
        // fails the check below rather than hanging the test.
        while (ocrMs < 0 && sinceSent.elapsed() < 60000) {
            QElapsedTimer call;
            call.start();
            const RawReply user = backend.send("GET", backend.baseUrl() + QStringLiteral("/auth/v1/user"), {},
                                               {{"apikey", backend.publishableKey().toUtf8()},
                                                {"Authorization", "Bearer " + token.toUtf8()}});
            QCOMPARE(user.status, 200);
            // Each call is timed by itself: a server that did its OCR on the thread that answers
            // requests would hold one of them up for about the whole deadline.
            QVERIFY2(call.elapsed() < 1500, qPrintable(QStringLiteral("/auth/v1/user took %1 ms").arg(call.elapsed())));
            // Checked again because the job may have ended during the call; only calls answered
            // while it was still open count.
            if (ocrMs < 0)
                ++answeredMeanwhile;
            // Paces the calls and runs the event loop, which is what lets the OCR reply arrive.
            QTest::qWait(100);
        }
        QVERIFY(ocrMs >= 0);
        // With pauses of 100 ms in a job of about two seconds there is room for many more than
        // three calls, so a slow machine still passes.
        QVERIFY(answeredMeanwhile >= 3);
        QCOMPARE(ocr->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 504);
        QCOMPARE(jsonString(tryParseJson(ocr->readAll()).value_or(Json::object()), "error"), QStringLiteral("ocr_timeout"));
        // The limit is the deadline plus six seconds, here 8000 ms, since stopping a page under
        // way and answering take time too.
        QVERIFY2(ocrMs < (kDeadlineSeconds + 6) * 1000, qPrintable(QStringLiteral("the job ended after %1 ms").arg(ocrMs)));
        ocr->deleteLater();
    }

    // Two OCR jobs at once: the first, small one is answered when it is read,
    // not held back until the second, huge one ends at its deadline.
    void aQuickJobIsNotHeldBehindALongerOne()
    {
        // Longer than in the test before, because the small scan has to be read in full before its
        // job runs out of time.
        constexpr int kDeadlineSeconds = 6;
        BackendProcess backend(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword, QStringLiteral("--catalogue-rows"),
                                           QStringLiteral("50"), QStringLiteral("--ocr-deadline"),
                                           QString::number(kDeadlineSeconds)});
        const DemoAccount account = demoAccountOfKind(QStringLiteral("buyer"));
        const QString token = backend.signIn(account.email, kGivenDemoPassword);
        const qint64 userId = account.user.value("id", qint64(0));
        const QString small = storePdfOn(backend, token, userId, QStringLiteral("small-scan.pdf"), scannedPdf());
        const QString huge = storePdfOn(backend, token, userId, QStringLiteral("huge-scan.pdf"), hugePagesPdf(12, 5000));

        QNetworkAccessManager network;
        QElapsedTimer clock;
        clock.start();
        QHash<QString, qint64> endedAt;
        QHash<QString, int> statusOf;
        // The order matters: the small job is sent first, so the huge one is the later arrival
        // that must not delay its answer.
        for (const QString& path : {small, huge}) {
            QNetworkRequest request{QUrl(backend.functionUrl(QStringLiteral("buyer/bom/extract-text-from-file")))};
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
            request.setRawHeader("Content-Type", "application/json");
            request.setTransferTimeout(60000);
            QNetworkReply* reply = network.post(request, dumpJson(sampleRequest(QStringLiteral("bill of materials registered"),
                                                                   Json{{"storage_path", toStd(path)}, {"actual_file_name", "scan.pdf"},
                                                                        {"bom_type", "PO"}, {"is_textract", true}})));
            // The path is copied because the loop variable is gone when the reply ends. The clock
            // and the two tables are taken by reference, as they live until the test returns. The
            // reply is freed with deleteLater because its own signal is still being handled.
            connect(reply, &QNetworkReply::finished, this, [reply, path, &clock, &endedAt, &statusOf] {
                endedAt[path] = clock.elapsed();
                statusOf[path] = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                reply->deleteLater();
            });
            QTest::qWait(50); // the small job is the first in line
        }
        // Runs the event loop until both replies are in, so the handlers above have filled both
        // tables before they are read.
        QTRY_VERIFY_WITH_TIMEOUT(endedAt.size() == 2, 60000);
        QCOMPARE(statusOf[small], 200);
        // The huge job has to run into its deadline; if it ended early, the order checked next
        // would show nothing about waiting.
        QCOMPARE(statusOf[huge], 504);
        QVERIFY2(endedAt[small] < endedAt[huge],
                 qPrintable(QStringLiteral("small at %1 ms, huge at %2 ms").arg(endedAt[small]).arg(endedAt[huge])));
    }

    // A huge page is read at a capped size: its words still come back, in page fractions.
    void aHugePageIsStillRead()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        const auto words = readByOcr(*buyer, QStringLiteral("one-huge.pdf"), hugePagesPdf(1, 5000)).second;
        const auto beams = std::count_if(words.begin(), words.end(), [](const TextractBlock& b) { return b.text == "W8X10"; });
        // Each of the 20 lines starts with the word, and OCR may misread some, so three quarters
        // are enough.
        QVERIFY2(beams >= 15, qPrintable(QStringLiteral("%1 of 20 lines read").arg(beams)));
        // Positions in pixels or points would mostly be far above 1. The lines start at 250 of
        // 5000, so a left edge near 0.05 is normal.
        for (const TextractBlock& word : words)
            QVERIFY(word.geometry.boundingBox.left >= 0 && word.geometry.boundingBox.left < 1);
    }

    // One row for each call that takes an upload id, either in the path or in the body; %1 marks
    // its place in both. A new call that takes an id belongs in this table.
    void anotherUserReachesNothing_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path"); // %1: the upload id
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("record") << QByteArray("GET") << "buyer/bom/%1" << QByteArray();
        QTest::addRow("OCR text") << QByteArray("GET") << "buyer/bom/pdf-extracted-text/%1" << QByteArray();
        QTest::addRow("boxes") << QByteArray("GET") << "buyer/bom/selection-box-details/%1" << QByteArray();
        QTest::addRow("box save") << QByteArray("POST") << "buyer/bom/selection-box-details"
                                  << QByteArray(R"({"bom_upload_id":"%1","selection_data":{"geometryData":[],"customBoxTypes":[],"gridData":[]}})");
        QTest::addRow("submission") << QByteArray("POST") << "buyer/bom/product-extract"
                                    << dumpJson(sampleRequest(QStringLiteral("bill of materials rows submitted"),
                                                              Json{{"bom_upload_id", "%1"}, {"result", Json::array()}}));
    }
    void anotherUserReachesNothing()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        auto buyer = signIn(QStringLiteral("buyer"));
        auto seller = signIn(QStringLiteral("seller"));
        // Each data row registers a bill of its own, named after the row with spaces turned into
        // hyphens, so "OCR text" is stored as OCR-text.pdf.
        const QString id = registerPdf(*buyer, storePdf(*buyer, QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-') + ".pdf"), false);
        const QByteArray filled = QString::fromUtf8(body).arg(id).toUtf8();
        // Another signed-in user gets 404, the answer for a bill that does not exist, so the reply
        // does not reveal that the id is in use.
        QCOMPARE(m_backend->authed(method, path.arg(id), seller->token, filled).status, 404);
        // The same call without a user's token is turned away with 401.
        QCOMPARE(m_backend->send(method, m_backend->functionUrl(path.arg(id)), filled).status, 401);
        // The owner sends the identical request and succeeds, which shows that the two refusals
        // came from who was asking and not from a malformed path or body.
        QCOMPARE(m_backend->authed(method, path.arg(id), buyer->token, filled).status, 200);
    }

    void onlyTheCallersOwnFileCanBeRegistered()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        auto seller = signIn(QStringLiteral("seller"));
        const QString path = storePdf(*buyer, QStringLiteral("mine.pdf"));
        // The file exists and the path is right, so the refusal can only come from the seller not
        // being its owner.
        QVERIFY_THROWS_EXCEPTION(HttpFailure, registerPdf(*seller, path, false));
        // Here the caller is allowed to register bills, but the path names no file that the buyer
        // has stored.
        QVERIFY_THROWS_EXCEPTION(HttpFailure, registerPdf(*buyer, QStringLiteral("c1/none.pdf"), false));
    }
};

FERROLYN_TEST_MAIN(TstBomRoutes)
#include "tst_bom_routes.moc"
