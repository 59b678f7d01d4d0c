#pragma once

// The buyer's home screen at "/home": saved searches on the left (or the
// global search's own left panel), the price search panel in the centre,
// the share panel on the right, all bound to the page's holders.

#include "core/providers/provider.h"
#include "ui/desktop/instant_price_search/instant_price_search_page_state.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace ferrolyn {

class DesktopLayoutScope;
class DesktopModuleBody;
class InstantPriceSearchRightPanel;
class PriceSearchPanel;
class PriceSearchRowOverlays;
class SavedSearchListPanel;
struct PriceSearchInputs;
struct SavedSearchListInputs;

class InstantPriceSearchView : public QWidget {
    Q_OBJECT
public:
    // `leftPanel` (optional) replaces the saved-search list; the view takes it.
    InstantPriceSearchView(ProviderContainer& container, QWidget* leftPanel, QWidget* parent = nullptr);
    ~InstantPriceSearchView() override;

    InstantPriceSearchPage& page() const { return *m_page; }
    PriceSearchPanel* priceSearchPanel() const;
    // Null when the page shows a left panel of its own.
    SavedSearchListPanel* savedSearchList() const;
    InstantPriceSearchRightPanel* rightPanel() const;
    // The generation the centre panel was built for.
    int panelGeneration() const { return m_panelGeneration; }

    // Every input of the centre panel and of the saved-search list, as of now.
    PriceSearchInputs panelInputs() const;
    SavedSearchListInputs listInputs() const;

protected:
    bool event(QEvent* event) override;

private:
    void scheduleSync();
    void sync();
    void follow(NotifierBase& notifier);

    ProviderContainer& m_container;
    std::unique_ptr<InstantPriceSearchPage> m_page;
    std::shared_ptr<PriceSearchRowOverlays> m_overlays;
    QWidget* m_centre = nullptr;
    QPointer<PriceSearchPanel> m_panel;
    int m_panelGeneration = -1;
    QPointer<SavedSearchListPanel> m_list;
    QPointer<InstantPriceSearchRightPanel> m_right;
    DesktopModuleBody* m_body = nullptr;
    bool m_syncQueued = false;
    std::vector<QMetaObject::Connection> m_connections;
    QPointer<DesktopLayoutScope> m_layoutScope;
};

// A buyer gets the page; sellers and signed-out users the gate's spinner and its redirect.
class InstantPriceSearchHomeScreen : public QWidget {
    Q_OBJECT
public:
    InstantPriceSearchHomeScreen(ProviderContainer& container, QWidget* leftPanel, QWidget* parent = nullptr);
    InstantPriceSearchView* view() const;

private:
    QWidget* m_gate = nullptr;
};

// The screen of the route "home" (no left panel) and of the global-search
// results with an instant price search hit (their own left panel).
QWidget* createInstantPriceSearchScreen(ProviderContainer& container, QWidget* leftPanel = nullptr);

} // namespace ferrolyn
