#include "ui/desktop/line_items/dispute/dispute_description_card.h"

#include "ui/desktop/common/price_display_widgets.h"
#include "ui/desktop/common/price_displays.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/responsive/ui_scale.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ferrolyn {

namespace dispute_description_card_detail {

// The filled description: gold top label, the description in capitals (first line heavier), the part number.
class FilledDescription : public QWidget {
public:
    explicit FilledDescription(QWidget* parent)
        : QWidget(parent), m_top(new QLabel(this)), m_text(new QLabel(this)),
          m_tag(new UppercaseDisplayController(QString(), this)), m_tagField(new KitLineEdit(m_tag, this)),
          m_scale(new ScaleBinding(this, [this] { apply(); }))
    {
        setObjectName(QStringLiteral("dispute.description"));
        m_text->setObjectName(QStringLiteral("dispute.descriptionText"));
        m_text->setTextFormat(Qt::RichText);
        m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_top->setObjectName(QStringLiteral("dispute.topLabel"));
        m_tagField->setObjectName(QStringLiteral("dispute.productTag"));
        m_tagField->setAccessibleName(QStringLiteral("Part number, optional"));
        m_tagField->setFrame(false);
        m_tagField->setStyleSheet(QStringLiteral("background: transparent; border: none; color: white;"));
        m_tagField->setFormatters({partNumberEmojiFilter()});
        m_tagField->setOnEdited([this](const QString& text) {
            if (m_in.onTagChanged)
                m_in.onTagChanged(text);
        });
        m_tagField->installEventFilter(this);
        setAccessibleName(QStringLiteral("Selected product"));
    }

    void setInputs(const DisputeDescriptionCardInputs& in)
    {
        m_in = in;
        if (!m_tagField->hasFocus())
            m_tag->setText(in.productTag.value_or(QString()));
        apply();
    }

    QString descriptionText() const { return m_in.description.toUpper(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_tagField && event->type() == QEvent::FocusOut) {
            const QString trimmed = m_tag->text().trimmed();
            if (trimmed != m_tag->text()) {
                m_tag->setText(trimmed);
                if (m_in.onTagChanged)
                    m_in.onTagChanged(trimmed);
            }
            if (m_in.onTagCommitted)
                m_in.onTagCommitted(trimmed);
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_scale->pxF(13), m_scale->pxF(13));
        p.fillPath(path, QColor(0x14, 0x15, 0x1A));
        p.setPen(QPen(QColor(255, 255, 255, 18), 1));
        p.drawPath(path);
    }

    void resizeEvent(QResizeEvent*) override { apply(); }

private:
    void apply()
    {
        const int pad = m_scale->px(16);
        int y = m_scale->px(14);
        TextStyle top;
        top.pixelSize = 11;
        top.weight = 600;
        m_top->setVisible(bool(m_in.topLabel));
        if (m_in.topLabel) {
            m_top->setText(*m_in.topLabel);
            m_top->setFont(m_scale->font(top));
            m_top->setStyleSheet(QStringLiteral("color: #E2B33C;"));
            m_top->setGeometry(pad, y, width() - 2 * pad, m_scale->px(16));
            y += m_scale->px(18);
        }
        const QStringList lines = m_in.description.toUpper().split(QLatin1Char('\n'));
        QString html;
        for (int i = 0; i < lines.size() && i < 6; ++i) {
            if (i > 0)
                html += QStringLiteral("<br>");
            html += i == 0 ? QStringLiteral("<b>") + lines[i].toHtmlEscaped() + QStringLiteral("</b>")
                           : lines[i].toHtmlEscaped();
        }
        TextStyle body;
        body.pixelSize = 12;
        m_text->setFont(m_scale->font(body));
        m_text->setStyleSheet(QStringLiteral("color: white;"));
        m_text->setText(html);
        m_text->setGeometry(pad, y, width() - 2 * pad, m_scale->px(122) - y);
        const bool showTag = !m_in.hideTagField;
        m_tagField->setVisible(showTag);
        m_tagField->setEnabled(m_in.tagEnabled);
        m_tagField->setCursor(m_in.tagEnabled ? Qt::IBeamCursor : Qt::ForbiddenCursor);
        TextStyle tag;
        tag.pixelSize = 12;
        m_tagField->setTextStyle(tag);
        m_tagField->setPlaceholder(QStringLiteral("ADD YOUR PART #"), tag.withColor(QColor(0x9B, 0x9E, 0xAC)));
        m_tagField->setGeometry(pad, m_scale->px(134.5) - m_scale->px(8), width() - 2 * pad, m_scale->px(20));
    }

    QLabel* m_top;
    QLabel* m_text;
    UppercaseDisplayController* m_tag;
    KitLineEdit* m_tagField;
    DisputeDescriptionCardInputs m_in;
    ScaleBinding* m_scale;
};

} // namespace dispute_description_card_detail

QWidget* makeDisputeLineChip(int lineNumber, bool domesticOnly, double columnWidth, QWidget* parent)
{
    // Slot of the line chip.
    auto* chip = new QWidget(parent);
    chip->setObjectName(QStringLiteral("dispute.lineChip"));
    chip->setFixedSize(39, 30);
    updateDisputeLineChip(chip, lineNumber, domesticOnly, columnWidth);
    return chip;
}

void updateDisputeLineChip(QWidget* chip, int lineNumber, bool domesticOnly, double)
{
    chip->setProperty("lineNumber", lineNumber);
    chip->setProperty("domesticOnly", domesticOnly);
}

void updateDisputeDescriptionCard(QWidget* card, const DisputeDescriptionCardInputs& inputs, int leftInset)
{
    auto* content = card->findChild<dispute_description_card_detail::FilledDescription*>(
        QString(), Qt::FindDirectChildrenOnly);
    if (!content) {
        content = new dispute_description_card_detail::FilledDescription(card);
        content->show();
    }
    content->setGeometry(leftInset, 0, card->width() - leftInset, card->height());
    content->setInputs(inputs);
    content->lower();
}

QWidget* disputeDescriptionContent(QWidget* card)
{
    return card->findChild<QWidget*>(QStringLiteral("dispute.description"), Qt::FindDirectChildrenOnly);
}

} // namespace ferrolyn
