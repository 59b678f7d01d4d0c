#pragma once

// The phone-sized video library: one collapsible section per library section
// with its video rows, plus the pieces the phone video page reuses (the strip
// of section pills, the lit header surface and the row thumbnail). Shown in
// the admin preview's phone canvas; it follows the session's search text.

#include "features/video_library/video_library_data.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QWidget>

#include <functional>

class QLabel;
class QPainter;
class QRectF;
class QListView;
class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace ferrolyn {

class FetchedImageCache;

class VideoLibraryShareTargetWatcher;

// The play mark of a picture without an image.
void paintVideoLibraryPlayMark(QPainter& painter, const QRectF& box);

// Opens a video's page: through the preview navigator when there is one, else the router.
void openVideoLibraryMobileDetail(ProviderContainer& container, const QString& videoKey, bool replace);

// One section's rows: a list model over its visible videos, painted by the
// row delegate; no widget per video.
struct VideoLibraryItemRowState {
    VideoItem video;
    bool selected = false;
    bool canShare = false;
};

class VideoLibraryItemRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    // Replaces the rows; unchanged rows are not reset.
    void setRows(std::vector<VideoLibraryItemRowState> rows);
    const std::vector<VideoLibraryItemRowState>& rows() const { return m_rows; }

private:
    std::vector<VideoLibraryItemRowState> m_rows;
};

// Pictures of the rows, fetched once per address and kept while the view lives.
class VideoLibraryMobileThumbnailCache : public QObject {
    Q_OBJECT
public:
    VideoLibraryMobileThumbnailCache(ProviderContainer& container, QObject* parent);
    // The picture, or null while it loads or when it cannot be loaded.
    const QImage* image(const std::optional<QString>& url);

Q_SIGNALS:
    void arrived();

private:
    QPointer<ProviderContainer> m_container;
    FetchedImageCache* m_images;
};

// A row 132 high: title and duration, the 80 x 80 thumbnail, up to four
// lines of caption and the share icon when the video can be shared.
class VideoLibraryItemRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 132;
    VideoLibraryItemRowDelegate(VideoLibraryMobileThumbnailCache* thumbnails, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The share icon's box within a row's box.
    static QRect shareRect(const QRect& row);

private:
    VideoLibraryMobileThumbnailCache* m_thumbnails;
};

class VideoLibraryTagAccordion : public QWidget {
    Q_OBJECT
public:
    VideoLibraryTagAccordion(ProviderContainer& container, QString sectionKey, std::vector<VideoItem> videos,
                             VideoLibraryMobileThumbnailCache* thumbnails, QWidget* parent = nullptr);
    const QString& sectionKey() const { return m_key; }
    bool expanded() const { return m_expanded; }
    QPushButton* header() const { return m_header; }
    // The rows shown (none while folded), and the list that paints them.
    const std::vector<VideoLibraryItemRowState>& rows() const { return m_model->rows(); }
    QListView* list() const { return m_list; }
    // Row i's box in the list's viewport.
    QRect rowRect(int row) const;
    // The empty text while expanded with nothing visible, else empty.
    QString emptyText() const;
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tapRow(int row, const QPoint& at);

    QPointer<ProviderContainer> m_container;
    QString m_key;
    std::vector<VideoItem> m_videos;
    bool m_expanded = false;
    QPushButton* m_header;
    QWidget* m_body;
    QLabel* m_empty;
    QListView* m_list;
    VideoLibraryItemRowModel* m_model;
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
    VideoLibraryMobileThumbnailCache* m_thumbnails;
    VideoPanel m_shownPanel;
    bool m_built = false;
};

} // namespace ferrolyn
