#pragma once

// The frame of every seller settings page: the save row (Save, its status and
// the "SETTINGS" title), the five tab pills and the page body. Save runs the
// handle the visible tab registered; while it runs the tab is dimmed and
// takes no input. A failed load of the settings document is told once.

#include "core/providers/provider.h"
#include "features/settings_common/settings_form_state.h"
#include "features/seller_settings/seller_settings_models.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace ferrolyn {

class AppRouter;
class ScaleBinding;
class SettingsSaveRow;

// A seller tab's save handle: its dirty flag and its save action (the buyer settings' handle type).
using SellerSettingsSaveHandle = BuyerSettingsSaveHandle;
extern const Provider<BuyerSettingsSaveHandleNotifier> sellerSettingsSaveHandleProvider;
extern const Provider<SaveStatusNotifier> sellerSaveStatusProvider;

// Registers the tab's handle after the current event (while `owner` lives);
// withdraws it after the tab went when it is still the tab's own.
void registerSellerSaveHandleLater(QPointer<ProviderContainer> container, QObject* owner, std::function<bool()> isDirty,
                                   std::function<QCoro::Task<bool>()> save);
void unregisterSellerSaveHandleLater(QPointer<ProviderContainer> container, const void* owner);

class SellerSettingsShell : public QWidget {
    Q_OBJECT
public:
    SellerSettingsShell(ProviderContainer& container, AppRouter& router, SellerSettingsTab tab, QWidget* body,
                        QWidget* parent = nullptr);
    ~SellerSettingsShell() override;

    SellerSettingsTab tab() const { return m_tab; }
    QPushButton* saveButton() const;
    QLabel* statusLabel() const;
    QPushButton* pill(SellerSettingsTab tab) const;
    QWidget* workingArea() const { return m_working; }
    void runSave();

private:
    void applyScale();

    QPointer<ProviderContainer> m_container;
    AppRouter& m_router;
    SellerSettingsTab m_tab;
    SettingsSaveRow* m_saveRow = nullptr;
    QWidget* m_working = nullptr;
    QList<QPair<SellerSettingsTab, QPushButton*>> m_pills;
    ScaleBinding* m_scale = nullptr;
    ListenerHandle m_dataWatch;
};

} // namespace ferrolyn
