#pragma once

// Renders PDF pages off the UI thread. The worker thread opens its own
// poppler document from the bytes (a document is never shared between
// threads) and renders queued pages, nearest-first, into a cache bounded by
// bytes (least recently used go first), and single page regions for the
// magnifier. Results come back to the UI thread by queued signal, tagged
// with the generation they were asked under; a result of an older
// generation (zoom or rotation changed meanwhile) is dropped.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <list>
#include <memory>

namespace ferrolyn {

// What one page render is cached under.
struct BomPageImageKey {
    int page = 0;
    int rotation = 0; // view rotation, 0/90/180/270
    QSize size;       // pixels
    bool operator==(const BomPageImageKey&) const = default;
};
size_t qHash(const BomPageImageKey& key, size_t seed = 0);

// Page images by key, bounded by their bytes; the least recently used go first.
class BomPageImageCache {
public:
    explicit BomPageImageCache(qint64 maxBytes) : m_maxBytes(maxBytes) {}
    // The image, marked as just used; null when absent.
    QImage take(const BomPageImageKey& key);
    bool contains(const BomPageImageKey& key) const { return m_index.contains(key); }
    // The most recently used image of the page at `rotation`, any size.
    QImage anySize(int page, int rotation) const;
    void insert(const BomPageImageKey& key, QImage image);
    void clear();
    qint64 bytes() const { return m_bytes; }
    qint64 maxBytes() const { return m_maxBytes; }
    int count() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry {
        BomPageImageKey key;
        QImage image;
    };
    void evict();
    qint64 m_maxBytes;
    qint64 m_bytes = 0;
    std::list<Entry> m_entries; // most recent first
    QHash<BomPageImageKey, std::list<Entry>::iterator> m_index;
};

class BomPdfRenderer : public QObject {
    Q_OBJECT
public:
    // `maxDpi` caps every page render (300 on the canvas, 96 for thumbnails).
    BomPdfRenderer(qint64 cacheBytes, double maxDpi, QObject* parent = nullptr);
    ~BomPdfRenderer() override;

    // Opens `bytes` on the worker; drops every queued render and the cache.
    void openDocument(const QByteArray& bytes);
    bool isOpen() const { return m_open; }

    // Drops queued page renders and makes results asked before now stale.
    void beginGeneration();
    std::uint64_t generation() const { return m_generation; }

    // The page's pixel size for a layout size at a device scale, kept under
    // the dpi cap for a page of `displayedPoints`.
    QSize pagePixelSize(const QSizeF& layoutSize, double deviceScale, const QSizeF& displayedPoints) const;

    // The cached image at exactly this size (marked as used), else null.
    QImage cachedPage(const BomPageImageKey& key);
    // Any cached size of the page at `rotation`, to stand in while the right one renders.
    QImage standInPage(int page, int rotation) const;
    // Queues a render unless cached or queued; lower `priority` renders first.
    void requestPage(const BomPageImageKey& key, int priority);

    // Renders `region` of the page image of `fullSize`; a newer region
    // request replaces a queued one. Gives a ticket for `regionRendered`.
    std::uint64_t requestRegion(int page, int rotation, const QSize& fullSize, const QRect& region);
    void cancelRegion(std::uint64_t ticket);

    const BomPageImageCache& cache() const { return m_cache; }
    // Page renders received (for tests and benchmarks).
    int pagesRendered() const { return m_pagesRendered; }
    int queuedPages() const;

    // What the UI thread and the worker share (behind a mutex).
    struct Shared;

Q_SIGNALS:
    void documentOpened(int pageCount);
    void documentFailed(QString message);
    void pageRendered(ferrolyn::BomPageImageKey key);
    void regionRendered(std::uint64_t ticket, QImage image);

private:
    void acceptPage(std::uint64_t generation, std::uint64_t documentGeneration, BomPageImageKey key, QImage image);
    void acceptRegion(std::uint64_t ticket, QImage image);

    std::shared_ptr<Shared> m_shared;
    BomPageImageCache m_cache;
    double m_maxDpi;
    std::uint64_t m_generation = 1;
    std::uint64_t m_documentGeneration = 0;
    std::uint64_t m_regionTicket = 0;
    std::uint64_t m_liveRegion = 0;
    bool m_open = false;
    int m_pagesRendered = 0;
};

} // namespace ferrolyn

Q_DECLARE_METATYPE(ferrolyn::BomPageImageKey)
