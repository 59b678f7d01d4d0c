// A new data folder copies the seed template of an earlier one seeded the
// same way, and still gets keys of its own.

#include "features/app_bootup/steg_decoder.h"
#include "seed/seed_data.h"
#include "server/backend.h"
#include "server/seed_template.h"
#include "server/storage_objects.h"

#include <QImage>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;

namespace {

// The row count is a parameter because it is part of how a folder is seeded. Two folders with 50
// rows can share one template, while 50 and 80 rows must not.
BackendSettings settingsFor(const QTemporaryDir& dir, int catalogueRows = 50)
{
    BackendSettings settings;
    settings.dataDir = dir.path();
    settings.quiet = true;
    settings.catalogueRows = catalogueRows;
    return settings;
}

// The key bundle the tenant's picture carries, as JSON text.
QString keyBundleOf(Backend& backend, const QString& tenant)
{
    // Reads the stored picture straight from the data folder, so the result shows what is on disk
    // and not what the backend holds in memory. A file that cannot be opened gives an empty
    // string.
    QFile file(objectFilePath(backend.dataDir(), QStringLiteral("tenant-assets"), tenant + QStringLiteral("/space_5.png")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The decoder works on bytes in R, G, B, A order, so the picture is converted whatever format
    // the PNG loads as. At four bytes a pixel the rows need no padding, which makes the buffer
    // exactly width x height x 4 bytes.
    const QImage image = QImage::fromData(file.readAll()).convertToFormat(QImage::Format_RGBA8888);
    return StegDecoder::decodeFromRgba(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
}

// Each order's id with its placed and offered times.
std::map<qint64, std::pair<qint64, qint64>> orderTimes(Backend& backend)
{
    // A failed query leaves the map empty; the caller checks for that before it compares anything.
    // Keying by id lets two folders be compared order by order.
    std::map<qint64, std::pair<qint64, qint64>> times;
    QSqlQuery q(backend.store().database());
    if (q.exec(QStringLiteral("SELECT id, created_at, available_at FROM orders")))
        while (q.next())
            times[q.value(0).toLongLong()] = {q.value(1).toLongLong(), q.value(2).toLongLong()};
    return times;
}

int templateCount(const QTemporaryDir& cache)
{
    // Each template is one subfolder named by its key. A "seed-template" folder that does not
    // exist lists as empty and so counts as 0.
    return int(QDir(cache.path() + QStringLiteral("/seed-template")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

class TstSeedTemplate : public QObject {
    Q_OBJECT
    QTemporaryDir m_cache;

private Q_SLOTS:
    // Qt Test runs this before each test function, so each starts with an empty cache and the
    // variable set, even after a test that unset it. The variable has to be in place before a test
    // constructs its Backend.
    void init()
    {
        QVERIFY(m_cache.isValid());
        // removeRecursively deletes the folder itself too, hence the mkpath that follows.
        QDir(m_cache.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_cache.path()));
        qputenv("FERROLYN_DEV_SEED_CACHE", m_cache.path().toLocal8Bit());
    }
    void cleanupTestCase() { qunsetenv("FERROLYN_DEV_SEED_CACHE"); }

    void aCopyHasTheSeededRowsAndKeysOfItsOwn()
    {
        QTemporaryDir firstDir;
        QTemporaryDir secondDir;
        // With an empty cache this start has nothing to copy: it seeds its folder and leaves one
        // template behind. The folder of the second backend is then filled from that template.
        auto first = std::make_unique<Backend>(settingsFor(firstDir));
        QCOMPARE(templateCount(m_cache), 1);
        // The template holds no secrets of the folder it was made from.
        const QString made = QDir(m_cache.path() + QStringLiteral("/seed-template")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0);
        const QDir templateDir(m_cache.path() + QStringLiteral("/seed-template/") + made);
        QVERIFY(!templateDir.exists(QStringLiteral("tenant-keys.json")));
        QVERIFY(!templateDir.exists(QStringLiteral("publishable-key")));

        // As if the template had been made two minutes before the first folder.
        QFile stamp(templateDir.filePath(QStringLiteral("seeded-at")));
        // The stamp is the seed time in epoch seconds as decimal text. Reading leaves the position
        // at the end, so the file is cut to nothing before the new number is written; otherwise
        // the digits would be appended to the old ones.
        QVERIFY(stamp.open(QIODevice::ReadWrite));
        const qint64 seededAt = stamp.readAll().toLongLong();
        QVERIFY(seededAt > 0);
        QVERIFY(stamp.resize(0) && stamp.write(QByteArray::number(seededAt - 120)) > 0);
        // Closing flushes the new stamp to disk, where the second backend has to find it.
        stamp.close();

        // The start falls between these two, however long the copy takes.
        const qint64 secondStarting = QDateTime::currentSecsSinceEpoch();
        auto second = std::make_unique<Backend>(settingsFor(secondDir));
        const qint64 secondStarted = QDateTime::currentSecsSinceEpoch();
        // Still one template: the second start used the existing one and did not add its own.
        QCOMPARE(templateCount(m_cache), 1);
        QVERIFY(!QFile::exists(secondDir.filePath(QStringLiteral("seeded-at"))));
        // The copy's orders are as old at its start as the seed's were at theirs
        // (pending offers still turn claimable a minute after the start).
        const auto firstTimes = orderTimes(*first);
        const auto secondTimes = orderTimes(*second);
        QVERIFY(!firstTimes.empty());
        QCOMPARE(secondTimes.size(), firstTimes.size());
        // The rewritten stamp is seededAt - 120, so the expected shift is the start time minus
        // that. With seededAt 1000 and a start between 1003 and 1005, the orders must have moved
        // by 123 to 125 seconds.
        const qint64 shift = secondStarted - seededAt + 120;
        const qint64 leastShift = secondStarting - seededAt + 120;
        for (const auto& [id, times] : firstTimes) {
            // at() throws for an id the copy lacks, so together with the equal sizes this proves
            // that both folders hold the same order ids.
            const auto& [placed, offered] = secondTimes.at(id);
            QVERIFY2(placed - times.first >= leastShift && placed - times.first <= shift, qPrintable(QString::number(id)));
            // Both times of an order move by the same amount, so the gap between placing and
            // offering stays exact even though the shift itself is only known as a range.
            QCOMPARE(offered - placed, times.second - times.first);
        }
        for (const QString& kind : {QStringLiteral("buyer"), QStringLiteral("seller"), QStringLiteral("admin")}) {
            const QString email = demoAccountOfKind(kind).email;
            const auto a = first->store().userByEmail(email);
            const auto b = second->store().userByEmail(email);
            // Also guards the dereferences below, as either lookup may come back empty.
            QVERIFY2(a && b, qPrintable(email));
            QCOMPARE(b->id, a->id);
            QCOMPARE(b->passwordHash, a->passwordHash);
        }
        QCOMPARE(second->orders().nextId(), first->orders().nextId());

        // Checked first because an empty key would also differ from the first folder's and pass
        // the next line.
        QVERIFY(!second->publishableKey().isEmpty());
        QVERIFY(second->publishableKey() != first->publishableKey());
        QVERIFY(second->keys().jwtSecret != first->keys().jwtSecret);
        QVERIFY(second->keys().entity.decryption_key != first->keys().entity.decryption_key);
        QFile keyFile(secondDir.filePath(QStringLiteral("publishable-key")));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(keyFile.readAll()), second->publishableKey());
        // Every tenant's picture carries the copy's own keys.
        for (const QString& tenant : {QStringLiteral("ferrolyn"), QStringLiteral("mardex")}) {
            const Json bundle = StegDecoder::parseJsonPayload(keyBundleOf(*second, tenant));
            QCOMPARE(fromStd(bundle.value("decryption_key", std::string())), second->keys().entity.decryption_key);
        }

        // A restart of a copied folder keeps its keys.
        const QString key = second->publishableKey();
        const QByteArray jwt = second->keys().jwtSecret;
        // The old backend is destroyed before the new one opens the same folder, so the two never
        // hold it together. The key and secret were copied out beforehand for the comparison.
        second.reset();
        second = std::make_unique<Backend>(settingsFor(secondDir));
        QCOMPARE(second->publishableKey(), key);
        QCOMPARE(second->keys().jwtSecret, jwt);
    }

    void anotherSeedMakesATemplateOfItsOwn()
    {
        QTemporaryDir firstDir;
        QTemporaryDir secondDir;
        Backend first(settingsFor(firstDir, 50));
        // Same cache, different row count: the second start must pass over the 50-row template and
        // seed for itself. The recorded 80 shows that its rows did not come from the first.
        Backend second(settingsFor(secondDir, 80));
        QCOMPARE(templateCount(m_cache), 2);
        QCOMPARE(second.store().meta(QStringLiteral("catalogue_rows")), QStringLiteral("80"));
    }

    void withoutACacheFolderEveryFolderIsSeeded()
    {
        // Undoes what init() has just set. The folder must still end up with the demo accounts,
        // and nothing may be written to the cache.
        qunsetenv("FERROLYN_DEV_SEED_CACHE");
        QTemporaryDir dir;
        Backend backend(settingsFor(dir));
        QVERIFY(backend.store().userByEmail(demoAccountOfKind(QStringLiteral("buyer")).email));
        QCOMPARE(templateCount(m_cache), 0);
    }

    void aFailedCopyTakesBackWhatItCopied()
    {
        QTemporaryDir dir;
        const BackendSettings settings = settingsFor(dir);
        const QString root = m_cache.path() + QStringLiteral("/seed-template");
        // Uses SeedTemplate directly, without a Backend, so that the template's contents can be
        // made up by hand under the key these settings give.
        const SeedTemplate seedTemplate(root, SeedTemplate::keyFor(settings));
        QVERIFY(!seedTemplate.copyInto(QDir(dir.path()))); // none yet

        const QDir made(root + QLatin1Char('/') + SeedTemplate::keyFor(settings));
        QVERIFY(made.mkpath(QStringLiteral("storage/objects")));
        auto write = [](const QString& path, const QByteArray& bytes) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        // "b.bin" is the name that will clash below. The others, one of them in a subfolder, show
        // whether files copied around the clash are taken away again.
        for (const char* name : {"a.bin", "b.bin", "c.bin", "storage/objects/d.bin"})
            QVERIFY(write(made.filePath(QLatin1String(name)), "template"));
        QVERIFY(!seedTemplate.copyInto(QDir(dir.path()))); // no seed time: no template
        QVERIFY(QDir(dir.path()).isEmpty());
        QVERIFY(write(made.filePath(QStringLiteral("seeded-at")), "1700000000"));
        // A file already in the folder stops the copy (it is never overwritten).
        QVERIFY(write(QDir(dir.path()).filePath(QStringLiteral("b.bin")), "own"));
        QVERIFY(!seedTemplate.copyInto(QDir(dir.path())));
        // What remains is the file that was there before, still reading "own" and not "template".
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("b.bin")});
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath(QStringLiteral("storage/objects/d.bin"))));
        QFile own(QDir(dir.path()).filePath(QStringLiteral("b.bin")));
        QVERIFY(own.open(QIODevice::ReadOnly));
        QCOMPARE(own.readAll(), QByteArray("own"));

        QTemporaryDir clean;
        // An empty folder takes the whole template, subfolder included. The seed time comes back
        // as the return value and its file stays behind in the template.
        QCOMPARE(seedTemplate.copyInto(QDir(clean.path())), std::optional<qint64>(1700000000));
        QVERIFY(!QFile::exists(QDir(clean.path()).filePath(QStringLiteral("seeded-at"))));
        QVERIFY(QFile::exists(QDir(clean.path()).filePath(QStringLiteral("storage/objects/d.bin"))));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstSeedTemplate)
#include "tst_seed_template.moc"
