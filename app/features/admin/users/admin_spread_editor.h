#pragma once

// The rules of the spread editor: each side held as a value of 0 or more and
// a direction, shown signed (positive = marked up), handed back as the
// backend wants it (buyer: positive = discount; seller: positive = mark-up).

#include "features/admin/companies/admin_companies_service.h"

#include <QStringList>

namespace ferrolyn {

// x rounded to two decimals, halves away from zero.
double adminSpreadR2(double x);
// Two decimals with trailing zeros (and a bare point) dropped: 5, 5.5, 0.25, -3.
QString adminSpreadFmtPct(double x);
// What an input keeps of a typed text: digits, one point, two decimals.
QString adminSpreadFilterText(const QString& text);

class AdminSpreadEditor {
public:
    AdminSpreadEditor(bool initialApplied, double initialBuyerPercent, double initialSellerPercent, bool initialOverridden,
                      AdminSpreadDefaults defaults);

    bool applied() const { return m_applied; }
    bool overridden() const { return m_overridden; }
    double buyerValue() const { return m_buyerValue; }
    double sellerValue() const { return m_sellerValue; }
    bool buyerMarkedUp() const { return m_buyerUp; }
    bool sellerMarkedUp() const { return m_sellerUp; }

    // Returns true when the defaults were filled in (the inputs must show them).
    bool setApplied(bool applied);
    void setOverridden(bool overridden) { m_overridden = overridden; }
    void setBuyerMarkedUp(bool up) { m_buyerUp = up; }
    void setSellerMarkedUp(bool up) { m_sellerUp = up; }
    // A typed text: empty is 0, a lone point changes nothing, else clamped
    // (buyer 0..99, seller 0..100).
    void typeBuyer(const QString& text);
    void typeSeller(const QString& text);

    double newBuyerDisp() const;
    double oldBuyerDisp() const;
    double newSellerDisp() const;
    double oldSellerDisp() const;
    double buyerWire() const { return -newBuyerDisp(); }
    bool dirty() const;

    // "Buyer Price Will Be Marked Down" and its kin.
    static QString helper(const QString& side, bool markedUp, double value);
    QStringList summaryLines() const;
    QStringList warningLines() const;

private:
    bool m_initApplied, m_initOverridden, m_initBuyerUp, m_initSellerUp;
    double m_initBuyerValue, m_initSellerValue;
    bool m_applied, m_overridden, m_buyerUp, m_sellerUp;
    double m_buyerValue, m_sellerValue;
    bool m_defaultsSeeded = false;
    AdminSpreadDefaults m_defaults;
};

} // namespace ferrolyn
