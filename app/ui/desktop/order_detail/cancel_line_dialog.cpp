#include "ui/desktop/order_detail/cancel_line_dialog.h"

#include "ui/desktop/order_detail/order_detail_parts.h"
#include "ui/desktop/order_detail/order_modal_layer.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ferrolyn {

namespace cancel_line_dialog_detail {

QLabel* cancelText(const QString& text, const TextStyle& style, QWidget* parent, const ScaleBinding* scale)
{
    auto* l = new QLabel(text, parent);
    l->setFont(scale->font(style));
    l->setStyleSheet(QStringLiteral("color: %1;").arg(style.color.name(QColor::HexArgb)));
    return l;
}

OrderPillLook cancelButtonLook(bool proceed)
{
    OrderPillLook look;
    look.fill = proceed ? QColor(0xFF32FF6C) : QColor(0xFF2B2C32);
    look.text = proceed ? QColor(Qt::black) : QColor(Qt::white);
    look.hoverText = look.text;
    look.height = 56;
    look.minWidth = 220;
    look.font = TextStyle{QStringLiteral("Syncopate"), 14, 700, 0, 1.1, look.text};
    look.secondLineFont = TextStyle{QStringLiteral("SyncopateRegular"), 12, 400, 0, 1.1, look.text};
    return look;
}

} // namespace cancel_line_dialog_detail

namespace cld = cancel_line_dialog_detail;

QStringList cancelLineColumnHeaders(bool changesMode)
{
    QStringList h{QStringLiteral("LN"), QStringLiteral("DESCRIPTION"),
                  changesMode ? QStringLiteral("CURRENT QTY") : QStringLiteral("QTY")};
    if (changesMode)
        h << QStringLiteral("REPRICE QTY");
    h << QStringLiteral("CURRENT $/UNIT") << QStringLiteral("REPRICE $/UNIT") << QStringLiteral("REPRICE EXT ($)")
      << QStringLiteral("VARIANCE");
    return h;
}

QStringList cancelLineRowCells(const CancelLineWhenUnclaimedLine& line, bool changesMode)
{
    QStringList c{QString::number(line.lineNumber), line.description, changesMode ? line.currentQty : line.repriceQty};
    if (changesMode)
        c << line.repriceQty;
    c << line.currentUnitPrice << line.repriceUnitPrice << line.repriceExtended << line.variance;
    return c;
}

double cancelLineDialogWidth(bool changesMode, double viewportWidth)
{
    if (changesMode)
        return 1228;
    return viewportWidth <= 1680 ? viewportWidth * 0.9 : 1100;
}

CancelLineWhenUnclaimedDialog::CancelLineWhenUnclaimedDialog(CancelLineWhenUnclaimedInputs inputs,
                                                             OrderActionGate* gate, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_scale(new ScaleBinding(this, [this] { updateGeometry(); }))
{
    setObjectName(QStringLiteral("cancelLineWhenUnclaimedDialog"));
    const bool changes = m_in.changesMode;
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(m_scale->px(48), m_scale->px(24), m_scale->px(48), m_scale->px(40));
    col->setSpacing(m_scale->px(16));
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    OrderPillLook closeLook;
    closeLook.fill = Qt::transparent;
    closeLook.height = 24;
    closeLook.padding = 0;
    closeLook.minWidth = 24;
    auto* close = new OrderPillButton(QString(), closeLook, this);
    close->setGlyph(QStringLiteral("assets/order_management/exit_mode.svg"), 10 / std::max(0.01, UiScale::of(this)));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setAction(m_in.onBack);
    m_close = close;
    closeRow->addWidget(close);
    col->addLayout(closeRow);
    col->addWidget(cld::cancelText(changes ? QStringLiteral("BEFORE YOU PROCEED WITH THAT CHANGES...")
                                           : QStringLiteral("BEFORE YOU PROCEED WITH THAT CANCELATION..."),
                                   TextStyle{QStringLiteral("Syncopate"), 24, 700, -0.5, 1.2, Qt::white}, this, m_scale),
                   0, Qt::AlignHCenter);
    QLabel* message = cld::cancelText(
        changes ? QStringLiteral("Your changes request modifies the volume of this order. This change affects the "
                                 "volume-based discount you received and requires a price adjustment.")
                : QStringLiteral("Your cancelation request reduces the volume of this order. This change affects the "
                                 "volume-based discount you received and requires a price adjustment."),
        TextStyle{QStringLiteral("Inter"), 14, 400, 0, 1.4, QColor(255, 255, 255, 170)}, this, m_scale);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignHCenter);
    col->addWidget(message);

    const TextStyle headStyle{QStringLiteral("Syncopate"), 10, 700, 0.3, 1.2, QColor(0xFF9B9EAC)};
    const TextStyle cellStyle{QStringLiteral("Inter"), 13, 400, 0, 1.3, Qt::white};
    const QStringList headers = cancelLineColumnHeaders(changes);
    if (m_in.lines.empty()) {
        auto* empty = cld::cancelText(QStringLiteral("No data available"), cellStyle, this, m_scale);
        empty->setAlignment(Qt::AlignCenter);
        empty->setFixedHeight(m_scale->px(500));
        m_table = empty;
        col->addWidget(empty);
    } else {
        auto* table = new QWidget(this);
        auto* tv = new QVBoxLayout(table);
        tv->setContentsMargins(0, 0, 0, 0);
        tv->setSpacing(0);
        auto makeRow = [&](const QStringList& cells, const TextStyle& style, QWidget* parent, int height) {
            auto* row = new QWidget(parent);
            row->setFixedHeight(height);
            auto* grid = new QHBoxLayout(row);
            grid->setContentsMargins(m_scale->px(12), 0, m_scale->px(12), 0);
            grid->setSpacing(m_scale->px(8));
            for (int i = 0; i < cells.size(); ++i) {
                QLabel* l = cld::cancelText(cells[i], style, row, m_scale);
                l->setWordWrap(i == 1);
                if (i == 0)
                    l->setFixedWidth(m_scale->px(60));
                else if (i == 1)
                    l->setFixedWidth(m_scale->px(250));
                if (i == cells.size() - 1)
                    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                grid->addWidget(l, i < 2 ? 0 : 1);
            }
            return row;
        };
        tv->addWidget(makeRow(headers, headStyle, table, m_scale->px(40)));
        auto* scroll = new QScrollArea(table);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        auto* rows = new QWidget;
        auto* rv = new QVBoxLayout(rows);
        rv->setContentsMargins(0, 0, 0, 0);
        rv->setSpacing(0);
        for (size_t i = 0; i < m_in.lines.size(); ++i) {
            QWidget* row = makeRow(cancelLineRowCells(m_in.lines[i], changes), cellStyle, rows, m_scale->px(88));
            row->setObjectName(QStringLiteral("cancelLineRow"));
            row->setAutoFillBackground(true);
            QPalette pal = row->palette();
            pal.setColor(QPalette::Window, i % 2 ? QColor(0xFF17181D) : QColor(0xFF1E1F25));
            row->setPalette(pal);
            if (m_in.lines[i].cancelled) {
                auto* dim = new QGraphicsOpacityEffect(row);
                dim->setOpacity(0.5);
                row->setGraphicsEffect(dim);
            }
            rv->addWidget(row);
        }
        scroll->setWidget(rows);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setFixedHeight(std::min(rows->sizeHint().height(), m_scale->px(500 - 40)));
        tv->addWidget(scroll);
        m_table = table;
        col->addWidget(table);

        auto* totals = new QHBoxLayout;
        for (auto [label, value] : {std::pair{QStringLiteral("CURRENT\nMATERIAL TOTAL"), m_in.currentTotal},
                                    std::pair{QStringLiteral("REPRICE\nMATERIAL TOTAL"), m_in.repriceTotal}}) {
            auto* half = new QHBoxLayout;
            half->addWidget(cld::cancelText(label, headStyle, this, m_scale));
            half->addStretch(1);
            half->addWidget(cld::cancelText(value, TextStyle{QStringLiteral("Inter"), 18, 600, 0, 1.2, Qt::white}, this,
                                            m_scale));
            totals->addLayout(half, 1);
            totals->addSpacing(m_scale->px(24));
        }
        col->addLayout(totals);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(m_scale->px(16));
    m_back = new OrderPillButton(QStringLiteral("NO"), cld::cancelButtonLook(false), this);
    m_back->setSecondLine(QStringLiteral("TAKE ME BACK"));
    m_back->setAction(m_in.onBack);
    m_back->setMaximumWidth(m_scale->px(500));
    m_proceed = new OrderPillButton(QStringLiteral("YES"), cld::cancelButtonLook(true), this);
    m_proceed->setSecondLine(changes ? QStringLiteral("PROCEED WITH CHANGES") : QStringLiteral("PROCEED WITH CANCELATION"));
    m_proceed->setGuardedAction(gate, m_in.onProceed);
    m_proceed->setMaximumWidth(m_scale->px(500));
    buttons->addWidget(m_back, 1);
    buttons->addWidget(m_proceed, 1);
    col->addLayout(buttons);
}

QSize CancelLineWhenUnclaimedDialog::sizeHint() const
{
    const double w = cancelLineDialogWidth(m_in.changesMode, UiScale::viewportWidthOf(this));
    return QSize(m_scale->px(w), QWidget::sizeHint().height());
}

void CancelLineWhenUnclaimedDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_scale->pxF(32), m_scale->pxF(32));
    p.fillPath(path, QColor(0xFF0F0F14));
}

OrderModalLayer* showCancelLineWhenUnclaimedDialog(QWidget* opener, CancelLineWhenUnclaimedInputs inputs,
                                                   OrderActionGate* gate)
{
    auto* holder = new QPointer<OrderModalLayer>();
    auto onBack = inputs.onBack;
    auto close = [holder, onBack] {
        if (*holder)
            (*holder)->closeLayer();
        if (onBack)
            onBack();
    };
    inputs.onBack = close;
    if (inputs.onProceed) {
        auto run = inputs.onProceed.run;
        inputs.onProceed.run = [holder, run]() -> QCoro::Task<void> {
            co_await run();
            if (*holder)
                (*holder)->closeLayer();
        };
    }
    auto* content = new CancelLineWhenUnclaimedDialog(std::move(inputs), gate);
    OrderModalLayerOptions options;
    options.barrierDismisses = true;
    options.onDismissed = onBack;
    auto* layer = new OrderModalLayer(opener, content, options);
    *holder = layer;
    QObject::connect(layer, &QObject::destroyed, [holder] { delete holder; });
    layer->present();
    return layer;
}

} // namespace ferrolyn
