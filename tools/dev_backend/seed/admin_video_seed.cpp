/*
 * Builds the console's video data as JSON in two ways. addAdminVideoSeed completes the tags and
 * videos it is handed, then appends four sections and a run of rows cloned from the clips already
 * shown in the UI, so those clips must be in the array before it is called. A row is tied to a
 * section by text: its tags field holds the section's query_param. The two generator functions
 * read no existing data and derive their fields from the loop index, so equal counts give equal
 * output, and their rows and sections meet through the same section-N text.
 */
#include "seed/admin_video_seed.h"

#include <QString>


namespace ferrolyn::devbackend {

namespace admin_video_seed_detail {

// Each title yields one extra row, and its position decides the row's ids, sequence, view count,
// captions and second section. Add new titles at the end, or the ids of the later ones move to
// other titles.
const char* const kExtraTitles[] = {
    "Reading a mill test report", "Freight quotes in one view", "Splitting a delivery",  "Tolerances explained",
    "Inviting your team",         "Using the watch list",       "Exporting an invoice",  "Cut-to-length orders",
    "Tracking a shipment",        "Setting receiving hours",    "Tax-exempt purchases",  "Large plate handling",
    "Quick reorder",
};

} // namespace admin_video_seed_detail

// Changes both arrays in place and does not look for entries it added before, so a second call on
// the same arrays would append the same ids again.
void addAdminVideoSeed(Json& tags, Json& videos)
{
    namespace d = admin_video_seed_detail;
    const std::string created = "2026-12-02T15:05:00Z";
    // The version is overwritten on each tag, while the date and the three flags are filled in
    // only where absent, so values a tag brought along survive. The tags pushed below carry the
    // full set themselves.
    for (Json& tag : tags) {
        tag["version"] = 1;
        if (!tag.contains("created_date"))
            tag["created_date"] = created;
        for (const char* flag : {"add_at_top", "shuffle_sequence", "is_internal_tag"})
            if (!tag.contains(flag))
                tag[flag] = 0;
    }
    tags.push_back(Json{{"id", "101"}, {"name", "Staff Training"}, {"display_title", "Staff Training"},
                        {"display_subtitle", ""}, {"query_param", "staff-training"}, {"is_active", 1}, {"show_on_app", 0},
                        {"add_at_top", 0}, {"shuffle_sequence", 0}, {"is_internal_tag", 1}, {"created_date", created},
                        {"version", 1}});
    tags.push_back(Json{{"id", "102"}, {"name", "Coming Soon"}, {"display_title", "Coming Soon"}, {"display_subtitle", ""},
                        {"query_param", "coming-soon"}, {"is_active", 1}, {"show_on_app", 0}, {"add_at_top", 1},
                        {"shuffle_sequence", 1}, {"is_internal_tag", 0}, {"created_date", created}, {"version", 1}});

    // Two more sections take the extra videos; the library's own four keep theirs.
    tags.push_back(Json{{"id", "103"}, {"name", "Everyday Tasks"}, {"display_title", "Everyday Tasks"}, {"display_subtitle", ""},
                        {"query_param", "everyday-tasks"}, {"is_active", 1}, {"show_on_app", 1}, {"add_at_top", 0},
                        {"shuffle_sequence", 0}, {"is_internal_tag", 0}, {"created_date", created}, {"version", 1}});
    tags.push_back(Json{{"id", "104"}, {"name", "Quick Tips"}, {"display_title", "Quick Tips"}, {"display_subtitle", ""},
                        {"query_param", "quick-tips"}, {"is_active", 1}, {"show_on_app", 1}, {"add_at_top", 0},
                        {"shuffle_sequence", 0}, {"is_internal_tag", 0}, {"created_date", created}, {"version", 1}});
    const std::vector<std::string> sections{"everyday-tasks", "quick-tips"};
    // The seeded clips' media is reused.
    std::vector<Json> media;
    // Shown rows are copied rather than referenced, because the pushes to videos further down can
    // move its elements. The version is set first, so the copies have it too.
    for (Json& row : videos) {
        row["version"] = 1;
        if (row.value("show_on_ui", 0) == 1)
            media.push_back(row);
    }
    // With no shown clip there is nothing to clone, and the modulo below would divide by zero. The
    // four sections stay added.
    if (media.empty())
        return;
    int n = 0;
    for (const char* title : d::kExtraTitles) {
        // Cycles through the clips: with five of them, n = 7 takes media[2].
        const Json& from = media[std::size_t(n) % media.size()];
        const QString videoId = QStringLiteral("vid-a%1").arg(n + 1, 2, 10, QLatin1Char('0'));
        Json row = from;
        row["id"] = toStd(QStringLiteral("row-a%1").arg(n + 1));
        row["video_id"] = toStd(videoId);
        row["title"] = title;
        row["description"] = std::string(title) + " in under a minute.";
        row["caption"] = std::string("How to: ") + title;
        row["tags"] = sections[0];
        row["sequence"] = 100 + n;
        row["view_count"] = (n * 11) % 37;
        // The hour is a 1 followed by n % 10, which keeps it valid: n = 3 gives 13:00, and n = 10
        // starts again at 10:00.
        row["created_date"] = "2026-12-03T1" + std::to_string(n % 10) + ":00:00Z";
        row["is_large_file"] = n == 4 ? 1 : 0;
        row["share_video_url"] = toStd(QStringLiteral("https://ferrolyn.example/videos/") + videoId);
        row["version"] = 1;
        // Every other extra video has no caption file.
        if (n % 2 == 1)
            row.erase("subtitle_s3_url");
        videos.push_back(row);
        // Three of them sit in a second section as rows of their own.
        if (n % 4 == 0) {
            // Reached for n = 0, 4, 8 and 12 with the thirteen titles, so seventeen rows are added
            // in all. The copy keeps the video_id and differs in id, section and sequence, which
            // lists one video twice.
            Json second = row;
            second["id"] = toStd(QStringLiteral("row-a%1-b").arg(n + 1));
            second["tags"] = sections[1];
            second["sequence"] = 200 + n;
            videos.push_back(second);
        }
        ++n;
    }
}

// Section numbers cycle through 0 to 11, so generatedAdminVideoTags needs a count of at least 12
// for each row to find its section. A count of zero or less gives an empty array.
Json generatedAdminVideoRows(int count)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        const QString videoId = QStringLiteral("gen-%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        rows.push_back(Json{{"id", toStd(QStringLiteral("gen-row-%1").arg(i + 1))},
                            {"video_id", toStd(videoId)},
                            {"title", toStd(QStringLiteral("Steel know-how %1").arg(i + 1))},
                            {"description", "A short help video about ordering steel."},
                            {"caption", "How it works"},
                            {"video_library_url", toStd(QStringLiteral("https://media.example/v/%1.mp4").arg(videoId))},
                            {"thumbnail_s3_url_map",
                             Json{{"electron_player", toStd(QStringLiteral("https://media.example/t/%1.png").arg(videoId))}}},
                            {"show_on_ui", 1},
                            {"is_active", 1},
                            {"sequence", i + 1},
                            {"created_date", "2026-12-03T10:00:00Z"},
                            {"view_count", (i * 13) % 997},
                            {"is_large_file", i % 50 == 0 ? 1 : 0},
                            {"tags", toStd(QStringLiteral("section-%1").arg(i % 12))},
                            {"share_video_url", toStd(QStringLiteral("https://ferrolyn.example/videos/") + videoId)},
                            {"version", 1}});
    }
    return rows;
}

// Names count from 1 but query_param from 0: i = 0 gives "Section 1 Steel" with section-0, the
// text the generated rows carry.
Json generatedAdminVideoTags(int count)
{
    Json tags = Json::array();
    for (int i = 0; i < count; ++i)
        tags.push_back(Json{{"id", std::to_string(1000 + i)},
                            {"name", toStd(QStringLiteral("Section %1 %2").arg(i + 1).arg(i % 3 == 0 ? "Steel" : "Basics"))},
                            {"query_param", toStd(QStringLiteral("section-%1").arg(i))},
                            {"show_on_app", i % 4 != 0 ? 1 : 0},
                            {"add_at_top", 0},
                            {"shuffle_sequence", i % 5 == 0},
                            {"is_active", 1},
                            {"created_date", "2026-12-02T15:05:00Z"},
                            {"version", 1}});
    return tags;
}

} // namespace ferrolyn::devbackend
