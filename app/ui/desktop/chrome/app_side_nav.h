/*
 * Declares the strip, its buttons and the bundle of inputs that feeds them. Data goes down through
 * AppSideNav::setInputs(), which passes each button its state with setState(). Events come back up
 * through the buttons' onTap and onHover, which the strip translates into the callbacks of
 * AppSideNavInputs.
 */
#pragma once

// The narrow strip at the left of every logged-in screen: one glyph per
// destination of the user, count badges, a reveal pill on hover and "Logout".
// It owns no navigation logic; the shell passes everything in.

#include "ui/desktop/chrome/side_nav_rules.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/overlay_entry.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace ferrolyn {


// The callbacks may be left empty; the strip tests them before calling.
struct AppSideNavInputs {
    AppSideNavRole role = AppSideNavRole::buyer;
    // Without a value no button is marked as selected.
    std::optional<AppSideNavItem> selected;
    SideNavCounts counts;
    SideNavFlags flags;
    std::function<void(AppSideNavItem)> onSelect;
    std::function<void()> onLogout;
    // Receives the hoverVideoId of the item's spec. For an item whose id is empty, neither this
    // nor onHoverExit is called.
    std::function<void(const QString&)> onHoverEnter;
    std::function<void()> onHoverExit;
};

class SideNavButton : public QWidget {
    Q_OBJECT
public:
    SideNavButton(AppSideNavItem item, QWidget* parent);
    ~SideNavButton() override;

    AppSideNavItem item() const { return m_item; }
    void setState(const SideNavSpec& spec, bool selected, SideNavDecorations decorations);
    bool isHovered() const { return m_hovered; }
    bool isSelected() const { return m_selected; }
    // Stays true while the pill runs back, until the end of that run deletes it.
    bool pillShown() const { return m_pill != nullptr; }
    // 0 hidden .. 1 fully revealed.
    double revealProgress() const { return m_progress; }
    QColor glyphColor() const;
    const SideNavDecorations& decorations() const { return m_decorations; }
    // In design units; glyphRect() multiplies it by the scale factor.
    double iconSize() const;

    std::function<void()> onTap;
    std::function<void(bool)> onHover;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHovered(bool hovered);
    void updatePill();
    bool shouldReveal() const;
    QRectF glyphRect() const;

    AppSideNavItem m_item;
    SideNavSpec m_spec;
    bool m_selected = false;
    bool m_hovered = false;
    bool m_pressed = false;
    SideNavDecorations m_decorations;
    // A QPointer, so it becomes null whoever deletes the entry.
    QPointer<OverlayEntry> m_pill;
    QVariantAnimation m_reveal;
    // Last value from m_reveal, kept separately because restarting the animation resets its own
    // position.
    double m_progress = 0;
    ScaleBinding* m_scale;
};

class AppSideNav : public QWidget {
    Q_OBJECT
public:
    explicit AppSideNav(QWidget* parent = nullptr);

    void setInputs(AppSideNavInputs inputs);
    const AppSideNavInputs& inputs() const { return m_in; }

    std::vector<AppSideNavItem> shownItems() const;
    SideNavButton* button(AppSideNavItem item) const;
    QWidget* logoutButton() const { return m_logout; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    AppSideNavInputs m_in;
    // Display order from top to bottom. The buttons are children of the strip, and setInputs()
    // deletes and replaces them when the list of items changes.
    std::vector<SideNavButton*> m_buttons;
    QWidget* m_logout;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
