#pragma once

// The shell's grid for the widget tree: `LockedDesktopLayout` computes the
// metrics from its own size on every resize and publishes them through a
// `DesktopLayoutScope`; `DesktopModuleBody` lays a module's three columns out
// on the nearest scope.

#include "ui/desktop/layout/desktop_layout_metrics.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

class DesktopLayoutScope : public QObject {
    Q_OBJECT
public:
    // Becomes a child of `host`; the widgets below `host` see these metrics.
    explicit DesktopLayoutScope(QWidget* host);

    const DesktopLayoutMetrics& metrics() const { return m_metrics; }
    // Emits `metricsChanged` only when the viewport width differs.
    void setMetrics(const DesktopLayoutMetrics& metrics);

    static DesktopLayoutScope* find(const QWidget* widget);
    // Throws std::logic_error where no scope exists (a programming error).
    static DesktopLayoutMetrics of(const QWidget* widget);
    static std::optional<DesktopLayoutMetrics> maybeOf(const QWidget* widget);

signals:
    void metricsChanged(const DesktopLayoutMetrics& metrics);

private:
    DesktopLayoutMetrics m_metrics;
};

// The right window's content width and inset from the nearest scope, or from
// the window width outside any scope.
double rightWindowContentWidth(const QWidget* widget);
double rightWindowContentInset(const QWidget* widget);

// Rebinds `follower` to the nearest scope above it when that is not `current`
// (call it at the follower's ParentChange and Show): `current` becomes that
// scope, and `onChange` runs at once and at each change of its metrics.
void followNearestScope(QWidget* follower, QPointer<DesktopLayoutScope>& current, std::function<void()> onChange);

class LockedDesktopLayout : public QWidget {
    Q_OBJECT
public:
    explicit LockedDesktopLayout(QWidget* parent = nullptr);

    DesktopLayoutScope* scope() const { return m_scope; }
    DesktopLayoutMetrics metrics() const { return m_scope->metrics(); }
    // The page; it fills the layout and is owned by it.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void recompute();

    DesktopLayoutScope* m_scope;
    QPointer<QWidget> m_content;
};

struct DesktopModuleBodyParts {
    QWidget* leftPanel = nullptr;
    bool showLeftDivider = true;
    QWidget* center = nullptr;
    QWidget* rightWindow = nullptr;
    bool rightWindowFillsHeight = false;
};

class DesktopModuleBody : public QWidget {
    Q_OBJECT
public:
    // Needs a scope above it once it is placed; the parts become its children.
    explicit DesktopModuleBody(DesktopModuleBodyParts parts, QWidget* parent = nullptr);

    // Column rectangles in this widget's coordinates, in the order left, centre, right.
    QRect leftColumn() const;
    QRect centerColumn() const;
    QRect rightColumn() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void bindScope();
    void relayout();

    DesktopModuleBodyParts m_parts;
    QWidget* m_divider = nullptr;
    QPointer<DesktopLayoutScope> m_scope;
    QMetaObject::Connection m_connection;
};

} // namespace ferrolyn
