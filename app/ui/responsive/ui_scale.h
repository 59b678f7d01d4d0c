#pragma once

// Window-width UI scale.
//
// Every metric of the kit is declared once in base units (pixels at scale 1)
// and turned into device-independent pixels by `scaledPx(units, factor)`.
// A `UiScale` follows the width of its host widget (normally the top-level
// window) and holds the factor in force for the widgets inside the host.
// When the factor changes it drops its font cache and emits `factorChanged`;
// widgets keep a `ScaleBinding`, whose callback re-reads their metrics
// (fixed sizes, fonts, margins) and asks for a new layout.
//
// A floating layer or a dialog lives outside the view it belongs to (it is a
// child of the top-level window, or a window of its own); `setScaleSource`
// ties it to a widget of that view, and the lookup continues from there.

#include "core/theme/app_theme.h"

#include <QFont>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace ferrolyn {

// Root font size for a window width (device-independent pixels); bounds are inclusive.
double rootFontSizeForWidth(bool compact, double width);
// rootFontSizeForWidth / 16.
double uiScaleForWidth(bool compact, double width);
// Factors this close to 1 count as no scaling at all.
inline constexpr double kUnitScaleTolerance = 0.0001;

// The one conversion from base units to pixels (half away from zero).
int scaledPx(double units, double factor);
// The same without rounding, for painters.
inline double scaledPxF(double units, double factor) { return units * factor; }
// A font for `style` at `factor` (pixel size and letter spacing scaled).
QFont scaledFont(const TextStyle& style, double factor);

class UiScale : public QObject {
    Q_OBJECT
public:
    // Follows `host`'s width; becomes a child of `host`.
    explicit UiScale(QWidget* host, bool compact = false);

    QWidget* host() const { return m_host; }
    bool compact() const { return m_compact; }
    void setCompact(bool compact);

    // The factor in force: exactly 1 when the width's factor is within the tolerance of 1.
    double factor() const { return m_factor; }
    // The host's real width.
    double viewportWidth() const { return m_width; }
    // The host's height; before its first layout, as for the width, its window's.
    double viewportHeight() const;

    int px(double units) const { return scaledPx(units, m_factor); }
    double pxF(double units) const { return scaledPxF(units, m_factor); }
    // Cached per factor; the cache is dropped when the factor changes.
    QFont font(const TextStyle& style) const;

    // Re-reads the host width (also done on every resize of the host).
    void refresh();

    // The nearest UiScale on `widget` or its ancestors, or none. A widget tied
    // to a scale source continues the search at that source. A widget with
    // no scale above it, built while a BuildScope is open, gets that scope's.
    static UiScale* find(const QWidget* widget);
    // Ties `widget` (and its descendants) to the scale in force at `source`;
    // a null source unties it. Set it before the widget's bindings resolve
    // (that is, before it is reparented or shown), or call their `resolve`.
    static void setScaleSource(QWidget* widget, QWidget* source);
    static QWidget* scaleSourceOf(const QWidget* widget);
    // The nearest factor, 1 outside any UiScale.
    static double of(const QWidget* widget);
    // The real window width: the host's width inside a UiScale, else the top-level width.
    static double viewportWidthOf(const QWidget* widget);
    // The width in base units that the scaled layout sees (real width / factor).
    static double logicalViewportWidthOf(const QWidget* widget);

    // Widgets built in this scope before they have a parent (a screen, then
    // added to its host) take the scale of `inside` from the start, so that
    // they are not laid out at factor 1 first and again once placed.
    class BuildScope {
    public:
        explicit BuildScope(const QWidget* inside);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        friend class UiScale;
        QPointer<UiScale> m_scale;
        BuildScope* m_outer;
    };

signals:
    void factorChanged(double factor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ScaleBinding;
    // The nearest scale on the widget's own tree; `top`, when given, gets the
    // last widget looked at when there is none.
    static UiScale* findPlaced(const QWidget* widget, const QWidget** top);
    void recompute();
    // The width the factor follows: the host's own, or, for a child host that
    // nothing has sized yet, its window's (what the first layout will give it).
    double hostWidth() const;
    bool waitsForLayout() const;

    QPointer<QWidget> m_host;
    bool m_compact = false;
    double m_width = 0;
    double m_factor = 1;
    bool m_laidOut = false;
    mutable QHash<QString, QFont> m_fonts;
};

// Ties one widget to the nearest UiScale: `apply` runs whenever the factor in
// force for the widget changes (factor change, or the widget moved under
// another scale). Owned by the widget.
class ScaleBinding : public QObject {
    Q_OBJECT
public:
    ScaleBinding(QWidget* widget, std::function<void()> apply);

    double factor() const;
    int px(double units) const { return scaledPx(units, factor()); }
    double pxF(double units) const { return scaledPxF(units, factor()); }
    QFont font(const TextStyle& style) const;
    UiScale* scale() const { return m_scale; }

    // Looks for the nearest scale again; runs `apply` if the factor in force changed.
    void resolve();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onFactorChanged();

    QWidget* m_widget;
    std::function<void()> m_apply;
    QPointer<UiScale> m_scale;
    QMetaObject::Connection m_connection;
    double m_appliedFactor = 1;
    // Built in a BuildScope, not yet placed under that scale.
    bool m_offTree = false;
};

} // namespace ferrolyn
