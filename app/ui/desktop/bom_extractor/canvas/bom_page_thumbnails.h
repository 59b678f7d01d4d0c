#pragma once

// The sidebar's column of page thumbnails: each page small, with its number
// and the outlines of its boxes (and the grid when shown), under a dimmed,
// dash-outlined rectangle marking what the canvas shows. A press or drag in
// the column scrolls the canvas there; the wheel scrolls the column, which
// has its own bar beside it. Pages render lazily, at low resolution, on a
// worker thread of its own.

#include "core/providers/provider.h"

#include <QWidget>

#include <memory>

namespace ferrolyn {

class BomThumbnailColumn;

class BomPageThumbnails : public QWidget {
    Q_OBJECT
public:
    explicit BomPageThumbnails(ProviderContainer& container, QWidget* parent = nullptr);
    ~BomPageThumbnails() override;

    enum class Shown { loading, opening, failed, pages };
    Shown shown() const { return m_shown; }
    BomThumbnailColumn* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Watch;
    void refresh();

    ProviderContainer& m_container;
    std::unique_ptr<Watch> m_watch;
    BomThumbnailColumn* m_column = nullptr;
    Shown m_shown = Shown::loading;
    QByteArray m_documentBytes;
};

} // namespace ferrolyn
