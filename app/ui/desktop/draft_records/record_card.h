#pragma once

// One draft as a 120-unit card: title, amount, location, weight and date,
// with share (a three-row popover) and delete icons, or a restore icon. The
// painter and the hit areas are shared by the standalone card and the rows
// of the draft list's view.

#include "features/purchase_order/models/share_quote_summary.h"
#include "ui/desktop/chrome/global_search_rules.h"

#include <QCoroTask>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace ferrolyn {

class OverlayEntry;
class ScaleBinding;
class CloseOverlayOnRouteCovered;

inline constexpr double kRecordCardHeight = 120;

struct RecordCardActions {
    std::function<void()> onTap;
    std::function<void()> onDelete;
    bool restoreMode = false;
    bool isRestoring = false;
    std::function<void()> onRestore;
    bool shareEnabled = false;
    std::function<QCoro::Task<void>(QString id)> onBeforeShare;
    std::function<void(const QString& id)> onShare;
    std::function<void(const QString& id)> onExportPdf;
    std::function<void(const QString& id)> onExportExcel;
};

struct RecordCardLook {
    bool selected = false;
    bool multiSelected = false;
    bool hovered = false;
    bool lastInGroup = false;
    // 0..1 slide-in progress of the title and of the meta lines.
    double titleSlide = 1;
    double metaSlide = 1;
    // Icon under the pointer: share, delete or restore.
    enum class Icon { none, share, remove, restore } hoveredIcon = Icon::none;
    // The search category's picture before the title (the search results' cards).
    std::optional<GlobalSearchCategory> category;
};

// Hit areas of the icons in card coordinates (base units times `factor`).
struct RecordCardHitAreas {
    QRectF share;
    QRectF remove;
    QRectF restore;
};
RecordCardHitAreas recordCardHitAreas(const QRectF& card, double factor);
// The icon under `pos` that has an action; none lets the tap reach the card.
RecordCardLook::Icon recordCardIconAt(const QPointF& pos, const QRectF& card, double factor,
                                      const RecordItem& item, const RecordCardActions& actions);
void paintRecordCard(QPainter& p, const QRectF& card, double factor, const RecordItem& item,
                     const RecordCardActions& actions, const RecordCardLook& look);

// The share popover of one card or of the list: a press waits for the host's
// selection, and only the latest press opens its popover once.
class RecordSharePopover : public QObject {
    Q_OBJECT
public:
    explicit RecordSharePopover(QWidget* anchor);
    ~RecordSharePopover() override;

    // A share-icon press at `iconRect` (anchor coordinates): closes an open popover,
    // otherwise awaits onBeforeShare and then opens, unless a newer press came.
    void press(const RecordItem& item, const RecordCardActions& actions, const QRect& iconRect);
    void close();
    bool isOpen() const { return m_entry != nullptr; }
    // The open popover's rows, for tests.
    QWidget* menu() const;
    const QString& openId() const { return m_openId; }

signals:
    void openChanged(bool open);

private:
    QCoro::Task<void> pressBody(RecordItem item, RecordCardActions actions, QRect iconRect, quint64 ticket);
    void open(const RecordItem& item, const RecordCardActions& actions, const QRect& iconRect);

    QPointer<QWidget> m_anchor;
    std::unique_ptr<OverlayEntry> m_entry;
    CloseOverlayOnRouteCovered* m_routeCover = nullptr;
    QString m_openId;
    quint64 m_ticket = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class RecordCard : public QWidget {
    Q_OBJECT
public:
    RecordCard(RecordItem item, RecordCardActions actions, QWidget* parent = nullptr);
    ~RecordCard() override;

    void setItem(RecordItem item);
    void setActions(RecordCardActions actions);
    void setSelected(bool selected, bool multiSelected);
    void setLastInGroup(bool last);
    // Runs the slide-in once per card.
    void setAnimateIn(bool animateIn);

    const RecordItem& item() const { return m_item; }
    RecordSharePopover* sharePopover() const { return m_popover; }
    bool isHovered() const { return m_look.hovered; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    RecordItem m_item;
    RecordCardActions m_actions;
    RecordCardLook m_look;
    bool m_slideStarted = false;
    RecordSharePopover* m_popover = nullptr;
    ScaleBinding* m_scale = nullptr;
};

} // namespace ferrolyn
