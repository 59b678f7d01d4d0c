#pragma once

// The video library's seed: four sections of short generated clips, each with
// a WebVTT caption file and a PNG thumbnail made here with ffmpeg (never
// shipped as binaries), the hover-video mapping, and an optional bulk section.

#include "core/utils/json.h"

#include <QDir>
#include <QString>

namespace ferrolyn::devbackend {

class Store;

struct VideoSeedResult {
    Json tags = Json::array();
    Json videos = Json::array(); // rows as stored: media as object names under the public bucket
    Json hover = Json::object(); // element id -> {videoUrl, captionUrl, title, description} (object names)
    bool mediaMade = false;
    QString note; // why media is missing, when it is
};

// Writes the media into `store` (public bucket) and returns the rows.
// `bulk` extra videos share the first clip's media. Without ffmpeg the rows
// are still made, with no video or thumbnail, and `note` says why.
VideoSeedResult seedVideoLibrary(Store& store, const QDir& dataDir, int bulk);

// The WebVTT text of a seeded clip (three cues over its length).
QByteArray seededVideoCaptions(const QString& title, int seconds);

} // namespace ferrolyn::devbackend
