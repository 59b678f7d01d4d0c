/*
 * Serves scaled images by url and starts a coroutine for an unknown one. A url moves from
 * m_pending to either m_images or m_failed, and the arrived or refused signal tells the caller to
 * ask again or give up.
 */
#include "ui/desktop/common/fetched_image_cache.h"

#include "core/async/async.h"

#include <QPointer>

namespace ferrolyn {

FetchedImageCache::FetchedImageCache(QSize size, Qt::AspectRatioMode mode, int maxImages, QObject* parent)
    : QObject(parent), m_size(size), m_mode(mode)
{
    m_images.setMaxCost(maxImages);
}

// The cache owns the returned image, so use the pointer at once: a later insert may evict and
// delete it.
const QImage* FetchedImageCache::image(const QString& url, const Fetch& fetch)
{
    if (url.isEmpty() || m_failed.contains(url))
        return nullptr;
    if (const QImage* hit = m_images.object(url))
        return hit;
    if (m_pending.contains(url) || !fetch)
        return nullptr;
    m_pending.insert(url);
    const QPointer<FetchedImageCache> self(this);
    launch(QStringLiteral("fetched image"), [self, fetch, url]() -> QCoro::Task<void> {
        QByteArray bytes;
        bool ok = true;
        try {
            bytes = co_await fetch(url);
        } catch (...) {
            ok = false;
        }
        // The cache may have been destroyed during the wait, so no member is touched before this
        // check.
        if (!self)
            co_return;
        self->m_pending.remove(url);
        const QImage image = ok ? QImage::fromData(bytes) : QImage();
        if (image.isNull()) {
            self->m_failed.insert(url);
            emit self->refused(url);
            co_return;
        }
        self->m_images.insert(url, new QImage(image.scaled(self->m_size, self->m_mode, Qt::SmoothTransformation)));
        emit self->arrived(url);
    });
    return nullptr;
}

} // namespace ferrolyn
