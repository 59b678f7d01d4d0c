#pragma once

// The whole app against the local backend, signed in as the demo buyer, for
// end-to-end tests of what the buyer has typed into a purchasing draft and
// not yet committed (no Tab, no Return).

#include "wiring/app.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace ferrolyn {
class OrderScreenView;
}

namespace ferrolyn::test {

class BackendHttpPeer;
class DevBackendProcess;

// The shown purchasing screen's view in `window`; null when none.
OrderScreenView* purchasingIn(QWidget* window);
// Closes the toasts shown over the window, as the buyer would before going on
// (the window takes no clicks while one shows).
void closeToasts(QWidget* window);
// Shown, enabled, and what a click at its middle reaches (no page over it).
bool onTop(QWidget* widget);
QString whyNotOnTop(QWidget* widget);

class TypedEditsApp {
public:
    TypedEditsApp();
    ~TypedEditsApp();

    // Starts the backend at `backendExe` and the app, and signs in; empty when
    // all went, else what failed.
    QString start(const QString& backendExe);
    void stop();

    ProviderContainer& container() const { return m_root->container(); }
    QWidget* window() const { return m_window.get(); }
    bool running() const { return !m_root.isNull(); }

    // The stored purchasing draft of that id: "<Job/PO> | <quantities>".
    QString storedDraft(const QString& id) const;
    // The id of the stored draft with that Job/PO; empty when none.
    QString storedIdOf(const QString& job) const;
    // A fresh purchasing draft with one priced line of 50, saved; empty when
    // made (its stored id in `id`), else what failed.
    QString newSavedDraft(const QString& job, QString* id);
    // Types into the open draft's first quantity ("quantity") or its Job/PO
    // ("title") and leaves the text in the field; what the server should then
    // hold, as `storedDraft` gives it (empty when the field was not reached).
    QString typeWithoutLeaving(const QString& edit, const QString& job);
    // Both of the above, the save checked on the backend: empty when done (the
    // draft's id in `id`, what the backend should end up holding in `expected`).
    QString newDraftBeingTyped(const QString& edit, const QString& job, QString* id, QString* expected);
    // Closes the window at once, as the runner's close button does (the app
    // goes with it), then shows the app again and signs in; empty when done.
    QString closeAndStartAgain();

private:

    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<BackendHttpPeer> m_buyer;
    std::unique_ptr<QWidget> m_window;
    QPointer<RestartWidget> m_root;
};

} // namespace ferrolyn::test
