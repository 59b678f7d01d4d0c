#pragma once

// The desktop player of the help videos: a 16:9 surface (or the whole box
// when docked in picture-in-picture) with captions, a poster, a big play
// button and a control bar (play, mute, volume, time, pop-out, fullscreen).
// It opens the video again when the id or a URL changes, seeks to a start
// position, and stays paused behind its poster while handed to
// picture-in-picture. Media that is not https (or http on loopback) is refused.

#include "core/platform/media_playback.h"
#include "features/hover_video/hover_video_player_controller.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMediaPlayer;
class QSlider;

namespace ferrolyn {

class ScaleBinding;

// m:ss below an hour, h:mm:ss from one hour on.
QString formatVideoPlayerTime(std::int64_t ms);

class VideoLibraryPlayer : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString videoId;
        std::optional<QString> videoUrl;
        std::optional<QString> posterUrl;
        std::optional<QString> subtitleUrl;
        std::int64_t startPositionMs = 0;
        bool handedToPip = false;
        bool isPipDockMode = false;
        bool showPopOutButton = false;
        bool hideFullscreenButton = false;
        std::optional<bool> autoPlay;
        std::function<void(std::int64_t positionMs)> onPopOut;
        std::function<void(bool fullscreen)> onFullscreenChanged;
    };

    VideoLibraryPlayer(ProviderContainer& container, Inputs inputs, QWidget* parent = nullptr);
    ~VideoLibraryPlayer() override;

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_inputs; }
    std::int64_t playbackPosition() const;
    bool autoPlays() const;

    // What the surface shows now (for tests and screenshots).
    QString errorText() const { return m_errorText; }
    bool controlsShown() const;
    bool posterShown() const;
    bool bigPlayShown() const;
    bool popOutEnabled() const;
    bool fullscreenButtonShown() const;
    QString timeText() const;
    QString shownCaption() const;
    int openGeneration() const { return m_openGeneration; }
    // The Qt player behind this one (null without the media module), for tests.
    QMediaPlayer* mediaPlayer() const;
    int sliderMaximum() const;

    // The control bar's actions, as its buttons run them.
    void togglePlay();
    void toggleMute();
    void setVolume(int volume);
    void popOut();
    void toggleFullscreen();
    int lastVolume() const { return m_lastVolume; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return !m_inputs.isPipDockMode; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Surface;
    class ControlBar;
    void openSelectedVideo();
    void seekAndPlay(std::int64_t ms);
    void refresh();
    void layoutChildren();
    void loadPoster();

    QPointer<ProviderContainer> m_container;
    Inputs m_inputs;
    std::unique_ptr<MediaPlayback> m_player;
    QImage m_frame;
    std::unique_ptr<HoverVideoMedia> m_captionMedia;
    std::unique_ptr<HoverVideoPlayerController> m_captions;
    QLabel* m_caption;
    Surface* m_surface;
    ControlBar* m_bar;
    ScaleBinding* m_scale;
    int m_openGeneration = 0;
    QString m_errorText;
    QString m_streamError;
    QImage m_poster;
    int m_posterGeneration = 0;
    int m_lastVolume = 100;
    bool m_fullscreen = false;
    QRect m_normalGeometry;
    QPointer<QWidget> m_normalParent;
};

} // namespace ferrolyn
