#pragma once

// Widget-free rules of the side navigation: which items a user sees, the
// fixed look of each, and the decorations their counts give.

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace ferrolyn {

enum class AppSideNavRole { buyer, seller };
enum class AppSideNavItem { instantPrice, quotes, purchasing, orderManagement, preview, claims, trash, admin, impersonate };

QString sideNavItemName(AppSideNavItem item);

struct SideNavSpec {
    QColor accent;
    QString letter;    // empty for icon items
    QString iconAsset; // used when there is no letter
    double iconSize = 24;
    bool keepScreenSize = false;
    QString labelTail;    // empty: no reveal pill
    QString hoverVideoId; // empty: none
};

SideNavSpec sideNavSpecFor(AppSideNavItem item, AppSideNavRole role);

struct SideNavFlags {
    bool hideInstantPrice = false; // the tenant is "zdx"
    bool showAdmin = false;
    bool showImpersonate = false;
};

std::vector<AppSideNavItem> sideNavItems(AppSideNavRole role, SideNavFlags flags);

// The icon's logical size: divided by the scale when it keeps its screen size.
double sideNavIconSize(const SideNavSpec& spec, double scale);

// Count texts: capped at "99+", or the full number.
QString cappedCountText(int count);

struct SideNavDecorations {
    enum class Chat { none, topLeftTab, topRightNotification };
    Chat chat = Chat::none;
    QString chatText;
    std::optional<QString> disputeText;
    std::optional<QString> badgeText;
};

// Decorations of one item's glyph for its counts (only order management gets
// the dispute and chat counts; only preview and claims a badge count).
SideNavDecorations sideNavDecorations(int disputeCount, int chatCount, int badgeCount);

struct SideNavCounts {
    int disputes = 0;
    int chats = 0;
    int preview = 0;
    int claims = 0;
    bool operator==(const SideNavCounts&) const = default;
};

SideNavDecorations sideNavDecorationsFor(AppSideNavItem item, const SideNavCounts& counts);

} // namespace ferrolyn
