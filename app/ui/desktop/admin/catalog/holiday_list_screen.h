#pragma once

// The holiday calendar page: every entry in one grid (coming days first, then
// past ones), deleting coming entries, adding holidays (typed or imported from
// the public holidays, each with its day-before and, for Thanksgiving, its
// day-after entry) and previewing a buyer's delivery dates.

#include "features/admin/catalog/holiday_drafts.h"
#include "features/admin/catalog/holiday_list_service.h"
#include "ui/desktop/admin/catalog/holiday_preview_popup.h"
#include "ui/desktop/admin/frame/admin_grid.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace ferrolyn {

class AdminDatePickerField;
class AdminDialogButton;
class AdminDialogCard;
class AdminDropdownField;
class ScreenRegistry;

// Coming entries (today included) earliest first, then past ones latest first.
std::vector<HolidayEntry> sortHolidayEntries(std::vector<HolidayEntry> entries, const QDateTime& now);
std::vector<AdminGridColumn<HolidayEntry>> holidayListColumns(const QDateTime& now);

// The add-holiday form: one card per holiday, the public holidays on request;
// "Add" sends every entry at once.
// One holiday of the add form: the day-before row (when in use), the
// holiday row, the day-after row (Thanksgiving, when in use).
struct HolidayDraftCardWidgets {
    QWidget* card = nullptr;
    QLineEdit* name = nullptr;
    AdminDatePickerField* date = nullptr;
    QLineEdit* days = nullptr;
    AdminDropdownField* hour = nullptr;
    AdminDropdownField* meridiem = nullptr;
    QToolButton* removeLine = nullptr;
    QWidget* dayBeforeRow = nullptr;
    QLabel* dayBeforeLabel = nullptr;
    QLabel* dayBeforeDate = nullptr;
    QLineEdit* dayBeforeDays = nullptr;
    QToolButton* dayBeforeRemove = nullptr;
    QWidget* dayAfterRow = nullptr;
    QLabel* dayAfterLabel = nullptr;
    QLabel* dayAfterDate = nullptr;
    QLineEdit* dayAfterDays = nullptr;
    QToolButton* dayAfterRemove = nullptr;
};

class AddHolidayPanel : public QWidget {
    Q_OBJECT
public:
    AddHolidayPanel(const HolidayListService& service, std::vector<HolidayEntry> existing, QWidget* parent = nullptr);

    const std::vector<HolidayDraft>& drafts() const { return m_drafts; }
    // The entries "Add" sends.
    std::vector<NewHolidayEntry> entries() const { return holidayDraftEntries(m_drafts); }
    int cardCount() const { return int(m_cards.size()); }
    const HolidayDraftCardWidgets& card(int index) const { return m_cards[std::size_t(index)]; }
    // Whether the draft at `index` may take `day` in its picker.
    bool selectable(int index, const QDate& day) const;
    // What the date picker of the draft at `index` does with a chosen day.
    void chooseDate(int index, const QDate& day);

    QPushButton* addLinesButton() const { return m_addLines; }
    QPushButton* importButton() const { return m_import; }
    AdminDialogButton* addButton() const { return m_add; }
    AdminDialogButton* cancelButton() const { return m_cancel; }
    bool isLoading() const { return m_loading; }

Q_SIGNALS:
    void saveRequested(std::vector<ferrolyn::NewHolidayEntry> entries);
    void cancelled();

private:
    void addLine();
    void removeLine(int index);
    void importPublic();
    void rebuild();
    void refresh(int index);
    void refreshFooter();
    void setLoading(bool loading);
    HolidayDraftCardWidgets buildCard(int index);
    QWidget* timeSelector(int index, int which, QWidget* parent, AdminDropdownField** hour,
                          AdminDropdownField** meridiem);

    const HolidayListService& m_service;
    std::vector<HolidayEntry> m_existing;
    std::vector<HolidayDraft> m_drafts;
    std::vector<HolidayDraftCardWidgets> m_cards;
    bool m_loading = false;
    QWidget* m_cardsHost;
    QVBoxLayout* m_cardsLayout;
    QWidget* m_form;
    QWidget* m_spinner;
    QPushButton* m_addLines;
    QPushButton* m_import;
    AdminDialogButton* m_add;
    AdminDialogButton* m_cancel;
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
