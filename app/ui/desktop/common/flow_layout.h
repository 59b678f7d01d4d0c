#pragma once

// Lays its items out left to right at their size hints, going on to a new
// line when the width runs out. An item of a widget hidden on purpose takes no
// room; a widget not shown yet still counts (its item reports no size until
// it is shown).

#include <QLayout>
#include <QList>

namespace ferrolyn {

class FlowLayout : public QLayout {
public:
    struct Options {
        int spacing = 0;
        // With height-for-width the parent's layout gives it the height its
        // width needs; without, the owner fixes the height and the size hint
        // is the current width (or `widthBeforeLayout` before the first
        // layout) by the height it needs.
        bool heightForWidth = true;
        int widthBeforeLayout = 400;
    };
    FlowLayout(QWidget* parent, Options options);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return m_options.heightForWidth; }
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override;
    // The largest item: each keeps its whole size.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int place(const QRect& rect, bool apply) const;

    Options m_options;
    QList<QLayoutItem*> m_items;
};

} // namespace ferrolyn
