#pragma once

// The authenticated shell's logic without widgets: what the header and the
// side navigation show for the context's current state, and what each of
// their controls does.

#include "ui/desktop/chrome/app_header.h"
#include "ui/desktop/chrome/app_side_nav.h"
#include "ui/desktop/shell/shell_context.h"

#include <QObject>

namespace ferrolyn {

class ShellController : public QObject {
    Q_OBJECT
public:
    explicit ShellController(ShellContext& context, QObject* parent = nullptr);

    ShellContext& context() const { return m_ctx; }

    AppSideNavRole role() const;
    bool isZdx() const;
    QString roleHome() const;
    std::optional<AppSideNavItem> selectedItem() const;
    bool impersonating() const;

    // Inputs for the full form (the shell hides the controls while an overlay covers the body).
    AppHeaderInputs headerInputs() const;
    AppSideNavInputs sideNavInputs() const;

    // Actions.
    void start();
    void searchChanged(const QString& text);
    void categorySelected(const QString& label);
    // Opens a hit on the search-results page and selects it in its feature one frame later.
    void openSearchResult(const GlobalSearchResultItem& item);
    void submitSelection();
    void sideNavSelected(AppSideNavItem item);
    void openSettings();
    void openVideoLibrary();
    void logout();
    // After the frame: remembers the page and keeps the search category in step.
    void routeChanged();
    // Offers the onboarding survey when its flag is up and none is showing.
    void maybeShowSurvey();
    bool surveyShowing() const { return m_surveyShowing; }
    const std::shared_ptr<ValueNotifier<bool>>& surveyVisibility() const { return m_surveyVisibility; }

private:
    QCoro::Task<void> runLogout();
    void onSurveyFlagChanged();

    ShellContext& m_ctx;
    std::shared_ptr<ValueNotifier<bool>> m_surveyVisibility = std::make_shared<ValueNotifier<bool>>(false);
    bool m_surveyShowing = false;
};

} // namespace ferrolyn
