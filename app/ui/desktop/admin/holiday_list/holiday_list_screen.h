#pragma once

// The holiday calendar page: every entry in one grid (coming days first, then
// past ones), deleting coming entries, adding entries (typed or imported from
// the public holidays, with an optional day-before entry) and previewing a
// buyer's delivery dates.

#include "features/admin/holiday_list_service.h"
#include "ui/desktop/admin/holiday_list/holiday_preview_popup.h"
#include "ui/desktop/admin/admin_grid.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTimeEdit;

namespace ferrolyn {

class AdminDialogButton;
class AdminDialogCard;
class ScreenRegistry;

// Coming entries (today included) earliest first, then past ones latest first.
std::vector<HolidayEntry> sortHolidayEntries(std::vector<HolidayEntry> entries, const QDateTime& now);
std::vector<AdminGridColumn<HolidayEntry>> holidayListColumns(const QDateTime& now);

// The add-holiday card: typed entries or the public holidays, gathered then saved at once.
class AddHolidayPanel : public QWidget {
    Q_OBJECT
public:
    AddHolidayPanel(const HolidayListService& service, std::vector<HolidayEntry> existing, QWidget* parent = nullptr);

    // The entries the panel would save.
    const std::vector<NewHolidayEntry>& pending() const { return m_pending; }
    QLineEdit* nameField() const { return m_name; }
    QDateEdit* dateField() const { return m_date; }
    QSpinBox* daysField() const { return m_days; }
    QCheckBox* dayBeforeBox() const { return m_dayBefore; }
    AdminDialogButton* addButton() const { return m_add; }
    AdminDialogButton* importButton() const { return m_import; }
    AdminDialogButton* saveButton() const { return m_save; }
    QLabel* problemLabel() const { return m_problem; }

Q_SIGNALS:
    void saveRequested(std::vector<ferrolyn::NewHolidayEntry> entries);

private:
    void addTyped();
    void importPublic();
    void showPending();

    const HolidayListService& m_service;
    std::vector<HolidayEntry> m_existing;
    std::vector<NewHolidayEntry> m_pending;
    QLineEdit* m_name;
    QDateEdit* m_date;
    QSpinBox* m_days;
    QTimeEdit* m_start;
    QCheckBox* m_dayBefore;
    QLabel* m_problem;
    QListWidget* m_list;
    AdminDialogButton* m_add;
    AdminDialogButton* m_import;
    AdminDialogButton* m_save;
};

class HolidayListScreen : public QWidget {
    Q_OBJECT
public:
    explicit HolidayListScreen(const HolidayListService& service, QWidget* parent = nullptr);
    // `loadUsers` gives the user list the delivery-date preview picks its buyer from.
    HolidayListScreen(const HolidayListService& service, HolidayUserLoader loadUsers, QWidget* parent = nullptr);
    ~HolidayListScreen() override;

    void reload();
    // The preview is offered to every client but duvanel.
    void setDeliveryPreviewShown(bool shown);
    AdminDataGrid* grid() const { return m_grid; }
    const std::vector<HolidayEntry>& entries() const { return m_entries; }
    AdminDialogButton* addButton() const { return m_addButton; }
    AdminDialogButton* previewButton() const { return m_previewButton; }

    // The popups, open until answered (for tests and the buttons).
    AddHolidayPanel* openAddHoliday();
    DeliveryDatePreviewPanel* openPreview();
    void confirmDelete(const HolidayEntry& entry);

private:
    void save(std::vector<NewHolidayEntry> entries);

    const HolidayListService& m_service;
    HolidayUserLoader m_loadUsers;
    AdminDataGrid* m_grid = nullptr;
    std::unique_ptr<AdminLocalGrid<HolidayEntry>> m_local;
    std::vector<HolidayEntry> m_entries;
    AdminDialogButton* m_addButton = nullptr;
    AdminDialogButton* m_previewButton = nullptr;
    int m_generation = 0;
};

// "admin-holiday-list" inside the admin shell.
void registerHolidayListScreens(ScreenRegistry& screens);

} // namespace ferrolyn
