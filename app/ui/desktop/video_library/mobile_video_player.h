#pragma once

// The player of the phone-sized video page. One handle per container
// serialises open requests: a 300 ms debounce keeps only the latest of a
// burst, then the surface is stopped, 120 ms later the new media opens (with
// its captions). The view shows the library's desktop player in a 343:240
// frame and routes every open through the handle.

#include "core/async/async.h"
#include "core/providers/provider.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn {

class VideoLibraryPlayer;

struct VideoLibraryMobileOpenRequest {
    QString videoKey;
    std::optional<QString> mediaUrl;
    std::optional<QString> captionUrl;
    std::optional<QString> posterUrl;
    bool autoPlay = false;
};

class VideoLibraryMobilePlayerHandle : public QObject {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 300;
    static constexpr int kGraceMs = 120;

    // What the handle drives: stop what plays, open a request.
    struct Surface {
        std::function<void()> stop;
        std::function<void(const VideoLibraryMobileOpenRequest&)> open;
    };

    VideoLibraryMobilePlayerHandle() = default;
    ~VideoLibraryMobilePlayerHandle() override;

    void setSurface(Surface surface) { m_surface = std::move(surface); }
    void clearSurface() { m_surface = {}; }

    // Completes when this request's media is open, or at once (normally) when
    // a newer request replaces it; fails when the open fails.
    QCoro::Task<void> openVideo(VideoLibraryMobileOpenRequest request);
    int generation() const { return m_generation; }
    bool debouncePending() const { return m_debounce && m_debounce->isActive(); }
    // Cancels a waiting request; the surface is stopped.
    void dispose();

private:
    void performOpen(VideoLibraryMobileOpenRequest request, int generation);

    Surface m_surface;
    QPointer<QTimer> m_debounce;
    std::shared_ptr<Completer<void>> m_latest;
    int m_generation = 0;
    bool m_disposed = false;
};

extern const Provider<VideoLibraryMobilePlayerHandle> videoLibraryMobilePlayerProvider;
std::shared_ptr<VideoLibraryMobilePlayerHandle> createVideoLibraryMobilePlayer(Ref& ref);

// The player box of the video page for one video; `show` again with another
// key reopens through the handle.
class VideoLibraryMobilePlayer : public QWidget {
    Q_OBJECT
public:
    VideoLibraryMobilePlayer(ProviderContainer& container, QWidget* parent = nullptr);
    ~VideoLibraryMobilePlayer() override;

    void show(const VideoLibraryMobileOpenRequest& request);
    VideoLibraryPlayer* player() const { return m_player; }
    const QString& lastKey() const { return m_lastKey; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width * 240 / 343; }
    QSize sizeHint() const override { return {343, 240}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<ProviderContainer> m_container;
    VideoLibraryPlayer* m_player;
    QString m_lastKey;
};

} // namespace ferrolyn
