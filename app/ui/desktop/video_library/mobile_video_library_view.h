#pragma once

// The phone-sized video library: one collapsible section per library section
// with its video rows, plus the pieces the phone video page reuses (the strip
// of section pills, the lit header surface and the row thumbnail). Shown in
// the admin preview's phone canvas; it follows the session's search text.

#include "features/video_library/video_library_data.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace ferrolyn {

class VideoLibraryShareTargetWatcher;

// Opens a video's page: through the preview navigator when there is one, else the router.
void openVideoLibraryMobileDetail(ProviderContainer& container, const QString& videoKey, bool replace);

// A square (or any box) picture from a URL, covering the box; the play icon
// on dark when there is none or it cannot be loaded.
class VideoLibraryMobileThumbnail : public QWidget {
    Q_OBJECT
public:
    VideoLibraryMobileThumbnail(ProviderContainer& container, QWidget* parent = nullptr);
    void setUrl(const std::optional<QString>& url);
    bool hasImage() const { return !m_image.isNull(); }
    void setRadius(double radius) { m_radius = radius; }
    void setIconSize(int size) { m_iconSize = size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<ProviderContainer> m_container;
    std::optional<QString> m_url;
    QImage m_image;
    int m_generation = 0;
    double m_radius = 4;
    int m_iconSize = 28;
};

class VideoLibraryItemRow : public QWidget {
    Q_OBJECT
public:
    VideoLibraryItemRow(ProviderContainer& container, const VideoItem& video, bool selected, std::function<void()> onTap,
                        std::function<void()> onShare, QWidget* parent = nullptr);
    const VideoItem& video() const { return m_video; }
    bool selected() const { return m_selected; }
    QPushButton* shareButton() const { return m_share; }
    QLabel* durationLabel() const { return m_duration; }
    VideoLibraryMobileThumbnail* thumbnail() const { return m_thumb; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    VideoItem m_video;
    bool m_selected;
    std::function<void()> m_onTap;
    QPushButton* m_share = nullptr;
    QLabel* m_duration;
    VideoLibraryMobileThumbnail* m_thumb;
};

class VideoLibraryTagAccordion : public QWidget {
    Q_OBJECT
public:
    VideoLibraryTagAccordion(ProviderContainer& container, QString sectionKey, std::vector<VideoItem> videos,
                             QWidget* parent = nullptr);
    const QString& sectionKey() const { return m_key; }
    bool expanded() const { return m_expanded; }
    QPushButton* header() const { return m_header; }
    QList<VideoLibraryItemRow*> rows() const;
    // The empty text while expanded with nothing visible, else empty.
    QString emptyText() const;
    void refresh();

private:
    QPointer<ProviderContainer> m_container;
    QString m_key;
    std::vector<VideoItem> m_videos;
    bool m_expanded = false;
    QPushButton* m_header;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    QLabel* m_empty;
};

class VideoLibraryTagPillList : public QWidget {
    Q_OBJECT
public:
    explicit VideoLibraryTagPillList(QWidget* parent = nullptr);
    void setPills(const QStringList& keys, const VideoLibraryLabels& labels, const std::optional<QString>& selected);
    void setOnSelect(std::function<void(const QString&)> onSelect) { m_onSelect = std::move(onSelect); }
    QList<QPushButton*> pills() const { return m_pills; }

private:
    QScrollArea* m_scroll;
    QWidget* m_row;
    QHBoxLayout* m_layout;
    QList<QPushButton*> m_pills;
    QStringList m_keys;
    std::optional<QString> m_selected;
    VideoLibraryLabels m_labels;
    std::function<void(const QString&)> m_onSelect;
};

// A translucent header band with a soft shadow below and a blurred light patch behind its child.
class MobileHeaderSurface : public QWidget {
    Q_OBJECT
public:
    explicit MobileHeaderSurface(QWidget* child, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class VideoLibraryMobileView : public QWidget {
    Q_OBJECT
public:
    explicit VideoLibraryMobileView(ProviderContainer& container, QWidget* parent = nullptr);
    ~VideoLibraryMobileView() override;

    QList<VideoLibraryTagAccordion*> sections() const;
    // "No videos yet", "Unable to load the video library." or empty.
    QString messageText() const;
    QPushButton* retryButton() const { return m_retry; }
    VideoLibraryShareTargetWatcher* shareWatcher() const { return m_watcher; }

private:
    void sync();

    QPointer<ProviderContainer> m_container;
    ProviderSubscription<VideoLibraryDataNotifier> m_data;
    ProviderSubscription<VideoLibrarySessionNotifier> m_session;
    VideoLibraryShareTargetWatcher* m_watcher;
    QLabel* m_message;
    QPushButton* m_retry;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    QList<QPointer<VideoLibraryTagAccordion>> m_sections;
    VideoPanel m_shownPanel;
    bool m_built = false;
};

} // namespace ferrolyn
