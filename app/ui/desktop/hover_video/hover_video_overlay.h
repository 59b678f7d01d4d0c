#pragma once

// Help videos on screen: `HoverVideoTarget` tags a region with an element id
// and reports pointer entry and exit; `HoverVideoOverlay` is the floating,
// draggable "HOW IT WORKS" panel over the page area, showing the placeholder
// or the `HoverVideoPlayer` of the active element.

#include "core/platform/media_playback.h"
#include "features/hover_video/hover_video_panel_position.h"
#include "features/hover_video/hover_video_player_controller.h"
#include "features/hover_video/hover_video_session.h"
#include "ui/responsive/ui_scale.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMediaPlayer;

namespace ferrolyn {

class HoverVideoTarget : public QWidget {
    Q_OBJECT
public:
    // An empty id shows the child alone, without tracking.
    HoverVideoTarget(ProviderContainer& container, QString elementId, QWidget* child, QWidget* parent = nullptr);
    const QString& elementId() const { return m_id; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPointer<ProviderContainer> m_container;
    QString m_id;
};

// Reports pointer entry and exit of `widget` to the help-video session under
// `elementId` without wrapping it (the widget keeps its place in its layout);
// the id is also kept in the widget's "hoverVideoId" property. The returned
// tag belongs to the widget; deleting it ends the tracking.
QObject* tagHoverVideo(QWidget* widget, ProviderContainer* container, const QString& elementId);

class HoverVideoPlayer : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString videoId;
        QString videoUrl;
        std::optional<QString> captionUrl;
        QString title;
        QString description;
    };

    HoverVideoPlayer(ProviderContainer& container, Inputs inputs, QWidget* parent = nullptr);
    ~HoverVideoPlayer() override;

    // New inputs: the video opens again only when id or a URL changed.
    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_inputs; }

    HoverVideoPlayerController& controller() { return *m_controller; }
    // The Qt player behind this one (null without the media module), for tests.
    QMediaPlayer* mediaPlayer() const;
    // Draws the caption for `positionMs` (the player's position changes call it).
    void showCaptionAt(std::int64_t positionMs);
    // The caption drawn over the video now (empty when none).
    QString shownCaption() const;
    QLabel* titleLabel() const { return m_title; }
    QLabel* descriptionLabel() const { return m_description; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Media;
    void updateCaption();
    void applyTexts();
    void layoutVideo();

    Inputs m_inputs;
    std::unique_ptr<MediaPlayback> m_player;
    std::unique_ptr<Media> m_media;
    std::unique_ptr<HoverVideoPlayerController> m_controller;
    QWidget* m_videoBox;
    QWidget* m_video; // null without the media module
    QLabel* m_caption;
    QWidget* m_info;
    QLabel* m_title;
    QLabel* m_description;
    ScaleBinding* m_scale;
};

class HoverVideoOverlay : public QWidget {
    Q_OBJECT
public:
    // The panel itself, a child of the page area it floats over; hidden while
    // help videos are off. `metrics`: the desktop layout's widths, none outside it.
    HoverVideoOverlay(ProviderContainer& container, std::function<std::optional<HoverVideoLayoutMetrics>()> metrics,
                      QWidget* parent);

    QWidget* panel() { return this; }
    QWidget* titleBar() const { return m_titleBar; }
    HoverVideoPlayer* player() const { return m_player; }
    QLabel* placeholder() const { return m_placeholder; }
    const HoverVideoPanelPosition& position() const { return m_position; }

    void sync();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void applyScale();

    QPointer<ProviderContainer> m_container;
    std::function<std::optional<HoverVideoLayoutMetrics>()> m_metrics;
    ProviderSubscription<HoverVideoSessionNotifier> m_session;
    ProviderSubscription<HoverVideoConfigNotifier> m_config;
    HoverVideoPanelPosition m_position;
    bool m_wasEnabled = false;
    QWidget* m_titleBar;
    QWidget* m_body;
    QLabel* m_placeholder;
    QPointer<HoverVideoPlayer> m_player;
    std::optional<QPointF> m_dragFrom;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
