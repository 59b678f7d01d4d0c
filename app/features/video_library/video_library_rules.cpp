/*
 * Turns a loaded panel into what is shown and derives new panels from changes. Ordering rests on
 * one comparison of sequence, creation time and title, which both the full section list and the
 * pick of its first video use, so the two agree. A video can have rows in several sections and in
 * the watch list; rows are matched by key(), and the lookups try the wanted section before the
 * rest of the panel. The patches build a new panel and leave their input untouched, so a caller
 * can compare old with new.
 */
#include "features/video_library/video_library_rules.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace ferrolyn {

namespace video_library_rules_detail {

// Reads the sequence text as a number: " 2.5 " gives 2.5, while "abc" gives none. NaN also counts
// as none, because it compares false with every number and would leave the sort without a
// consistent order.
std::optional<double> sequenceValue(const VideoItem& v)
{
    if (!v.sequence)
        return std::nullopt;
    bool ok = false;
    const double d = v.sequence->trimmed().toDouble(&ok);
    if (!ok || std::isnan(d))
        return std::nullopt;
    return d;
}

// Creation time in milliseconds, used for ordering. A missing, empty or unparsable date falls back
// to local midnight of 1 January 1970, so under the newest-first rule such a video comes after
// those with later dates.
qint64 createdMs(const VideoItem& v)
{
    static const qint64 epochLocal = QDateTime(QDate(1970, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    if (!v.createdDate || v.createdDate->isEmpty())
        return epochLocal;
    QString text = *v.createdDate;
    // The first space becomes the ISO separator, so "2024-05-01 10:00:00" is parsed as
    // "2024-05-01T10:00:00". Text without an offset is read as local time, like the fallback
    // above.
    const auto space = text.indexOf(QLatin1Char(' '));
    if (space >= 0)
        text[space] = QLatin1Char('T');
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    return parsed.isValid() ? parsed.toMSecsSinceEpoch() : epochLocal;
}

// The parsed ordering values of one video. The title is borrowed, so a key must not outlive the
// VideoItem it was made from.
struct SortKey {
    double sequence;
    qint64 created;
    const QString* title;
};

// No sequence becomes minus infinity, which puts the video ahead of those with a finite number.
// insertIndexBySequence treats the same case differently and appends.
SortKey sortKeyOf(const VideoItem& v)
{
    return {sequenceValue(v).value_or(-std::numeric_limits<double>::infinity()), createdMs(v), &v.title};
}

// Negative when a comes first. Two videos without a sequence are both minus infinity, hence equal
// here, and go on to the date; the date test is reversed so that the larger, newer time wins.
int compareKeys(const SortKey& a, const SortKey& b)
{
    if (a.sequence != b.sequence)
        return a.sequence < b.sequence ? -1 : 1;
    if (a.created != b.created)
        return a.created > b.created ? -1 : 1;
    return a.title->compare(*b.title); // by UTF-16 code unit, case-sensitive
}

bool titleMatches(const VideoItem& v, const QString& needle)
{
    return needle.isEmpty() || v.title.contains(needle, Qt::CaseInsensitive);
}

} // namespace video_library_rules_detail

namespace vlr_detail = video_library_rules_detail;

int compareVideoLibraryItems(const VideoItem& a, const VideoItem& b)
{
    return vlr_detail::compareKeys(vlr_detail::sortKeyOf(a), vlr_detail::sortKeyOf(b));
}

// Filters first and sorts afterwards, working on pointers into `videos` so that VideoItems are
// copied just once, into the result. Blank search text matches every title.
std::vector<VideoItem> visibleVideoLibraryItems(const QString& sectionKey, const std::vector<VideoItem>& videos,
                                                const QString& searchText)
{
    const QString needle = searchText.trimmed();
    std::vector<const VideoItem*> shown;
    shown.reserve(videos.size());
    for (const auto& v : videos) {
        if (v.isVisible() && vlr_detail::titleMatches(v, needle))
            shown.push_back(&v);
    }
    // The watch list skips the sort because its stored order carries meaning:
    // patchIsInWatchlistOnPanel puts the latest addition at the front.
    if (sectionKey != kVideoLibraryWatchListKey && shown.size() > 1) {
        // Keys are built once per video, so the comparator does not parse numbers and dates again
        // for each comparison. Indices are sorted instead of keys, since the same index must find
        // both the key and the video.
        std::vector<vlr_detail::SortKey> keys;
        keys.reserve(shown.size());
        for (const auto* v : shown)
            keys.push_back(vlr_detail::sortKeyOf(*v));
        std::vector<std::size_t> order(shown.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        // Stable, so videos with equal sequence, date and title keep their order from the input.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return vlr_detail::compareKeys(keys[a], keys[b]) < 0;
        });
        std::vector<VideoItem> sorted;
        sorted.reserve(order.size());
        for (auto i : order)
            sorted.push_back(*shown[i]);
        return sorted;
    }
    std::vector<VideoItem> out;
    out.reserve(shown.size());
    for (const auto* v : shown)
        out.push_back(*v);
    return out;
}

// Gives the video that visibleVideoLibraryItems would put first without a search, found in one
// pass instead of a sort. None when the section has no visible video.
std::optional<VideoItem> firstVisibleVideoInSection(const QString& sectionKey, const std::vector<VideoItem>& videos)
{
    if (sectionKey == kVideoLibraryWatchListKey) {
        for (const auto& v : videos) {
            if (v.isVisible())
                return v;
        }
        return std::nullopt;
    }
    const VideoItem* best = nullptr;
    std::optional<vlr_detail::SortKey> bestKey;
    for (const auto& v : videos) {
        if (!v.isVisible())
            continue;
        const auto key = vlr_detail::sortKeyOf(v);
        // Strictly less, so the earlier of two equal videos stays, as it does in the stable sort.
        if (!best || vlr_detail::compareKeys(key, *bestKey) < 0) {
            best = &v;
            bestKey = key;
        }
    }
    return best ? std::optional<VideoItem>(*best) : std::nullopt;
}

// Walks sections in panel order and skips those without a visible video. The watch list takes part
// like any other section if the panel holds it.
std::optional<VideoLibrarySelection> firstVisibleVideoLibrarySelection(const VideoPanel& panel)
{
    for (const auto& section : panel) {
        if (auto first = firstVisibleVideoInSection(section.key, section.videos))
            return VideoLibrarySelection{section.key, std::move(*first)};
    }
    return std::nullopt;
}

// Both a blank key and an unknown section give none. Hidden rows are returned too, so a caller
// that shows the row has to check isVisible() itself, as resolveVideoUnderTag does.
std::optional<VideoItem> findPanelVideoRow(const VideoPanel& panel, const QString& sectionKey, const QString& videoKey)
{
    const QString key = videoKey.trimmed();
    if (key.isEmpty())
        return std::nullopt;
    const auto* section = findPanelSection(panel, sectionKey);
    if (!section)
        return std::nullopt;
    for (const auto& v : section->videos) {
        if (v.key() == key)
            return v;
    }
    return std::nullopt;
}

// Finds the panel's own visible row for a video: in the preferred section if it is there,
// otherwise in the first section that has one. The result carries the panel's data, not that of
// the `video` passed in, so a bare placeholder with a matching key is enough to get the full row.
std::optional<VideoLibrarySelection> resolveVideoUnderTag(const VideoPanel& panel, const std::optional<QString>& preferred,
                                                          const VideoItem& video)
{
    const QString key = video.key();
    if (key.isEmpty())
        return std::nullopt;
    if (preferred && !preferred->trimmed().isEmpty()) {
        const QString section = preferred->trimmed();
        if (auto row = findPanelVideoRow(panel, section, key); row && row->isVisible())
            return VideoLibrarySelection{section, std::move(*row)};
    }
    for (const auto& section : panel) {
        for (const auto& v : section.videos) {
            if (v.key() == key && v.isVisible())
                return VideoLibrarySelection{section.key, v};
        }
    }
    return std::nullopt;
}

// Membership is decided by the rows of the watch list section, not by the isInWatchList flag on
// the video.
bool watchlistContainsVideo(const VideoPanel& panel, const VideoItem& video)
{
    const auto* list = findPanelSection(panel, kVideoLibraryWatchListKey);
    if (!list)
        return false;
    return std::any_of(list->videos.begin(), list->videos.end(),
                       [&](const VideoItem& v) { return v.key() == video.key(); });
}

QStringList videoLibrarySectionPills(const VideoPanel& panel)
{
    QStringList keys;
    for (const auto& section : panel) {
        if (section.key != kVideoLibraryWatchListKey)
            keys.push_back(section.key);
    }
    return keys;
}

VideoLibraryLabels videoLibrarySectionLabels(const std::vector<VideoLibraryTag>& tags)
{
    VideoLibraryLabels labels;
    for (const auto& tag : tags) {
        const QString name = tag.name.trimmed();
        if (tag.queryParam.isEmpty() || name.isEmpty())
            continue;
        // A repeated key keeps the place of its first tag but takes the name of the last one.
        auto it = std::find_if(labels.begin(), labels.end(), [&](const auto& p) { return p.first == tag.queryParam; });
        if (it != labels.end())
            it->second = name;
        else
            labels.emplace_back(tag.queryParam, name);
    }
    return labels;
}

// Falls back to the raw section key when no label is known, so a title is shown even before the
// tags give a name.
QString videoLibrarySectionTitle(const QString& sectionKey, const VideoLibraryLabels& labels)
{
    if (sectionKey == kVideoLibraryWatchListKey)
        return QStringLiteral("MY WATCHLIST");
    for (const auto& [key, label] : labels) {
        if (key == sectionKey && !label.trimmed().isEmpty())
            return label.trimmed();
    }
    return sectionKey;
}

// A count recorded in `interacted` wins over the video's own, even when it is lower.
std::int64_t videoLibraryDisplayViewCount(const VideoItem& video, const QMap<QString, std::int64_t>& interacted)
{
    const auto it = interacted.constFind(video.key());
    return it != interacted.constEnd() ? *it : video.viewCount;
}

QString formatVideoViewCount(std::int64_t count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" view") : QStringLiteral(" views"));
}

// Text passes through untouched. Numbers lose their fraction: 3725.9 becomes 3725 seconds and
// prints as "1:02:05", 65 prints as "1:05", and a negative value prints as "0:00".
QString formatVideoDuration(const Json& value)
{
    if (value.is_string())
        return fromStd(value.get<std::string>());
    if (!value.is_number())
        return {};
    const double d = value.get<double>();
    if (!std::isfinite(d))
        return {};
    // Clamped while still a double, because converting a double that does not fit the integer type
    // is undefined behaviour.
    const double clamped = std::clamp(std::floor(d), 0.0, 2147483648.0);
    const auto total = static_cast<std::int64_t>(clamped);
    const auto hours = total / 3600;
    const auto minutes = (total % 3600) / 60;
    const auto seconds = total % 60;
    const QString ss = QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return QString::number(minutes) + QLatin1Char(':') + ss;
    return QString::number(hours) + QLatin1Char(':') + QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'))
           + QLatin1Char(':') + ss;
}

QStringList visibleVideoLibrarySectionKeys(const std::vector<VideoLibraryTag>& tags)
{
    QStringList keys;
    for (const auto& tag : tags) {
        if (tag.isVisibleSection())
            keys.push_back(tag.queryParam);
    }
    return keys;
}

// Rows without a sequence are passed over, and an equal sequence does not stop the scan, so a new
// video lands after its equals: inserting 3 into 1, 3, 3, 5 gives index 3.
std::size_t insertIndexBySequence(const std::vector<VideoItem>& list, const VideoItem& video)
{
    const auto mine = vlr_detail::sequenceValue(video);
    if (!mine)
        return list.size();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto theirs = vlr_detail::sequenceValue(list[i]);
        if (theirs && *theirs > *mine)
            return i;
    }
    return list.size();
}

// Inserts each added key before the first key that ranks later in `order`, without rearranging the
// present ones. With present A, C, added B and order A, B, C, the scan stops at C and the result
// is A, B, C. A present key missing from `order` has index -1, so it does not stop the scan for a
// key that `order` lists.
QStringList orderedVideoSectionKeys(const QStringList& present, const QStringList& added, const QStringList& order)
{
    if (added.isEmpty())
        return present;
    QStringList keys = present;
    for (const auto& key : added) {
        const auto place = order.indexOf(key);
        qsizetype at = keys.size();
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (order.indexOf(keys[i]) > place) {
                at = i;
                break;
            }
        }
        keys.insert(at, key);
    }
    return keys;
}

// Replaces videos as a whole: the old rows of a patched key leave the ordinary sections, and its
// visible versions are filed again by their tags. `patched` must therefore hold every row the
// video should keep, since a section without a version in it loses the video. Sections emptied
// this way stay on the panel.
VideoPanel patchVideosOnPanel(const VideoPanel& panel, const std::vector<VideoItem>& patched, const QStringList& order)
{
    if (patched.empty())
        return panel;
    // Groups by key in arrival order.
    std::vector<std::pair<QString, std::vector<const VideoItem*>>> groups;
    // Holds positions in `groups` and not pointers, because `groups` may reallocate as it grows.
    QHash<QString, std::size_t> groupIndex;
    for (const auto& v : patched) {
        const QString& key = v.key();
        if (key.isEmpty())
            continue;
        auto it = groupIndex.constFind(key);
        if (it == groupIndex.constEnd()) {
            groupIndex.insert(key, groups.size());
            groups.push_back({key, {&v}});
        } else {
            groups[*it].second.push_back(&v);
        }
    }
    if (groups.empty())
        return panel;

    // Remembers which patched videos had the watch list flag on some old row, before those rows
    // are dropped.
    QHash<QString, bool> watchFlag;
    for (const auto& section : panel) {
        for (const auto& v : section.videos) {
            if (groupIndex.contains(v.key()) && v.inWatchListFlag())
                watchFlag.insert(v.key(), true);
        }
    }
    // A version that brings its own flag keeps it; a null flag is filled from the old rows, so a
    // patch that says nothing about the watch list does not clear membership.
    auto placed = [&](const VideoItem& v) {
        if (!v.isInWatchList.is_null())
            return v;
        VideoItem copy = v;
        copy.isInWatchList = watchFlag.contains(v.key());
        return copy;
    };

    QStringList present;
    for (const auto& section : panel)
        present.push_back(section.key);
    // A section from `order` that the panel lacks is created only when a visible patched version
    // is tagged with it, so no new section starts out empty.
    QStringList added;
    for (const auto& key : order) {
        if (present.contains(key) || added.contains(key))
            continue;
        const bool wanted = std::any_of(groups.begin(), groups.end(), [&](const auto& g) {
            return std::any_of(g.second.begin(), g.second.end(), [&](const VideoItem* v) {
                return v->isVisible() && v->tags && v->tags->trimmed() == key;
            });
        });
        if (wanted)
            added.push_back(key);
    }

    VideoPanel out;
    for (const auto& key : orderedVideoSectionKeys(present, added, order)) {
        const auto* old = findPanelSection(panel, key);
        std::vector<VideoItem> list;
        // The watch list keeps its order and its members: a patched video is swapped in place for
        // its first visible version, and disappears if all versions are hidden. The patch adds no
        // new members here.
        if (key == kVideoLibraryWatchListKey) {
            for (const auto& v : old ? old->videos : std::vector<VideoItem>{}) {
                const auto g = groupIndex.constFind(v.key());
                if (g == groupIndex.constEnd()) {
                    list.push_back(v);
                    continue;
                }
                const auto& versions = groups[*g].second;
                const auto visible = std::find_if(versions.begin(), versions.end(),
                                                  [](const VideoItem* x) { return x->isVisible(); });
                if (visible != versions.end())
                    list.push_back(placed(**visible));
            }
        } else {
            // Unpatched rows go in first, so that each new version finds its place by sequence
            // among them. `old` is null for a section that was just added.
            if (old) {
                for (const auto& v : old->videos) {
                    if (!groupIndex.contains(v.key()))
                        list.push_back(v);
                }
            }
            for (const auto& g : groups) {
                for (const VideoItem* v : g.second) {
                    if (v->isVisible() && v->tags && v->tags->trimmed() == key) {
                        const auto at = insertIndexBySequence(list, *v);
                        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), placed(*v));
                    }
                }
            }
        }
        out.push_back({key, std::move(list)});
    }
    return out;
}

// Replaces tags by id where they stand and appends unknown ones in patch order. When the patch
// repeats an id, its last entry wins, because later inserts overwrite earlier ones in byId.
std::vector<VideoLibraryTag> patchVideoLibraryTags(const std::vector<VideoLibraryTag>& tags,
                                                   const std::vector<VideoLibraryTag>& patch)
{
    if (patch.empty())
        return tags;
    QHash<QString, VideoLibraryTag> byId;
    for (const auto& t : patch)
        byId.insert(t.id, t);
    QSet<QString> used;
    std::vector<VideoLibraryTag> out;
    for (const auto& t : tags) {
        const auto it = byId.constFind(t.id);
        if (it != byId.constEnd()) {
            out.push_back(*it);
            used.insert(t.id);
        } else {
            out.push_back(t);
        }
    }
    for (const auto& t : patch) {
        if (!used.contains(t.id)) {
            // Takes the entry from byId and not `t`, so a repeated new id is appended once, at its
            // first place but with its last content.
            out.push_back(byId.value(t.id));
            used.insert(t.id);
        }
    }
    return out;
}

// Sets the count in one section only; the video's rows elsewhere, including the watch list, keep
// theirs. patchVideoViewCountOnPanel covers all sections.
VideoPanel patchVideoViewCountOnPanelByTag(const VideoPanel& panel, const QString& section, const QString& videoKey,
                                           std::int64_t count)
{
    const QString sectionKey = section.trimmed();
    const QString key = videoKey.trimmed();
    if (sectionKey.isEmpty() || key.isEmpty() || !findPanelSection(panel, sectionKey))
        return panel;
    VideoPanel out = panel;
    for (auto& s : out) {
        if (s.key != sectionKey)
            continue;
        for (auto& v : s.videos) {
            if (v.key() == key)
                v.viewCount = count;
        }
    }
    return out;
}

VideoPanel patchVideoViewCountOnPanel(const VideoPanel& panel, const QString& videoKey, std::int64_t count)
{
    const QString key = videoKey.trimmed();
    if (key.isEmpty())
        return panel;
    VideoPanel out = panel;
    for (auto& s : out) {
        for (auto& v : s.videos) {
            if (v.key() == key)
                v.viewCount = count;
        }
    }
    return out;
}

// Sets the flag on every row of the video and brings the watch list section into line: added or
// moved to the front for a member, removed otherwise. An empty panel stays empty, without a watch
// list being created.
VideoPanel patchIsInWatchlistOnPanel(const VideoPanel& panel, const QString& videoKey, bool member)
{
    if (panel.empty())
        return {};
    const QString key = videoKey.trimmed();
    VideoPanel out = panel;
    if (key.isEmpty())
        return out;
    // Has to come before the lookup of `watch`, which is dereferenced without a check. It also has
    // to precede the reference to its list, since push_back can invalidate references into `out`.
    if (!findPanelSection(out, kVideoLibraryWatchListKey))
        out.push_back({kVideoLibraryWatchListKey, {}});
    // Flags are set before any row is copied, so the copy put into the watch list below already
    // carries the new value.
    for (auto& s : out) {
        for (auto& v : s.videos) {
            if (v.key() == key)
                v.isInWatchList = member;
        }
    }
    auto watch = std::find_if(out.begin(), out.end(), [](const auto& s) { return s.key == kVideoLibraryWatchListKey; });
    auto& list = watch->videos;
    if (member) {
        const auto existing = std::find_if(list.begin(), list.end(), [&](const VideoItem& v) { return v.key() == key; });
        if (existing != list.end()) {
            // Copied before the erase, which would invalidate `existing`. Erasing by key also
            // removes duplicates, leaving a single row at the front.
            VideoItem front = *existing;
            std::erase_if(list, [&](const VideoItem& v) { return v.key() == key; });
            list.insert(list.begin(), std::move(front));
        } else {
            // A new member is copied from the first other section that has it. If none does, the
            // watch list stays as it was.
            for (const auto& s : out) {
                if (s.key == kVideoLibraryWatchListKey)
                    continue;
                const auto found =
                    std::find_if(s.videos.begin(), s.videos.end(), [&](const VideoItem& v) { return v.key() == key; });
                if (found != s.videos.end()) {
                    VideoItem front = *found;
                    list.insert(list.begin(), std::move(front));
                    break;
                }
            }
        }
    } else {
        std::erase_if(list, [&](const VideoItem& v) { return v.key() == key; });
    }
    return out;
}

// Carries a selection over to a changed panel: the same video in the same section, then the same
// video in another section, then the panel's first visible video, and finally none for both.
// Without a video the given section is ignored and the default is taken.
std::pair<std::optional<QString>, std::optional<VideoItem>>
reconcileVideoLibrarySelection(const VideoPanel& panel, const std::optional<QString>& section,
                               const std::optional<VideoItem>& video)
{
    if (video) {
        const QString& key = video->key();
        if (section) {
            if (const auto* s = findPanelSection(panel, *section)) {
                for (const auto& v : s->videos) {
                    if (v.key() == key && v.isVisible())
                        return {*section, v};
                }
            }
        }
        for (const auto& s : panel) {
            for (const auto& v : s.videos) {
                if (v.key() == key && v.isVisible())
                    return {s.key, v};
            }
        }
    }
    if (auto first = firstVisibleVideoLibrarySelection(panel))
        return {first->section, first->video};
    return {std::nullopt, std::nullopt};
}

// First match in panel order, hidden rows included. The key is compared as given, without
// trimming.
std::optional<VideoItem> findVideoInPanel(const VideoPanel& panel, const QString& key)
{
    for (const auto& s : panel) {
        for (const auto& v : s.videos) {
            if (v.key() == key)
                return v;
        }
    }
    return std::nullopt;
}

} // namespace ferrolyn
