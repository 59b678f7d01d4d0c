/*
 * Pairs a grid screen with the form that edits one of its rows. The screen holds what a request
 * depends on, the environment and the query, next to the page of keys it shows. The form holds its
 * own copy of a key and no service. Its groups come in through setGroups(), the submit action
 * comes in as a callback through setOnSubmit(), and the values to save are read back through
 * seats() and endpointsToSave().
 */
#pragma once

// Partner API keys of one environment, paged by the backend, and the edit
// dialog of a key's seats and granted endpoints.

#include "features/admin/users/external_api_keys.h"
#include "ui/desktop/admin/frame/admin_grid.h"

#include <QSet>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;

namespace ferrolyn {

class AdminEnvironmentTabs;
class AdminFormDialogButtons;
class ScreenRegistry;
class TextController;

class ExternalApiKeysScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExternalApiKeysScreen(ExternalApiKeyService service, QWidget* parent = nullptr);
    ~ExternalApiKeysScreen() override;

    AdminDataGrid* grid() const { return m_grid; }
    AdminEnvironmentTabs* tabs() const { return m_tabs; }
    ExternalApiKeyEnvironment environment() const { return m_env; }
    const AdminGridQuery& query() const { return m_query; }
    const AdminGridPage<ExternalApiKey>& page() const { return m_page; }
    QWidget* editButtonOf(const QString& keyId) const;

    void select(ExternalApiKeyEnvironment env);
    void refresh();
    void edit(const ExternalApiKey& key);

private:
    void load();
    void pageShown();

    ExternalApiKeyService m_service;
    AdminEnvironmentTabs* m_tabs = nullptr;
    AdminDataGrid* m_grid = nullptr;
    // The screen starts on sandbox, so another environment is shown only after a switch.
    ExternalApiKeyEnvironment m_env = ExternalApiKeyEnvironment::sandbox;
    AdminGridQuery m_query = kAdminGridStartQuery;
    AdminGridPage<ExternalApiKey> m_page;
    int m_generation = 0;
    // Keeps the handle of a signal connection, so that this one connection can be cut without
    // touching others.
    QMetaObject::Connection m_pageConnection;
};

// The body of the edit dialog.
class ExternalApiKeyEditForm : public QWidget {
    Q_OBJECT
public:
    ExternalApiKeyEditForm(ExternalApiKey key, QWidget* parent = nullptr);

    // Shows the groups once loaded (none: the load failed).
    void setGroups(std::optional<std::vector<ExternalApiEndpointGroup>> groups);
    bool canSubmit() const;
    qint64 seats() const;
    // The endpoints a save sends, grants no group offers included.
    QStringList endpointsToSave() const;
    const QStringList& selected() const { return m_selected; }
    const ExternalApiKey& key() const { return m_key; }
    TextController* seatsText() const { return m_seats; }
    AdminFormDialogButtons* buttons() const { return m_buttons; }
    QCheckBox* groupBox(int group) const;
    void setSubmitting(bool submitting);
    void setOnSubmit(std::function<void()> submit);

private:
    void rebuildGroups();
    void refresh();
    void setChanged();

    ExternalApiKey m_key;
    std::optional<std::vector<ExternalApiEndpointGroup>> m_groups;
    // An empty m_groups cannot tell a load still under way from one that failed, since setGroups()
    // takes none for a failure; this flag is held apart from it.
    bool m_loaded = false;
    QStringList m_selected;
    bool m_changed = false;
    bool m_submitting = false;
    TextController* m_seats = nullptr;
    QWidget* m_area = nullptr;
    QLabel* m_unoffered = nullptr;
    AdminFormDialogButtons* m_buttons = nullptr;
    std::function<void()> m_submit;
    // Starts with 0 in the set, not as an empty set.
    QSet<int> m_expanded{0};
};

void registerExternalApiKeyScreens(ScreenRegistry& screens);

} // namespace ferrolyn
