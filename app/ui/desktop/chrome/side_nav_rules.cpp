/*
 * Works out what the side navigation shows from plain values, without touching a widget. A role
 * and flags give the ordered item list, each item maps to a fixed look, and the counts give its
 * chat, dispute and badge marks. The functions keep no state between calls, so they can run in
 * whatever order the caller likes.
 */
#include "ui/desktop/chrome/side_nav_rules.h"

namespace ferrolyn {

QString sideNavItemName(AppSideNavItem item)
{
    switch (item) {
    case AppSideNavItem::instantPrice: return QStringLiteral("instantPrice");
    case AppSideNavItem::quotes: return QStringLiteral("quotes");
    case AppSideNavItem::purchasing: return QStringLiteral("purchasing");
    case AppSideNavItem::orderManagement: return QStringLiteral("orderManagement");
    case AppSideNavItem::preview: return QStringLiteral("preview");
    case AppSideNavItem::claims: return QStringLiteral("claims");
    case AppSideNavItem::trash: return QStringLiteral("trash");
    case AppSideNavItem::admin: return QStringLiteral("admin");
    case AppSideNavItem::impersonate: return QStringLiteral("impersonate");
    }
    // Reached only by a value outside the enum, since the switch has a case for each item.
    return {};
}

SideNavSpec sideNavSpecFor(AppSideNavItem item, AppSideNavRole role)
{
    // The letter and the tail are parts of one word: "Q" and "UOTING" read as QUOTING once the
    // tail shows.
    auto letter = [](QRgb accent, const char* l, const char* tail, const char* video) {
        return SideNavSpec{QColor::fromRgba(accent), QString::fromLatin1(l), QString(), 24, false,
                           QString::fromLatin1(tail), QString::fromLatin1(video)};
    };
    auto icon = [](QRgb accent, const char* asset, double size, bool keep, const char* tail, const char* video) {
        return SideNavSpec{QColor::fromRgba(accent), QString(), QString::fromLatin1(asset), size, keep,
                           QString::fromLatin1(tail), QString::fromLatin1(video)};
    };
    switch (item) {
    case AppSideNavItem::instantPrice:
        return icon(0xFF32FF6C, "assets/side_nav/instant_price.svg", 40, true, "INSTANT PRICE SEARCH", "price-search-icon");
    case AppSideNavItem::quotes: return letter(0xFF32CCFF, "Q", "UOTING", "quoting-icon");
    case AppSideNavItem::purchasing: return letter(0xFFFFE352, "P", "URCHASING", "purchase-icon");
    case AppSideNavItem::orderManagement:
        // The role changes the hover video alone; letter, colour and label are the same for buyer
        // and seller.
        return letter(0xFFFF8C4C, "O", "RDER MANAGEMENT",
                      role == AppSideNavRole::seller ? "seller-order-management" : "om-icon");
    case AppSideNavItem::preview: return letter(0xFF32FF6C, "P", "REVIEW ORDERS", "preview-order");
    case AppSideNavItem::claims: return letter(0xFF32CCFF, "C", "LAIM ORDERS", "claim-orders");
    case AppSideNavItem::trash: return icon(0xFFFFFFFF, "assets/side_nav/route_delete.svg", 32, true, "", "deleted-items");
    case AppSideNavItem::admin: return icon(0xFFC48CFF, "assets/side_nav/admin_manage.svg", 22, false, "ADMIN", "");
    case AppSideNavItem::impersonate: return letter(0xFFFFB454, "I", "MPERSONATE", "");
    }
    return {};
}

std::vector<AppSideNavItem> sideNavItems(AppSideNavRole role, SideNavFlags flags)
{
    std::vector<AppSideNavItem> items;
    if (role == AppSideNavRole::buyer) {
        if (!flags.hideInstantPrice)
            items.push_back(AppSideNavItem::instantPrice);
        items.insert(items.end(), {AppSideNavItem::quotes, AppSideNavItem::purchasing, AppSideNavItem::orderManagement,
                                   AppSideNavItem::trash});
    } else {
        items = {AppSideNavItem::preview, AppSideNavItem::claims, AppSideNavItem::orderManagement, AppSideNavItem::trash};
    }
    // Admin and impersonate depend on their flags, not on the role, and come after trash.
    if (flags.showAdmin)
        items.push_back(AppSideNavItem::admin);
    if (flags.showImpersonate)
        items.push_back(AppSideNavItem::impersonate);
    return items;
}

double sideNavIconSize(const SideNavSpec& spec, double scale)
{
    // At scale 2 an icon of 40 gets 20 logical units, which the scale brings back to 40. A scale
    // of zero or less skips the division.
    if (spec.keepScreenSize && scale > 0)
        return spec.iconSize / scale;
    return spec.iconSize;
}

// 99 gives "99" and 100 gives "99+".
QString cappedCountText(int count) { return count < 100 ? QString::number(count) : QStringLiteral("99+"); }

SideNavDecorations sideNavDecorations(int disputeCount, int chatCount, int badgeCount)
{
    SideNavDecorations d;
    if (chatCount >= 1) {
        // With a dispute present the chat mark becomes a tab at the top left instead of a
        // notification at the top right.
        d.chat = disputeCount >= 1 ? SideNavDecorations::Chat::topLeftTab : SideNavDecorations::Chat::topRightNotification;
        d.chatText = cappedCountText(chatCount);
    }
    // This count is not capped: 150 disputes read "150", while 150 chats read "99+".
    if (disputeCount > 0)
        d.disputeText = QString::number(disputeCount);
    if (badgeCount > 0)
        d.badgeText = cappedCountText(badgeCount);
    return d;
}

SideNavDecorations sideNavDecorationsFor(AppSideNavItem item, const SideNavCounts& counts)
{
    const bool om = item == AppSideNavItem::orderManagement;
    // Items without a count of their own pass 0, which leaves the badge text unset.
    const int badge = item == AppSideNavItem::preview ? counts.preview : item == AppSideNavItem::claims ? counts.claims : 0;
    return sideNavDecorations(om ? counts.disputes : 0, om ? counts.chats : 0, badge);
}

} // namespace ferrolyn
