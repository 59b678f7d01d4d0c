#pragma once

// WebVTT captions: the cues of a caption file and the text shown at a
// playback position. Qt Multimedia cannot take an outside caption track, so
// the hover-video player draws these itself.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace ferrolyn {

struct WebVttCue {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    // Lines joined by "\n", markup tags removed, entities decoded.
    QString text;
    bool operator==(const WebVttCue&) const = default;
};

// The cues of a caption file in file order. A file without the "WEBVTT"
// signature gives none; a cue with an unreadable timing line, or one that
// ends before it starts, is skipped.
std::vector<WebVttCue> parseWebVtt(const QByteArray& data);

// The text of every cue showing at `positionMs` (start inclusive, end
// exclusive), in file order, joined by "\n"; empty when none is.
QString webVttTextAt(const std::vector<WebVttCue>& cues, std::int64_t positionMs);

} // namespace ferrolyn
