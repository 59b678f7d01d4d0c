#include "ui/desktop/bom_extractor/parts/bom_canvas_slot.h"

#include "features/bom_pdf_extractor/controllers/bom_extraction_controller.h"
#include "ui/responsive/ui_scale.h"

#include <QPainter>
#include <QPointer>

namespace ferrolyn {

namespace bom_canvas_slot_detail {

// The load state of the upload until the page canvas is in place.
class LoadState : public QWidget {
public:
    LoadState(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(&container)
    {
        setObjectName(QStringLiteral("bomCanvasLoadState"));
        follow();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x2A, 0x2B, 0x31));
        if (!m_container)
            return;
        const BomExtractionState& state = m_container->read(bomExtractionProvider).state();
        const BomLoadProgress progress = m_container->read(bomLoadProgressProvider).state();
        QString text;
        if (state.isLoading())
            text = progress.pageCount > 0
                       ? QStringLiteral("Reading page %1 of %2…").arg(progress.pagesRead).arg(progress.pageCount)
                       : QStringLiteral("Opening the PDF…");
        else if (state.hasError())
            text = state.errorMessage;
        else if (const BomUploadModel* model = state.loaded())
            text = QStringLiteral("%1 · %2 pages").arg(model->fileName).arg(model->pageCount);
        else
            text = QStringLiteral("Upload a BOM to start.");
        QFont font = p.font();
        font.setPixelSize(int(14 * UiScale::of(this)));
        p.setFont(font);
        p.setPen(QColor(0xC2, 0xC2, 0xC2));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text);
    }

private:
    void follow()
    {
        if (!m_container)
            return;
        auto& extraction = m_container->read(bomExtractionProvider);
        auto& progress = m_container->read(bomLoadProgressProvider);
        connect(&extraction, &NotifierBase::changed, this, qOverload<>(&QWidget::update));
        connect(&progress, &NotifierBase::changed, this, qOverload<>(&QWidget::update));
        // The module reset replaces the holders.
        connect(&extraction, &QObject::destroyed, this, [this] { QMetaObject::invokeMethod(this, [this] { follow(); update(); }, Qt::QueuedConnection); });
    }

    QPointer<ProviderContainer> m_container;
};

} // namespace bom_canvas_slot_detail

QWidget* createBomCanvasSlot(ProviderContainer& container, QWidget* parent)
{
    return new bom_canvas_slot_detail::LoadState(container, parent);
}

QWidget* createBomThumbnailsSlot(ProviderContainer&, QWidget* parent)
{
    auto* empty = new QWidget(parent);
    empty->setObjectName(QStringLiteral("bomThumbnailsSlot"));
    return empty;
}

} // namespace ferrolyn
