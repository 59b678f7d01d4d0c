#pragma once

// Pictures fetched by address on their first ask, scaled once and kept; an
// address whose fetch fails or whose bytes are no picture is not asked again.
// The thumbnails of the admin video list and of the video library use it.

#include <QCache>
#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>

#include <functional>

namespace ferrolyn {

class FetchedImageCache : public QObject {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<QByteArray>(QString url)>;
    // Images are scaled to `size` with `mode`; past `maxImages` the least recently asked go.
    FetchedImageCache(QSize size, Qt::AspectRatioMode mode, int maxImages, QObject* parent = nullptr);

    // The image at `url`, or null: while it loads (the first ask starts the
    // fetch with `fetch`), after it failed, or for an empty address or fetch.
    const QImage* image(const QString& url, const Fetch& fetch);
    bool failed(const QString& url) const { return m_failed.contains(url); }

signals:
    void arrived(const QString& url);
    // The fetch failed or its bytes were no picture.
    void refused(const QString& url);

private:
    QSize m_size;
    Qt::AspectRatioMode m_mode;
    QCache<QString, QImage> m_images;
    QSet<QString> m_pending;
    QSet<QString> m_failed;
};

} // namespace ferrolyn
