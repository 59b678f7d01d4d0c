#pragma once

// The values behind the add and edit video dialog: the six thumbnail places
// of a library video, one thumbnail (uploaded, chosen, or both), the form's
// editable fields with the rule that lets it be submitted, and the unsaved
// snapshot the library preview shows in place of the edited video.

#include "features/video_library/video_library_models.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace ferrolyn {

// One place where the apps show a video's thumbnail.
struct VideoThumbnailSlot {
    const char* key;
    int width;
    int height;
    QStringList usedAt;
    // "<width> x <height>".
    QString resolution() const;
};

// The six places, in the order every loop over thumbnails follows.
const std::array<VideoThumbnailSlot, 6>& videoThumbnailSlots();
// Their keys, which are also the keys of a row's "thumbnail_s3_url_map".
const QStringList& kThumbnailSlots();

// A thumbnail already stored (`url`), newly chosen (`bytes`), or both; the
// bytes win.
struct ThumbnailSource {
    std::optional<QString> url;
    std::optional<QByteArray> bytes;
    bool hasContent() const { return bytes.has_value() || (url && !url->isEmpty()); }
    bool operator==(const ThumbnailSource&) const = default;

    static ThumbnailSource ofUrl(QString url) { return {std::move(url), std::nullopt}; }
    static ThumbnailSource ofBytes(QByteArray bytes) { return {std::nullopt, std::move(bytes)}; }
};
using VideoThumbnails = QMap<QString, ThumbnailSource>;

// The stored thumbnails of a row (non-empty URLs only); empty without a row or map.
VideoThumbnails seedVideoThumbnails(const VideoItem* row);
// The thumbnails that are uploaded and not replaced: a URL and no bytes.
QMap<QString, QString> uploadedThumbnailUrls(const VideoThumbnails& thumbnails);

enum class AdminVideoFormMode { create, edit };

// A sequence as ordinary decimal notation (3, 2.5, -1, 1e3), trimmed; none
// for anything else, including an empty text, "inf" and "nan".
std::optional<double> parseVideoSequence(const QString& text);
// The sequence's text with its fraction always shown: 3 gives "3.0".
QString videoSequenceText(double sequence);
// A stored sequence as a list shows it: a whole number without a fraction
// ("4.0" reads "4"), anything else as stored.
QString videoSequenceListText(const QString& stored);

// A share address the library may open: http or https with a host.
bool isValidVideoShareUrl(const QString& text);

// A row's "internal_tags" value as a list: the text split at ",", pieces
// trimmed, empty ones dropped; none, null or blank gives an empty list.
QStringList splitVideoInternalTags(const Json& value);

// The form's fields as typed. The dialog owns one and the form writes into it.
struct AdminVideoFormValues {
    QString title;
    QString description;
    QString caption;
    QString shareUrl;
    QStringList tags;
    QStringList internalTags;
    QString sequence;
    bool showOnUi = true;
    bool isLargeFile = false;

    // A non-blank title and a tag; a share address, when given, must be
    // http(s); in edit mode the sequence must be a number.
    bool isValid(AdminVideoFormMode mode) const;
    // Why the share address is refused, or none.
    std::optional<QString> shareUrlProblem() const;

    // Empty values for a new video, or the row's values for an edit.
    static AdminVideoFormValues seededFrom(const VideoItem* row);
    bool operator==(const AdminVideoFormValues&) const = default;
};

// What the preview shows for the video being added or edited; nothing here
// is uploaded.
struct VideoLibraryPreviewDraft {
    std::optional<QString> videoId;
    QString title;
    QStringList tags;
    std::optional<QString> description;
    std::optional<QString> caption;
    std::optional<QString> shareUrl;
    std::optional<QString> subtitleUrl;
    std::optional<QString> videoUrl;
    QMap<QString, QString> thumbnailUrls;
    std::optional<double> sequence;
    bool showOnUi = true;
    std::int64_t viewCount = 0;
    bool operator==(const VideoLibraryPreviewDraft&) const = default;

    // The draft of the dialog's content: `row` is the edited row (none when
    // adding), `playableSource` the chosen file's path or the row's video.
    static VideoLibraryPreviewDraft of(const AdminVideoFormValues& values, const VideoItem* row,
                                       const std::optional<QString>& playableSource, const VideoThumbnails& thumbnails);

    // The library item standing for the draft in the section `tag`.
    VideoItem toVideoItem(const QString& tag, std::optional<std::int64_t> viewCount = std::nullopt) const;
};

} // namespace ferrolyn
