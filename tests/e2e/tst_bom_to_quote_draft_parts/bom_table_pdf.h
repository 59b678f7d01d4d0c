#pragma once

// Bills of materials written from a table of cells with QPdfWriter, in the
// forms buyers send: typed, typed on a page turned by its /Rotate entry, and
// scanned (the same table, but only as the pixels of a picture).

#include "features/bom_pdf_extractor/models/bom_box.h"

#include <QBuffer>
#include <QImage>
#include <QList>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

namespace ferrolyn::test {

inline constexpr double kBillPageW = 612;
inline constexpr double kBillPageH = 792;

// One cell: its left edge and baseline in points from the top-left corner of
// the page as displayed.
struct BillCell {
    double x;
    double y;
    QString text;
};

enum class BillForm { typed, scanned };

namespace bill_detail {

inline void drawCells(QPainter& painter, const QList<BillCell>& cells, int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (const BillCell& c : cells)
        painter.drawText(QPointF(c.x, c.y), c.text);
}

// Displayed point to the page's own point, for a page whose /Rotate is `rotation`.
inline QTransform displayedToOwn(int rotation)
{
    switch (rotation) {
    case 90: return QTransform(0, -1, 1, 0, 0, kBillPageH);
    case 180: return QTransform(-1, 0, 0, -1, kBillPageW, kBillPageH);
    case 270: return QTransform(0, 1, -1, 0, kBillPageW, 0);
    default: return QTransform();
    }
}

} // namespace bill_detail

// A one-page bill. With `rotation` the page box stays portrait and the cells
// are drawn turned, so that they read upright once the page's /Rotate entry
// is applied, as a PDF viewer shows the page.
inline QByteArray billTablePdf(const QList<BillCell>& cells, BillForm form = BillForm::typed, int rotation = 0)
{
    const bool turned = rotation == 90 || rotation == 270;
    const QSizeF shown = turned ? QSizeF(kBillPageH, kBillPageW) : QSizeF(kBillPageW, kBillPageH);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(kBillPageW, kBillPageH), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.setTransform(bill_detail::displayedToOwn(rotation));
        if (form == BillForm::typed) {
            bill_detail::drawCells(painter, cells, 10);
        } else {
            // Three pixels per point, as a 216 dpi scanner gives.
            constexpr int kScale = 3;
            QImage picture((shown * kScale).toSize(), QImage::Format_RGB32);
            picture.fill(Qt::white);
            {
                QPainter paint(&picture);
                paint.scale(kScale, kScale);
                bill_detail::drawCells(paint, cells, 12);
            }
            painter.drawImage(QRectF(QPointF(0, 0), shown), picture);
        }
    }
    QByteArray pdf = buffer.data();
    if (rotation) {
        // Qt cannot rotate the page box: the page dictionary gets its /Rotate
        // entry here, and the PDF readers rebuild the cross-reference table this shifts.
        const QByteArray key = "/Type /Page\n";
        pdf.insert(pdf.indexOf(key) + key.size(), "/Rotate " + QByteArray::number(rotation) + "\n");
    }
    return pdf;
}

// A box on the page as displayed, from points measured from its top-left corner.
inline NormalizedRect shownBillBox(double left, double top, double right, double bottom, int rotation = 0)
{
    const bool turned = rotation == 90 || rotation == 270;
    const double w = turned ? kBillPageH : kBillPageW;
    const double h = turned ? kBillPageW : kBillPageH;
    return {left / w, top / h, (right - left) / w, (bottom - top) / h};
}

} // namespace ferrolyn::test
