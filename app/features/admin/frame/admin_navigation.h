#pragma once

// The admin console's navigation: one constant table of sections and entries,
// the role and tenant visibility rules over it, the route lookups the
// router's admin guard uses, and the holders that keep the navigation's state
// (filter, collapsed column, scroll offset, hidden routes) across admin pages.
// Nothing here touches the network.

#include "core/providers/provider.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace ferrolyn {

struct AdminNavItem {
    QString key;
    QString label;
    QString route;
    bool operator==(const AdminNavItem&) const = default;
};

struct AdminNavSection {
    std::optional<QString> title; // none for single-entry sections
    std::vector<AdminNavItem> items;
    std::optional<QString> key; // none for untitled sections and the hidden one
    bool hidden = false;
};

// Visibility of one key. The two reserved values are false in every entry and read by no rule.
struct AdminNavFlags {
    bool superAdmin = true;
    bool reservedA = false;
    bool admin = true;
    bool reservedB = false;
    bool operator==(const AdminNavFlags&) const = default;
};

// The 26 sections in display order; the last one is the hidden routes section.
const std::vector<AdminNavSection>& adminNavSections();
// Route -> nav key over every entry; route -> section key over entries of keyed sections.
const QHash<QString, QString>& adminNavKeyByRoute();
const QHash<QString, QString>& adminNavSectionKeyByRoute();

// The flags of a nav or section key for a tenant: the tenant's override, the
// default, or visible to both roles when neither table knows the key.
AdminNavFlags adminNavFlagsFor(const QString& tenantSlug, const QString& key);
// "super_admin" reads superAdmin, "admin" reads admin (case-sensitive); any other role sees nothing.
bool adminNavFlagsAllow(const AdminNavFlags& flags, const QString& role);

bool isNavItemVisible(const AdminNavItem& item, const QString& tenantSlug, bool externalApiEnabled,
                      const QString& role, const std::optional<QString>& sectionKey);

// The key of a location, exact or by its longest registered prefix followed by "/".
std::optional<QString> adminNavKeyForRoute(const QString& route);
std::optional<QString> adminNavSectionKeyForRoute(const QString& route);

// One visible group of the shell: the kept entries of a section and its title.
struct AdminNavGroup {
    std::vector<AdminNavItem> items;
    std::optional<QString> label;
    bool operator==(const AdminNavGroup&) const = default;
};

struct AdminNavViewInput {
    QString role = QStringLiteral("user");
    QString clientId;
    bool externalApiEnabled = false;
    bool hiddenRevealed = false;
    QString filter; // raw; trimmed and lower-cased here
};

// The groups the shell lists: visible entries per section, then the filter
// (a title match keeps the whole group, else entries whose label matches).
std::vector<AdminNavGroup> visibleAdminNavGroups(const AdminNavViewInput& input);

// The hidden-routes switch; false at start, changed only by the shell's key chord.
class AdminHiddenRoutesRevealed : public Notifier<bool> {
public:
    AdminHiddenRoutesRevealed() : Notifier<bool>(false) {}
    bool toggle()
    {
        setState(!state());
        return state();
    }
};
extern const Provider<AdminHiddenRoutesRevealed> adminHiddenRoutesRevealedProvider;

// The navigation column's state, kept while the app runs so every admin page shows the same column.
class AdminNavSearchController : public Notifier<QString> {
public:
    AdminNavSearchController() : Notifier<QString>(QString()) {}
    void set(const QString& text) { setState(text); }
};
class AdminNavCollapsedController : public Notifier<bool> {
public:
    AdminNavCollapsedController() : Notifier<bool>(false) {}
    void toggle() { setState(!state()); }
};
class AdminNavScrollOffsetController : public Notifier<double> {
public:
    AdminNavScrollOffsetController() : Notifier<double>(0.0) {}
    void set(double offset) { setState(offset); }
};
extern const Provider<AdminNavSearchController> adminNavSearchProvider;
extern const Provider<AdminNavCollapsedController> adminNavCollapsedProvider;
extern const Provider<AdminNavScrollOffsetController> adminNavScrollOffsetProvider;

} // namespace ferrolyn
