#pragma once

// The floating picture-in-picture card of the video library: the selected
// video in a docked player, its title and description and a close button.
// It floats over every page of the shell while the session's `showPip` holds,
// is dragged by its video area, and on close hands its position back to the
// session, from which the library's main player continues.

#include "features/video_library/video_library_data.h"
#include "ui/desktop/video_library/video_library_player.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace ferrolyn {

struct VideoLibraryPipMetrics {
    double leftPanelWidth = 0;
    double gapWidth = 0;
    double centerWidth = 0;
    double rightPanelWidth = 0;
};

struct VideoLibraryPipPlacement {
    double width = 0;
    QPointF position; // clamped into the area
};

inline constexpr double kVideoLibraryPipHeight = 408;

// The card's width and place in an area; `stored` is the dragged offset, none for the default.
VideoLibraryPipPlacement videoLibraryPipPlacement(QSizeF area, const std::optional<VideoLibraryPipMetrics>& metrics,
                                                  const std::optional<QPointF>& stored);

class VideoLibraryPipOverlay : public QWidget {
    Q_OBJECT
public:
    VideoLibraryPipOverlay(ProviderContainer& container, std::function<std::optional<VideoLibraryPipMetrics>()> metrics,
                           QWidget* host);

    VideoLibraryPlayer* player() const { return m_player; }
    QPushButton* closeButton() const { return m_close; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* descriptionLabel() const { return m_description; }
    const std::optional<QPointF>& storedOffset() const { return m_offset; }
    void closeCard();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();
    void place();

    QPointer<ProviderContainer> m_container;
    std::function<std::optional<VideoLibraryPipMetrics>()> m_metrics;
    ProviderSubscription<VideoLibrarySessionNotifier> m_session;
    ProviderSubscription<VideoLibraryDataNotifier> m_data;
    std::optional<QPointF> m_offset;
    bool m_wasShown = false;
    QWidget* m_videoArea;
    QPointer<VideoLibraryPlayer> m_player;
    QPushButton* m_close;
    QLabel* m_title;
    QLabel* m_description;
    std::optional<QPointF> m_dragFrom;
};

} // namespace ferrolyn
