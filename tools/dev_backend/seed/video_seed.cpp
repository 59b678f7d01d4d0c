/*
 * Builds the rows, tags and captions of the seeded help videos and, when ffmpeg is found, the
 * clips and thumbnails behind them. A first loop makes one row and one ClipJob per video at the
 * same index; makeClips then fills the shared cache, and a second loop copies the files into the
 * store and adds their object names to the rows. The hover entries, the demo row and the bulk rows
 * take their media names from finished rows, so they come last. A missing ffmpeg or a failed clip
 * leaves a row without media names instead of stopping the seed.
 */
#include "seed/video_seed.h"

#include "server/storage_objects.h"
#include "server/store.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <memory>
#include <vector>

namespace ferrolyn::devbackend {

namespace video_seed_detail {

// Every object this code writes goes into this bucket; the rows hold just the object name, without
// the bucket.
const QString kBucket = QStringLiteral("tenant-assets");

struct SeedSection {
    // Links a section to its videos: it is the tag's query_param, the "tags" value of each video
    // row and a folder in the object names.
    const char* key;
    const char* name;
    const char* subtitle;
    const char* colour; // the clips' background
};

// The position matters: it gives the tag ids "1" to "4" and picks the matching row of kTitles.
constexpr SeedSection kSections[] = {
    {"getting-started", "Getting Started", "First steps in the marketplace", "0x1d4e89"},
    {"instant-pricing", "Instant Pricing", "Price steel in seconds", "0x2a7f62"},
    {"ordering", "Ordering", "Quotes, purchase orders and delivery", "0x8c4a1f"},
    {"order-management", "Order Management", "Follow and change your orders", "0x6a2c70"},
};

// Indexed by section and then by clip, so a new section above needs a row of three titles here, or
// the seed loop reads past the end.
constexpr const char* kTitles[][3] = {
    {"Welcome to Ferrolyn", "Finding your way around", "Setting up your team"},
    {"Your first price search", "Reading a price card", "Saving a price search"},
    {"From quote to purchase order", "Delivery dates and addresses", "Placing the order"},
    {"Order list and filters", "Changing an open order", "Raising a dispute"},
};

// One clip to make: the ffmpeg arguments of the video and of its thumbnail.
struct ClipJob {
    QString videoId;
    QStringList videoArgs; // output path last
    QStringList thumbArgs; // input and output paths filled in by makeClips
    QString mp4;           // where the clip ends up (in the cache)
    QString png;
    // Between the two stages it means that the video exists; after makeClips it means that both
    // video and thumbnail do.
    bool made = false;
};

// The clips are the same for every data folder, so they are made once per
// cache folder (FERROLYN_DEV_MEDIA_CACHE, else the user's cache) and shared
// by every backend started after that; each file is written under a temporary
// name and renamed, so backends starting at once never read half a clip.
QString mediaCacheDir()
{
    const QByteArray fromEnv = qgetenv("FERROLYN_DEV_MEDIA_CACHE");
    // A variable that is set but empty counts as not set, and the user's cache is used.
    const QString root = !fromEnv.isEmpty()
                             ? QString::fromLocal8Bit(fromEnv)
                             : QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                                   + QStringLiteral("/ferrolyn-dev-backend");
    return root + QStringLiteral("/video-seed");
}

QString cacheKey(const QStringList& args)
{
    // The separator keeps argument borders apart, so "ab","c" and "a","bc" give different names.
    // The hash serves as a file name: changed arguments lead to a new file and the old one is no
    // longer looked up.
    return QString::fromLatin1(QCryptographicHash::hash(args.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

// "x.mp4" -> "x.<pid>.part.mp4": ffmpeg picks the format by the suffix.
QString partialName(const QString& target)
{
    const QFileInfo info(target);
    // Stays in the target's own folder, so the later rename does not cross file systems, and
    // carries the process id so that two backends do not write to the same file.
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.')
           + QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".part.") + info.suffix();
}

// Runs each stage of every job in parallel, a few processes at a time.
void runAll(const QString& program, std::vector<ClipJob*>& jobs, bool thumbnails)
{
    // Half the cores, but at least two: 8 cores give 4 processes, and a single core or an unknown
    // count gives 2.
    const int width = std::max(2, QThread::idealThreadCount() / 2);
    std::size_t next = 0;
    std::vector<std::pair<ClipJob*, std::unique_ptr<QProcess>>> running;
    auto finish = [&](std::pair<ClipJob*, std::unique_ptr<QProcess>>& entry) {
        QProcess& process = *entry.second;
        // Each process gets up to 60 seconds from the moment it is waited for; one that is still
        // running then is killed and its job counts as failed.
        bool ok = process.waitForFinished(60000);
        if (!ok)
            process.kill();
        ok = ok && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        const QString target = thumbnails ? entry.first->png : entry.first->mp4;
        const QString partial = partialName(target);
        // QFile::rename does not replace an existing file. When another backend has put the clip
        // there first, the rename fails but the target exists, and that counts as success.
        ok = ok && (QFile::rename(partial, target) || QFile::exists(target));
        // Removes what a failed run or a lost race left behind; after a successful rename there is
        // nothing under this name.
        QFile::remove(partial);
        // Combined with the earlier result, so a thumbnail cannot turn a job with a failed video
        // into a made one.
        if (thumbnails)
            entry.first->made = entry.first->made && ok;
        else
            entry.first->made = ok;
    };
    // Fills the free places, then waits for the oldest process before filling again, so results
    // are taken in starting order and no more than width processes run at once.
    while (next < jobs.size() || !running.empty()) {
        while (next < jobs.size() && static_cast<int>(running.size()) < width) {
            ClipJob* job = jobs[next++];
            // A thumbnail is cut from the finished video, so a job whose video failed is passed
            // over and stays not made.
            if (thumbnails && !job->made)
                continue;
            const QString target = thumbnails ? job->png : job->mp4;
            QStringList args = thumbnails ? job->thumbArgs : job->videoArgs;
            // Filled in on a copy of the arguments, so the job's own list, from which the cache
            // name was computed, keeps the placeholder.
            if (thumbnails)
                args.replace(args.indexOf(QStringLiteral("{in}")), job->mp4);
            args.append(partialName(target));
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::MergedChannels);
            process->start(program, args);
            // A program that does not start fails this one job, and the loop goes on with the
            // next.
            if (!process->waitForStarted(5000)) {
                job->made = false;
                continue;
            }
            running.emplace_back(job, std::move(process));
        }
        if (!running.empty()) {
            finish(running.front());
            running.erase(running.begin());
        }
    }
}

// Makes the clips not yet in the cache; `made` says which exist afterwards.
void makeClips(const QString& ffmpeg, std::vector<ClipJob>& jobs)
{
    // Holds pointers into jobs, so jobs must not grow or be reordered until both stages are done.
    std::vector<ClipJob*> missing;
    for (ClipJob& job : jobs) {
        // A clip counts as cached when both files are there; if one is missing, both stages run
        // again for it.
        job.made = QFile::exists(job.mp4) && QFile::exists(job.png);
        if (!job.made)
            missing.push_back(&job);
    }
    if (missing.empty())
        return;
    // The files of all jobs lie in one cache folder, so creating the folder of the first is
    // enough.
    QDir().mkpath(QFileInfo(missing.front()->mp4).absolutePath());
    // All videos are finished before the first thumbnail starts, because the thumbnails read the
    // final mp4 files.
    runAll(ffmpeg, missing, false);
    runAll(ffmpeg, missing, true);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives empty bytes, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString stamp(int ms)
{
    // Turns milliseconds into WebVTT time: 65250 becomes 00:01:05.250. The hour is a fixed 00, so
    // the value must stay below one hour.
    return QStringLiteral("00:%1:%2.%3")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace video_seed_detail

namespace vsd = video_seed_detail;

QByteArray seededVideoCaptions(const QString& title, int seconds)
{
    const int total = seconds * 1000;
    // Rounded down, so the last cue ends at the total instead of at three thirds. For 10 seconds
    // the cues end at 3333, 6666 and 10000 ms.
    const int third = total / 3;
    QString text = QStringLiteral("WEBVTT\n\n");
    const QString lines[] = {title, QStringLiteral("Watch how it works in the app"), QStringLiteral("Try it yourself next")};
    for (int i = 0; i < 3; ++i)
        text += vsd::stamp(i * third) + QStringLiteral(" --> ") + vsd::stamp(i == 2 ? total : (i + 1) * third) + QLatin1Char('\n')
                + lines[i] + QStringLiteral("\n\n");
    return text.toUtf8();
}

VideoSeedResult seedVideoLibrary(Store& store, const QDir& dataDir, int bulk)
{
    VideoSeedResult result;
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    // Tells that ffmpeg was found. A clip that fails later leaves this true and shows up in the
    // note and as missing media names in its row.
    result.mediaMade = !ffmpeg.isEmpty();
    if (ffmpeg.isEmpty())
        result.note = QStringLiteral("ffmpeg is not installed: the seeded videos have no media (install the Debian package ffmpeg)");

    const QString cache = vsd::mediaCacheDir();
    // jobs, bases and result.videos grow together, one element per clip, and the media loop below
    // relies on equal indexes. Other rows may be added after that loop, not before.
    std::vector<vsd::ClipJob> jobs;
    std::vector<QString> bases;
    int id = 1;
    int sequence = 0;
    for (std::size_t s = 0; s < std::size(vsd::kSections); ++s) {
        const auto& section = vsd::kSections[s];
        const QString key = QString::fromLatin1(section.key);
        result.tags.push_back(Json{{"id", std::to_string(s + 1)},
                                   {"name", section.name},
                                   {"display_title", section.name},
                                   {"display_subtitle", section.subtitle},
                                   {"query_param", section.key},
                                   {"is_active", 1},
                                   {"show_on_app", 1}});
        for (int i = 0; i < 3; ++i) {
            // Padded to three digits, so the first is vid-001 and the twelfth vid-012. The id runs
            // on across sections, which keeps it unique.
            const QString videoId = QStringLiteral("vid-%1").arg(id, 3, 10, QLatin1Char('0'));
            const QString title = QString::fromUtf8(vsd::kTitles[s][i]);
            // The three clips of a section last 6, 8 and 10 seconds; captions, duration and video
            // length all follow from this value.
            const int seconds = 6 + i * 2;
            const QString base = QStringLiteral("video-library/") + key + QLatin1Char('/') + videoId;
            // The values are computed or fixed, not random, so repeated seeding gives the same
            // rows. The view count of id 4, for example, is 28 % 23 = 5.
            Json row{{"id", toStd(QStringLiteral("row-%1").arg(id))},
                     {"video_id", toStd(videoId)},
                     {"title", toStd(title)},
                     {"caption", toStd(QStringLiteral("A %1-second walk through: %2.").arg(seconds).arg(title.toLower()))},
                     {"description", toStd(QStringLiteral("%1 shows the steps on screen with captions. Pause it at any "
                                                          "point, or pop it out and keep working.").arg(title))},
                     {"show_on_ui", 1},
                     {"is_active", 1},
                     {"sequence", ++sequence},
                     {"created_date", "2026-12-01 09:00:00"},
                     {"duration", seconds},
                     {"view_count", (id * 7) % 23},
                     {"is_large_file", 0},
                     {"tags", toStd(key)},
                     {"share_video_url", toStd(QStringLiteral("https://ferrolyn.example/videos/") + videoId)}};
            const QByteArray captions = seededVideoCaptions(title, seconds);
            // Written whether or not ffmpeg is there, since captions are plain text made here.
            writeObject(store, dataDir, vsd::kBucket, base + QStringLiteral(".vtt"), captions, QStringLiteral("text/vtt"), 0);
            row["subtitle_s3_url"] = toStd(base + QStringLiteral(".vtt"));
            // A test pattern on the section's colour with a moving box; silent audio keeps players happy.
            const QString filter = QStringLiteral("color=c=%1:s=640x360:d=%2,drawbox=x='mod(t*90\\,560)':y=140:w=80:h=80:color=white@0.8:t=fill")
                                       .arg(QString::fromLatin1(section.colour))
                                       .arg(seconds);
            vsd::ClipJob job;
            job.videoId = videoId;
            // The silent sound source has no end of its own, so -shortest stops the clip when the
            // coloured picture runs out. With +faststart the index sits at the front of the file
            // and playback can begin before everything is loaded.
            job.videoArgs = {QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), filter,
                             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                             QStringLiteral("anullsrc=r=22050:cl=mono"), QStringLiteral("-shortest"),
                             QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                             QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                             QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-movflags"),
                             QStringLiteral("+faststart")};
            // Takes the frame at one second, which even the 6-second clip has, and scales 640x360
            // down to 320x180, the -1 keeping the proportions.
            job.thumbArgs = {QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                             QStringLiteral("-ss"), QStringLiteral("1"), QStringLiteral("-i"), QStringLiteral("{in}"),
                             QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
                             QStringLiteral("scale=320:-1")};
            // Covers both argument lists, so a change to either the video or the thumbnail gives a
            // new pair of files. Colour and length differ enough between the twelve clips to keep
            // their names apart.
            const QString stem = cache + QLatin1Char('/') + vsd::cacheKey(job.videoArgs + job.thumbArgs);
            job.mp4 = stem + QStringLiteral(".mp4");
            job.png = stem + QStringLiteral(".png");
            jobs.push_back(std::move(job));
            bases.push_back(base);
            result.videos.push_back(std::move(row));
            ++id;
        }
    }
    if (result.mediaMade) {
        vsd::makeClips(ffmpeg, jobs);
        for (std::size_t j = 0; j < jobs.size(); ++j) {
            if (!jobs[j].made) {
                // Keeps the first message; further failed clips add nothing to it.
                if (result.note.isEmpty())
                    result.note = QStringLiteral("ffmpeg could not make the seeded clips");
                continue;
            }
            Json& row = result.videos[j];
            const QString& base = bases[j];
            writeObject(store, dataDir, vsd::kBucket, base + QStringLiteral(".mp4"), vsd::readAll(jobs[j].mp4),
                        QStringLiteral("video/mp4"), 0);
            row["video_library_url"] = toStd(base + QStringLiteral(".mp4"));
            writeObject(store, dataDir, vsd::kBucket, base + QStringLiteral(".png"), vsd::readAll(jobs[j].png),
                        QStringLiteral("image/png"), 0);
            row["thumbnail_s3_url"] = toStd(base + QStringLiteral(".png"));
            row["thumbnail_s3_url_map"] = Json{{"thumbnail_app", toStd(base + QStringLiteral(".png"))},
                                               {"electron_player", toStd(base + QStringLiteral(".png"))}};
        }
    }
    // The defaults give empty strings for media names that a row lacks, so the entries have the
    // same members with or without ffmpeg. Index 3 below is the first clip of the second section.
    const auto hoverOf = [&](std::size_t index, const char* description) {
        const Json& row = result.videos[index];
        return Json{{"videoUrl", row.value("video_library_url", "")},
                    {"captionUrl", row.value("subtitle_s3_url", "")},
                    {"title", row.value("title", "")},
                    {"description", description}};
    };
    result.hover["video-library"] = hoverOf(0, "The library of help videos.");
    result.hover["global-search"] = hoverOf(3, "Search across price searches, quotes and orders.");
    // The extractor's watch-demo plays this one; it is not listed in the library.
    {
        // A copy of the first row, so it shares that row's media, captions and duration and
        // replaces just its identity. Being hidden with show_on_ui 0, it stays out of the list but
        // can be found by its id.
        Json demo = result.videos.front();
        demo["id"] = "row-demo";
        demo["video_id"] = "bom-pdf-extractor-watch-demo";
        demo["title"] = "Bill of materials extractor";
        demo["show_on_ui"] = 0;
        demo["share_video_url"] = "";
        result.videos.push_back(std::move(demo));
    }
    if (bulk > 0) {
        // A copy, not a reference, because adding rows below may move the array's elements.
        const Json first = result.videos.front();
        result.tags.push_back(Json{{"id", "bulk"}, {"name", "More Videos"}, {"display_title", "More Videos"},
                                   {"display_subtitle", ""}, {"query_param", "bulk"}, {"is_active", 1}, {"show_on_app", 1}});
        for (int i = 0; i < bulk; ++i) {
            Json row = first;
            // Padded to five digits so that the ids sort as text in the order of their numbers, up
            // to 99999.
            const QString videoId = QStringLiteral("bulk-%1").arg(i + 1, 5, 10, QLatin1Char('0'));
            row["id"] = toStd(QStringLiteral("bulk-row-%1").arg(i + 1));
            row["video_id"] = toStd(videoId);
            row["title"] = toStd(QStringLiteral("Steel know-how %1").arg(i + 1));
            row["tags"] = "bulk";
            row["sequence"] = i + 1;
            // Spreads the counts over 0 to 996 in a repeatable way: i = 100 gives 1300 % 997 =
            // 303.
            row["view_count"] = (i * 13) % 997;
            row["share_video_url"] = toStd(QStringLiteral("https://ferrolyn.example/videos/") + videoId);
            result.videos.push_back(std::move(row));
        }
    }
    return result;
}

} // namespace ferrolyn::devbackend
