#pragma once

// The frame of every seller settings page: the save row (Save, its status and
// the "SETTINGS" title), the five tab pills and the page body. Save runs the
// handle the visible tab registered; while it runs the tab is dimmed and
// takes no input. A failed load of the settings document is told once.

#include "core/providers/provider.h"
#include "features/settings_common/settings_form_state.h"
#include "features/seller_settings/seller_settings_models.h"
#include "ui/desktop/settings_form/settings_panel.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QPushButton;

namespace ferrolyn {

extern const Provider<SettingsSaveHandleNotifier> sellerSettingsSaveHandleProvider;
extern const Provider<SaveStatusNotifier> sellerSaveStatusProvider;

// Registers the tab's handle after the current event (while `owner` lives);
// withdraws it after the tab went when it is still the tab's own.
void registerSellerSaveHandleLater(QPointer<ProviderContainer> container, QObject* owner, std::function<bool()> isDirty,
                                   std::function<QCoro::Task<bool>()> save);
void unregisterSellerSaveHandleLater(QPointer<ProviderContainer> container, const void* owner);

class SellerSettingsShell : public SettingsShell {
    Q_OBJECT
public:
    SellerSettingsShell(ProviderContainer& container, AppRouter& router, SellerSettingsTab tab, QWidget* body,
                        QWidget* parent = nullptr);
    ~SellerSettingsShell() override;

    SellerSettingsTab tab() const { return m_tab; }
    QPushButton* pill(SellerSettingsTab tab) const;

private:
    void applyScale() override;

    SellerSettingsTab m_tab;
    QList<QPair<SellerSettingsTab, QPushButton*>> m_pills;
};

} // namespace ferrolyn
