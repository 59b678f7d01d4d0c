// The resale certificates dialog against a loopback backend: tiles and map
// from the company's certificates, the search by state, one file attached to
// three states in one mint, one upload and one attach, then deleted one by
// one; and the map's geometry and colours.

#include "ui/desktop/admin/companies/resale_cert_dialog.h"

#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_service_test_rig.h"
#include "support/async_test.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/shared/text_controller.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include "ui/desktop/common/us_states.h"
#include "ui/desktop/admin/frame/admin_card_waits.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Tests the resale certificate dialog and the state map it contains. The dialog tests run against
// a loopback backend that keeps a list of certificates: an attach adds to the list, and the next
// load returns the longer one, so the map and tiles can be seen to change. Adding goes in a fixed
// order: choose states, pick a file, settle the expiry, then mint a link, upload once and attach.
// The map tests need no server; they check how outlines are parsed, fitted to a canvas and
// labelled.
QList<StateRef> someStates()
{
    // The ids must agree with those in the backend's certificates: 14 and 44 already have one,
    // while 36, 5 and 10 are free. The list is not alphabetical.
    return {{14, QStringLiteral("IL"), QStringLiteral("Illinois")}, {44, QStringLiteral("TX"), QStringLiteral("Texas")},
            {36, QStringLiteral("OH"), QStringLiteral("Ohio")},     {5, QStringLiteral("CA"), QStringLiteral("California")},
            {10, QStringLiteral("FL"), QStringLiteral("Florida")}};
}

// Joins the backend, the window and the dialog body. The handler captures this and changes the
// members below, so a rig must not be copied or moved.
struct ResaleCertRig {
    AppNetworkState state;
    LoopbackHttpServer server;
    AppWindowTree tree;
    ResaleCertDialogBody* body = nullptr;
    // The backend's store, returned whole on each load. It starts with one approved certificate
    // for Illinois and one expired one for Texas.
    Json certs = Json::parse(R"([{"id":1,"company_id":12,"state_id":14,"status":"Approved","download_url":"http:\/\/127.0.0.1:1\/x.pdf"},
                                 {"id":2,"company_id":12,"state_id":44,"status":"Expired"}])");
    int mints = 0, uploads = 0;
    QList<Json> attaches, deletes;

    ResaleCertRig()
        : server([this](const RecordedRequest& r) {
              // Loading and attaching share this path. The method is tested here, so the later
              // branch for the same path gets only the requests that are not a GET.
              if (r.path == QLatin1String("/admin/companies/resale-certificates") && r.method == QLatin1String("GET"))
                  return TestReply::json(certs);
              if (r.path.endsWith(QLatin1String("/upload-url"))) {
                  ++mints;
                  // Two different values: the path is what the attach request must quote later,
                  // while the signed link, which points back at this server, is only for the
                  // upload.
                  return TestReply::json(Json{{"path", "resale-certs/ferrolyn/12/abc-c.pdf"},
                                              {"signed_url", server.baseUrl(QStringLiteral("/up/abc-c.pdf?token=t")).toStdString()}});
              }
              // The signed link carries a query, but the path is compared without it.
              if (r.path == QLatin1String("/up/abc-c.pdf")) {
                  ++uploads;
                  return TestReply::json(Json::object());
              }
              if (r.path == QLatin1String("/admin/companies/resale-certificates")) {
                  const Json body = *r.json();
                  attaches << body;
                  // New ids count up from 10 in the order of the entries, so states 36, 5 and 10
                  // become certificates 10, 11 and 12. The count restarts with each attach, so ids
                  // stay unique for only one attach per rig.
                  int id = 10;
                  for (const Json& e : body["resale_certificate"])
                      certs.push_back(Json{{"id", id++}, {"company_id", 12}, {"state_id", e["state_id"]}, {"status", "Approved"}});
                  return TestReply::json(Json{{"message", "Sales Tax Certificate Uploaded Successfully"}});
              }
              // Deletes are recorded but the store is left alone, so a reload after one still
              // returns the certificate.
              if (r.path.endsWith(QLatin1String("/delete"))) {
                  deletes << *r.json();
                  return TestReply::json(Json::object());
              }
              return TestReply::json(Json::object());
          })
    {
        AdminCompany company;
        company.id = QStringLiteral("12");
        company.companyName = QStringLiteral("Acme");
        company.isApproved = true;
        auto* layout = new QVBoxLayout(tree.page);
        body = new ResaleCertDialogBody(AdminCompaniesService(adminServiceOn(server, state, 3000)), company, someStates(), tree.page);
        layout->addWidget(body);
    }
};

} // namespace

class TstResaleCertDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tilesMapAndSearch()
    {
        ResaleCertRig rig;
        QVERIFY(rig.tree.show());
        QTRY_COMPARE(rig.body->certificates().size(), std::size_t(2));
        // The first request of all is the certificate list, limited to the company the dialog was
        // opened for.
        QCOMPARE(rig.server.requests().first().query.queryItemValue(QStringLiteral("company_id")), QStringLiteral("12"));
        // "Approved" is read as active and "Expired" as expired. A state without a certificate has
        // no entry at all, instead of one that says none.
        QCOMPARE(rig.body->map()->statuses().value(QStringLiteral("IL")), UsStateStatus::active);
        QCOMPARE(rig.body->map()->statuses().value(QStringLiteral("TX")), UsStateStatus::expired);
        QVERIFY(!rig.body->map()->statuses().contains(QStringLiteral("OH")));
        rig.body->search()->setText(QStringLiteral(" tx "));
        rig.body->search()->setText(QStringLiteral("tx"));
        // Lower-case "tx" finds Texas by its code, so certificate 2 keeps its tile and the
        // Illinois one loses it.
        QTRY_VERIFY(!rig.body->tileOf(QStringLiteral("1")) && rig.body->tileOf(QStringLiteral("2")));
        // The map keeps every colour whatever the search.
        QCOMPARE(rig.body->map()->statuses().size(), 2);
    }

    void oneFileForThreeStates()
    {
        ResaleCertRig rig;
        QVERIFY(rig.tree.show());
        QTRY_COMPARE(rig.body->certificates().size(), std::size_t(2));
        rig.body->showAdd();
        QVERIFY(!rig.body->stateChip(14)->isEnabled()); // has a certificate
        QVERIFY(!rig.body->stateChip(44)->isEnabled()); // expired still counts
        // Chosen as Ohio, California, Florida, which is neither alphabetical nor by id, so the
        // checks below can tell the order of choice from a sorted one.
        rig.body->stateChip(36)->click();
        rig.body->stateChip(5)->click();
        rig.body->stateChip(10)->click();
        QVERIFY(!rig.body->canSubmit());
        // Hands over bytes and a name directly, so no file picker has to open.
        rig.body->setPickedFile(QByteArray("%PDF-1.4"), QStringLiteral("c.PDF"));
        // States and a file are not enough; an expiry date or the box for none is needed too.
        QVERIFY(!rig.body->canSubmit());
        // A date is set first so that ticking the box has something to replace. The entries
        // checked below must say "never_expires" and not carry this date.
        rig.body->setExpiry(QDate(2030, 1, 31));
        rig.body->neverExpires()->setChecked(true); // clears the date
        QVERIFY(rig.body->canSubmit());
        QTest::mouseClick(rig.body->submitButton(), Qt::LeftButton);
        // Once the attach has arrived, the mint and upload counts are final: one of each serves
        // all three states.
        QTRY_COMPARE(rig.attaches.size(), 1);
        QCOMPARE(rig.mints, 1);
        QCOMPARE(rig.uploads, 1);
        const Json entries = rig.attaches.first()["resale_certificate"];
        QCOMPARE(entries.size(), std::size_t(3));
        QCOMPARE(entries[0]["state_id"], Json(36)); // the order they were chosen in
        for (const Json& e : entries) {
            // The key has to match the request letter for letter, as spelled here. Its value is
            // the stored path from the mint, not the signed link, and each state gets the same
            // one.
            QCOMPARE(e["cerificate_url_s3"], Json("resale-certs/ferrolyn/12/abc-c.pdf"));
            QCOMPARE(e["expiration_date"], Json("never_expires"));
        }
        QTRY_VERIFY(openAdminCard());
        // The message lists the states alphabetically, although the entries were sent in the order
        // of choice. The text is read from the last label on the card.
        QCOMPARE(openAdminCard()->findChildren<QLabel*>().last()->text(),
                 QStringLiteral("Sales Tax Certificate Uploaded Successfully for California, Florida, Ohio"));
        openAdminCard()->answerWith(0);
        QTRY_VERIFY(!rig.body->showingAdd());
        // Ohio turns active only after the list has been loaded again, so this has to wait.
        QTRY_COMPARE(rig.body->map()->statuses().value(QStringLiteral("OH")), UsStateStatus::active);
        QCOMPARE(rig.body->map()->statuses().value(QStringLiteral("CA")), UsStateStatus::active);

        // Delete one after the question.
        QTRY_VERIFY(rig.body->tileOf(QStringLiteral("10")));
        // Index 2 is the first certificate after the two the store began with: id 10, for state
        // 36, Ohio. This relies on the list keeping the order of the backend's reply.
        rig.body->confirmDelete(rig.body->certificates()[2]);
        QTRY_VERIFY(openAdminCard());
        openAdminCard()->answerWith(0);
        QTRY_COMPARE(rig.deletes.size(), 1);
        // Even a single id is sent inside an array, and as text.
        QCOMPARE(rig.deletes.first(), (Json{{"cert_ids", Json::array({"10"})}}));
        QTRY_VERIFY(openAdminCard());
        QCOMPARE(openAdminCard()->findChildren<QLabel*>().last()->text(), QStringLiteral("Ohio Certificate deleted successfully!"));
        openAdminCard()->answerWith(0);
        QTRY_VERIFY(!openAdminCard());
        QTest::qWait(20);
    }

    void contentTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("upper-case PDF") << "CERT.PDF" << "application/pdf";
        // Only the part after the last dot counts, so "a.b.jpeg" is a JPEG.
        QTest::newRow("jpeg") << "a.b.jpeg" << "image/jpeg";
        QTest::newRow("no extension") << "scan" << "application/octet-stream";
    }
    void contentTypes()
    {
        QFETCH(QString, name);
        // Compares the result with the "type" column of the current row.
        QTEST(resaleCertContentType(name), "type");
    }

    void geometryReading()
    {
        const Json asset = Json::parse(R"({"features":[
            {"id":"il","geometry":{"type":"Polygon","coordinates":[[[-91,37],[-87,37],[-87,42],[-91,42]],[[-90,38],[-89,38],[-89,39]]]}},
            {"id":"XX","geometry":{"type":"Polygon","coordinates":[[[-100,40],[-99,40]]]}},
            {"id":"MI","geometry":{"type":"MultiPolygon","coordinates":[[[[-90,45],[-84,45],[-84,47]]],[[[-86,42],[-82,42],[-82,45],[-86,45]]]]}},
            {"geometry":{"type":"Polygon","coordinates":[]}}, 5]})");
        // Of the five entries, two survive. Lower-case "il" becomes "IL", and the bare number 5 is
        // passed over without an error.
        const auto g = UsMapGeometry::fromJson(asset);
        QCOMPARE(g->states().size(), std::size_t(2)); // the two-point ring and the id-less feature drop out
        QCOMPARE(g->states()[0].id, QStringLiteral("IL"));
        QCOMPARE(g->states()[0].rings.size(), std::size_t(1)); // the hole is ignored
        // Each polygon of a MultiPolygon adds its own outer ring, so Michigan has two.
        QCOMPARE(g->states()[1].rings.size(), std::size_t(2));
        // A coordinate that is not a number is an error for the whole asset, unlike the incomplete
        // features above, which are merely skipped.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, UsMapGeometry::fromJson(Json::parse(R"({"features":[{"id":"IL","geometry":{"type":"Polygon","coordinates":[[[1,"x"],[2,2],[3,3]]]}}]})")));
        // Fitted inside the canvas with its 8 px margin; no inset without AK and HI.
        const auto projected = g->projectInto(QSizeF(600, 320));
        QCOMPARE(projected.size(), std::size_t(2));
        QRectF all;
        for (const auto& s : projected)
            all = all.united(s.path.boundingRect());
        // A canvas of 600 by 320 less 8 on each side leaves 8 to 592 across and 8 to 312 down. The
        // extra hundredth allows for rounding.
        QVERIFY(all.left() >= 7.99 && all.right() <= 592.01 && all.top() >= 7.99 && all.bottom() <= 312.01);
        // Labels sit at the centre of the largest ring's bounds, not on a corner.
        for (const auto& s : projected) {
            // Works out the expected label position again from the projected path, taking each
            // subpath as one ring.
            QRectF largest;
            for (const QPolygonF& ring : s.path.toSubpathPolygons()) {
                const QRectF box = ring.boundingRect();
                // A fresh rectangle is null, so the first ring is always taken; after that only a
                // strictly larger box replaces it.
                if (largest.isNull() || box.width() * box.height() > largest.width() * largest.height())
                    largest = box;
            }
            QVERIFY2(QLineF(s.labelCentre, largest.center()).length() < 0.01, qPrintable(s.id));
        }
        const auto shipped = UsMapGeometry::load();
        QVERIFY(shipped);
        QCOMPARE(shipped->states().size(), std::size_t(51));
        // With the complete asset, Hawaii comes last in the projected list.
        QCOMPARE(shipped->projectInto(QSizeF(700, 320)).back().id, QStringLiteral("HI"));
    }

    // The shipped outlines: one per state code of the reference data, and real
    // shapes rather than boxes (Florida and Michigan fill well under their
    // bounding boxes; Michigan is two peninsulas).
    void shippedOutlines()
    {
        const auto shipped = UsMapGeometry::load();
        QVERIFY(shipped);
        QStringList ids;
        for (const UsRawState& s : shipped->states())
            ids << s.id;
        QStringList codes = usStateCodes();
        // The two lists need not share an order, so both are sorted. The comparison then fails on
        // a missing, extra or repeated code.
        ids.sort();
        codes.sort();
        QCOMPARE(ids, codes);
        // Area by the shoelace formula. The modulo joins the last point to the first, and the
        // absolute value makes the direction of the ring irrelevant. For the corners (0,0), (2,0),
        // (2,3), (0,3) the terms are 0, 6, 6 and 0, which sum to 12 and give an area of 6.
        const auto shoelace = [](const std::vector<QPointF>& ring) {
            double a = 0;
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const QPointF& p = ring[i];
                const QPointF& q = ring[(i + 1) % ring.size()];
                a += p.x() * q.y() - q.x() * p.y();
            }
            return std::abs(a) / 2;
        };
        for (const QString& code : {QStringLiteral("FL"), QStringLiteral("MI")}) {
            const auto it = std::find_if(shipped->states().begin(), shipped->states().end(),
                                         [&](const UsRawState& s) { return s.id == code; });
            QVERIFY(it != shipped->states().end());
            QRectF box;
            double area = 0;
            // Areas of all rings are added up while one box grows around them, so water between
            // two parts counts as unfilled.
            for (const auto& ring : it->rings) {
                area += shoelace(ring);
                // Uniting with a null rectangle leaves the box unchanged, and a point of zero size
                // is null. The tiny size makes each point count.
                for (const QPointF& p : ring)
                    box = box.united(QRectF(p, QSizeF(1e-9, 1e-9)));
            }
            // A plain box would fill 1.0 of its bounds and a triangle 0.5. Both sides use the
            // asset's own units, so no projection is needed.
            QVERIFY2(area < 0.6 * box.width() * box.height(), qPrintable(code));
        }
        const auto mi = std::find_if(shipped->states().begin(), shipped->states().end(),
                                     [](const UsRawState& s) { return s.id == QLatin1String("MI"); });
        // The iterator can be used without a check because the loop above has already failed the
        // test if Michigan is absent.
        QVERIFY(mi->rings.size() >= 2);
    }

    void fills()
    {
        // QColor ignores the alpha byte when built from such a value and is opaque, so the fills
        // must be opaque to compare equal. In 0xFF32FF6C, red is 0x32, green 0xFF and blue 0x6C.
        QCOMPARE(usStateFill(UsStateStatus::none), QColor(0xFF3A3C48u));
        QCOMPARE(usStateFill(UsStateStatus::active), QColor(0xFF32FF6Cu));
        QCOMPARE(usStateFill(UsStateStatus::expired), QColor(0xFFFF6B6Bu));
    }

    void screenshot()
    {
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        AppTheme::install(*qApp, AppTheme::dark());
        ResaleCertRig rig;
        // Sized before it is shown, so the first layout already has the dimensions of the picture.
        rig.tree.window.resize(900, 760);
        QVERIFY(rig.tree.show());
        QTRY_COMPARE(rig.body->certificates().size(), std::size_t(2));
        // Time for the map and tiles to be laid out and painted once the certificates are in.
        QTest::qWait(200);
        if (!dir.isEmpty())
            rig.tree.window.grab().save(dir + QStringLiteral("/resale_certs_map.png"));
    }
};

FERROLYN_TEST_MAIN(TstResaleCertDialog)
#include "tst_resale_cert_dialog.moc"
