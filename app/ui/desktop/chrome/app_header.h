#pragma once

// The bar across the top of the window: logo, environment badge, window
// buttons and drag area; in its full form also the global search and the
// page buttons. Every value is an input; every control reports to a callback.

#include "core/config/client_config.h"
#include "ui/desktop/chrome/global_search_rules.h"
#include "ui/responsive/ui_scale.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace ferrolyn {

class GlobalSearchBox;
class GlobalSearchCategoryButton;
class GlobalSearchDropdownAnchor;
class SearchTapGroup;

struct AppHeaderInputs {
    std::optional<QString> envLabel;
    AppEnv appEnv = AppEnv::production; // picks the badge gradient
    bool showControls = false;
    bool helpVideosEnabled = false;
    std::optional<double> height;
    bool videoLibraryActive = false;
    bool settingsActive = false;
    bool notificationsOpen = false;
    int unreadNotificationCount = 0;
    bool inviteOpen = false;
    QString searchText;
    QString selectedCategoryLabel = QStringLiteral("All");
    QStringList categoryLabels{QStringLiteral("All")};
    bool isDropdownOpen = false;
    bool isSearchLoading = false;
    std::optional<GlobalSearchGroups> resultGroups;
    std::optional<std::vector<GlobalSearchResultItem>> visibleItems;
    std::optional<int> selectedIndex;
    // Branding: the display name and, when cached, the tenant's logo file.
    QString brandName;
    std::optional<QString> logoFile;
    std::optional<QString> logoAsset;

    std::function<void(const QString&)> onSearchChanged;
    std::function<void(const QString&)> onCategorySelected;
    std::function<void(const GlobalSearchResultItem&)> onResultTap;
    std::function<void()> onSelectNext;
    std::function<void()> onSelectPrevious;
    std::function<void()> onSubmitSelection;
    std::function<void()> onCloseSearch;
    std::function<void()> onLogoTap;
    std::function<void()> onInviteTeam;
    std::function<void()> onNotificationsTap;
    bool showVideoLibrary = true;
    std::function<void()> onVideoLibraryTap;
    std::function<void()> onSettingsTap;
    std::function<void(bool)> onHelpToggled;

    // Hover-video targets: "global-search", "invite-user", "notification", "video-library", "settings".
    std::function<void(const QString&)> onHoverEnter;
    std::function<void()> onHoverExit;

    // Window service.
    std::function<void()> onMinimize;
    std::function<void()> onClose;
    std::function<void()> onToggleMaximize;
    std::function<void(const QPoint&)> onStartMove;
};

// Points the window callbacks of `inputs` at the app's main window: minimise,
// close, maximise on a double click and move by dragging.
void bindAppWindowControls(AppHeaderInputs& inputs);

// One picture button of the header (36 square on screen, count badge at its corner).
class HeaderIconButton : public QWidget {
    Q_OBJECT
public:
    HeaderIconButton(QString label, QString idle, QString hover, QString active, QWidget* parent);

    void setState(bool active, int count, std::function<void()> action);
    bool isActive() const { return m_active; }
    int count() const { return m_count; }
    bool hasAction() const { return static_cast<bool>(m_action); }
    // The picture square in this widget's coordinates.
    QRect square() const;
    QString shownPicture() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_label, m_idle, m_hover, m_activePic;
    bool m_active = false;
    bool m_hovered = false;
    int m_count = 0;
    std::function<void()> m_action;
    ScaleBinding* m_scale;
};

class AppHeader : public QWidget {
    Q_OBJECT
public:
    explicit AppHeader(QWidget* parent = nullptr);
    ~AppHeader() override;

    void setInputs(AppHeaderInputs inputs);
    const AppHeaderInputs& inputs() const { return m_in; }
    // The tenant's cached logo file, kept across new inputs; `logoFile` of
    // the inputs wins when given.
    void setCachedLogoFile(std::optional<QString> file);
    std::optional<QString> shownLogoFile() const;

    bool isFullForm() const { return m_in.showControls; }
    bool helpState() const { return m_help; }
    bool searchFocused() const { return m_searchFocused; }
    double headerHeight() const;
    // The area that moves the window (everything left of the window buttons).
    QRect dragRegion() const;
    std::optional<QString> badgeText() const;

    // The search parts are built when the header first shows its full form
    // (or one of these asks for them).
    GlobalSearchBox* searchBox() const { return searchParts().m_searchBox; }
    GlobalSearchDropdownAnchor* searchAnchor() const { return searchParts().m_anchor; }
    GlobalSearchCategoryButton* categoryButton() const { return searchParts().m_category; }
    HeaderIconButton* iconButton(const QString& label) const;
    QWidget* inviteButton() const { return m_invite; }
    QWidget* logo() const { return m_logo; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    const AppHeader& searchParts() const;
    void rebuildSearch(bool full);
    void tagHoverTarget(QWidget* widget, const char* elementId);
    void relayout();

    AppHeaderInputs m_in;
    std::optional<QString> m_cachedLogo;
    bool m_help = false;
    // A press in the drag area; the window moves once the pointer travels.
    std::optional<QPoint> m_dragPressAt;
    bool m_searchFocused = false;
    QWidget* m_logo;
    QWidget* m_badge;
    QWidget* m_invite;
    GlobalSearchBox* m_searchBox = nullptr;
    SearchTapGroup* m_tapGroup = nullptr;
    GlobalSearchDropdownAnchor* m_anchor = nullptr;
    GlobalSearchCategoryButton* m_category = nullptr;
    std::vector<HeaderIconButton*> m_icons; // notifications, video, settings, help, minimise, close
    QHash<QObject*, QString> m_hoverIds;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
