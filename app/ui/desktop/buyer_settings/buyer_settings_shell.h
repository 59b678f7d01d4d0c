#pragma once

// The frame every buyer settings page shares: the save row (Save, its status
// and the "SETTINGS" title), the tab pills with an optional action at their
// right end, the page body and the version label. Save runs the handle the
// page registered; it stays disabled until the settings have loaded.

#include "core/providers/provider.h"
#include "features/settings_common/settings_form_state.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace ferrolyn {

class AppRouter;
class ScaleBinding;
class SettingsSaveRow;

enum class BuyerSettingsTab { company, user, shipments, resaleCerts, payments, notifications };

QString buyerSettingsTabLabel(BuyerSettingsTab tab);
QString buyerSettingsTabRoute(BuyerSettingsTab tab);
// Whether the page saves through the shell's Save button.
bool buyerSettingsTabUsesSaveRow(BuyerSettingsTab tab);

struct BuyerSettingsPill {
    BuyerSettingsTab tab;
    bool disabled = false;
    bool operator==(const BuyerSettingsPill&) const = default;
};
// The pills a tenant sees, in order.
QList<BuyerSettingsPill> buyerSettingsPills(const QString& clientId, bool salesTaxExemptAll);

// Registers the page's save handle after the current event (while `owner` lives),
// and drops it after the page has gone when it is still the page's own.
void registerSaveHandleLater(QPointer<ProviderContainer> container, QObject* owner, std::function<bool()> isDirty,
                             std::function<QCoro::Task<bool>()> save);
void unregisterSaveHandleLater(QPointer<ProviderContainer> container, const void* owner);

class BuyerSettingsShell : public QWidget {
    Q_OBJECT
public:
    BuyerSettingsShell(ProviderContainer& container, AppRouter& router, BuyerSettingsTab tab, QWidget* body,
                       QWidget* trailingAction = nullptr, QWidget* parent = nullptr);
    ~BuyerSettingsShell() override;

    BuyerSettingsTab tab() const { return m_tab; }
    QPushButton* saveButton() const;
    QLabel* statusLabel() const;
    QWidget* pill(BuyerSettingsTab tab) const;
    QWidget* workingArea() const { return m_working; }
    // The notice the page shows over its body (a server change held back); empty hides it.
    void setNotice(const QString& text);
    QLabel* noticeLabel() const { return m_notice; }

    // Runs the registered save as a tap on Save does (tests drive it too).
    void runSave();

private:
    void applyScale();

    QPointer<ProviderContainer> m_container;
    AppRouter& m_router;
    BuyerSettingsTab m_tab;
    SettingsSaveRow* m_saveRow = nullptr;
    QWidget* m_working = nullptr;
    QLabel* m_notice = nullptr;
    QWidget* m_pillRow = nullptr;
    QList<QPair<BuyerSettingsTab, QWidget*>> m_pills;
    ScaleBinding* m_scale = nullptr;
    ListenerHandle m_dataWatch;
};

} // namespace ferrolyn
