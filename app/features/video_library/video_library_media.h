#pragma once

// Media addresses of the library: the rewrite to the media CDN (with the
// section as a parameter of every played video), which addresses may be
// fetched at all, the recipient check of an e-mail share and the social
// networks' share pages.

#include "features/video_library/video_library_models.h"

namespace ferrolyn {

struct VideoLibraryMediaSettings {
    // The CDN endpoint of the library's media; its path ends in "/video-library".
    QString cdnBaseUrl = QStringLiteral("https://ik.imagekit.io/ferrolyn/video-library");
    // Hosts whose "/storage/v1/object/public/<bucket>/..." addresses are backend storage.
    QStringList storageDomains = {QStringLiteral("supabase.co")};
    QString linkedInBase = QStringLiteral("https://www.linkedin.com");
    QString facebookBase = QStringLiteral("https://www.facebook.com");
    QString xBase = QStringLiteral("https://x.com");
    QString whatsAppBase = QStringLiteral("https://wa.me");

    // The defaults plus the host of the build's backend URL as a storage domain.
    static const VideoLibraryMediaSettings& current();
    static void overrideForTests(std::optional<VideoLibraryMediaSettings> settings);
};

std::optional<QString> videoLibraryPathAfterHost(const QString& url);
bool videoLibraryIsSupabaseStorageUrl(const QString& url);
std::optional<QString> videoLibrarySupabaseStoragePath(const QString& url);

std::optional<QString> transformVideoLibraryImageUrl(const std::optional<QString>& url, const HomepageMediaFlags& flags);
// The section key is percent-encoded as a query value.
std::optional<QString> transformVideoLibraryVideoUrl(const std::optional<QString>& url, const HomepageMediaFlags& flags,
                                                     std::int64_t isLargeFile, const QString& sectionKey);
VideoItem transformSelectedVideoLibraryItem(const HomepageMediaFlags& flags, const QString& sectionKey,
                                            const VideoItem& video);
// Help videos: the CDN base and the object path, no parameters; else unchanged.
QString transformHoverVideoUrl(const QString& url, const HomepageMediaFlags& flags);

// Media is fetched over https only; plain http only from a loopback host.
bool isAllowedVideoLibraryMediaUrl(const QString& url);

// The poster of a player: electron slot, else the app slot, else the single thumbnail.
std::optional<QString> videoLibraryPosterUrl(const VideoItem& video);
// The 48 px row thumbnail: the app slot, else the single thumbnail.
std::optional<QString> videoLibraryRowThumbnailUrl(const VideoItem& video);

// "Invalid Email Format", "Please enter valid email address", or none.
std::optional<QString> validateVideoLibraryShareEmail(const QString& text);
// "linkedIn", "facebook", "x", "whatsApp"; none for another channel or a blank link.
std::optional<QString> buildVideoLibrarySocialShareUrl(const QString& channel, const QString& link);

} // namespace ferrolyn
