#pragma once

// The logic of one hover-video player, free of widgets: opening a video
// (stop, then play at once) only when the id, video or caption URL changed,
// a later open superseding an earlier one, and the captions: the caption
// track set through SubtitleService is fetched and parsed here (WebVTT) and
// the text for the player's position is read back by the view.

#include "core/providers/provider.h"
#include "core/services/subtitle_service.h"
#include "features/hover_video/webvtt.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ferrolyn {

// The media player as the controller drives it.
class HoverVideoMedia {
public:
    virtual ~HoverVideoMedia() = default;
    virtual void stop() = 0;
    // Opens `url` and starts playing at once.
    virtual void play(const QString& url) = 0;
};

// Fetches a caption file's bytes; throws on failure.
using HoverVideoCaptionFetcher = std::function<QCoro::Task<QByteArray>(QString url)>;
// Default: a plain GET of the URL.
extern const Provider<HoverVideoCaptionFetcher> hoverVideoCaptionFetcherProvider;

class HoverVideoPlayerController : public QObject, public SubtitlePlayer {
    Q_OBJECT
public:
    HoverVideoPlayerController(HoverVideoMedia& media, HoverVideoCaptionFetcher fetch, QObject* parent = nullptr);

    // Opens the video again when any of the three differs from the last call.
    // A video or caption address that is not https (http only on loopback) is
    // refused: the player is stopped and nothing is fetched.
    void setInputs(const QString& videoId, const QString& videoUrl, const std::optional<QString>& captionUrl);

    QString captionAt(std::int64_t positionMs) const { return webVttTextAt(m_cues, positionMs); }
    const std::vector<WebVttCue>& cues() const { return m_cues; }
    int openGeneration() const { return m_generation; }
    QString trackTitle() const { return m_trackTitle; }

    void setSubtitleTrack(const QString& url, const QString& title) override;
    void disableSubtitles() override;

Q_SIGNALS:
    void captionsChanged();

private:
    void openVideo();

    HoverVideoMedia& m_media;
    HoverVideoCaptionFetcher m_fetch;
    QString m_videoId;
    QString m_videoUrl;
    std::optional<QString> m_captionUrl;
    bool m_hasInputs = false;
    int m_generation = 0;
    int m_captionGeneration = 0;
    std::vector<WebVttCue> m_cues;
    QString m_trackTitle;
};

} // namespace ferrolyn
