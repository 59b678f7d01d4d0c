#pragma once

// The checkout configuration pages: the four single settings (minimum order,
// bracket unit, broken-bundle fee, cutoff time) and the bundle-breaking
// tolerance table. Each reads the stored configuration, saves with the
// revision it was read at, and reads it again after a save.

#include "features/admin/catalog/admin_catalog_service.h"
#include "features/admin/catalog/checkout_config_rules.h"

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace ferrolyn {

class AdminDialogButton;
class AdminDropdownField;
class ConfigTableActions;
class ScreenRegistry;

// Title, optional description, and the body once the configuration is loaded.
class CheckoutConfigPage : public QWidget {
    Q_OBJECT
public:
    CheckoutConfigPage(const AdminService& service, const QString& title, const QString& description, QWidget* parent = nullptr);

    void load();
    const std::optional<AdminConsoleCheckoutConfig>& loaded() const { return m_loaded; }
    bool saving() const { return m_saving; }

protected:
    QVBoxLayout* bodyLayout() const { return m_bodyLayout; }
    virtual void fill(const AdminConsoleCheckoutConfig& config) = 0;
    // Sends the change with the loaded revision, shows the outcome and reads the configuration again.
    void save(AdminCheckoutConfigChange change, std::function<void(bool ok)> done);
    void setSaving(bool saving);

    const AdminService& m_service;

private:
    QStackedWidget* m_stack;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    std::optional<AdminConsoleCheckoutConfig> m_loaded;
    bool m_saving = false;
    int m_generation = 0;
};

class CheckoutConfigScreen : public CheckoutConfigPage {
    Q_OBJECT
public:
    explicit CheckoutConfigScreen(const AdminService& service, QWidget* parent = nullptr);

    QLineEdit* minimumField() const { return m_min; }
    QLineEdit* feeField() const { return m_fee; }
    void chooseUnit(const QString& unit);
    void chooseHour(const QString& hour);
    void chooseMinute(const QString& minute);
    AdminDialogButton* saveButton() const { return m_save; }
    QString errorOf(const QString& key) const;
    std::optional<QString> unit() const { return m_unit; }
    std::optional<QString> hour() const { return m_hour; }
    std::optional<QString> minute() const { return m_minute; }

protected:
    void fill(const AdminConsoleCheckoutConfig& config) override;

private:
    bool validate();
    void submit();
    void markDirty(const QString& key);
    void render();

    QLineEdit* m_min;
    QLineEdit* m_fee;
    AdminDropdownField* m_unitBox;
    AdminDropdownField* m_hourBox;
    AdminDropdownField* m_minuteBox;
    std::map<QString, QLabel*> m_errorLabels;
    std::map<QString, QString> m_errors;
    std::optional<QString> m_unit;
    std::optional<QString> m_hour;
    std::optional<QString> m_minute;
    AdminDialogButton* m_save;
    bool m_dirty = false;
};

class ToleranceConfigScreen : public CheckoutConfigPage {
    Q_OBJECT
public:
    explicit ToleranceConfigScreen(const AdminService& service, QWidget* parent = nullptr);

    int rowCount() const { return int(m_rows.size()); }
    QLineEdit* cell(int row, const QString& key) const;
    QLabel* cellError(int row, const QString& key) const;
    void addRow();
    void deleteRow(int row);
    ConfigTableActions* actions() const { return m_actions; }

protected:
    void fill(const AdminConsoleCheckoutConfig& config) override;

private:
    struct Row {
        QWidget* line;
        std::map<QString, QLineEdit*> cells;
        std::map<QString, QLabel*> errors;
    };
    std::vector<admin_checkout::ToleranceDraft> drafts() const;
    void revalidate();
    void submit();
    void relabel();

    QWidget* m_table;
    QVBoxLayout* m_rowsLayout;
    std::vector<Row> m_rows;
    ConfigTableActions* m_actions;
    bool m_dirty = false;
};

// One cell of a configuration table row: its input and the message under it.
struct ConfigCellWidgets {
    QLineEdit* edit = nullptr;
    QLabel* error = nullptr;
};
// Adds a stretching cell (the input over its hidden message) to `line`;
// `edited` runs on every keystroke.
ConfigCellWidgets addConfigCell(QBoxLayout* line, QWidget* parent, std::function<void()> edited);
// Shows `message` under the cell and as its tooltip, with the input in its error look; empty hides it.
void showConfigCellError(const ConfigCellWidgets& cell, const QString& message);
// The small wrapped text of the configuration pages.
QLabel* configPageLabel(const QString& text, const QColor& color, QWidget* parent, int px = 13, bool bold = false);

// The checkout and tolerance pages inside the admin shell.
void registerCheckoutConfigScreens(ScreenRegistry& screens);

} // namespace ferrolyn
