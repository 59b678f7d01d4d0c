#pragma once

// The frame of every admin page: a collapsible navigation column (filter
// field, collapse button, the visible entries grouped by section) on the left
// and the page's body on the right, with the key chord that reveals the hidden
// routes. Admin screens build their body and hand it to AdminShell with their
// own route; the router's admin routes without a screen of their own show
// AdminPlaceholderScreen.

#include "core/providers/provider.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVariantAnimation;

namespace ferrolyn {

class ScaleBinding;
class ScreenRegistry;

// The icon an entry shows, by nav key; `emptyCircle` for keys without one of their own.
enum class AdminNavIcon {
    personAdd, group, hourglass, apartment, markEmailRead, groups, percent, cancel, eventBusy, listAlt,
    factCheck, trendingUp, autorenew, verified, inventory, settingsBackupRestore, receiptLong, taskAlt, email,
    drafts, campaign, publicGlobe, tune, block, article, payments, wallet, removeCircle, map, swapHoriz, image,
    videoLibrary, sell, chat, smartDisplay, localShipping, settings, rule, layers, emptyCircle
};
AdminNavIcon adminNavIconFor(const QString& key);

// The hidden-routes chord: a key press (not a repeat) of the physical period
// key with Control or Meta and Shift held and Alt not held. `nativeScanCode`
// names the physical key where the platform gives one (0 otherwise).
bool isAdminHiddenRoutesChord(int key, quint32 nativeScanCode, Qt::KeyboardModifiers modifiers, bool autoRepeat);

class AdminNavColumn;

class AdminShell : public QWidget {
    Q_OBJECT
public:
    // `navigate` replaces the location; the app passes the router's go.
    AdminShell(ProviderContainer& container, QString currentRoute, QWidget* body,
               std::function<void(const QString&)> navigate, QWidget* parent = nullptr);
    ~AdminShell() override;

    const QString& currentRoute() const { return m_currentRoute; }
    AdminNavColumn* navColumn() const { return m_column; }
    QWidget* body() const { return m_body; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ProviderContainer& m_container;
    QString m_currentRoute;
    AdminNavColumn* m_column = nullptr;
    QWidget* m_body = nullptr;
};

class AdminNavTile;

class AdminNavColumn : public QWidget {
    Q_OBJECT
public:
    AdminNavColumn(ProviderContainer& container, QString currentRoute, std::function<void(const QString&)> navigate,
                   QWidget* parent = nullptr);
    ~AdminNavColumn() override;

    QLineEdit* searchField() const { return m_search; }
    QToolButton* toggleButton() const { return m_toggle; }
    QScrollArea* list() const { return m_scroll; }
    // The entries listed now, in order (tests and screenshots read them).
    std::vector<AdminNavTile*> tiles() const;
    // The group headings listed now.
    QStringList headings() const;
    // The width the column is heading for (240 expanded, 40 collapsed, in base units scaled).
    int targetWidth() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void onCollapsedChanged();
    void applyCollapsed(bool animate);
    void applyScale();
    void layoutTop();

    ProviderContainer& m_container;
    QString m_currentRoute;
    std::function<void(const QString&)> m_navigate;
    std::vector<std::shared_ptr<void>> m_watches;
    QLineEdit* m_search = nullptr;
    QToolButton* m_toggle = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_listBody = nullptr;
    QVariantAnimation* m_widthAnimation = nullptr;
    ScaleBinding* m_scale = nullptr;
    bool m_restoringScroll = false;
    int m_width = 0;
};

class AdminNavTile : public QWidget {
    Q_OBJECT
public:
    AdminNavTile(QString key, QString label, QString route, bool selected, bool inTitledGroup,
                 std::function<void(const QString&)> navigate, QWidget* parent = nullptr);

    const QString& key() const { return m_key; }
    const QString& label() const { return m_label; }
    const QString& route() const { return m_route; }
    bool selected() const { return m_selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont labelFont() const;
    // Where the label is drawn, wrapped to its width.
    QRectF labelBox() const;
    void fitHeight();

    QString m_key;
    QString m_label;
    QString m_route;
    bool m_selected;
    bool m_titled;
    bool m_hovered = false;
    std::function<void(const QString&)> m_navigate;
    ScaleBinding* m_scale = nullptr;
};

// An admin page with no function yet: the shell around "<label> — coming soon".
QWidget* createAdminPlaceholderScreen(ProviderContainer& container, const QString& route, const QString& label,
                                      std::function<void(const QString&)> navigate);

// The placeholder of "/admin/pay/cass-transaction-map" and the impersonation
// screen; then, for every admin route that has no screen yet, the placeholder
// with the route's title. Call after every other admin screen is registered.
void registerAdminFrameScreens(ScreenRegistry& screens);

} // namespace ferrolyn
