/*
 * Reads a notes file into a checked value and splits notes text into lines for display. tryParse
 * returns none at the first rule the body breaks and fills its result only from fields it has
 * tested. parseLines works on any text and does not depend on tryParse.
 */
#include "features/app_update/models/patch_notes.h"

#include "core/utils/json.h"

#include <QRegularExpression>
#include <QStringList>

namespace ferrolyn {

std::optional<PatchNotes> PatchNotes::tryParse(const QByteArray& body)
{
    // With exceptions off, malformed text gives a discarded value, which the object test turns
    // away along with arrays and plain values.
    const Json json = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    const auto number = json.find("patch_number");
    const auto notes = json.find("notes");
    if (number == json.end() || !number->is_number_integer())
        return std::nullopt;
    if (notes == json.end() || !notes->is_string())
        return std::nullopt;
    PatchNotes parsed;
    const auto release = json.find("release_version");
    if (release != json.end() && !release->is_null()) {
        if (!release->is_string())
            return std::nullopt;
        parsed.releaseVersion = QString::fromStdString(release->get<std::string>());
    }
    parsed.patchNumber = number->get<int>();
    parsed.notes = QString::fromStdString(notes->get<std::string>()).trimmed();
    if (parsed.notes.isEmpty())
        return std::nullopt;
    return parsed;
}

std::vector<NoteLine> PatchNotes::parseLines(const QString& text)
{
    static const QRegularExpression bulletPattern(QStringLiteral("^\\s*[-*]\\s+(.*)$"));
    std::vector<NoteLine> lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            // A blank is added only after a line with text, so "a", two empty lines, "b" gives a,
            // blank, b.
            if (!lines.empty() && !lines.back().blank)
                lines.push_back({QString(), false, true});
            continue;
        }
        const QRegularExpressionMatch match = bulletPattern.match(line);
        // Trailing space is already cut, so a lone "- " arrives as "-", lacks the space the
        // pattern requires and stays plain text.
        if (match.hasMatch() && !match.captured(1).trimmed().isEmpty())
            lines.push_back({match.captured(1).trimmed(), true, false});
        else
            lines.push_back({trimmed, false, false});
    }
    if (!lines.empty() && lines.back().blank)
        lines.pop_back();
    return lines;
}

} // namespace ferrolyn
