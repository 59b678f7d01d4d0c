#include "ui/desktop/notifications/in_app_notification_panel.h"

#include "core/theme/app_theme.h"
#include "ui/desktop/common/overlay_panel_toggle.h"
#include "ui/desktop/notifications/notification_widgets_common.h"

#include <QEnterEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace ferrolyn {

namespace {

constexpr double kPanelWidth = 400;
constexpr double kRowHeight = 60;
constexpr double kDot = 8;
constexpr double kDotGap = 4;
constexpr double kCloseIcon = 16;

const QColor kUnreadDot(0xFF16B9FF);
const QColor kPanelColor(0xFF222329);
const QColor kTimeColor(0xFF71737F);
const QColor kInk(0xFF0F0F14);
const QColor kCloseIdle(0xFF9B9EAC);

TextStyle timeStyle() { return TextStyle{QStringLiteral("Inter"), 10, 400, 0.7, 1.0, kTimeColor}; }
TextStyle titleStyle() { return TextStyle{QStringLiteral("Inter"), 12, 700, 0.7, 1.0, kInk}; }
TextStyle bodyStyle() { return TextStyle{QStringLiteral("Inter"), 12, 300, 0.48, 1.3, kInk}; }

class RowCloseIcon : public HoverTapWidget {
public:
    RowCloseIcon(std::function<void()> onTap, QWidget* parent) : HoverTapWidget(std::move(onTap), parent)
    {
        setObjectName(QStringLiteral("notificationRowClose"));
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintCloseCross(p, QRectF(rect()), isHovered() ? QColor(Qt::black) : kCloseIdle, qMax(1.0, width() / 10.0));
    }
};

// Lays out "title body" in at most two lines of `width`, the last one elided.
struct ParagraphLayout {
    QStringList lines;
    qreal height = 0;
};

ParagraphLayout layoutParagraph(const QString& title, const QString& body, const QFont& titleFont,
                                const QFont& bodyFont, qreal width)
{
    ParagraphLayout out;
    const QString text = title + QLatin1Char(' ') + body;
    QTextLayout layout(text, bodyFont);
    QTextCharFormat bold;
    bold.setFont(titleFont);
    layout.setFormats({QTextLayout::FormatRange{0, static_cast<int>(title.size()) + 1, bold}});
    layout.beginLayout();
    int consumed = 0;
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        out.height += line.height();
        const QString part = text.mid(line.textStart(), line.textLength());
        consumed = line.textStart() + line.textLength();
        out.lines.push_back(part);
    }
    layout.endLayout();
    if (consumed < text.size() && !out.lines.isEmpty()) {
        const QFontMetricsF fm(bodyFont);
        out.lines.last() = fm.elidedText(out.lines.last() + text.mid(consumed), Qt::ElideRight, width);
    }
    for (auto& line : out.lines)
        line = line.trimmed();
    return out;
}

void styleScrollBar(QScrollArea* area, double factor)
{
    const int thickness = scaledPx(4, factor);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical{background:transparent;border:none;width:%1px;margin:0;}"
                       "QScrollBar::handle:vertical{background:#0F0F14;border-radius:%2px;min-height:20px;}"
                       "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
                       "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}")
            .arg(thickness)
            .arg(thickness / 2.0));
}

} // namespace

// ---- row ----

InAppNotificationRow::InAppNotificationRow(ProviderContainer& container, InAppNotification notification,
                                           bool isUnread, QWidget* parent)
    : QWidget(parent), m_container(&container), m_notification(std::move(notification)), m_unread(isUnread)
{
    setObjectName(QStringLiteral("notificationRow"));
    setCursor(Qt::PointingHandCursor);
    m_close = new RowCloseIcon(
        [this] {
            if (!m_container)
                return;
            auto* list = &m_container->read(inAppNotificationListProvider);
            launchDetached(QStringLiteral("in-app notification clear"), ignoreResult(list->clearOne(m_notification.notificationId)));
        },
        this);
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
}

void InAppNotificationRow::applyScale()
{
    setFixedHeight(m_scale->px(kRowHeight));
    const int icon = m_scale->px(kCloseIcon);
    m_close->setFixedSize(icon, icon);
    resizeEvent(nullptr);
    update();
}

QRectF InAppNotificationRow::cardRect() const
{
    const qreal left = m_scale->pxF(kDot + kDotGap);
    return QRectF(left, 0, width() - left, height());
}

QRectF InAppNotificationRow::paragraphRect() const
{
    const QRectF card = cardRect().adjusted(m_scale->pxF(8), m_scale->pxF(8), -m_scale->pxF(8), -m_scale->pxF(10));
    const qreal labelHeight = QFontMetricsF(m_scale->font(timeStyle())).height();
    const qreal right = m_scale->pxF(15) + m_scale->pxF(kCloseIcon);
    return QRectF(card.left(), card.top() + labelHeight, card.width() - right, card.height() - labelHeight);
}

void InAppNotificationRow::resizeEvent(QResizeEvent*)
{
    const QRectF para = paragraphRect();
    m_close->move(qRound(para.right() + m_scale->pxF(15)), qRound(para.top()));
}

QString InAppNotificationRow::timeLabel() const
{
    return formatInAppNotificationRelativeLabel(m_notification.sentDate);
}

QStringList InAppNotificationRow::paragraphLines() const
{
    return layoutParagraph(m_notification.title, m_notification.body, m_scale->font(titleStyle()),
                           m_scale->font(bodyStyle()), paragraphRect().width())
        .lines;
}

void InAppNotificationRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal dot = m_scale->pxF(kDot);
    p.setPen(Qt::NoPen);
    p.setBrush(m_unread ? kUnreadDot : kPanelColor);
    p.drawEllipse(QRectF(0, (height() - dot) / 2.0, dot, dot));

    const QRectF card = cardRect();
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, m_scale->pxF(10), m_scale->pxF(10));

    const QRectF inner = card.adjusted(m_scale->pxF(8), m_scale->pxF(8), -m_scale->pxF(8), -m_scale->pxF(10));
    p.setFont(m_scale->font(timeStyle()));
    p.setPen(kTimeColor);
    p.drawText(inner, Qt::AlignRight | Qt::AlignTop, timeLabel());

    const QRectF para = paragraphRect();
    const QFont titleFont = m_scale->font(titleStyle());
    const QFont bodyFont = m_scale->font(bodyStyle());
    const auto laid = layoutParagraph(m_notification.title, m_notification.body, titleFont, bodyFont, para.width());
    p.setPen(kInk);
    qreal y = para.top();
    const int titleLength = static_cast<int>(m_notification.title.size());
    int offset = 0;
    for (const auto& line : laid.lines) {
        // The title's characters in bold, the rest light.
        const int boldChars = qBound(0, titleLength - offset, static_cast<int>(line.size()));
        const QString boldPart = line.left(boldChars);
        const QString rest = line.mid(boldChars);
        const QFontMetricsF bold(titleFont);
        const qreal lineHeight = QFontMetricsF(bodyFont).height();
        p.setFont(titleFont);
        p.drawText(QPointF(para.left(), y + bold.ascent()), boldPart);
        p.setFont(bodyFont);
        p.drawText(QPointF(para.left() + bold.horizontalAdvance(boldPart) + (boldChars > 0 && !rest.isEmpty() ? bold.horizontalAdvance(QLatin1Char(' ')) : 0),
                           y + bold.ascent()),
                   rest.trimmed());
        offset += static_cast<int>(line.size()) + 1;
        y += lineHeight;
    }
}

void InAppNotificationRow::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_container || !cardRect().contains(event->position()))
        return;
    handleInAppNotificationClick(*m_container, m_notification);
}

// ---- clear all ----

NotificationClearAllButton::NotificationClearAllButton(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("clearAllButton"));
    setCursor(Qt::PointingHandCursor);
    m_scale = new ScaleBinding(this, [this] {
        setFixedSize(sizeHint());
        update();
    });
    setFixedSize(sizeHint());
}

QSize NotificationClearAllButton::sizeHint() const
{
    const QFont font = m_scale->font(TextStyle{QStringLiteral("Inter"), 12, 400, 0, 1.4});
    const int text = qCeil(QFontMetricsF(font).horizontalAdvance(QStringLiteral("Clear All")));
    return QSize(text + 2 * m_scale->px(15), m_scale->px(28));
}

void NotificationClearAllButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    if (m_hovered) {
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, QColor(0xFF1C40E7));
        g.setColorAt(1, QColor(0xFF16B9FF));
        p.setBrush(g);
    } else {
        p.setBrush(QColor::fromRgba(0x0AFFFFFF));
    }
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setFont(m_scale->font(TextStyle{QStringLiteral("Inter"), 12, 400, 0, 1.4}));
    p.setPen(m_hovered ? QColor(Qt::white) : kTimeColor);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("Clear All"));
}

void NotificationClearAllButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void NotificationClearAllButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void NotificationClearAllButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

// ---- rows column ----

InAppNotificationRowsColumn::InAppNotificationRowsColumn(ProviderContainer& container, QScrollArea* area,
                                                         double factor)
    : QWidget(nullptr), m_container(&container), m_area(area), m_factor(factor)
{
    setObjectName(QStringLiteral("notificationPanelBody"));
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("#notificationPanelBody{background:transparent;}"));
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { materialise(); });
}

void InAppNotificationRowsColumn::setItems(std::vector<InAppNotification> items)
{
    m_items = std::move(items);
    for (auto& [index, widget] : m_live)
        delete widget;
    m_live.clear();
    m_entries.clear();
    const auto px = [this](double units) { return scaledPx(units, m_factor); };
    int y = 0;
    const int rowHeight = px(kRowHeight);
    std::size_t firstRead = m_items.size();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].isRead) {
            firstRead = i;
            break;
        }
    }
    const auto addRows = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (i > from)
                y += px(2);
            m_entries.push_back({Entry::Kind::row, y, rowHeight, static_cast<int>(i)});
            y += rowHeight;
        }
        y += px(12);
    };
    if (firstRead > 0)
        addRows(0, firstRead);
    if (firstRead < m_items.size()) {
        const int buttonHeight = px(28);
        m_entries.push_back({Entry::Kind::clearAll, y, buttonHeight, -1});
        y += buttonHeight + px(12);
        addRows(firstRead, m_items.size());
    }
    m_total = y;
    setMinimumHeight(m_total);
    updateGeometry();
    materialise();
}

QSize InAppNotificationRowsColumn::sizeHint() const
{
    return QSize(scaledPx(kPanelWidth, m_factor), m_total);
}

void InAppNotificationRowsColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (auto& [index, widget] : m_live)
        place(index, widget);
    materialise();
}

void InAppNotificationRowsColumn::place(int entryIndex, QWidget* widget) const
{
    const Entry& e = m_entries[static_cast<std::size_t>(entryIndex)];
    const int right = scaledPx(10, m_factor);
    if (e.kind == Entry::Kind::clearAll)
        widget->move(width() - right - widget->width(), e.y);
    else
        widget->setGeometry(0, e.y, qMax(0, width() - right), e.height);
}

QWidget* InAppNotificationRowsColumn::build(int entryIndex)
{
    const Entry& e = m_entries[static_cast<std::size_t>(entryIndex)];
    if (e.kind == Entry::Kind::clearAll) {
        QPointer<ProviderContainer> container = m_container;
        return new NotificationClearAllButton(
            [container] {
                if (!container)
                    return;
                auto* list = &container->read(inAppNotificationListProvider);
                launchDetached(QStringLiteral("in-app notifications clear read"), ignoreResult(list->clearAllRead()));
            },
            this);
    }
    const InAppNotification& n = m_items[static_cast<std::size_t>(e.item)];
    return new InAppNotificationRow(*m_container, n, !n.isRead, this);
}

void InAppNotificationRowsColumn::materialise()
{
    if (!m_container || m_entries.empty())
        return;
    // Only what the viewport shows, with a screen of margin each way.
    const int viewport = m_area->viewport()->height() > 0 ? m_area->viewport()->height() : scaledPx(600, m_factor);
    const int top = m_area->verticalScrollBar()->value() - viewport;
    const int bottom = m_area->verticalScrollBar()->value() + 2 * viewport;
    const auto first = std::lower_bound(m_entries.begin(), m_entries.end(), top,
                                        [](const Entry& e, int y) { return e.y + e.height < y; });
    int from = static_cast<int>(first - m_entries.begin());
    int to = from;
    while (to < static_cast<int>(m_entries.size()) && m_entries[static_cast<std::size_t>(to)].y <= bottom)
        ++to;
    for (auto it = m_live.begin(); it != m_live.end();) {
        if (it->first < from || it->first >= to) {
            it->second->deleteLater();
            it->second->hide();
            it = m_live.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = from; i < to; ++i) {
        if (m_live.count(i))
            continue;
        QWidget* w = build(i);
        place(i, w);
        w->show();
        m_live.emplace(i, w);
    }
}

QList<InAppNotificationRow*> InAppNotificationRowsColumn::liveRows() const
{
    QList<InAppNotificationRow*> out;
    for (const auto& [index, widget] : m_live) {
        if (auto* row = qobject_cast<InAppNotificationRow*>(widget))
            out.push_back(row);
    }
    return out;
}

NotificationClearAllButton* InAppNotificationRowsColumn::liveClearAll() const
{
    for (const auto& [index, widget] : m_live) {
        if (auto* button = qobject_cast<NotificationClearAllButton*>(widget))
            return button;
    }
    return nullptr;
}

// ---- panel ----

InAppNotificationPanel::InAppNotificationPanel(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(&container)
{
    setObjectName(QStringLiteral("notificationPanel"));
    setAttribute(Qt::WA_NoSystemBackground);
    m_layout = new QVBoxLayout(this);
    m_scale = new ScaleBinding(this, [this] { rebuild(); });
    m_list = container.watch(inAppNotificationListProvider.key(), [this](InAppNotificationListNotifier& list) {
        connect(&list, &NotifierBase::changed, this, &InAppNotificationPanel::rebuild, Qt::UniqueConnection);
    });
    rebuild();
}

void InAppNotificationPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_scale->pxF(16), m_scale->pxF(16));
    p.fillPath(path, kPanelColor);
}

QString InAppNotificationPanel::message() const
{
    auto* label = qobject_cast<QLabel*>(m_content);
    return label ? label->text() : QString();
}

QList<InAppNotificationRow*> InAppNotificationPanel::rows() const
{
    auto* column = m_scroll ? qobject_cast<InAppNotificationRowsColumn*>(m_scroll->widget()) : nullptr;
    return column ? column->liveRows() : QList<InAppNotificationRow*>();
}

NotificationClearAllButton* InAppNotificationPanel::clearAllButton() const
{
    auto* column = m_scroll ? qobject_cast<InAppNotificationRowsColumn*>(m_scroll->widget()) : nullptr;
    return column ? column->liveClearAll() : nullptr;
}

int InAppNotificationPanel::heightFor(int maxHeight) const
{
    const QMargins m = m_layout->contentsMargins();
    int content = 0;
    if (m_scroll)
        content = m_scroll->widget()->sizeHint().height();
    else if (m_content)
        content = m_content->sizeHint().height();
    return qMin(maxHeight, content + m.top() + m.bottom());
}

void InAppNotificationPanel::rebuild()
{
    if (!m_list)
        return;
    const double f = m_scale->factor();
    m_layout->setContentsMargins(scaledPx(4, f), scaledPx(16, f), scaledPx(6, f), scaledPx(16, f));
    m_layout->setSpacing(0);
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = nullptr;
    m_scroll = nullptr;

    const auto& state = m_list->state();
    auto centred = [this, f](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("notificationPanelMessage"));
        label->setAlignment(Qt::AlignCenter);
        label->setFixedHeight(scaledPx(120, f));
        label->setWordWrap(true);
        label->setFont(scaledFont(TextStyle{QStringLiteral("Inter"), 13}, f));
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, appTokens().textMuted);
        label->setPalette(pal);
        return label;
    };

    if (state.phase == InAppNotificationListState::Phase::loading) {
        m_content = centred(QStringLiteral("Loading..."));
    } else if (state.phase == InAppNotificationListState::Phase::error) {
        m_content = centred(state.error);
    } else if (state.items.empty()) {
        m_content = centred(QStringLiteral("You're all caught up."));
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setAttribute(Qt::WA_TranslucentBackground);
        scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;border:none;}"));
        scroll->viewport()->setAutoFillBackground(false);
        scroll->viewport()->setStyleSheet(QStringLiteral("background:transparent;"));
        styleScrollBar(scroll, f);
        auto* body = new InAppNotificationRowsColumn(*m_container, scroll, f);
        std::vector<InAppNotification> ordered;
        ordered.reserve(state.items.size());
        for (const auto& n : state.items) {
            if (!n.isRead)
                ordered.push_back(n);
        }
        for (const auto& n : state.items) {
            if (n.isRead)
                ordered.push_back(n);
        }
        body->setItems(std::move(ordered));
        scroll->setWidget(body);
        m_scroll = scroll;
        m_content = scroll;
    }
    m_layout->addWidget(m_content);
    m_content->show();
    m_layout->activate();
    Q_EMIT contentChanged();
}

// ---- overlay ----

InAppNotificationPanelOverlay::InAppNotificationPanelOverlay(ProviderContainer& container, QWidget* child,
                                                             std::function<double()> headerHeight, QWidget* parent)
    : QWidget(parent), m_container(&container), m_headerHeight(std::move(headerHeight))
{
    setObjectName(QStringLiteral("inAppNotificationPanelOverlay"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    m_scale = new ScaleBinding(this, [this] { place(); });
    m_list = container.watch(inAppNotificationListProvider.key());
    auto makePanel = [this]() -> QWidget* {
        auto* panel = new InAppNotificationPanel(*m_container, this);
        connect(panel, &InAppNotificationPanel::contentChanged, this, &InAppNotificationPanelOverlay::place);
        return panel;
    };
    m_toggle = std::make_unique<OverlayPanelToggle>(
        this, OverlayPanelToggle::Parts{QStringLiteral("notificationPanelCatcher"), makePanel, [this] { place(); }});
    m_toggle->follow(container, inAppNotificationPanelOpenProvider);
}

InAppNotificationPanelOverlay::~InAppNotificationPanelOverlay() = default;

InAppNotificationPanel* InAppNotificationPanelOverlay::panel() const
{
    return static_cast<InAppNotificationPanel*>(m_toggle->panel());
}

QWidget* InAppNotificationPanelOverlay::catcher() const { return m_toggle->catcher(); }

void InAppNotificationPanelOverlay::place()
{
    InAppNotificationPanel* shown = m_toggle ? panel() : nullptr;
    if (!shown)
        return;
    const double f = m_scale->factor();
    const int width = scaledPx(kPanelWidth, f);
    const int top = scaledPx((m_headerHeight ? m_headerHeight() : 0) + 8, f);
    const int maxHeight = qRound(0.85 * (window() ? window()->height() : height()));
    const int h = shown->heightFor(maxHeight);
    shown->setGeometry(this->width() - scaledPx(24, f) - width, top, width, h);
    shown->raise();
}

void InAppNotificationPanelOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

} // namespace ferrolyn
