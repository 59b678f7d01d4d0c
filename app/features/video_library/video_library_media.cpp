/*
 * Turns stored media addresses into the ones the library plays and shows, and checks or builds a
 * few other addresses. For a rewrite, objectPath first reduces the address to its path, without
 * the bucket part for backend storage; that path then goes behind the CDN base, and parameters are
 * joined on last. An address that yields no path is handed back unchanged rather than treated as
 * an error. The hosts and bases come from VideoLibraryMediaSettings::current(), shared by the
 * rewrites, the storage check and the share links.
 */
#include "features/video_library/video_library_media.h"

#include "core/config/build_settings.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace ferrolyn {

namespace video_library_media_detail {

std::optional<VideoLibraryMediaSettings>& overridden()
{
    static std::optional<VideoLibraryMediaSettings> value;
    return value;
}

std::optional<QString> objectPath(const QString& url)
{
    // For a storage host the answer is final: an address there that is not a public object gives
    // none, not its whole path, so the callers leave it as it is.
    return videoLibraryIsSupabaseStorageUrl(url) ? videoLibrarySupabaseStoragePath(url) : videoLibraryPathAfterHost(url);
}

QString joinParam(const QString& base, const QString& param)
{
    return base + (base.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + param;
}

std::optional<QString> mapSlot(const std::optional<QString>& slot, const HomepageMediaFlags& flags)
{
    return slot ? transformVideoLibraryImageUrl(slot, flags) : std::nullopt;
}

} // namespace video_library_media_detail

namespace vlmedia_detail = video_library_media_detail;

const VideoLibraryMediaSettings& VideoLibraryMediaSettings::current()
{
    // Looked up on each call, ahead of the cached settings, so an override works even after those
    // were built. The reference handed out points into the override and dangles once that is
    // cleared.
    if (const auto& o = vlmedia_detail::overridden())
        return *o;
    // Built once, at the first call without an override; a backend URL that changes later is not
    // picked up.
    static const VideoLibraryMediaSettings settings = [] {
        VideoLibraryMediaSettings s;
        const QString host = QUrl(BuildSettings::current().backendUrl).host();
        if (!host.isEmpty())
            s.storageDomains.push_back(host);
        return s;
    }();
    return settings;
}

void VideoLibraryMediaSettings::overrideForTests(std::optional<VideoLibraryMediaSettings> settings)
{
    vlmedia_detail::overridden() = std::move(settings);
}

std::optional<QString> videoLibraryPathAfterHost(const QString& url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return std::nullopt;
    // Escapes stay encoded so that the path can be pasted into a new address: a "%3F" in a file
    // name must not become a "?" that starts a query. The fragment is dropped.
    const QString path = parsed.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        return std::nullopt;
    if (parsed.hasQuery())
        return path + QLatin1Char('?') + parsed.query(QUrl::FullyEncoded);
    return path;
}

bool videoLibraryIsSupabaseStorageUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid())
        return false;
    const QString host = parsed.host().toLower();
    if (host.isEmpty())
        return false;
    for (const auto& domain : VideoLibraryMediaSettings::current().storageDomains) {
        const QString d = domain.toLower();
        // The dot keeps the match on a label border: "abc.supabase.co" belongs to "supabase.co",
        // "notsupabase.co" does not.
        if (host == d || host.endsWith(QLatin1Char('.') + d))
            return true;
    }
    return false;
}

std::optional<QString> videoLibrarySupabaseStoragePath(const QString& url)
{
    const auto path = videoLibraryPathAfterHost(url);
    if (!path)
        return std::nullopt;
    // The capture starts at the slash after the bucket and runs to the end, query included:
    // "/storage/v1/object/public/media/a/b.mp4?v=1" gives "/a/b.mp4?v=1".
    static const QRegularExpression pattern(QStringLiteral("^/storage/v1/object/public/[^/]+(/.*)$"));
    const auto match = pattern.match(*path);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

// Takes a source address, not its own result: the CDN host is not among the default storage
// domains, so a second pass would put the base in front of the whole CDN path.
std::optional<QString> transformVideoLibraryImageUrl(const std::optional<QString>& url, const HomepageMediaFlags& flags)
{
    if (!url || url->isEmpty() || !flags.useImageKit)
        return url;
    const auto path = vlmedia_detail::objectPath(*url);
    if (!path)
        return url;
    return vlmedia_detail::joinParam(VideoLibraryMediaSettings::current().cdnBaseUrl + *path,
                                     QStringLiteral("tr=f-webp,q-80"));
}

std::optional<QString> transformVideoLibraryVideoUrl(const std::optional<QString>& url, const HomepageMediaFlags& flags,
                                                     std::int64_t isLargeFile, const QString& sectionKey)
{
    if (!url || url->isEmpty())
        return url;
    const auto path = vlmedia_detail::objectPath(*url);
    if (!path)
        return url;
    // With the CDN off the original address is kept, yet it still gets the section tag below.
    const QString base = flags.useImageKit ? VideoLibraryMediaSettings::current().cdnBaseUrl + *path : *url;
    // The key is a query value: "&", "#" or spaces in it must not change the address.
    QString result = vlmedia_detail::joinParam(
        base, QStringLiteral("tag=") + QString::fromLatin1(QUrl::toPercentEncoding(sectionKey)));
    if (flags.useImageKit && isLargeFile == 1)
        result += QStringLiteral("&tr=orig");
    return result;
}

VideoItem transformSelectedVideoLibraryItem(const HomepageMediaFlags& flags, const QString& sectionKey,
                                            const VideoItem& video)
{
    VideoItem::Changes changes;
    changes.videoS3Url = transformVideoLibraryVideoUrl(video.videoS3Url, flags, video.isLargeFile, sectionKey);
    if (video.thumbnailS3UrlMap) {
        // The slots are rewritten in a copy, so the given video keeps its source addresses. Empty
        // slots stay empty, and a video without a map gets none.
        VideoThumbnailMap map = *video.thumbnailS3UrlMap;
        for (auto* slot : {&map.introMobile, &map.introTablet, &map.introDesktop, &map.thumbnailApp, &map.thumbnailSafe,
                           &map.electronPlayer})
            *slot = vlmedia_detail::mapSlot(*slot, flags);
        changes.thumbnailS3UrlMap = map;
    }
    changes.thumbnailS3Url = transformVideoLibraryImageUrl(video.thumbnailS3Url, flags);
    return video.copyWith(changes);
}

QString transformHoverVideoUrl(const QString& url, const HomepageMediaFlags& flags)
{
    if (url.isEmpty() || !flags.useImageKit)
        return url;
    const auto path = vlmedia_detail::objectPath(url);
    if (!path)
        return url;
    return VideoLibraryMediaSettings::current().cdnBaseUrl + *path;
}

bool isAllowedVideoLibraryMediaUrl(const QString& url)
{
    // Strict parsing, unlike the tolerant one in the rewrites: a malformed address is refused here
    // rather than repaired.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = parsed.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::optional<QString> videoLibraryPosterUrl(const VideoItem& video)
{
    if (video.thumbnailS3UrlMap) {
        if (video.thumbnailS3UrlMap->electronPlayer)
            return video.thumbnailS3UrlMap->electronPlayer;
        if (video.thumbnailS3UrlMap->thumbnailApp)
            return video.thumbnailS3UrlMap->thumbnailApp;
    }
    return video.thumbnailS3Url;
}

std::optional<QString> videoLibraryRowThumbnailUrl(const VideoItem& video)
{
    if (video.thumbnailS3UrlMap && video.thumbnailS3UrlMap->thumbnailApp)
        return video.thumbnailS3UrlMap->thumbnailApp;
    return video.thumbnailS3Url;
}

std::optional<QString> validateVideoLibraryShareEmail(const QString& text)
{
    const QString email = text.trimmed();
    // Blank input gives no message, just like a good address, so an empty result alone does not
    // prove that there is a recipient.
    if (email.isEmpty())
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$"));
    if (!pattern.match(email).hasMatch())
        return QStringLiteral("Invalid Email Format");
    static const QStringList endings = {QStringLiteral(".com"), QStringLiteral(".org"),  QStringLiteral(".net"),
                                        QStringLiteral(".edu"), QStringLiteral(".co"),   QStringLiteral(".co.in"),
                                        QStringLiteral(".site"), QStringLiteral(".in")};
    for (const auto& ending : endings) {
        if (email.endsWith(ending, Qt::CaseSensitive))
            return std::nullopt;
    }
    return QStringLiteral("Please enter valid email address");
}

std::optional<QString> buildVideoLibrarySocialShareUrl(const QString& channel, const QString& link)
{
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const auto& s = VideoLibraryMediaSettings::current();
    QString base;
    QString key;
    if (channel == QLatin1String("linkedIn")) {
        base = s.linkedInBase + QStringLiteral("/sharing/share-offsite/");
        key = QStringLiteral("url");
    } else if (channel == QLatin1String("facebook")) {
        base = s.facebookBase + QStringLiteral("/sharer/sharer.php");
        key = QStringLiteral("u");
    } else if (channel == QLatin1String("x")) {
        base = s.xBase + QStringLiteral("/intent/tweet");
        key = QStringLiteral("url");
    } else if (channel == QLatin1String("whatsApp")) {
        base = s.whatsAppBase + QStringLiteral("/send");
        key = QStringLiteral("text");
    } else {
        return std::nullopt;
    }
    // The link is encoded as a whole, so its own "?", "&" and "#" stay inside this one parameter
    // instead of adding others to the share page's address.
    return base + QLatin1Char('?') + key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(trimmed));
}

} // namespace ferrolyn
