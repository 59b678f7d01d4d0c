#include "support/admin_video_rows.h"

namespace ferrolyn::test {

namespace {

bool flagOf(const Json& row, const char* key)
{
    const Json value = row.value(key, Json());
    return value == Json(true) || (value.is_number() && value.get<double>() != 0);
}

} // namespace

Json wholeVideoRow(const Json& listed, const Json& changes)
{
    Json row{{"id", listed.value("id", Json())}, {"video_id", listed.value("video_id", Json())}};
    for (const char* key : {"title", "caption", "description", "video_library_url", "subtitle_s3_url", "share_video_url",
                            "internal_tags"}) {
        const Json value = listed.value(key, Json());
        row[key] = value.is_string() && !value.get<std::string>().empty() ? value : Json();
    }
    const Json thumbnails = listed.value("thumbnail_s3_url_map", Json());
    row["thumbnail_s3_url_map"] = thumbnails.is_object() ? thumbnails : Json::object();
    const Json tag = listed.value("tags", Json());
    row["tags"] = tag.is_string() ? Json::array({tag}) : Json::array();
    row["sequence"] = listed.value("sequence", Json(1));
    row["show_on_ui"] = flagOf(listed, "show_on_ui");
    row["is_large_file"] = flagOf(listed, "is_large_file");
    if (listed.contains("version"))
        row["version"] = listed["version"];
    row.update(changes);
    return row;
}

} // namespace ferrolyn::test
