#pragma once

// The extractor's page canvas: the loading and failure cards, and the PDF's
// pages one below the other at the zoom and rotation of `bomCanvasProvider`,
// each with its drawing overlay, the magnifier and thin scroll bars over the
// right and bottom edges. The wheel scrolls, Ctrl or Meta + wheel zooms; a
// drag never scrolls (it draws or edits a box). Zoom and rotation are read
// from the canvas state: change them through `BomCanvasNotifier` (zoomIn,
// zoomOut, applyRotation). The scroll offsets live in the canvas's scroll
// controllers (`bomCanvasScrollControllerProvider` and its horizontal twin).

#include "core/providers/provider.h"

#include <QWidget>

#include <memory>

namespace ferrolyn {

class BomPagesArea;
class BomPdfRenderer;

struct BomLoadProgress;

// "3 of 100 pages read"; empty before the page count is known.
QString bomLoadProgressText(const BomLoadProgress& progress);

class BomCanvasView : public QWidget {
    Q_OBJECT
public:
    explicit BomCanvasView(ProviderContainer& container, QWidget* parent = nullptr);
    ~BomCanvasView() override;

    enum class Shown { loading, loadFailed, opening, renderFailed, pages };
    Shown shown() const { return m_shown; }
    // The card's text when a failure is shown.
    QString messageText() const { return m_message; }
    // The loading card's text: "Loading PDF…", and below it the pages read
    // so far once the reader reports them; empty when no load is shown.
    QString loadingText() const;
    // True while a busy layer (reload or rotation) covers the pages.
    bool busy() const;

    // The scrolling pages (present once a document is loaded).
    BomPagesArea* pagesArea() const { return m_area; }
    BomPdfRenderer* renderer() const { return m_renderer.get(); }

Q_SIGNALS:
    // The visible part moved or changed size (scroll, zoom, rotation, resize).
    void viewportChanged();
    // A page image was painted from a finished render for the first time since the load.
    void firstPageShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Watch;
    void refresh();
    void showDocument(const QByteArray& bytes, const QString& fileName);

    ProviderContainer& m_container;
    std::unique_ptr<Watch> m_watch;
    std::unique_ptr<BomPdfRenderer> m_renderer;
    BomPagesArea* m_area = nullptr;
    QWidget* m_busyLayer = nullptr;
    Shown m_shown = Shown::loading;
    QString m_message;
    QByteArray m_documentBytes;
};

} // namespace ferrolyn
