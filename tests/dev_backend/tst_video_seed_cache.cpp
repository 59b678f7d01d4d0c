// The video seed's clips are made once per cache folder and reused by every
// data folder seeded after that; without ffmpeg the rows come without media.

#include "seed/video_seed.h"
#include "server/storage_objects.h"
#include "server/store.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;

namespace {

// Reads the stored file that a row's field points to. A file that cannot be opened gives empty
// bytes, so the isEmpty and startsWith checks of the tests fail on it without a separate test for
// existence.
QByteArray storedObject(const QDir& dataDir, const Json& row, const char* key)
{
    QFile file(objectFilePath(dataDir, QStringLiteral("tenant-assets"), fromStd(row.value(key, std::string()))));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Both tests seed through the same temporary cache folder, while each data folder is new.
class TstVideoSeedCache : public QObject {
    Q_OBJECT
    QTemporaryDir m_cache;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_cache.isValid());
        // Must be set before the first seeding, so that the clips go to an empty folder of this
        // test and the count of cached files below can be exact.
        qputenv("FERROLYN_DEV_MEDIA_CACHE", m_cache.path().toLocal8Bit());
        // A skip in initTestCase skips all test functions of the class.
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed");
    }

    void secondDataFolderReusesTheClips()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        QVERIFY(first.isValid() && second.isValid());
        VideoSeedResult made;
        {
            // The inner block closes the first store before its files are inspected; the result is
            // declared outside so that it outlives the store.
            Store store(QDir(first.path()).filePath(QStringLiteral("backend.sqlite3")));
            made = seedVideoLibrary(store, QDir(first.path()), 0);
        }
        QVERIFY2(made.note.isEmpty(), qPrintable(made.note));
        QCOMPARE(made.videos.size(), std::size_t(13)); // twelve rows and the extractor's demo
        for (const Json& row : made.videos) {
            QVERIFY(!storedObject(QDir(first.path()), row, "video_library_url").isEmpty());
            // Every PNG file begins with the byte 0x89 and the letters PNG, so this tells a real
            // picture from any other content.
            QVERIFY(storedObject(QDir(first.path()), row, "thumbnail_s3_url").startsWith("\x89PNG"));
        }
        QCOMPARE(made.hover["video-library"]["videoUrl"], made.videos[0]["video_library_url"]);

        // Mark every cached clip: a second seed must copy the marked bytes, not make new clips.
        QDir cacheDir(m_cache.path() + QStringLiteral("/video-seed"));
        const QStringList clips = cacheDir.entryList({QStringLiteral("*.mp4")}, QDir::Files);
        QCOMPARE(clips.size(), 12);
        QVERIFY(cacheDir.entryList({QStringLiteral("*.part.*")}, QDir::Files).isEmpty());
        for (const QString& name : clips) {
            QFile file(cacheDir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("cached:" + name.toLatin1());
        }
        Store store(QDir(second.path()).filePath(QStringLiteral("backend.sqlite3")));
        // The last argument asks for two more videos: 13 + 2 gives the 15 expected below, still
        // from the same twelve clips.
        const VideoSeedResult reused = seedVideoLibrary(store, QDir(second.path()), 2);
        QVERIFY(reused.note.isEmpty());
        QCOMPARE(reused.videos.size(), std::size_t(15));
        // Checks the first twelve rows, as many as there are marked clips. Freshly made clips
        // would not begin with the mark.
        for (std::size_t i = 0; i < 12; ++i)
            QVERIFY(storedObject(QDir(second.path()), reused.videos[i], "video_library_url").startsWith("cached:"));
    }

    void withoutFfmpegRowsComeWithoutMedia()
    {
        // PATH is put back right after the seeding and before any check, because a failing QVERIFY
        // returns at once and would leave the process without it.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", "/nonexistent");
        QTemporaryDir data;
        Store store(QDir(data.path()).filePath(QStringLiteral("backend.sqlite3")));
        const VideoSeedResult seed = seedVideoLibrary(store, QDir(data.path()), 0);
        qputenv("PATH", path);
        // When the test above has run, the cache still holds its twelve files, yet without ffmpeg
        // no media is expected.
        QVERIFY(!seed.mediaMade);
        QVERIFY(seed.note.contains(QStringLiteral("ffmpeg is not installed")));
        QCOMPARE(seed.videos.size(), std::size_t(13));
        // The field is absent, not empty. Subtitles do not need ffmpeg, so theirs is still there.
        QVERIFY(!seed.videos[0].contains("video_library_url"));
        QVERIFY(seed.videos[0].contains("subtitle_s3_url"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstVideoSeedCache)
#include "tst_video_seed_cache.moc"
