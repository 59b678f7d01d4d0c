#include "ui/shared/blur.h"

#include <QHashFunctions>
#include <QMutex>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <vector>

namespace ferrolyn {

void boxWidthsForSigma(double sigma, int widths[3])
{
    // Ideal width w with n = 3 passes: sigma^2 = n (w^2 - 1) / 12.
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double m = (12.0 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9.0) / (-4.0 * lower - 4.0);
    const int mRounded = static_cast<int>(std::lround(m));
    for (int i = 0; i < 3; ++i)
        widths[i] = i < mRounded ? lower : upper;
}

namespace {

// One box pass of radius r along `count` steps `stride` bytes apart, over
// `lanes` adjacent bytes at each step (the four channels of a pixel, or a
// whole row of them); `sums` holds `lanes` ints. `src` and `dst` do not overlap.
void boxPass(const quint8* src, quint8* dst, int count, qsizetype stride, int lanes, int r, BlurEdges edges, int* sums)
{
    const int width = 2 * r + 1;
    const bool clamp = edges == BlurEdges::Clamp;
    const quint8* first = src;
    const quint8* last = src + (count - 1) * stride;
    std::fill(sums, sums + lanes, 0);
    for (int i = -r; i <= r; ++i) {
        // Outside the image: transparent, or the edge repeated.
        const quint8* p = i < 0 ? (clamp ? first : nullptr) : i >= count ? (clamp ? last : nullptr) : src + i * stride;
        if (p)
            for (int c = 0; c < lanes; ++c)
                sums[c] += p[c];
    }
    const int half = width / 2;
    for (int i = 0; i < count; ++i) {
        quint8* out = dst + i * stride;
        const int next = i + r + 1;
        const int gone = i - r;
        const quint8* in = next < count ? src + next * stride : clamp ? last : nullptr;
        const quint8* left = gone >= 0 ? src + gone * stride : clamp ? first : nullptr;
        if (in && left) {
            for (int c = 0; c < lanes; ++c) {
                const int sum = sums[c];
                out[c] = static_cast<quint8>((sum + half) / width);
                sums[c] = sum + in[c] - left[c];
            }
            continue;
        }
        for (int c = 0; c < lanes; ++c)
            out[c] = static_cast<quint8>((sums[c] + half) / width);
        if (in)
            for (int c = 0; c < lanes; ++c)
                sums[c] += in[c];
        if (left)
            for (int c = 0; c < lanes; ++c)
                sums[c] -= left[c];
    }
}

void blurInPlace(QImage& image, double sigma, BlurEdges edges)
{
    int widths[3];
    boxWidthsForSigma(sigma, widths);
    const int w = image.width();
    const int h = image.height();
    const qsizetype bpl = image.bytesPerLine();
    quint8* bits = image.bits();
    std::vector<quint8> line(static_cast<size_t>(w) * 4);
    std::vector<quint8> copy(static_cast<size_t>(bpl) * h);
    std::vector<int> sums(line.size());

    for (int pass = 0; pass < 3; ++pass) {
        const int r = (widths[pass] - 1) / 2;
        if (r <= 0)
            continue;
        for (int y = 0; y < h; ++y) {
            quint8* row = bits + y * bpl;
            std::copy(row, row + line.size(), line.begin());
            boxPass(line.data(), row, w, 4, 4, r, edges, sums.data());
        }
        // Down the columns, all of a row's bytes at each step.
        std::copy(bits, bits + copy.size(), copy.begin());
        boxPass(copy.data(), bits, h, bpl, w * 4, r, edges, sums.data());
    }
}

// The last blurs, each with the pixels it started from: painters that blur
// the same shape at every paint (glows, inner shadows, a caret blinking over
// them) get the earlier result back. Pixels are compared in full, so a hit is
// always the same result.
class BlurCache {
public:
    static constexpr qsizetype kMaxEntryBytes = 4 * 1024 * 1024;
    static constexpr qsizetype kMaxTotalBytes = 16 * 1024 * 1024;

    static bool cacheable(const QImage& image) { return image.sizeInBytes() <= kMaxEntryBytes; }

    struct Key {
        QSize size;
        qsizetype bytesPerLine;
        qreal devicePixelRatio;
        double sigma;
        BlurEdges edges;
        size_t hash;
        bool operator==(const Key&) const = default;
    };

    static Key keyOf(const QImage& image, double sigma, BlurEdges edges)
    {
        return {image.size(), image.bytesPerLine(), image.devicePixelRatio(), sigma, edges,
                qHashBits(image.constBits(), static_cast<size_t>(image.sizeInBytes()))};
    }

    // Replaces `image` with the result of an earlier blur of the same pixels.
    bool find(const Key& key, QImage& image)
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (!(it->key == key) || std::memcmp(it->source.constBits(), image.constBits(), image.sizeInBytes()) != 0)
                continue;
            m_entries.splice(m_entries.begin(), m_entries, it);
            image = it->result;
            return true;
        }
        return false;
    }

    void add(const Key& key, const QImage& source, const QImage& result)
    {
        Entry entry{key, source, result};
        QMutexLocker lock(&m_mutex);
        m_bytes += source.sizeInBytes() + result.sizeInBytes();
        m_entries.push_front(std::move(entry));
        while (m_bytes > kMaxTotalBytes && !m_entries.empty()) {
            m_bytes -= m_entries.back().source.sizeInBytes() + m_entries.back().result.sizeInBytes();
            m_entries.pop_back();
        }
    }

private:
    struct Entry {
        Key key;
        QImage source;
        QImage result;
    };
    QMutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    qsizetype m_bytes = 0;
};

BlurCache& blurCache()
{
    static BlurCache cache;
    return cache;
}

// False when there is nothing to blur; else `image` is premultiplied ARGB32.
bool readyToBlur(QImage& image, double sigma)
{
    if (!(sigma > 0) || image.isNull())
        return false;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return true;
}

} // namespace

void gaussianBlur(QImage& image, double sigma, BlurEdges edges)
{
    if (!readyToBlur(image, sigma))
        return;
    if (!BlurCache::cacheable(image)) {
        blurInPlace(image, sigma, edges);
        return;
    }
    const BlurCache::Key key = BlurCache::keyOf(image, sigma, edges);
    if (blurCache().find(key, image))
        return;
    // The copy keeps the pixels it started from; the blur writes a copy of its own.
    const QImage source = image;
    blurInPlace(image, sigma, edges);
    blurCache().add(key, source, image);
}

void gaussianBlurUncached(QImage& image, double sigma, BlurEdges edges)
{
    if (readyToBlur(image, sigma))
        blurInPlace(image, sigma, edges);
}

QImage grabBlurred(QWidget* source, const QRect& rect, double sigma)
{
    if (!source)
        return {};
    const QRect area = rect.isNull() ? source->rect() : rect;
    QImage image = source->grab(area).toImage();
    if (image.isNull())
        return image;
    double pixelSigma = sigma * image.devicePixelRatio();
    if (pixelSigma >= 2 && image.width() >= 4 && image.height() >= 4) {
        // Half the size, half the sigma: the same look for a quarter of the work.
        image = image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        pixelSigma /= 2;
    }
    // A backdrop is grabbed once per show: it bypasses the cache of painted blurs.
    if (readyToBlur(image, pixelSigma))
        blurInPlace(image, pixelSigma, BlurEdges::Clamp);
    image.setDevicePixelRatio(1);
    return image;
}

} // namespace ferrolyn
