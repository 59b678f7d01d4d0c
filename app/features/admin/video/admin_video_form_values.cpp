/*
 * Carries a library video from its stored row into the dialog's fields and on to a preview item.
 * `seededFrom` and `seedVideoThumbnails` read the row, `isValid` decides whether the typed values
 * may be submitted, and `VideoLibraryPreviewDraft::of` gathers values and thumbnails into a draft
 * that `toVideoItem` turns into an item for one section. Sequences stay text in the form and pass
 * through `parseVideoSequence` whenever a number is needed. The functions share no changing state;
 * the two slot tables are built once and then only read.
 */
#include "features/admin/video/admin_video_form_values.h"

#include <QRegularExpression>
#include <QUrl>

#include <charconv>
#include <cmath>

namespace ferrolyn {

namespace admin_video_form_values_detail {

// Only an empty text becomes none; a text of blanks is kept as it is.
std::optional<QString> nonEmpty(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The keys have to match those in `videoThumbnailSlots`. A slot added there without a branch here
// gives none, so its stored picture would not be seeded.
std::optional<QString> slotUrl(const VideoThumbnailMap& map, const QString& key)
{
    if (key == QLatin1String("thumbnail_app"))
        return map.thumbnailApp;
    if (key == QLatin1String("thumbnail_safe"))
        return map.thumbnailSafe;
    if (key == QLatin1String("intro_mobile"))
        return map.introMobile;
    if (key == QLatin1String("intro_tablet"))
        return map.introTablet;
    if (key == QLatin1String("electron_player"))
        return map.electronPlayer;
    if (key == QLatin1String("intro_desktop"))
        return map.introDesktop;
    return std::nullopt;
}

std::optional<QString> lookup(const QMap<QString, QString>& urls, const char* key)
{
    const auto it = urls.constFind(QLatin1String(key));
    if (it == urls.cend())
        return std::nullopt;
    return *it;
}

} // namespace admin_video_form_values_detail

QString VideoThumbnailSlot::resolution() const
{
    return QStringLiteral("%1 x %2").arg(width).arg(height);
}

const std::array<VideoThumbnailSlot, 6>& videoThumbnailSlots()
{
    static const std::array<VideoThumbnailSlot, 6> table{{
        {"thumbnail_app", 140, 120, {QStringLiteral("Mobile, Tablet & Desktop app video listing")}},
        {"thumbnail_safe", 200, 140, {QStringLiteral("Safe Page video listing")}},
        {"intro_mobile",
         300,
         215,
         {QStringLiteral("Video player on mobile"), QStringLiteral("Safe Page Popup Player on mobile"),
          QStringLiteral("Safe Page Intro Player on mobile")}},
        {"intro_tablet",
         400,
         340,
         {QStringLiteral("Video player on tablet"), QStringLiteral("Safe Page Popup Player on tablet"),
          QStringLiteral("Safe Page Intro Player on tablet")}},
        {"electron_player",
         560,
         300,
         {QStringLiteral("Video player on desktop"), QStringLiteral("Safe Page Popup Player on desktop")}},
        {"intro_desktop", 2000, 695, {QStringLiteral("Safe Page Intro Player on desktop")}},
    }};
    return table;
}

const QStringList& kThumbnailSlots()
{
    // Derived from the slot table on first use, so keys and table cannot drift apart in content or
    // order.
    static const QStringList keys = [] {
        QStringList out;
        for (const VideoThumbnailSlot& slot : videoThumbnailSlots())
            out.push_back(QLatin1String(slot.key));
        return out;
    }();
    return keys;
}

VideoThumbnails seedVideoThumbnails(const VideoItem* row)
{
    VideoThumbnails out;
    if (!row || !row->thumbnailS3UrlMap)
        return out;
    for (const QString& key : kThumbnailSlots()) {
        const std::optional<QString> url = admin_video_form_values_detail::slotUrl(*row->thumbnailS3UrlMap, key);
        if (url && !url->isEmpty())
            out.insert(key, ThumbnailSource::ofUrl(*url));
    }
    return out;
}

QMap<QString, QString> uploadedThumbnailUrls(const VideoThumbnails& thumbnails)
{
    QMap<QString, QString> out;
    for (auto it = thumbnails.cbegin(); it != thumbnails.cend(); ++it) {
        // A slot with both a URL and bytes is left out, because its URL belongs to the picture
        // being replaced. The preview draft then has no address for that slot.
        if (!it->bytes && it->url && !it->url->isEmpty())
            out.insert(it.key(), *it->url);
    }
    return out;
}

std::optional<double> parseVideoSequence(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString trimmed = text.trimmed();
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // A text can fit the pattern and still be too large for a double, such as "1e999"; it is
    // refused here.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString videoSequenceText(double sequence)
{
    char buffer[64];
    // Writes the shortest text that reads back as the same double, without a terminating zero, so
    // the length comes from `result.ptr`.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, sequence);
    QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
    // 1000 is written "1000" and becomes "1000.0"; 100000 is written "1e+05" and stays so, since
    // ".0" after an exponent would not be a number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && std::isfinite(sequence))
        text += QStringLiteral(".0");
    return text;
}

QString videoSequenceListText(const QString& stored)
{
    const std::optional<double> value = parseVideoSequence(stored);
    // Up to 2^53 every whole double is exact as an integer.
    if (!value || *value != std::trunc(*value) || std::fabs(*value) > 9007199254740992.0)
        return stored;
    return QString::number(static_cast<qint64>(*value));
}

bool isValidVideoShareUrl(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QStringList splitVideoInternalTags(const Json& value)
{
    if (value.is_null())
        return {};
    const QString text = jsonToText(value).trimmed();
    if (text.isEmpty())
        return {};
    QStringList out;
    // " a, ,b," gives "a" and "b"; repeated names are kept, in their order.
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            out.push_back(name);
    }
    return out;
}

std::optional<QString> AdminVideoFormValues::shareUrlProblem() const
{
    if (shareUrl.trimmed().isEmpty() || isValidVideoShareUrl(shareUrl))
        return std::nullopt;
    return QStringLiteral("Share Video URL must start with http:// or https://.");
}

// Uses `shareUrlProblem` for the address, so the message shown and the refusal cannot disagree.
// The sequence is not checked when a video is created, so an unreadable one does not block it
// there.
bool AdminVideoFormValues::isValid(AdminVideoFormMode mode) const
{
    if (title.trimmed().isEmpty() || tags.isEmpty())
        return false;
    if (shareUrlProblem())
        return false;
    if (mode == AdminVideoFormMode::edit && !parseVideoSequence(sequence))
        return false;
    return true;
}

AdminVideoFormValues AdminVideoFormValues::seededFrom(const VideoItem* row)
{
    AdminVideoFormValues values;
    if (!row)
        return values;
    values.title = row->title;
    values.description = row->description.value_or(QString());
    values.caption = row->caption.value_or(QString());
    values.shareUrl = row->shareVideoUrl.value_or(QString());
    // A console row is one video in one section.
    if (row->tags && !row->tags->trimmed().isEmpty())
        values.tags = QStringList{row->tags->trimmed()};
    values.internalTags = splitVideoInternalTags(row->internalTags);
    values.sequence = row->sequence.value_or(QString());
    // Only the value 1 switches a flag on. Without a row the defaults of the struct hold instead,
    // which show the video.
    values.showOnUi = row->showOnUi == 1;
    values.isLargeFile = row->isLargeFile == 1;
    return values;
}

VideoLibraryPreviewDraft VideoLibraryPreviewDraft::of(const AdminVideoFormValues& values, const VideoItem* row,
                                                      const std::optional<QString>& playableSource,
                                                      const VideoThumbnails& thumbnails)
{
    using admin_video_form_values_detail::nonEmpty;
    VideoLibraryPreviewDraft draft;
    if (row)
        draft.videoId = row->videoId;
    draft.title = values.title;
    draft.tags = values.tags;
    draft.description = nonEmpty(values.description);
    draft.caption = nonEmpty(values.caption);
    draft.shareUrl = nonEmpty(values.shareUrl);
    if (row)
        draft.subtitleUrl = row->subtitleS3Url;
    draft.videoUrl = playableSource;
    draft.thumbnailUrls = uploadedThumbnailUrls(thumbnails);
    // A sequence that does not parse, as may happen while it is being typed, leaves the draft
    // without one.
    draft.sequence = parseVideoSequence(values.sequence);
    draft.showOnUi = values.showOnUi;
    draft.viewCount = row ? row->viewCount : 0;
    return draft;
}

VideoItem VideoLibraryPreviewDraft::toVideoItem(const QString& tag, std::optional<std::int64_t> count) const
{
    using admin_video_form_values_detail::lookup;
    VideoItem item;
    // The tag is part of the id so that one draft shown in two sections gives two different items,
    // for example "preview:new:A" and "preview:new:B".
    item.id = QStringLiteral("preview:") + videoId.value_or(QStringLiteral("new")) + QLatin1Char(':') + tag;
    item.videoId = videoId.value_or(QStringLiteral("preview-video"));
    item.title = title;
    item.caption = caption;
    item.description = description;
    item.videoS3Url = videoUrl;
    VideoThumbnailMap map;
    map.introMobile = lookup(thumbnailUrls, "intro_mobile");
    map.introTablet = lookup(thumbnailUrls, "intro_tablet");
    map.introDesktop = lookup(thumbnailUrls, "intro_desktop");
    map.thumbnailApp = lookup(thumbnailUrls, "thumbnail_app");
    map.thumbnailSafe = lookup(thumbnailUrls, "thumbnail_safe");
    map.electronPlayer = lookup(thumbnailUrls, "electron_player");
    item.thumbnailS3UrlMap = map;
    // The single thumbnail prefers the player picture and falls back to the listing picture; with
    // neither it is none, even if other slots are filled.
    item.thumbnailS3Url = map.electronPlayer ? map.electronPlayer : map.thumbnailApp;
    item.subtitleS3Url = subtitleUrl;
    item.shareVideoUrl = shareUrl;
    item.showOnUi = showOnUi ? 1 : 0;
    item.isActive = 1;
    if (sequence)
        item.sequence = videoSequenceText(*sequence);
    // A count given by the caller wins over the draft's own, even when it is 0.
    item.viewCount = count.value_or(viewCount);
    item.isLargeFile = 0;
    item.tags = tag;
    return item;
}

} // namespace ferrolyn
