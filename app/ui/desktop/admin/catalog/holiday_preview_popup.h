#pragma once

// The delivery-date preview popup: a checkout day and hour, a buyer chosen
// from the active buyers, and the delivery dates the backend would offer
// that buyer then. Nothing is changed on the backend.

#include "features/admin/catalog/holiday_list_service.h"
#include "features/admin/catalog/holiday_preview_buyers.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QListView;
class QStackedWidget;
class QTableWidget;

namespace ferrolyn {

class AdminDatePickerField;
class AdminDialogButton;
class FocusHandle;
class FormInputField;
class TextController;

// Loads every user of the admin user list.
using HolidayUserLoader = std::function<QCoro::Task<std::vector<AdminUserListItem>>()>;

// The options shown under the buyer field: full name over e-mail, one row a buyer.
class HolidayBuyerOptionsModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int EmailRole = Qt::UserRole + 1;
    explicit HolidayBuyerOptionsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setRows(const HolidayPreviewBuyerIndex* index, std::vector<int> rows);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const AdminUserListItem* buyerAt(int row) const;

private:
    const HolidayPreviewBuyerIndex* m_index = nullptr;
    std::vector<int> m_rows;
};

// A text field over the buyers: typing narrows the list, a click (or Enter)
// chooses one and the field then shows the buyer's e-mail.
class HolidayBuyerAutocomplete : public QWidget {
    Q_OBJECT
public:
    explicit HolidayBuyerAutocomplete(QWidget* parent = nullptr);
    ~HolidayBuyerAutocomplete() override;

    void setBuyers(const HolidayPreviewBuyerIndex* index);
    const std::optional<AdminUserListItem>& chosen() const { return m_chosen; }
    void choose(int optionRow);

    FormInputField* input() const { return m_input; }
    QListView* options() const;
    HolidayBuyerOptionsModel* optionsModel() const { return m_model; }
    bool optionsShown() const;

Q_SIGNALS:
    void chosenChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showOptions();
    void hideOptions();
    void placeOptions();

    const HolidayPreviewBuyerIndex* m_index = nullptr;
    TextController* m_controller;
    FocusHandle* m_focus;
    FormInputField* m_input;
    QPointer<QListView> m_list;
    HolidayBuyerOptionsModel* m_model;
    std::optional<AdminUserListItem> m_chosen;
    bool m_syncing = false;
};

class DeliveryDatePreviewPanel : public QWidget {
    Q_OBJECT
public:
    DeliveryDatePreviewPanel(const HolidayListService& service, HolidayUserLoader loadUsers, QWidget* parent = nullptr);
    ~DeliveryDatePreviewPanel() override;

    AdminDatePickerField* dateField() const { return m_date; }
    FormInputField* hourField() const { return m_hour; }
    HolidayBuyerAutocomplete* buyerField() const { return m_buyer; }
    AdminDialogButton* checkButton() const { return m_check; }
    QTableWidget* table() const { return m_table; }
    QLabel* resultText() const { return m_resultText; }
    // "loading", "failed" or "loaded": the state of the buyer list.
    QString buyersState() const { return m_buyersState; }
    // The checkout time a press of "Check Availability" would send.
    QDateTime checkoutTime() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadBuyers();
    void refreshButton();
    void check();

    const HolidayListService& m_service;
    HolidayUserLoader m_loadUsers;
    HolidayPreviewBuyerIndex m_buyers;
    QString m_buyersState = QStringLiteral("loading");
    QString m_hourText = QStringLiteral("09");
    QString m_meridiem = QStringLiteral("AM");
    QStackedWidget* m_stack;
    QLabel* m_buyersFailed;
    AdminDatePickerField* m_date;
    FormInputField* m_hour;
    HolidayBuyerAutocomplete* m_buyer;
    AdminDialogButton* m_check;
    QStackedWidget* m_result;
    QLabel* m_resultText;
    QTableWidget* m_table;
    int m_generation = 0;
};

} // namespace ferrolyn
