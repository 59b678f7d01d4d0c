#pragma once

// The checks of the console's video library writes, apart from the routes so
// they can be tried on plain JSON: what a video row may hold, which sections
// a row names, a section's key and name, and the version rule of a write.

#include "core/utils/json.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace ferrolyn::devbackend {

inline constexpr int kAdminVideoMaxPageSize = 100;
inline constexpr int kAdminVideoMaxTitle = 200;
inline constexpr int kAdminVideoMaxText = 4000;
inline constexpr int kAdminVideoTagMaxName = 80;

// The members that belong to the video rather than to one of its rows.
inline constexpr const char* kAdminVideoSharedKeys[] = {"title", "description", "caption", "video_library_url",
                                                       "thumbnail_s3_url_map", "subtitle_s3_url", "share_video_url",
                                                       "internal_tags", "is_large_file"};

// The video members of a create body or of an updated row, checked and
// normalised (flags as 0/1, empty texts as null). Either needs a title, a
// video address, a thumbnail map and the large-file flag. Throws HttpError 422
// with the reason.
struct AdminVideoFields {
    Json row = Json::object();
};
AdminVideoFields checkedVideoFields(const Json& body, const Json& tags);

// The section keys a row names ("tags": a text, a list of texts or null),
// each the key of an existing section; 422 otherwise.
QStringList checkedRowSections(const Json& value, const Json& tags);

// 409 with `message` when `incoming` names a "version" other than the stored one.
void checkVersion(const Json& incoming, const Json& stored, const QString& message);

// A new section from the add-tag body: trimmed name and key, the key in the
// URL-safe form and not taken (case-insensitive). 422 otherwise.
Json checkedNewTag(const Json& body, const Json& tags);
// The sections an update body changes (index into `tags`, new value). The
// key of a section cannot change; names may not be blank.
std::vector<std::pair<std::size_t, Json>> checkedTagUpdates(const Json& body, const Json& tags);

// True for an absolute http or https address with a host.
bool isWebAddress(const QString& text);

} // namespace ferrolyn::devbackend
