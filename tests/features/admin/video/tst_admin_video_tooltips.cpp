// The tooltip records and editor rules: lenient readers, the bulk-save form,
// slugs, element-id validation against other screens, the blocked-save text,
// rectangle geometry (also on tiny and empty screenshots), the size read from
// a PNG or JPEG header, and the service's refusals.

#include "features/admin/video/admin_video_tooltips.h"

#include "support/async_test.h"
#include "support/loopback_http_server.h"
#include "support/test_metatypes.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// QTest passes row values around as QVariant, so addColumn and QFETCH need this type registered.
// The macro specialises a Qt template, so it has to stand outside every namespace and ahead of the
// first use of the type as a column.
Q_DECLARE_METATYPE(ferrolyn::HotspotCoords)

namespace {

// Sets just the two ids; the other fields keep the defaults of Hotspot. A test that depends on
// coordinates or flags has to set them itself, as bulkSaveLeavesOutDrawnIds does.
Hotspot hotspot(QString id, QString elementId)
{
    Hotspot h;
    h.id = std::move(id);
    h.elementId = std::move(elementId);
    return h;
}

// Fills the image with one colour because the tests look at its size and never at its pixels. The
// format name picks the encoder, so one helper supplies the PNG, JPEG and BMP headers.
QByteArray encoded(int w, int h, const char* format)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class TstAdminVideoTooltips : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    void lenientNumbers_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<int>("read");
        QTest::newRow("text 1920") << Json("1920") << 1920;
        QTest::newRow("1919.5 rounds up") << Json(1919.5) << 1920;
        // Adding 0.5 and taking the floor would give -2 here, so this row tells that way of
        // rounding apart from rounding halves away from zero.
        QTest::newRow("-2.5 rounds away from zero") << Json(-2.5) << -3;
        QTest::newRow("no number") << Json("wide") << 0;
        // A default-built Json is null, and it reads as 0 just like text without a number in it.
        QTest::newRow("missing") << Json() << 0;
    }
    void lenientNumbers()
    {
        QFETCH(Json, value);
        QTEST(tooltipInt(value), "read");
    }

    // In the first four rows the fallback is the opposite of the expected result, so the answer
    // there can come only from the value. Text that is not recognised, such as "yes", reads as
    // false even when the fallback is true. Empty text differs: it gives the fallback back.
    void lenientFlags_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<bool>("read");
        QTest::newRow("text 1") << Json("1") << false << true;
        QTest::newRow("text TRUE") << Json("TRUE") << false << true;
        QTest::newRow("number 2") << Json(2) << false << true;
        QTest::newRow("text yes") << Json("yes") << true << false;
        QTest::newRow("empty text: default") << Json("") << true << true;
        QTest::newRow("text null: default") << Json("null") << false << false;
    }
    void lenientFlags()
    {
        QFETCH(Json, value);
        QFETCH(bool, fallback);
        QTEST(tooltipBool(value, fallback), "read");
    }

    void records()
    {
        // Mixes the shapes the reader has to accept: a number as id, a width written as text, an
        // empty description, and a hotspot list with a bare 5 between two objects.
        const Json screen{{"id", 7},
                          {"name", "Dashboard"},
                          {"natural_width", "1920"},
                          {"description", ""},
                          {"hotspots", Json::array({Json{{"id", "h1"}, {"element_id", "a"}}, 5,
                                                    Json{{"id", "h2"}, {"is_caption_enabled", 0},
                                                         {"coords_json", Json{{"x", 1}, {"y", 2}, {"width", 3}, {"height", 4}}}}})}};
        const ScreenRecord s = ScreenRecord::fromJson(screen);
        QCOMPARE(s.id, QStringLiteral("7"));
        QCOMPARE(s.naturalWidth, 1920);
        // The input has neither a version nor an active flag, so this check and the one on
        // active() pin the defaults: version 1 and active.
        QCOMPARE(s.version, 1);
        // An empty text counts as no description at all, not as a description of length zero.
        QVERIFY(!s.description);
        QVERIFY(s.active());
        // Three entries go in and two come out: the 5 is skipped without failing the screen, and
        // the order of the others is kept.
        QCOMPARE(int(s.hotspots.size()), 2);
        // The first hotspot has just an id and an element id. It becomes a rectangle with default
        // coordinates and its caption switched on.
        QCOMPARE(s.hotspots[0].shapeType, QStringLiteral("rect"));
        QCOMPARE(s.hotspots[0].coords, HotspotCoords{});
        QVERIFY(s.hotspots[0].isCaptionEnabled);
        // Only an explicit 0 turns the caption off here; the first hotspot, without the key, has
        // it on.
        QVERIFY(!s.hotspots[1].isCaptionEnabled);
        QCOMPARE(s.hotspots[1].coords, (HotspotCoords{1, 2, 3, 4}));
        // The leniency has an end: neither of these two objects has an id, and both are refused
        // with an exception instead of becoming a record made of defaults.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ScreenRecord::fromJson(Json{{"name", 3}}));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Hotspot::fromJson(Json{{"coords_json", Json::array()}}));
    }

    void bulkSaveLeavesOutDrawnIds()
    {
        Hotspot saved = hotspot("h1", "save-button");
        saved.coords = {10, 20, 30, 40};
        saved.isEnabled = false;
        // An id starting with "new_" marks a hotspot that was drawn but not yet saved. It is left
        // out of the JSON, while "h1" is sent along.
        const Hotspot drawn = hotspot("new_123", "cancel");
        const Json a = saved.toBulkSaveJson();
        QCOMPARE(a.value("id", ""), std::string("h1"));
        // The default of -1 would show up if the key were missing, so 0 means that the flag was
        // written and is off.
        QCOMPARE(a.value("is_enabled", -1), 0);
        // Compares the dumped text, so the order of the keys counts as well as their values.
        QCOMPARE(dumpJson(a["coords_json"]), QByteArray("{\"x\":10,\"y\":20,\"width\":30,\"height\":40}"));
        QVERIFY(!drawn.toBulkSaveJson().contains("id"));
    }

    void slugs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        QTest::newRow("punctuation dropped") << QStringLiteral("Dashboard Overview!") << QStringLiteral("dashboard-overview");
        // Without the ampersand two spaces stand next to each other, and they become one hyphen,
        // not two.
        QTest::newRow("ampersand between spaces") << QStringLiteral("Quote & Order Summary") << QStringLiteral("quote-order-summary");
        // The hyphens inside are trimmed from the ends too, so nothing is left. Callers must
        // expect an empty slug for a name that is not empty.
        QTest::newRow("only punctuation") << QStringLiteral("!!--!!") << QString();
        // The letter is removed, not turned into a plain U, so the slug starts with the second
        // letter of the name.
        QTest::newRow("non-ASCII letters dropped") << QStringLiteral("Übersicht 2") << QStringLiteral("bersicht-2");
    }
    void slugs()
    {
        QFETCH(QString, name);
        QTEST(ScreenRecord::slugFromName(name), "slug");
    }

    void validation_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("errors"); // one per hotspot: "", required, format, screen, across
        QTest::newRow("valid ids") << QStringList{QStringLiteral("save_button-1")} << QStringList{QString()};
        // Ids are compared after trimming. Both hotspots get the error, not just the later one.
        QTest::newRow("spaces around still collide") << QStringList{QStringLiteral("a"), QStringLiteral(" a ")}
                                                     << QStringList{QStringLiteral("screen"), QStringLiteral("screen")};
        QTest::newRow("inner space and dot") << QStringList{QStringLiteral("my id"), QStringLiteral("a.b")}
                                             << QStringList{QStringLiteral("format"), QStringLiteral("format")};
        QTest::newRow("blank") << QStringList{QStringLiteral("   ")} << QStringList{QStringLiteral("required")};
        QTest::newRow("used on another screen") << QStringList{QStringLiteral("settings-company")} << QStringList{QStringLiteral("across")};
        // Each hotspot gets one error. When an id clashes both on this screen and on another, the
        // clash on this screen is reported.
        QTest::newRow("twice here beats another screen")
            << QStringList{QStringLiteral("settings-company"), QStringLiteral("settings-company")}
            << QStringList{QStringLiteral("screen"), QStringLiteral("screen")};
        // The comparison respects case, so this id does not clash with "settings-company" on the
        // other screen.
        QTest::newRow("another screen's case differs") << QStringList{QStringLiteral("Settings-Company")} << QStringList{QString()};
    }
    void validation()
    {
        QFETCH(QStringList, ids);
        QFETCH(QStringList, errors);
        ScreenRecord other;
        other.id = QStringLiteral("s2");
        // The spaces are deliberate: the row "used on another screen" matches only if the index
        // trims the ids it collects, too.
        other.hotspots = {hotspot("o1", " settings-company ")};
        ScreenRecord self;
        self.id = QStringLiteral("s1");
        self.hotspots = {hotspot("x", "only-here")}; // this screen's saved ids do not count as others'
        // The second argument names the screen being edited, whose saved hotspots are skipped.
        // Otherwise each unchanged hotspot would clash with its own saved copy.
        const HotspotElementIdIndex index({other, self}, QStringLiteral("s1"));
        QVERIFY(!index.contains(QStringLiteral("only-here")));
        std::vector<Hotspot> list;
        for (int i = 0; i < ids.size(); ++i)
            list.push_back(hotspot(QString::number(i), ids[i]));
        // The result is keyed by the hotspot's id, not by its element id. The list therefore uses
        // the position as id, which keeps two hotspots with equal element ids apart.
        const auto found = validateHotspots(list, index);
        const QHash<QString, HotspotValidationError> names{{QStringLiteral("required"), HotspotValidationError::required},
                                                           {QStringLiteral("format"), HotspotValidationError::format},
                                                           {QStringLiteral("screen"), HotspotValidationError::duplicateOnScreen},
                                                           {QStringLiteral("across"), HotspotValidationError::duplicateAcrossScreens}};
        for (int i = 0; i < ids.size(); ++i) {
            const QString id = QString::number(i);
            // A valid hotspot has no entry in the result, so absence is what gets checked here,
            // not some "no error" value.
            if (errors[i].isEmpty())
                QVERIFY2(!found.contains(id), qPrintable(id));
            else
                QCOMPARE(found.value(id), names.value(errors[i]));
        }
    }

    void blockedSaveMessages_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("message");
        // An id made of blanks counts as missing, so the null text and the single space add up to
        // 2. The next row covers the singular wording for a count of 1.
        QTest::newRow("two missing") << QStringList{QString(), QStringLiteral(" "), QStringLiteral("ok")}
                                     << QStringLiteral("Cannot save: 2 hotspots are missing an Element ID. Please add Element IDs "
                                                       "to all hotspots before saving.");
        QTest::newRow("one missing") << QStringList{QString(), QStringLiteral("ok")}
                                     << QStringLiteral("Cannot save: 1 hotspot is missing an Element ID. Please add Element IDs to "
                                                       "all hotspots before saving.");
        QTest::newRow("duplicates") << QStringList{QStringLiteral("a"), QStringLiteral("a")}
                                    << QStringLiteral("Duplicate Element IDs found. Each hotspot must have a unique Element ID.");
        // A format error has no text of its own and falls through to the general message.
        QTest::newRow("a dot") << QStringList{QStringLiteral("a.b"), QStringLiteral("c")}
                               << QStringLiteral("Cannot save: Please fix all validation errors before saving.");
        QTest::newRow("all fine") << QStringList{QStringLiteral("a"), QStringLiteral("b")} << QString();
    }
    void blockedSaveMessages()
    {
        QFETCH(QStringList, ids);
        std::vector<Hotspot> list;
        for (int i = 0; i < ids.size(); ++i)
            list.push_back(hotspot(QString::number(i), ids[i]));
        // The default-built index knows no other screens, so only errors within the list can
        // arise. No message means the save may go ahead; value_or turns that into the empty text
        // the last row expects.
        const auto message = hotspotSaveBlockedMessage(list, validateHotspots(list, HotspotElementIdIndex()));
        QTEST(message.value_or(QString()), "message");
    }

    void geometryNeedsASize()
    {
        // of() returns an empty result when either side is 0, so a geometry that exists has a real
        // area to clamp against. One by one pixel is the smallest size tried.
        QVERIFY(!HotspotGeometry::of(0, 500));
        QVERIFY(!HotspotGeometry::of(500, 0));
        QVERIFY(HotspotGeometry::of(1, 1));
    }

    void geometry_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QString>("op");
        QTest::addColumn<HotspotCoords>("origin");
        // For "draw", a and b are the two corners the pointer visited. For the other operations a
        // is the distance dragged and b is ignored.
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<HotspotCoords>("result");
        // The smaller coordinate of each pair becomes the corner: x = 50, y = 40, width 100 - 50 =
        // 50, height 100 - 40 = 60.
        QTest::newRow("draw backwards") << 1000 << 500 << "draw" << HotspotCoords{} << QPointF(100, 100) << QPointF(50, 40)
                                        << HotspotCoords{50, 40, 50, 60};
        // Only the position is brought back to 0. The width stays 100 - (-50) = 150, so the right
        // edge ends at 150 and not at the pointer's 100.
        QTest::newRow("draw from left of the image") << 1000 << 500 << "draw" << HotspotCoords{} << QPointF(-50, 10)
                                                     << QPointF(100, 60) << HotspotCoords{0, 10, 150, 50};
        // 850 + 400 would be 1250, but the largest left position is 1000 - 100 = 900. Moving never
        // changes the size.
        QTest::newRow("move stops at the right edge") << 1000 << 500 << "move" << HotspotCoords{850, 0, 100, 50}
                                                      << QPointF(400, 0) << QPointF() << HotspotCoords{900, 0, 100, 50};
        QTest::newRow("move stops at the left edge") << 1000 << 500 << "move" << HotspotCoords{50, 0, 100, 50}
                                                     << QPointF(-400, 0) << QPointF() << HotspotCoords{0, 0, 100, 50};
        // A tiny screenshot: the hotspot is wider than the image; it sits at 0 instead of failing a clamp.
        QTest::newRow("move on a tiny image") << 40 << 30 << "move" << HotspotCoords{0, 0, 100, 50} << QPointF(25, 10) << QPointF()
                                              << HotspotCoords{0, 0, 100, 50};
        // The right edge, 100 + 50 = 150, stays fixed. The left edge moves to 180 and passes it,
        // so the two swap roles and the rectangle runs from 150 to 180, 30 wide.
        QTest::newRow("west handle to the right") << 1000 << 500 << "w" << HotspotCoords{100, 100, 50, 50} << QPointF(80, 0)
                                                  << QPointF() << HotspotCoords{150, 100, 30, 50};
        // The right edge would land at 950 + 500 = 1450 and is held at 1000, which leaves a width
        // of 1000 - 900 = 100.
        QTest::newRow("east handle past the edge") << 1000 << 500 << "e" << HotspotCoords{900, 100, 50, 50} << QPointF(500, 0)
                                                   << QPointF() << HotspotCoords{900, 100, 100, 50};
        // The corners span 6 by 6 pixels, more than the image has, so the size is cut to 1 by 1
        // and the position goes to 0.
        QTest::newRow("draw on a one-pixel image is trimmed to it") << 1 << 1 << "draw" << HotspotCoords{} << QPointF(3, 3) << QPointF(9, 9)
                                                   << HotspotCoords{0, 0, 1, 1};
    }
    void geometry()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QString, op);
        QFETCH(HotspotCoords, origin);
        QFETCH(QPointF, a);
        QFETCH(QPointF, b);
        // Dereferencing without a check relies on the rows: each of them has a width and height
        // above 0.
        const HotspotGeometry g = *HotspotGeometry::of(w, h);
        HotspotCoords got;
        // Any op other than "draw", "move" or "w" runs as the east handle, so a new row with
        // another name needs its own branch here.
        if (op == QLatin1String("draw"))
            got = g.rectFrom(a.x(), a.y(), b.x(), b.y());
        else if (op == QLatin1String("move"))
            got = g.moved(origin, a.x(), a.y());
        else if (op == QLatin1String("w"))
            got = g.resized(origin, HotspotGeometry::Handle::w, a.x(), a.y());
        else
            got = g.resized(origin, HotspotGeometry::Handle::e, a.x(), a.y());
        QTEST(got, "result");
    }

    void headerSize_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::newRow("png") << encoded(321, 123, "PNG") << QSize(321, 123);
        QTest::newRow("jpeg") << encoded(640, 360, "JPG") << QSize(640, 360);
        // A PNG stores its width and height in bytes 16 to 23, so 64 bytes are plenty although the
        // picture data is cut off.
        QTest::newRow("png, only its first 64 bytes") << encoded(1920, 1080, "PNG").left(64) << QSize(1920, 1080);
        QTest::newRow("bmp") << encoded(10, 10, "BMP").left(64) << QSize();
        // Twenty bytes still hold the width but end before the height, so no size may be reported.
        QTest::newRow("cut png header") << encoded(10, 10, "PNG").left(20) << QSize();
        QTest::newRow("empty") << QByteArray() << QSize();
    }
    void headerSize()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        // A default QSize is -1 by -1, which no real header yields, so it can stand for "no size"
        // in the column.
        QCOMPARE(imageHeaderSize(bytes).value_or(QSize()), size);
    }

    void serviceRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // The server sends the same error text for every status. For a 503 that text is withheld
        // and a general sentence is shown; for 409 and 422 it reaches the user word for word.
        QTest::newRow("503") << 503 << QStringLiteral("Something went wrong. Please try again.");
        QTest::newRow("409 duplicate") << 409 << QStringLiteral("Element ID \"a\" is already used on the screen \"B\".");
        QTest::newRow("422") << 422 << QStringLiteral("Element ID \"a\" is already used on the screen \"B\".");
    }
    void serviceRefusals()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        LoopbackHttpServer server([status](const RecordedRequest&) {
            return TestReply::json(Json{{"error", "Element ID \"a\" is already used on the screen \"B\"."}}, status);
        });
        ApiClientOptions options;
        options.baseUrl = server.baseUrl();
        options.state = &m_state;
        const VideoTooltipService service{ApiClient(options)};
        // The exception is kept beyond the catch block because videoTooltipFailureMessage takes an
        // exception_ptr. If nothing was thrown it stays null, and the check after the block stops
        // the test.
        std::exception_ptr failure;
        try {
            runTask(service.saveHotspots({hotspot("new_1", "a")}, QStringLiteral("s 1"), 3));
        } catch (...) {
            failure = std::current_exception();
        }
        QVERIFY(failure);
        QCOMPARE(videoTooltipFailureMessage(failure, QStringLiteral("Failed to save hotspots. Please try again.")), message);
        const RecordedRequest& r = server.requests().front();
        QCOMPARE(r.method, QStringLiteral("PUT"));
        // The screen id contains a space, which must still arrive within the same path segment.
        QCOMPARE(r.path, QStringLiteral("/admin/screens/s 1/hotspots"));
        // The version passed to saveHotspots travels in the body, and the default of 0 would
        // reveal a missing key.
        QCOMPARE(r.json()->value("version", 0), 3);
        QVERIFY(!r.json()->at("hotspots").at(0).contains("id"));
    }

    void deleteWithoutABody()
    {
        // A 204 carries no content, so the service has to supply the success texts itself and must
        // not try to read JSON from the reply.
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::untyped(204); });
        ApiClientOptions options;
        options.baseUrl = server.baseUrl();
        options.state = &m_state;
        const VideoTooltipService service{ApiClient(options)};
        QCOMPARE(runTask(service.deleteScreen(QStringLiteral("s1"))), QStringLiteral("Screen deleted successfully"));
        QCOMPARE(runTask(service.deleteHotspot(QStringLiteral("h1"))), QStringLiteral("Hotspot deleted successfully"));
    }
};

// The include after this line is needed because the Q_OBJECT class lives in a .cpp file: moc
// writes its code to that .moc file, which must see the full class.
FERROLYN_TEST_GUILESS_MAIN(TstAdminVideoTooltips)
#include "tst_admin_video_tooltips.moc"
