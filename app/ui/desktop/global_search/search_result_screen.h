#pragma once

// "/search-result": with no hit opened, the results panel, the empty viewing
// pane and an empty right column; once a hit is opened, the feature screen of
// its kind with the results panel in place of its own list. It follows the
// opened hit only, and builds a new screen when the hit's kind changes.

#include "ui/desktop/chrome/global_search_rules.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace ferrolyn {

class AppRouter;
class ProviderContainer;
class GlobalSearchLeftPanel;
class ScreenRegistry;

class SearchResultScreen : public QWidget {
    Q_OBJECT
public:
    SearchResultScreen(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~SearchResultScreen() override;

    // The feature screen shown (null while no hit is opened) and the panel in it.
    QWidget* featureScreen() const { return m_feature; }
    GlobalSearchLeftPanel* leftPanel() const { return m_panel; }
    std::optional<GlobalSearchCategory> shownCategory() const { return m_shown; }

private:
    void rebuild();

    ProviderContainer& m_container;
    AppRouter& m_router;
    QWidget* m_content = nullptr;
    QWidget* m_feature = nullptr;
    GlobalSearchLeftPanel* m_panel = nullptr;
    std::optional<GlobalSearchCategory> m_shown;
    bool m_built = false;
    std::shared_ptr<void> m_watch;
};

// The viewing pane's text while no hit is opened.
QString searchResultEmptyPaneText();

void registerSearchResultScreen(ScreenRegistry& screens);

} // namespace ferrolyn
