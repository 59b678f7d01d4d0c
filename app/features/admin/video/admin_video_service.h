#pragma once

// The console's side of the help-video library: the video rows (one per
// video and tag), the library's sections (tags) with the admin's local edits,
// and the texts the manage screens derive from a row. Both services work on
// the client they are given, which is the chosen admin environment's.

#include "core/network/api_client.h"
#include "features/admin/frame/admin_grid.h"
#include "features/video_library/video_library_models.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ferrolyn {

// A refusal of the video or tag endpoints, with the text for the user.
class AdminVideoApiError : public std::runtime_error {
public:
    explicit AdminVideoApiError(QString message)
        : std::runtime_error(message.toStdString()), m_message(std::move(message))
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// One section of the library. `version` counts the server's saves; an update
// sends it back so a save over someone else's is refused.
struct AdminVideoTag {
    QString id;
    QString name;
    QString queryParam;
    bool showOnApp = false;
    bool addAtTop = false;
    bool shuffleSequence = false;
    bool isInternal = false;
    bool isActive = false;
    std::optional<QString> createdDate;
    qint64 version = 0;
    bool operator==(const AdminVideoTag&) const = default;

    // Throws std::runtime_error when "name", "query_param" or "created_date"
    // is neither text nor null.
    static AdminVideoTag fromJson(const Json& row);
};

struct NewVideoTag {
    QString name;
    QString queryParam;
    bool showOnApp = false;
    bool addAtTop = false;
    bool shuffleSequence = false;
    Json toJson() const;
};

// A section key goes into the library's URLs: lower-case letters, digits,
// "-" and "_", starting with a letter or digit, at most 64 long.
bool isValidVideoTagQueryParam(const QString& key);
// Why `key` cannot be a new section's key among `existing`, or none.
std::optional<QString> videoTagQueryParamProblem(const QString& key, const std::vector<AdminVideoTag>& existing);

// The loaded list as the server sent it and the edited copy (same tags, same order).
struct VideoTagsState {
    std::vector<AdminVideoTag> loaded;
    std::vector<AdminVideoTag> edited;
    bool operator==(const VideoTagsState&) const = default;

    static VideoTagsState of(std::vector<AdminVideoTag> tags) { return {tags, tags}; }
    // Edited tags with no equal tag of the same id in the loaded list.
    std::vector<AdminVideoTag> changed() const;
    bool isDirty() const { return !changed().empty(); }
    bool isValid() const { return invalidIds().isEmpty(); }
    bool canSave() const { return isDirty() && isValid(); }
    // Ids of edited tags whose trimmed name is empty.
    QSet<QString> invalidIds() const;
    // Every edited tag with id `id` replaced by `change` of it.
    VideoTagsState edit(const QString& id, const std::function<AdminVideoTag(AdminVideoTag)>& change) const;
};

// The tags grid's page: the edited list searched by name and key.
AdminGridPage<AdminVideoTag> videoTagsPage(const VideoTagsState& state, const AdminGridQuery& query);

struct VideoTagActionResult {
    QString message;
    bool success = false;
};

// The text for a failed video or tag action: the message of a refusal of
// ours, of a business failure, a 422, a rate limit, a 401, a time-out or a
// lost connection; `fallback` for anything else.
QString adminVideoFailureMessage(const std::exception_ptr& failure, const QString& fallback);

class AdminVideoService {
public:
    explicit AdminVideoService(ApiClient client) : m_client(std::move(client)) {}

    // GET "/admin/videos": one page of rows. A malformed "meta" fails the load.
    QCoro::Task<AdminGridPage<VideoItem>> getVideos(AdminGridQuery query) const;
    // PUT "/admin/videos" with the rows; the ids the server reports.
    QCoro::Task<QStringList> updateVideos(Json rows) const;
    // POST "/video"; the new video's id, "" when the reply names none.
    QCoro::Task<QString> saveVideo(Json body) const;

    // The page of a reply to getVideos.
    static AdminGridPage<VideoItem> pageOf(const Json& reply, const AdminGridQuery& query);

private:
    ApiClient m_client;
};

class VideoTagService {
public:
    explicit VideoTagService(ApiClient client) : m_client(std::move(client)) {}

    QCoro::Task<std::vector<AdminVideoTag>> getTags() const;
    QCoro::Task<std::vector<AdminVideoTag>> getInternalTags() const;
    QCoro::Task<void> addTag(NewVideoTag tag) const;
    // PUT of the given tags, each with the version it was loaded at.
    QCoro::Task<QStringList> updateTags(std::vector<AdminVideoTag> tags) const;

    // Add and save as the tags screen runs them: never throws.
    QCoro::Task<VideoTagActionResult> runAdd(NewVideoTag tag) const;
    QCoro::Task<VideoTagActionResult> runSave(VideoTagsState state) const;

    static std::vector<AdminVideoTag> tagsOf(const Json& reply);

private:
    ApiClient m_client;
};

// What the manage screen derives from a row.
// The media CDN address of the row's video; "" without a video.
QString adminVideoCdnUrl(const VideoItem& row, const QString& endpoint);
// "MM/DD/YYYY HH:MM" at UTC minus 6 hours; a text that is no date unchanged.
QString formatAdminVideoUploaded(const std::optional<QString>& created);
// Section key to trimmed name, for tags with a key and a name.
QHash<QString, QString> adminVideoSectionLabels(const std::vector<AdminVideoTag>& tags);

// The media CDN base of the library's videos.
inline const QString kAdminVideoCdnEndpoint = QStringLiteral("https://media.ferrolyn.example/fl");

} // namespace ferrolyn
