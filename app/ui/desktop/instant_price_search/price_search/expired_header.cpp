/*
 * Lays out two cards side by side by hand, with no layout object: details on the left, the session
 * notice and an optional button on the right. The constructor creates the lasting child widgets,
 * and setInputs() swaps the whole input set; both go through apply(), which rewrites the texts,
 * makes the button exist or not, and ends in place(). A resize or a scale change calls place()
 * alone, so geometry is computed in one spot from size hints and the current scale.
 */
#include "ui/desktop/instant_price_search/price_search/expired_header.h"

#include "ui/responsive/ui_scale.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimeZone>

namespace ferrolyn {

namespace {

const QString kCard = QStringLiteral("background: #FF22232A; border-radius: 10px; font-family: Inter;");

// Both parts are escaped because the label shows rich text: a list named "A<B" would otherwise be
// read as markup. The two-argument arg() fills both places in one pass, so a "%2" inside the label
// text is not replaced by the value.
QString detailLine(const QString& label, const QString& value)
{
    return QStringLiteral("<span style=\"color:#FFFFFF\">%1</span><span style=\"color:#8C8F99\">: </span>"
                          "<span style=\"color:#FFFFFF; font-weight:600\">%2</span>")
        .arg(label.toHtmlEscaped(), value.toHtmlEscaped());
}

} // namespace

QString formatExpiredCreatedDate(const std::optional<QDateTime>& createdAt)
{
    if (!createdAt || !createdAt->isValid())
        return QStringLiteral("\u2014");
    const QTime t = createdAt->time();
    // A value reading 14:07:45.300 becomes 14:07:45 UTC whatever its own zone, so a viewer five
    // hours behind UTC sees 9:07AM.
    const QDateTime utc(createdAt->date(), QTime(t.hour(), t.minute(), t.second()), QTimeZone::utc());
    // The fixed locale keeps day names, month names and AM/PM in US English on any system
    // language.
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(utc.toLocalTime(), QStringLiteral("ddd, MMM dd, yyyy h:mmAP"));
}

ExpiredHeader::ExpiredHeader(ExpiredHeaderInputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    m_left = new QWidget(this);
    m_left->setObjectName(QStringLiteral("expiredDetails"));
    m_left->setAttribute(Qt::WA_StyledBackground);
    m_left->setStyleSheet(kCard);
    m_details = new QLabel(m_left);
    m_details->setTextFormat(Qt::RichText);
    m_details->setStyleSheet(QStringLiteral("background: transparent; font-family: Inter; font-size: 14px;"));
    m_right = new QWidget(this);
    m_session = new QLabel(m_right);
    m_session->setObjectName(QStringLiteral("sessionEnded"));
    m_session->setTextFormat(Qt::RichText);
    m_session->setAlignment(Qt::AlignCenter);
    m_session->setAttribute(Qt::WA_StyledBackground);
    m_session->setStyleSheet(kCard);
    // Must exist before apply() runs, because apply() ends in place(), which reads m_scale.
    m_scale = new ScaleBinding(this, [this] { place(); });
    apply();
}

void ExpiredHeader::setInputs(ExpiredHeaderInputs inputs)
{
    m_in = std::move(inputs);
    apply();
}

void ExpiredHeader::apply()
{
    QString details = detailLine(QStringLiteral("Price List Name"), m_in.name) + QStringLiteral("<br>")
                      + detailLine(QStringLiteral("Order Size"), m_in.orderSizeText) + QStringLiteral("<br>")
                      + detailLine(QStringLiteral("Destination Zip Code"), m_in.zip);
    m_details->setText(details);
    m_session->setText(QStringLiteral("<div style=\"font-family:Syncopate; font-weight:700; color:#FF7759; "
                                      "font-size:14px\">SESSION ENDED</div>"
                                      "<div style=\"color:#9B9EAC; font-size:11px\">LIST CREATE DATE:</div>"
                                      "<div style=\"color:#FFFFFF; font-size:12px\">%1</div>")
                           .arg(formatExpiredCreatedDate(m_in.createdAt).toHtmlEscaped()));
    m_session->setAccessibleName(QStringLiteral("Session ended. List create date: ")
                                 + formatExpiredCreatedDate(m_in.createdAt));
    // The button exists exactly while the callback is set; later calls with a callback reuse it.
    if (m_in.onUpdatePricing && !m_update) {
        m_update = new QPushButton(QStringLiteral("UPDATE PRICING"), m_right);
        m_update->setObjectName(QStringLiteral("updatePricing"));
        m_update->setAccessibleName(QStringLiteral("Update pricing"));
        m_update->setCursor(Qt::PointingHandCursor);
        m_update->setStyleSheet(QStringLiteral("QPushButton { background: #FFFFB800; color: #FF191A20; border: none; "
                                               "border-radius: 8px; font-family: Syncopate; font-weight: 700; "
                                               "font-size: 12px; padding: 8px; }"));
        // The callback is looked up at click time, so one replaced through setInputs() takes
        // effect without a new connection.
        connect(m_update, &QPushButton::clicked, this, [this] {
            if (m_in.onUpdatePricing)
                m_in.onUpdatePricing();
        });
        // A child added to a parent that is already visible stays hidden until shown.
        m_update->show();
    } else if (!m_in.onUpdatePricing && m_update) {
        delete m_update;
        m_update = nullptr;
    }
    place();
}

void ExpiredHeader::place()
{
    const int pad = m_scale->px(16);
    const int detailsH = m_details->sizeHint().height() + pad * 2;
    const int buttonH = m_update ? m_update->sizeHint().height() : 0;
    const int sessionH = m_session->sizeHint().height() + pad;
    // The taller column sets the height of both. With details 92, session 66, button 30 and a gap
    // of 8, h is max(92, 104) = 104, and the session card below gets 104 - 30 - 8 = 66.
    const int h = std::max(detailsH, sessionH + buttonH + (m_update ? m_scale->px(8) : 0));
    // At a width of 1000 the left card takes 717; a gap of 12 leaves 271 for the right column.
    const int leftW = static_cast<int>(width() * 0.7177);
    const int gap = m_scale->px(12);
    m_left->setGeometry(0, 0, leftW, h);
    m_details->setGeometry(pad, pad, std::max(0, leftW - 2 * pad), std::max(0, h - 2 * pad));
    const int rightW = std::max(0, width() - leftW - gap);
    m_right->setGeometry(leftW + gap, 0, rightW, h);
    const int cardH = m_update ? h - buttonH - m_scale->px(8) : h;
    m_session->setGeometry(0, 0, rightW, cardH);
    if (m_update)
        m_update->setGeometry(0, h - buttonH, rightW, buttonH);
    // The height comes from size hints of labels without word wrap, not from the width, so raising
    // the minimum during a resize settles at once.
    setMinimumHeight(h);
}

void ExpiredHeader::resizeEvent(QResizeEvent*) { place(); }

} // namespace ferrolyn
