/*
 * Wraps a line edit whose controller holds the part number, and turns focus changes seen by an
 * event filter into commits. Gaining focus records the starting text; losing it trims the text,
 * compares it with that record and calls the commit callback only on a real change. Values set
 * from outside are held off while the user is in the field, so the two sources do not overwrite
 * each other.
 */
#include "ui/desktop/line_items/read_only/seller_part_number_field.h"

#include "ui/desktop/common/price_display_widgets.h"
#include "ui/desktop/common/price_displays.h"
#include "ui/desktop/primitives/kit_line_edit.h"

#include <QEvent>

namespace ferrolyn {

SellerPartNumberField::SellerPartNumberField(const QString& value, CommitAction onCommit, bool enabled, QWidget* parent)
    : QWidget(parent), m_controller(new UppercaseDisplayController(value, this)),
      m_field(new KitLineEdit(m_controller, this)), m_onCommit(std::move(onCommit)),
      m_scale(new ScaleBinding(this, [this] { updateGeometry(); }))
{
    setObjectName(QStringLiteral("sellerPartNumber"));
    m_field->setObjectName(QStringLiteral("seller-part-number"));
    m_field->setAccessibleName(QStringLiteral("Part number"));
    m_field->setFrame(false);
    m_field->setStyleSheet(QStringLiteral("background: transparent; border: none; color: white;"));
    TextStyle s;
    s.family = QStringLiteral("SyncopateRegular");
    s.pixelSize = 14;
    m_field->setTextStyle(s);
    m_field->setFormatters({partNumberEmojiFilter()});
    m_field->installEventFilter(this);
    setFieldEnabled(enabled);
}

// The line edit is a child and is destroyed later, in the base destructor; without the filter, a
// focus change during teardown cannot start a commit.
SellerPartNumberField::~SellerPartNumberField()
{
    m_field->removeEventFilter(this);
}

// A value arriving during an edit is dropped, not kept for later; the caller has to pass it again
// once the focus has left.
void SellerPartNumberField::setValue(const QString& value)
{
    if (!m_field->hasFocus() && m_controller->text() != value)
        m_controller->setText(value);
}

void SellerPartNumberField::setFieldEnabled(bool enabled)
{
    m_field->setEnabled(enabled);
    m_field->setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
}

QString SellerPartNumberField::text() const
{
    return m_controller->text();
}

QSize SellerPartNumberField::sizeHint() const
{
    return QSize(m_scale->px(200), m_scale->px(22));
}

void SellerPartNumberField::resizeEvent(QResizeEvent*)
{
    m_field->setGeometry(rect());
}

bool SellerPartNumberField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::FocusIn)
            onFocusChange(true);
        else if (event->type() == QEvent::FocusOut)
            onFocusChange(false);
    }
    return QWidget::eventFilter(watched, event);
}

void SellerPartNumberField::onFocusChange(bool focused)
{
    if (focused) {
        m_valueAtFocus = m_controller->text();
        return;
    }
    const QString trimmed = m_controller->text().trimmed();
    if (m_controller->text() != trimmed)
        m_controller->setText(trimmed);
    // Case is ignored, so turning "ab1" into "AB1" commits nothing, while emptying the field
    // commits no value.
    if (trimmed.compare(m_valueAtFocus, Qt::CaseInsensitive) == 0)
        return;
    m_valueAtFocus = trimmed;
    if (m_onCommit) {
        // The copy keeps the callable alive while it runs, even if the commit leads back to
        // setOnCommit(), which replaces the stored one.
        auto commit = m_onCommit;
        commit(trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
    }
}

} // namespace ferrolyn
