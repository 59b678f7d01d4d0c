// Patch notes: the file's rules, the split into display lines, and the fetch
// with its address and the stale-file check.

#include "features/app_update/models/patch_notes.h"
#include "features/app_update/services/patch_notes_service.h"
#include "support/async_test.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::TestReply;

// QTest::addColumn and QFETCH carry their values through Qt's meta-type system, so the vector is
// declared to it here. The macro has to stand outside every namespace, which is why the element
// type is spelled with its namespace.
Q_DECLARE_METATYPE(std::vector<ferrolyn::NoteLine>)

namespace {

// These helpers fill NoteLine by position: the text, a flag set for bullets, a flag set for blank
// lines. Both flags are bool, so swapping them in the struct would still compile and quietly
// change what the expected lines mean.
NoteLine bullet(const QString& text) { return {text, true, false}; }
NoteLine plain(const QString& text) { return {text, false, false}; }
NoteLine blank() { return {QString(), false, true}; }

} // namespace

// QtTest runs each private slot as a test and calls a slot ending in _data first to fill the rows
// for its namesake. Column names and types must match the QFETCH lines, which are checked only at
// run time.
class TestPatchNotes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("release");
        // The padding around "- a" matters: this row gives the leading-space check in parsing()
        // something to catch, as the notes "x" would pass it untrimmed.
        QTest::newRow("complete") << QByteArray(R"({"patch_number":3,"notes":"  - a  ","release_version":"1.4.0+27"})")
                                  << true << "1.4.0+27";
        // An absent release and a null one both parse and read back as empty, while a release of
        // the wrong type refuses the whole document.
        QTest::newRow("release absent") << QByteArray(R"({"patch_number":3,"notes":"x"})") << true << "";
        QTest::newRow("release null") << QByteArray(R"({"patch_number":3,"notes":"x","release_version":null})") << true << "";
        QTest::newRow("release a number") << QByteArray(R"({"patch_number":3,"notes":"x","release_version":14})") << false << "";
        QTest::newRow("patch number as text") << QByteArray(R"({"patch_number":"3","notes":"x"})") << false << "";
        // Notes made up only of white space count as missing, so an accepted document has text to
        // show.
        QTest::newRow("notes blank") << QByteArray(R"({"patch_number":3,"notes":" \n "})") << false << "";
        QTest::newRow("notes missing") << QByteArray(R"({"patch_number":3})") << false << "";
        QTest::newRow("not an object") << QByteArray(R"(["x"])") << false << "";
        QTest::newRow("broken") << QByteArray("{") << false << "";
    }
    void parsing()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        QFETCH(QString, release);
        const auto notes = PatchNotes::tryParse(body);
        QCOMPARE(notes.has_value(), valid);
        if (valid) {
            QCOMPARE(notes->patchNumber, 3);
            QCOMPARE(notes->releaseVersion, release);
            QVERIFY(!notes->notes.startsWith(QLatin1Char(' ')));
        }
    }

    void lines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::vector<NoteLine>>("lines");
        // The two leading newlines vanish, the three empty lines between the items become one
        // blank entry, and the tail is dropped: three entries in all.
        QTest::newRow("blank runs collapse, ends trimmed")
            << "\n\n- a\n\n\n\n- b\n\n" << std::vector<NoteLine>{bullet("a"), blank(), bullet("b")};
        QTest::newRow("indented star bullet") << "  *   faster login  " << std::vector<NoteLine>{bullet("faster login")};
        // A dash is a bullet marker only when white space follows it; here it stays part of the
        // text.
        QTest::newRow("no space after dash") << "-item" << std::vector<NoteLine>{plain("-item")};
        // The trailing spaces do not turn this into a bullet with empty text; it comes out as a
        // plain "-".
        QTest::newRow("dash alone") << "-   " << std::vector<NoteLine>{plain("-")};
        QTest::newRow("numbered items are plain") << "1. first\n2. second"
                                                  << std::vector<NoteLine>{plain("1. first"), plain("2. second")};
        // Indentation by a space or a tab is dropped, so nested items end up on the same level.
        QTest::newRow("heading and list") << "Fixes:\n - one\n\t- two"
                                          << std::vector<NoteLine>{plain("Fixes:"), bullet("one"), bullet("two")};
        QTest::newRow("only blanks") << "\n \n\t\n" << std::vector<NoteLine>{};
    }
    void lines()
    {
        QFETCH(QString, text);
        QFETCH(std::vector<NoteLine>, lines);
        QCOMPARE(PatchNotes::parseLines(text), lines);
    }

    void addressAndVersions()
    {
        // The base address ends in a slash and the expected address has a single one there, so the
        // service must not double it.
        PatchNotesService service(HttpClient(), QStringLiteral("https://u.example/"), QStringLiteral("1.4.0+27"));
        QCOMPARE(service.noteUrl(QStringLiteral("ferrolyn"), 3, QStringLiteral("1.4.0+27")),
                 QStringLiteral("https://u.example/ferrolyn/patch-notes/1.4.0-27/3.json"));
        // Only the first '+' becomes '-'; a later one is kept.
        QCOMPARE(PatchNotesService::pathVersion(QStringLiteral("1.4.0+27+x")), QStringLiteral("1.4.0-27+x"));
    }

    // What the server holds for patch 3 of release 1.4.0+27, and what fetch gives.
    void fetch_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // A null string here means that fetch must return nothing. An empty log column means that
        // the row checks no message.
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("log");
        QTest::newRow("matching") << 200 << QByteArray(R"({"patch_number":3,"notes":"- a","release_version":"1.4.0+27"})")
                                  << "- a" << "";
        // Without a release in the file, a matching patch number is enough.
        QTest::newRow("no release named") << 200 << QByteArray(R"({"patch_number":3,"notes":"- a"})") << "- a" << "";
        QTest::newRow("other release") << 200 << QByteArray(R"({"patch_number":3,"notes":"- a","release_version":"1.3.0+20"})")
                                       << QString() << "[patch-notes] stale: file is 1.3.0+20 patch 3, expected 1.4.0+27 patch 3";
        // The patch number is compared even when no release is named. The empty release leaves two
        // spaces in the message after "is".
        QTest::newRow("other patch") << 200 << QByteArray(R"({"patch_number":2,"notes":"- a"})") << QString()
                                     << "[patch-notes] stale: file is  patch 2, expected 1.4.0+27 patch 3";
        QTest::newRow("missing file") << 404 << QByteArray("{}") << QString() << "[patch-notes] 404 for";
        QTest::newRow("malformed") << 200 << QByteArray(R"({"patch_number":"3","notes":"- a"})") << QString() << "";
    }
    void fetch()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, notes);
        QFETCH(QString, log);
        LoopbackHttpServer server([&](const test::RecordedRequest&) { return TestReply(status, body); });
        PatchNotesService service(HttpClient(), server.baseUrl(), QStringLiteral("1.4.0+27"));
        // The capture has to exist before the fetch runs, or its messages would be missed.
        test::LogCapture logs;
        const std::optional<QString> text = test::runTask(service.fetch(QStringLiteral("ferrolyn"), 3));
        QCOMPARE(text.value_or(QString()), notes);
        // The line above cannot tell an empty optional from one holding an empty text, so presence
        // is compared separately.
        QCOMPARE(text.has_value(), !notes.isNull());
        if (!log.isEmpty())
            QVERIFY2(logs.contains(log), qPrintable(logs.lines().join(QLatin1Char('\n'))));
        // One request for each row, the 404 and malformed ones included: a failed fetch is not
        // repeated by itself.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().path, QStringLiteral("/ferrolyn/patch-notes/1.4.0-27/3.json"));
    }

    void noClientNoRequest()
    {
        LoopbackHttpServer server;
        PatchNotesService service(HttpClient(), server.baseUrl(), QStringLiteral("1.4.0+27"));
        // An empty client name ends the fetch early. The server is up, so a request sent anyway
        // would be counted below.
        QVERIFY(!test::runTask(service.fetch(QString(), 3)).has_value());
        QCOMPARE(server.requests().size(), 0);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestPatchNotes)
#include "tst_patch_notes.moc"
