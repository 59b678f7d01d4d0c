#pragma once

// The header of a price search whose pricing has expired: the list's name,
// order size and destination ZIP, "SESSION ENDED" with the list's creation
// date, and "UPDATE PRICING" when the host gives that action.

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace ferrolyn {

class ScaleBinding;

// The calendar fields of `createdAt` read as UTC (seconds kept, fractions
// dropped, the value's own zone ignored), shown in local time as
// "Tue, Mar 05, 2024 9:07AM"; "—" without a time.
QString formatExpiredCreatedDate(const std::optional<QDateTime>& createdAt);

struct ExpiredHeaderInputs {
    QString name;
    QString orderSizeText;
    QString zip;
    std::optional<QDateTime> createdAt;
    std::function<void()> onUpdatePricing;
};

class ExpiredHeader : public QWidget {
    Q_OBJECT
public:
    explicit ExpiredHeader(ExpiredHeaderInputs inputs, QWidget* parent = nullptr);
    void setInputs(ExpiredHeaderInputs inputs);

    // Null without an update action.
    QPushButton* updatePricingButton() const { return m_update; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply();
    void place();

    ExpiredHeaderInputs m_in;
    QWidget* m_left;
    QLabel* m_details;
    QWidget* m_right;
    QLabel* m_session;
    QPushButton* m_update = nullptr;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
