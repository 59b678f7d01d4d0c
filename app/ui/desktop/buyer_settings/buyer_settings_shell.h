#pragma once

// The frame every buyer settings page shares: the save row (Save, its status
// and the "SETTINGS" title), the tab pills with an optional action at their
// right end, the page body and the version label. Save runs the handle the
// page registered; it stays disabled until the settings have loaded.

#include "core/providers/provider.h"
#include "features/settings_common/settings_form_state.h"
#include "ui/desktop/settings_form/settings_panel.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace ferrolyn {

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

class BuyerSettingsShell : public SettingsShell {
    Q_OBJECT
public:
    BuyerSettingsShell(ProviderContainer& container, AppRouter& router, BuyerSettingsTab tab, QWidget* body,
                       QWidget* trailingAction = nullptr, QWidget* parent = nullptr);
    ~BuyerSettingsShell() override;

    BuyerSettingsTab tab() const { return m_tab; }
    QWidget* pill(BuyerSettingsTab tab) const;
    // The notice the page shows over its body (a server change held back); empty hides it.
    void setNotice(const QString& text);
    QLabel* noticeLabel() const { return m_notice; }

private:
    void applyScale() override;

    BuyerSettingsTab m_tab;
    QLabel* m_notice = nullptr;
    QWidget* m_pillRow = nullptr;
    QList<QPair<BuyerSettingsTab, QWidget*>> m_pills;
};

} // namespace ferrolyn
