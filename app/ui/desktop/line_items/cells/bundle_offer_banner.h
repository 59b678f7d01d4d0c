#pragma once

// The bundle-quantity offer under a line's quantity group: the collapsed slab
// "BUNDLE QTY OFFER AVAILABLE" whose "show" opens the offer (quantity, unit
// price, extended price and the accept button) over the row, and the slab
// "BUNDLE QTY OFFER ACCEPTED" with its "undo".

#include "features/purchase_order/models/create_po_line.h"
#include "ui/responsive/ui_scale.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

namespace ferrolyn {

class CloseOverlayOnRouteCovered;
class OverlayEntry;

// A lower-case action word ("show", "hide", "undo"), yellow while hovered.
class BundleQtyOfferAction : public QWidget {
    Q_OBJECT
public:
    BundleQtyOfferAction(QString text, QString accessibleLabel, std::function<void()> onTap, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    bool isHovered() const { return m_hovered; }
    QColor textColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_text;
    std::function<void()> m_onTap;
    bool m_hovered = false;
    ScaleBinding* m_scale;
};

// "Update Qty with Bundle Discount": faint with grey text, yellow with black text while hovered.
class BundleQtyOfferAcceptButton : public QWidget {
    Q_OBJECT
public:
    explicit BundleQtyOfferAcceptButton(std::function<void()> onAccept, QWidget* parent = nullptr);
    bool isHovered() const { return m_hovered; }
    QColor backgroundColor() const;
    QColor textColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onAccept;
    bool m_hovered = false;
    ScaleBinding* m_scale;
};

// The offer's figures in the open slab.
struct BundleQtyOfferFigures {
    QString quantity;      // "24 PC"
    QString unitPrice;     // "12.50 LB"
    QString extendedPrice; // "1,234.00"
};
BundleQtyOfferFigures bundleQtyOfferFigures(const BundleQtyOffer& offer, const QString& pricingUnit,
                                            const QSet<QString>& fourDecimalUnits);

// The rounded slab: title at the left, the action at the right; with a body it
// is opaque over the offer picture with an inner shadow, else translucent.
class BundleQtyOfferSlab : public QWidget {
    Q_OBJECT
public:
    BundleQtyOfferSlab(QString title, QColor titleColor, BundleQtyOfferAction* action, QWidget* body = nullptr,
                       std::optional<QColor> expandedTitleColor = std::nullopt, QWidget* parent = nullptr);
    QString title() const { return m_title; }
    QColor effectiveTitleColor() const;
    BundleQtyOfferAction* action() const { return m_action; }
    QWidget* body() const { return m_body; }
    bool isExpanded() const { return m_body != nullptr; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();

    QString m_title;
    QColor m_titleColor;
    std::optional<QColor> m_expandedTitleColor;
    BundleQtyOfferAction* m_action;
    QWidget* m_body;
    ScaleBinding* m_scale;
};

struct BundleQtyOfferBannerInputs {
    BundleQtyOffer offer;
    QString pricingUnit = QStringLiteral("PC");
    std::function<void()> onAccept;
    QSet<QString> fourDecimalUnits;
};

class BundleQtyOfferBanner : public QWidget {
    Q_OBJECT
public:
    explicit BundleQtyOfferBanner(BundleQtyOfferBannerInputs inputs, QWidget* parent = nullptr);
    ~BundleQtyOfferBanner() override;

    // The open offer follows new inputs after the frame.
    void setInputs(BundleQtyOfferBannerInputs inputs);
    const BundleQtyOfferBannerInputs& inputs() const { return m_in; }

    void toggle();
    void open();
    void close();
    bool isOpen() const { return m_isOpen; }
    BundleQtyOfferSlab* collapsedSlab() const { return m_slab; }
    // The open slab in the overlay, while open.
    BundleQtyOfferSlab* expandedSlab() const { return m_expanded; }
    BundleQtyOfferAcceptButton* acceptButton() const { return m_accept; }

    QSize sizeHint() const override;

signals:
    void openChanged(bool open);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    BundleQtyOfferSlab* buildSlab(bool expanded);
    void placeExpanded();
    void rebuildExpanded();

    BundleQtyOfferBannerInputs m_in;
    BundleQtyOfferSlab* m_slab;
    bool m_isOpen = false;
    QPointer<OverlayEntry> m_entry;
    QPointer<BundleQtyOfferSlab> m_expanded;
    QPointer<BundleQtyOfferAcceptButton> m_accept;
    CloseOverlayOnRouteCovered* m_routeClose;
    ScaleBinding* m_scale;
};

// "BUNDLE QTY OFFER ACCEPTED" with "undo".
class BundleQtyOfferAcceptedBanner : public QWidget {
    Q_OBJECT
public:
    explicit BundleQtyOfferAcceptedBanner(std::function<void()> onUndo, QWidget* parent = nullptr);
    void setOnUndo(std::function<void()> onUndo);
    BundleQtyOfferSlab* slab() const { return m_slab; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void()> m_onUndo;
    BundleQtyOfferSlab* m_slab;
};

} // namespace ferrolyn
