/*
 * Paints a select field by hand and opens its choices in a separate popup window below it. The
 * paint code, the size hint and the menu read the same options struct, so the setters store into
 * it and then repaint or close the menu. Mouse and key handlers lead to `openMenu`, a clicked row
 * goes to `pick`, and `pick` closes the menu before it calls the caller back. The popup has no
 * parent and deletes itself after closing, so the field follows it through a guarded pointer.
 */
#include "ui/desktop/admin/frame/admin_field.h"

#include "core/theme/app_tokens.h"
#include "ui/responsive/ui_scale.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace ferrolyn {

namespace admin_field_detail {

// Sizes in base units; they go through the scale helpers where they are used.
constexpr double kFieldHeight = 40;
constexpr double kCompactHeight = 24;
constexpr double kMenuMaxHeight = 264;
constexpr double kMenuRowHeight = 36;

// Shared by the field and its menu rows. The rows ask for the non-compact size, so a compact field
// with text of 12 still opens a menu with text of 14.
TextStyle fieldText(bool compact)
{
    TextStyle s;
    s.pixelSize = compact ? 12 : 14;
    return s;
}

// A menu row: the option cut with an ellipsis; the selected one in the accent
// colour with a check mark; the one under the mouse faintly lit.
class DropdownRowDelegate : public QStyledItemDelegate {
public:
    DropdownRowDelegate(QString selected, double factor, QObject* parent)
        : QStyledItemDelegate(parent), m_selected(std::move(selected)), m_factor(factor)
    {
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const AppTokens& t = AppTokens::dark();
        const QString text = index.data().toString();
        // Rows are matched by text, so options with equal text are all marked. An empty
        // `m_selected` means there is no choice, which keeps an empty option from being marked.
        const bool selected = !m_selected.isEmpty() && text == m_selected;
        p->save();
        if (selected)
            p->fillRect(option.rect, QColor(t.accent.red(), t.accent.green(), t.accent.blue(), 46));
        else if (option.state & QStyle::State_MouseOver)
            p->fillRect(option.rect, QColor(255, 255, 255, 14));
        const int pad = scaledPx(12, m_factor);
        QRect r = option.rect.adjusted(pad, 0, -pad, 0);
        const QFont font = scaledFont(fieldText(false), m_factor);
        p->setFont(font);
        const QFontMetrics fm(font);
        if (selected) {
            p->setPen(t.accent);
            const QString check = QStringLiteral("\u2713");
            const int w = fm.horizontalAdvance(check);
            p->drawText(QRect(r.right() - w, r.top(), w, r.height()), Qt::AlignVCenter, check);
            // The text gives up the check mark's width plus half the padding, so a long option is
            // cut before it reaches the mark.
            r.setRight(r.right() - w - pad / 2);
        } else {
            p->setPen(t.textPrimary);
        }
        p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(text, Qt::ElideRight, r.width()));
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {0, scaledPx(kMenuRowHeight, m_factor)};
    }

private:
    QString m_selected;
    double m_factor;
};

} // namespace admin_field_detail

using namespace admin_field_detail;

AdminDropdownField::AdminDropdownField(AdminDropdownOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("adminDropdownField"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_scale = new ScaleBinding(this, [this] { updateGeometry(); update(); });
}

AdminDropdownField::~AdminDropdownField()
{
    // The menu has no parent to delete it. Its `destroyed` signal is cut off first, so that the
    // repaint handler does not run on a field that is being torn down.
    if (m_menu) {
        disconnect(m_menu, nullptr, this, nullptr);
        delete m_menu.data();
    }
}

QListWidget* AdminDropdownField::menuList() const
{
    return m_menu ? m_menu->findChild<QListWidget*>() : nullptr;
}

void AdminDropdownField::setValue(const std::optional<QString>& value)
{
    m_options.value = value;
    update();
}

void AdminDropdownField::setOptions(const QStringList& options)
{
    m_options.options = options;
    // Rows of an open menu are indexes into the old list, so the menu must go; otherwise `pick`
    // could report a different option from the one clicked.
    closeMenu();
}

void AdminDropdownField::setHasError(bool hasError)
{
    m_options.hasError = hasError;
    update();
}

bool AdminDropdownField::showsHint() const
{
    return !m_options.value || m_options.value->isEmpty();
}

QString AdminDropdownField::shownText() const
{
    return showsHint() ? m_options.hint : *m_options.value;
}

QSize AdminDropdownField::sizeHint() const
{
    // Only a compact field without an outline takes the low height of 24; a compact one with an
    // outline stays at 40.
    const bool small = m_options.compact && !m_options.outlined;
    return {m_scale->px(160), m_scale->px(small ? kCompactHeight : kFieldHeight)};
}

void AdminDropdownField::paintEvent(QPaintEvent*)
{
    const AppTokens& t = AppTokens::dark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = m_scale->pxF(m_options.compact ? 6 : 8);
    if (!m_options.compact)
        p.setBrush(t.inputFill);
    else
        p.setBrush(Qt::NoBrush);
    if (m_options.outlined)
        p.setPen(QPen(m_options.hasError ? t.danger : isOpen() ? t.accent : t.border, 1));
    else
        p.setPen(Qt::NoPen);
    p.drawRoundedRect(box, radius, radius);

    const QColor textColour = m_options.compact ? QColor(0x1A, 0x1A, 0x1F) : t.textPrimary;
    const int pad = m_options.outlined ? m_scale->px(12) : m_scale->px(4);
    const int arrowWidth = m_scale->px(16);
    // At factor 1 an outlined field 160 wide leaves 160 - 12 - (12 + 16) = 120 for the text.
    QRect textRect = rect().adjusted(pad, 0, -pad - arrowWidth, 0);
    const QFont font = m_scale->font(fieldText(m_options.compact));
    p.setFont(font);
    QColor c = textColour;
    if (showsHint())
        c.setAlphaF(0.5);
    p.setPen(c);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font).elidedText(shownText(), Qt::ElideRight, textRect.width()));
    // The arrow points up while the menu is open.
    const QPointF centre(width() - pad - arrowWidth / 2.0, height() / 2.0);
    const double a = m_scale->pxF(4);
    QPainterPath arrow;
    if (isOpen()) {
        arrow.moveTo(centre.x() - a, centre.y() + a / 2);
        arrow.lineTo(centre.x(), centre.y() - a / 2);
        arrow.lineTo(centre.x() + a, centre.y() + a / 2);
    } else {
        arrow.moveTo(centre.x() - a, centre.y() - a / 2);
        arrow.lineTo(centre.x(), centre.y() + a / 2);
        arrow.lineTo(centre.x() + a, centre.y() - a / 2);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(m_options.compact ? textColour : t.textMuted, m_scale->pxF(1.5)));
    p.drawPath(arrow);
}

void AdminDropdownField::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (isOpen())
        closeMenu();
    else
        openMenu();
}

void AdminDropdownField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openMenu();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AdminDropdownField::openMenu()
{
    if (isOpen())
        return;
    const AppTokens& t = AppTokens::dark();
    const double f = m_scale->factor();
    // Not a child of the field: a closed menu is deleted later on its own.
    auto* menu = new QFrame(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    UiScale::setScaleSource(menu, this);
    menu->setObjectName(QStringLiteral("adminDropdownMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("#adminDropdownMenu{background:%1;border:1px solid %2;border-radius:8px;}"
                                       "QListWidget{background:transparent;border:none;outline:none;}")
                            .arg(t.surface.name(), t.border.name()));
    auto* layout = new QVBoxLayout(menu);
    layout->setContentsMargins(1, 1, 1, 1);
    auto* list = new QListWidget(menu);
    // Lets the list see the mouse move with no button held, which the hover tint of the rows
    // relies on.
    list->setMouseTracking(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setItemDelegate(new DropdownRowDelegate(showsHint() ? QString() : *m_options.value, f, list));
    list->addItems(m_options.options);
    list->viewport()->setCursor(Qt::PointingHandCursor);
    connect(list, &QListWidget::clicked, this, [this](const QModelIndex& index) { pick(index.row()); });
    layout->addWidget(list);
    const int width = std::max(this->width(), m_options.menuMinWidth ? scaledPx(*m_options.menuMinWidth, f) : 0);
    const int rows = int(m_options.options.size());
    // The 2 covers the layout's margins of 1 above and below. At factor 1 seven rows need 7 * 36 +
    // 2 = 254 and fit; eight need 290 and are held to 264, so the list scrolls. An empty list
    // gives 2, which the next line raises to 8.
    const int height = std::min(scaledPx(kMenuMaxHeight, f), rows * scaledPx(kMenuRowHeight, f) + 2);
    menu->setFixedSize(width, std::max(height, scaledPx(8, f)));
    menu->move(mapToGlobal(QPoint(0, this->height() + scaledPx(4, f))));
    // Qt can close the popup by itself on a click outside, without passing through `closeMenu`;
    // this repaint then turns the arrow down again.
    connect(menu, &QObject::destroyed, this, [this] { update(); });
    m_menu = menu;
    menu->show();
    update();
}

void AdminDropdownField::closeMenu()
{
    // `close` hides the menu at once and the deletion follows later, so `isOpen` is already false
    // when the repaint below runs.
    if (m_menu)
        m_menu->close();
    update();
}

void AdminDropdownField::pick(int row)
{
    if (row < 0 || row >= m_options.options.size())
        return;
    // A copy, because the callback may replace the options through `setOptions`. Closing first
    // means the caller's code runs with no menu open.
    const QString option = m_options.options[row];
    closeMenu();
    if (m_options.onChanged)
        m_options.onChanged(option);
}

} // namespace ferrolyn
