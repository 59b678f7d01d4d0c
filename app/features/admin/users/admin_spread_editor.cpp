#include "features/admin/users/admin_spread_editor.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ferrolyn {

double adminSpreadR2(double x)
{
    return std::round(x * 100) / 100; // std::round rounds halves away from zero
}

QString adminSpreadFmtPct(double x)
{
    QString text = QString::number(adminSpreadR2(x), 'f', 2);
    if (text.contains(QLatin1Char('.'))) {
        static const QRegularExpression trailing(QStringLiteral("\\.?0+$"));
        text.remove(trailing);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString adminSpreadFilterText(const QString& text)
{
    static const QRegularExpression kept(QStringLiteral("^\\d*\\.?\\d{0,2}"));
    return kept.match(text).captured(0);
}

AdminSpreadEditor::AdminSpreadEditor(bool initialApplied, double initialBuyerPercent, double initialSellerPercent,
                                     bool initialOverridden, AdminSpreadDefaults defaults)
    : m_initApplied(initialApplied), m_initOverridden(initialOverridden), m_initBuyerUp(initialBuyerPercent < 0),
      m_initSellerUp(initialSellerPercent >= 0), m_initBuyerValue(std::abs(initialBuyerPercent)),
      m_initSellerValue(std::abs(initialSellerPercent)), m_applied(initialApplied), m_overridden(initialOverridden),
      m_buyerUp(m_initBuyerUp), m_sellerUp(m_initSellerUp), m_buyerValue(m_initBuyerValue),
      m_sellerValue(m_initSellerValue), m_defaults(defaults)
{
}

bool AdminSpreadEditor::setApplied(bool applied)
{
    m_applied = applied;
    if (!applied || m_initApplied || m_defaultsSeeded || m_buyerValue != 0 || m_sellerValue != 0)
        return false;
    m_defaultsSeeded = true;
    m_buyerUp = m_defaults.defaultDiscountPercent < 0;
    m_buyerValue = std::abs(m_defaults.defaultDiscountPercent);
    m_sellerUp = m_defaults.defaultSellerSpreadPercent >= 0;
    m_sellerValue = std::abs(m_defaults.defaultSellerSpreadPercent);
    return true;
}

namespace admin_spread_editor_detail {

bool readTyped(const QString& raw, double max, double& value)
{
    const QString t = raw.trimmed();
    if (t.isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return false;
    value = std::clamp(v, 0.0, max);
    return true;
}

double disp(double value, bool up)
{
    return adminSpreadR2(up ? value : -value);
}

} // namespace admin_spread_editor_detail

using namespace admin_spread_editor_detail;

void AdminSpreadEditor::typeBuyer(const QString& text)
{
    readTyped(text, 99, m_buyerValue);
}

void AdminSpreadEditor::typeSeller(const QString& text)
{
    readTyped(text, 100, m_sellerValue);
}

double AdminSpreadEditor::newBuyerDisp() const { return disp(m_buyerValue, m_buyerUp); }
double AdminSpreadEditor::oldBuyerDisp() const { return disp(m_initBuyerValue, m_initBuyerUp); }
double AdminSpreadEditor::newSellerDisp() const { return disp(m_sellerValue, m_sellerUp); }
double AdminSpreadEditor::oldSellerDisp() const { return disp(m_initSellerValue, m_initSellerUp); }

bool AdminSpreadEditor::dirty() const
{
    return m_applied != m_initApplied || m_overridden != m_initOverridden || newBuyerDisp() != oldBuyerDisp()
           || newSellerDisp() != oldSellerDisp();
}

QString AdminSpreadEditor::helper(const QString& side, bool markedUp, double value)
{
    if (value == 0)
        return side + QStringLiteral(" Price Will Be Same As Neutral Pricing");
    return side + (markedUp ? QStringLiteral(" Price Will Be Marked Up") : QStringLiteral(" Price Will Be Marked Down"));
}

QStringList AdminSpreadEditor::summaryLines() const
{
    QStringList out;
    const auto line = [&out](const QString& side, double before, double after) {
        if (before != after)
            out << QStringLiteral("\u2022  ") + side + QStringLiteral(": (") + adminSpreadFmtPct(before) + QStringLiteral("%) \u2192 (")
                       + adminSpreadFmtPct(after) + QStringLiteral("%)");
    };
    line(QStringLiteral("Buyer"), oldBuyerDisp(), newBuyerDisp());
    line(QStringLiteral("Seller"), oldSellerDisp(), newSellerDisp());
    return out;
}

QStringList AdminSpreadEditor::warningLines() const
{
    QStringList out;
    const auto side = [&out](const QString& name, double before, double after, bool flipped, bool up) {
        if (before != 0 && after != 0 && flipped)
            out << name + QStringLiteral(" spread has shifted from ")
                       + (up ? QStringLiteral("negative to positive.") : QStringLiteral("positive to negative."));
        const double c = adminSpreadR2(after - before);
        if (std::abs(c) >= 5)
            out << name + (c >= 5 ? QStringLiteral(" spread increased by ") : QStringLiteral(" spread decreased by "))
                       + QString::number(std::abs(c), 'f', 2) + QStringLiteral("%.");
    };
    side(QStringLiteral("Buyer"), oldBuyerDisp(), newBuyerDisp(), m_initBuyerUp != m_buyerUp, m_buyerUp);
    side(QStringLiteral("Seller"), oldSellerDisp(), newSellerDisp(), m_initSellerUp != m_sellerUp, m_sellerUp);
    return out;
}

} // namespace ferrolyn
