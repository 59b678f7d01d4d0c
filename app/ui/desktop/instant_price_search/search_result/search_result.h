#pragma once

// One row of the price search's results: the description on the left, the
// price per unit on the right, a "SELECT ALL LINES" pill on the hovered
// selected row and the domestic-material badge. The row only shows what it is
// given and reports clicks and hover; the results list owns the selection.

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace ferrolyn {

class OdometerPrice;
class ScaleBinding;
class UsaMadeBadge;

struct SearchResultInputs {
    QString description;
    double price = 0;
    // "FT", "PC", "LB", "CWT" or "NTON".
    QString unitLabel;
    int decimals = 2;
    bool selected = false;
    // Every row of the list is selected (the pill's text).
    bool allSelected = false;
    std::function<void()> onTap;
    std::function<void()> onToggleSelectAll;
    std::function<void()> onEditPrice;
    std::function<void(bool hovered)> onHoverChanged;
    bool showUsaBadge = false;
};

// "DESC LINE 1, rest, $1,234.50 per CWT": what assistive technology reads for a row.
QString searchResultSpokenLabel(const QString& description, double price, int decimals, const QString& unitLabel);

namespace search_result_detail {
class PriceGroup;
class SelectAllPill;
} // namespace search_result_detail

class SearchResult : public QWidget {
    Q_OBJECT
public:
    explicit SearchResult(SearchResultInputs inputs, QWidget* parent = nullptr);

    void setInputs(SearchResultInputs inputs);
    const SearchResultInputs& inputs() const { return m_in; }
    bool isHovered() const { return m_hovered; }
    // The pill shows exactly while the row is selected and hovered.
    bool selectAllPillShown() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply();
    void place();
    void setHovered(bool hovered);

    SearchResultInputs m_in;
    bool m_hovered = false;
    QLabel* m_description;
    search_result_detail::PriceGroup* m_price;
    search_result_detail::SelectAllPill* m_pill;
    UsaMadeBadge* m_badge;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
