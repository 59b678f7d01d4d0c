/*
 * Renders PDF pages on one worker thread and hands the images back to the renderer's own thread.
 * The public calls put jobs into Shared under its mutex and wake runRenderWorker, which takes one
 * job, renders it without holding the lock and posts the result as a queued call to acceptPage or
 * acceptRegion. A document generation, a page generation and a region ticket travel with the jobs,
 * and work that no longer matches them is dropped. Finished pages go into a cache that the worker
 * does not touch, so the cache needs no lock.
 */
#include "ui/desktop/bom_extractor/canvas/bom_pdf_renderer.h"

#include "features/bom_pdf_extractor/services/pdf_document.h"
#include "features/bom_pdf_extractor/services/pdf_text_layer.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <optional>

namespace ferrolyn {

// Covers the same fields as operator==, so equal keys hash alike; a field added to the key belongs
// in both.
size_t qHash(const BomPageImageKey& key, size_t seed)
{
    return ::qHashMulti(seed, key.page, key.rotation, key.size.width(), key.size.height());
}

// Despite the name the entry stays in the cache: it only moves to the front, which makes it the
// last to be evicted.
QImage BomPageImageCache::take(const BomPageImageKey& key)
{
    const auto it = m_index.find(key);
    if (it == m_index.end())
        return {};
    // Splicing relinks the list node without copying it, so the iterator held in m_index stays
    // valid.
    m_entries.splice(m_entries.begin(), m_entries, *it);
    return m_entries.front().image;
}

// Walks from the most recent entry, so the first match is the size used last. The order is left
// alone: standing in does not count as a use.
QImage BomPageImageCache::anySize(int page, int rotation) const
{
    for (const Entry& e : m_entries) {
        if (e.key.page == page && e.key.rotation == rotation)
            return e.image;
    }
    return {};
}

void BomPageImageCache::insert(const BomPageImageKey& key, QImage image)
{
    // An entry already under this key goes first, bytes included; otherwise its size would be
    // counted twice and its node would stay in the list without an index entry.
    const auto it = m_index.find(key);
    if (it != m_index.end()) {
        m_bytes -= (*it)->image.sizeInBytes();
        m_entries.erase(*it);
        m_index.erase(it);
    }
    // The size has to be read before the image is moved into the list.
    m_bytes += image.sizeInBytes();
    m_entries.push_front({key, std::move(image)});
    m_index.insert(key, m_entries.begin());
    evict();
}

// Drops entries from the back until the bound holds. With a bound of 100 and images of 40 bytes,
// the third insert makes 120, the oldest goes and 80 remain.
void BomPageImageCache::evict()
{
    // The newest entry stays even when it alone is over the bound.
    while (m_bytes > m_maxBytes && m_entries.size() > 1) {
        const Entry& last = m_entries.back();
        m_bytes -= last.image.sizeInBytes();
        // `last` refers into the list, so its key is used before pop_back destroys the entry.
        m_index.remove(last.key);
        m_entries.pop_back();
    }
}

void BomPageImageCache::clear()
{
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}

namespace bom_pdf_renderer_detail {

struct PageJob {
    BomPageImageKey key;
    int priority = 0;
    std::uint64_t generation = 0;
    std::uint64_t documentGeneration = 0;
};

// `fullSize` is the pixel size of the whole page image, and `region` is the part of it to render,
// in those same pixels.
struct RegionJob {
    std::uint64_t ticket = 0;
    int page = 0;
    int rotation = 0;
    QSize fullSize;
    QRect region;
    std::uint64_t documentGeneration = 0;
};

} // namespace bom_pdf_renderer_detail

// Owned jointly by the renderer and the thread's function. The mutex guards every field except
// `thread`, which only the renderer's constructor and destructor use.
struct BomPdfRenderer::Shared {
    QMutex mutex;
    QWaitCondition wake;
    bool quit = false;
    std::optional<QByteArray> pendingBytes;
    std::uint64_t documentGeneration = 0;
    std::uint64_t generation = 1;
    std::deque<bom_pdf_renderer_detail::PageJob> pages;
    std::optional<bom_pdf_renderer_detail::RegionJob> region;
    // Ticket of the region still wanted, or 0 for none. It outlives the queued job, so a region
    // already taken by the worker can still be called off.
    std::uint64_t liveRegion = 0;
    QThread* thread = nullptr;
};

namespace bom_pdf_renderer_detail {

// The worker's loop: its own document, one job at a time, the magnifier's
// region first, then the page of lowest priority.
void runRenderWorker(const std::shared_ptr<BomPdfRenderer::Shared>& shared,
                     const std::function<void(std::uint64_t, std::uint64_t, BomPageImageKey, QImage)>& deliverPage,
                     const std::function<void(std::uint64_t, QImage)>& deliverRegion,
                     const std::function<void(std::uint64_t, int, QString)>& deliverOpen)
{
    std::unique_ptr<PdfDocument> doc;
    std::uint64_t docGeneration = 0;
    for (;;) {
        std::optional<QByteArray> bytes;
        std::optional<PageJob> page;
        std::optional<RegionJob> region;
        {
            QMutexLocker lock(&shared->mutex);
            // The condition is tested again after each wake, since a wait may end with nothing to
            // do.
            while (!shared->quit && !shared->pendingBytes && !shared->region && shared->pages.empty())
                shared->wake.wait(&shared->mutex);
            if (shared->quit)
                return;
            // Opening comes before rendering, because jobs queued after openDocument are meant for
            // the new document.
            if (shared->pendingBytes) {
                bytes = std::move(shared->pendingBytes);
                // Moving out of an optional leaves it engaged, so without this reset the next
                // round would open an empty document.
                shared->pendingBytes.reset();
                // Read under the same lock as the bytes, so the number belongs to exactly this
                // document.
                docGeneration = shared->documentGeneration;
            } else if (shared->region) {
                region = shared->region;
                shared->region.reset();
            } else {
                // Among equal priorities min_element gives the first, so those render in the order
                // they were queued.
                auto best = std::min_element(shared->pages.begin(), shared->pages.end(),
                                             [](const PageJob& a, const PageJob& b) { return a.priority < b.priority; });
                page = *best;
                shared->pages.erase(best);
            }
        }
        if (bytes) {
            // Past the reader's limits nothing is parsed or rendered.
            QString error = pdfLimitMessage(bytes->size()).value_or(QString());
            // The old document goes before the new one is opened; after a failure none is left,
            // and later jobs are skipped at the `!doc` test.
            doc.reset();
            if (error.isEmpty()) {
                // The reader module may be missing: that is this document's failure too.
                try {
                    doc = openPdfDocument(*bytes);
                    if (!doc)
                        error = QStringLiteral("The PDF could not be opened");
                    else if (doc->isLocked())
                        error = QStringLiteral("The PDF is protected by a password");
                    else
                        error = pdfLimitMessage(bytes->size(), doc->pageCount()).value_or(QString());
                } catch (const std::exception& e) {
                    error = QString::fromUtf8(e.what());
                }
            }
            int count = 0;
            if (!error.isEmpty()) {
                doc.reset();
            } else {
                doc->setAntialiasing(true);
                count = doc->pageCount();
            }
            deliverOpen(docGeneration, count, error);
            continue;
        }
        if (!doc)
            continue;
        if (region) {
            if (region->documentGeneration != docGeneration)
                continue;
            {
                // The ticket is checked again just before the costly part, as the region may have
                // been cancelled or replaced since it was taken. The lock ends with this block, so
                // callers never wait for a render.
                QMutexLocker lock(&shared->mutex);
                if (shared->liveRegion != region->ticket)
                    continue;
            }
            const std::optional<PdfDocument::Page> p = doc->page(region->page);
            QImage image;
            if (p) {
                const QSizeF shown = region->rotation == 90 || region->rotation == 270 ? p->size.transposed() : p->size;
                if (shown.width() > 0 && shown.height() > 0) {
                    // PDF points are 1/72 inch, so 72 × pixels / points is the resolution: a page
                    // shown 612 points wide on 1224 pixels renders at 144 dpi. Each axis has its
                    // own value because the pixel sizes were rounded separately.
                    const double xres = 72.0 * region->fullSize.width() / shown.width();
                    const double yres = 72.0 * region->fullSize.height() / shown.height();
                    image = doc->render(region->page, xres, yres, region->region, region->rotation);
                }
            }
            // Sent even when the image is null, so the ticket is always answered once rendering
            // was tried; acceptPage, by contrast, drops null images.
            deliverRegion(region->ticket, std::move(image));
            continue;
        }
        if (page) {
            if (page->documentGeneration != docGeneration)
                continue;
            {
                QMutexLocker lock(&shared->mutex);
                // A zoom or rotation change since the job was taken makes it stale; skipping here
                // saves the whole render.
                if (shared->generation != page->generation)
                    continue;
            }
            const std::optional<PdfDocument::Page> p = doc->page(page->key.page);
            QImage image;
            if (p) {
                const QSizeF shown = page->key.rotation == 90 || page->key.rotation == 270 ? p->size.transposed() : p->size;
                if (shown.width() > 0 && shown.height() > 0 && !page->key.size.isEmpty()) {
                    const double xres = 72.0 * page->key.size.width() / shown.width();
                    const double yres = 72.0 * page->key.size.height() / shown.height();
                    image = doc->render(page->key.page, xres, yres, QRect(QPoint(0, 0), page->key.size),
                                        page->key.rotation);
                }
            }
            // Converted on the worker because Qt's raster painting is fastest from these formats,
            // and the cost would otherwise fall on each paint.
            if (!image.isNull() && image.format() != QImage::Format_ARGB32_Premultiplied
                && image.format() != QImage::Format_RGB32)
                image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            deliverPage(page->generation, page->documentGeneration, page->key, std::move(image));
        }
    }
}

} // namespace bom_pdf_renderer_detail

BomPdfRenderer::BomPdfRenderer(qint64 cacheBytes, double maxDpi, QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>()), m_cache(cacheBytes), m_maxDpi(maxDpi)
{
    qRegisterMetaType<ferrolyn::BomPageImageKey>();
    QPointer<BomPdfRenderer> self(this);
    // Called on the worker, it only posts; the inner lambda runs on the renderer's thread, where
    // the generations and the cache may be read without a lock.
    auto deliverPage = [self](std::uint64_t generation, std::uint64_t docGeneration, BomPageImageKey key, QImage image) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, docGeneration, key, image = std::move(image)]() mutable {
                if (self)
                    self->acceptPage(generation, docGeneration, key, std::move(image));
            },
            Qt::QueuedConnection);
    };
    auto deliverRegion = [self](std::uint64_t ticket, QImage image) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, ticket, image = std::move(image)]() mutable {
                if (self)
                    self->acceptRegion(ticket, std::move(image));
            },
            Qt::QueuedConnection);
    };
    auto deliverOpen = [self](std::uint64_t docGeneration, int count, QString error) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, docGeneration, count, error]() {
                // When two documents are opened in quick succession, the first one's result
                // arrives under generation 1 while the renderer is at 2, and must not set m_open
                // or emit.
                if (!self || docGeneration != self->m_documentGeneration)
                    return;
                self->m_open = error.isEmpty();
                if (error.isEmpty())
                    Q_EMIT self->documentOpened(count);
                else
                    Q_EMIT self->documentFailed(error);
            },
            Qt::QueuedConnection);
    };
    // The thread's function holds its own reference to Shared instead of reaching it through
    // `this`.
    std::shared_ptr<Shared> shared = m_shared;
    m_shared->thread = QThread::create([shared, self, deliverPage, deliverRegion, deliverOpen] {
        bom_pdf_renderer_detail::runRenderWorker(shared, deliverPage, deliverRegion, deliverOpen);
    });
    m_shared->thread->setObjectName(QStringLiteral("bom-pdf-render"));
    m_shared->thread->start(QThread::LowPriority);
}

// Setting `quit` under the mutex means the worker cannot miss the wake between its test and its
// wait. The wait then lasts until the job in hand is done; queued jobs are abandoned.
BomPdfRenderer::~BomPdfRenderer()
{
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->quit = true;
        m_shared->wake.wakeAll();
    }
    m_shared->thread->wait();
    delete m_shared->thread;
}

// Returns at once; documentOpened or documentFailed follows later. Raising both generations makes
// pages of the old document stale, and zeroing both live tickets does the same for its region.
void BomPdfRenderer::openDocument(const QByteArray& bytes)
{
    m_open = false;
    m_cache.clear();
    ++m_documentGeneration;
    ++m_generation;
    // All shared fields change under one lock, so the worker never sees new bytes with old jobs or
    // an old generation.
    QMutexLocker lock(&m_shared->mutex);
    m_shared->pendingBytes = bytes;
    m_shared->documentGeneration = m_documentGeneration;
    m_shared->generation = m_generation;
    m_shared->pages.clear();
    m_shared->region.reset();
    m_shared->liveRegion = 0;
    m_liveRegion = 0;
    m_shared->wake.wakeAll();
}

// The cache and any region request stay. A page already rendering runs to its end, and acceptPage
// then drops it.
void BomPdfRenderer::beginGeneration()
{
    ++m_generation;
    QMutexLocker lock(&m_shared->mutex);
    m_shared->generation = m_generation;
    m_shared->pages.clear();
}

// Only the height is compared with the cap, and the width shrinks by the same ratio. A page of 612
// × 792 points at 300 dpi may be 3300 pixels high, so 3400 × 4400 becomes 2550 × 3300. Unusable
// input gives an empty size, which requestPage ignores.
QSize BomPdfRenderer::pagePixelSize(const QSizeF& layoutSize, double deviceScale, const QSizeF& displayedPoints) const
{
    if (layoutSize.isEmpty() || !(deviceScale > 0) || !(displayedPoints.height() > 0))
        return {};
    double w = layoutSize.width() * deviceScale;
    double h = layoutSize.height() * deviceScale;
    const double capH = displayedPoints.height() / 72.0 * m_maxDpi;
    if (h > capH) {
        w *= capH / h;
        h = capH;
    }
    return QSize(std::max(1, static_cast<int>(std::lround(w))), std::max(1, static_cast<int>(std::lround(h))));
}

QImage BomPdfRenderer::cachedPage(const BomPageImageKey& key)
{
    return m_cache.take(key);
}

QImage BomPdfRenderer::standInPage(int page, int rotation) const
{
    return m_cache.anySize(page, rotation);
}

void BomPdfRenderer::requestPage(const BomPageImageKey& key, int priority)
{
    if (m_cache.contains(key) || key.size.isEmpty())
        return;
    QMutexLocker lock(&m_shared->mutex);
    // The queue holds jobs of the current generation only, since each new generation clears it, so
    // comparing keys is enough. A repeated request just updates the priority.
    for (auto& job : m_shared->pages) {
        if (job.key == key) {
            job.priority = priority;
            return;
        }
    }
    m_shared->pages.push_back({key, priority, m_generation, m_documentGeneration});
    m_shared->wake.wakeAll();
}

// Tickets start at 1, which leaves 0 to mean none. A region already being rendered for an older
// ticket is dropped when it arrives.
std::uint64_t BomPdfRenderer::requestRegion(int page, int rotation, const QSize& fullSize, const QRect& region)
{
    const std::uint64_t ticket = ++m_regionTicket;
    m_liveRegion = ticket;
    QMutexLocker lock(&m_shared->mutex);
    m_shared->region = bom_pdf_renderer_detail::RegionJob{ticket, page, rotation, fullSize, region,
                                                          m_documentGeneration};
    m_shared->liveRegion = ticket;
    m_shared->wake.wakeAll();
    return ticket;
}

void BomPdfRenderer::cancelRegion(std::uint64_t ticket)
{
    // An outdated ticket is ignored, so a late cancel cannot remove a newer request.
    if (ticket == 0 || ticket != m_liveRegion)
        return;
    m_liveRegion = 0;
    QMutexLocker lock(&m_shared->mutex);
    m_shared->liveRegion = 0;
    m_shared->region.reset();
}

// Counts waiting jobs only; the one being rendered has already left the queue.
int BomPdfRenderer::queuedPages() const
{
    QMutexLocker lock(&m_shared->mutex);
    return static_cast<int>(m_shared->pages.size());
}

void BomPdfRenderer::acceptPage(std::uint64_t generation, std::uint64_t documentGeneration, BomPageImageKey key,
                                QImage image)
{
    if (generation != m_generation || documentGeneration != m_documentGeneration || image.isNull())
        return;
    ++m_pagesRendered;
    // Inserted before the signal, so a slot of pageRendered finds the image through cachedPage.
    m_cache.insert(key, std::move(image));
    Q_EMIT pageRendered(key);
}

void BomPdfRenderer::acceptRegion(std::uint64_t ticket, QImage image)
{
    if (ticket != m_liveRegion)
        return;
    // Cleared before the signal, so a slot may ask for the next region without its ticket being
    // overwritten here.
    m_liveRegion = 0;
    Q_EMIT regionRendered(ticket, std::move(image));
}

} // namespace ferrolyn
