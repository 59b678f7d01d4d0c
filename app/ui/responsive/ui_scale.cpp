/*
 * Turns a host's width into a root font size, and that into the factor which scales sizes and
 * fonts. UiScale watches its host's events, recomputes the factor and signals a change;
 * ScaleBinding finds the scale for one widget and runs its callback when the factor in force
 * differs from the one last applied. Lookups climb from a widget through scale-source links and
 * parents, and fall back on the innermost open BuildScope for trees not yet placed.
 */
#include "ui/responsive/ui_scale.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace ferrolyn {

namespace {

// Held by a widget that takes its scale from another widget.
class ScaleSourceLink : public QObject {
public:
    // Owned by the widget it ties. The source is held weakly, so once it is destroyed lookups go
    // on through the widget's parent.
    ScaleSourceLink(QWidget* owner, QWidget* source) : QObject(owner), source(source)
    {
        // linkOf recognises the link by this name alone before its static_cast, so no other child
        // object may carry it.
        setObjectName(QString::fromLatin1(kName));
    }
    static constexpr const char* kName = "ferrolyn.scaleSource";
    QPointer<QWidget> source;
};

// Top of a stack chained through m_outer; scopes must therefore end in the reverse order of their
// opening.
UiScale::BuildScope* innermostScope = nullptr;

ScaleSourceLink* linkOf(const QWidget* widget)
{
    for (QObject* child : widget->children())
        if (child->objectName() == QLatin1String(ScaleSourceLink::kName))
            return static_cast<ScaleSourceLink*>(child);
    return nullptr;
}

} // namespace

double rootFontSizeForWidth(bool compact, double w)
{
    // Compact holds one size up to 1500 and then joins the common steps: 1500 gives 13.5, 1501
    // gives 14.5.
    if (compact && w <= 1500)
        return 13.5;
    if (w <= 1200)
        return 12;
    if (w <= 1300)
        return 13;
    if (w <= 1460)
        return 14;
    if (w <= 1600)
        return 14.5;
    if (w <= 1800)
        return 15;
    // Linear from 12 at 320 to 18.5 at 3000, and capped there. Only widths above 1800 get here, so
    // the size steps from 15 to about 15.6 just past that bound.
    return std::clamp(12 + (w - 320) / 2680 * 6.5, 12.0, 18.5);
}

double uiScaleForWidth(bool compact, double width)
{
    // A root size of 16 is scale 1; a width of 1440 gives 14 / 16 = 0.875.
    return rootFontSizeForWidth(compact, width) / 16;
}

int scaledPx(double units, double factor)
{
    return static_cast<int>(std::lround(units * factor));
}

QFont scaledFont(const TextStyle& style, double factor)
{
    QFont f(style.family);
    // QFont needs a pixel size above zero, which a small style at a low factor could round down
    // to.
    f.setPixelSize(std::max(1, scaledPx(style.pixelSize, factor)));
    f.setWeight(static_cast<QFont::Weight>(std::clamp(style.weight, 100, 900)));
    if (style.letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing * factor);
    f.setKerning(true);
    return f;
}

// Creating a scale does not notify bindings already made below the host; they find it at their
// next resolve.
UiScale::UiScale(QWidget* host, bool compact) : QObject(host), m_host(host), m_compact(compact)
{
    host->installEventFilter(this);
    recompute();
}

void UiScale::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    recompute();
}

void UiScale::refresh() { recompute(); }

QFont UiScale::font(const TextStyle& style) const
{
    // The factor is not part of the key, so recompute has to empty the cache whenever the factor
    // changes.
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(style.family)
                            .arg(style.pixelSize)
                            .arg(style.weight)
                            .arg(style.letterSpacing);
    auto it = m_fonts.constFind(key);
    if (it != m_fonts.constEnd())
        return *it;
    QFont f = scaledFont(style, m_factor);
    m_fonts.insert(key, f);
    return f;
}

// True for a child host that has had neither a resize event nor an explicit size: its width is
// still Qt's default and would give a wrong factor.
bool UiScale::waitsForLayout() const
{
    return m_host && !m_laidOut && !m_host->isWindow() && !m_host->testAttribute(Qt::WA_Resized);
}

double UiScale::hostWidth() const
{
    if (!m_host)
        return 0;
    return waitsForLayout() ? m_host->window()->width() : m_host->width();
}

double UiScale::viewportHeight() const
{
    if (!m_host)
        return 0;
    return waitsForLayout() ? m_host->window()->height() : m_host->height();
}

void UiScale::recompute()
{
    double width = hostWidth();
    if (width <= 0) {
        // Not laid out yet: take the screen the host will appear on.
        const QScreen* screen = m_host && m_host->screen() ? m_host->screen() : QGuiApplication::primaryScreen();
        width = screen ? screen->availableGeometry().width() : 0;
    }
    // Stored before the early return below, so viewportWidth stays current even when the factor
    // does not change.
    m_width = width;
    double next = uiScaleForWidth(m_compact, width);
    // Width 1969 gives about 0.99997 and becomes exactly 1; width 1970 gives about 1.00012 and is
    // kept.
    if (std::abs(next - 1) < kUnitScaleTolerance)
        next = 1;
    // A NaN factor always counts as a change.
    if (next == m_factor)
        return;
    // The factor and the cache are updated before the signal, because the slots read both.
    m_factor = next;
    m_fonts.clear();
    emit factorChanged(m_factor);
}

bool UiScale::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize) {
        // Set first, so that recompute reads the host's own width instead of the window's.
        m_laidOut = true;
        recompute();
    } else if (watched == m_host && event->type() == QEvent::ParentChange) {
        recompute();
    }
    return QObject::eventFilter(watched, event);
}

UiScale* UiScale::find(const QWidget* widget)
{
    const QWidget* top = nullptr;
    if (UiScale* placed = findPlaced(widget, &top))
        return placed;
    // A widget still being built: its tree has no parent and was never shown.
    if (innermostScope && top && !top->parentWidget() && !top->testAttribute(Qt::WA_WState_Created))
        return innermostScope->m_scale;
    return nullptr;
}

// At each widget its own scale wins, then its link, then its parent.
UiScale* UiScale::findPlaced(const QWidget* widget, const QWidget** top)
{
    // Bounded: a chain of links that loops back finds nothing.
    int links = 0;
    const QWidget* last = nullptr;
    for (const QWidget* w = widget; w;) {
        if (auto* s = w->findChild<UiScale*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Before its first layout the host's size is not its own yet:
            // the window it sits in may have been sized since.
            if (s->waitsForLayout())
                s->recompute();
            return s;
        }
        last = w;
        const ScaleSourceLink* link = linkOf(w);
        // After 32 links the walk follows parents only, so it ends even when links form a loop.
        if (link && link->source && ++links <= 32)
            w = link->source;
        else
            w = w->parentWidget();
    }
    if (top)
        *top = last;
    return nullptr;
}

// The lookup runs before this scope becomes the innermost, so a nested scope can inherit the outer
// one's scale.
UiScale::BuildScope::BuildScope(const QWidget* inside) : m_scale(UiScale::find(inside)), m_outer(innermostScope)
{
    innermostScope = this;
}

UiScale::BuildScope::~BuildScope() { innermostScope = m_outer; }

void UiScale::setScaleSource(QWidget* widget, QWidget* source)
{
    if (!widget)
        return;
    // A widget has at most one link: a new source replaces the old one in place.
    ScaleSourceLink* link = linkOf(widget);
    if (!source) {
        delete link;
        return;
    }
    if (link)
        link->source = source;
    else
        new ScaleSourceLink(widget, source);
}

QWidget* UiScale::scaleSourceOf(const QWidget* widget)
{
    const ScaleSourceLink* link = widget ? linkOf(widget) : nullptr;
    return link ? link->source.data() : nullptr;
}

double UiScale::of(const QWidget* widget)
{
    const UiScale* s = find(widget);
    return s ? s->factor() : 1.0;
}

double UiScale::viewportWidthOf(const QWidget* widget)
{
    if (const UiScale* s = find(widget))
        return s->viewportWidth();
    return widget ? widget->window()->width() : 0;
}

double UiScale::logicalViewportWidthOf(const QWidget* widget)
{
    // For a real width of 1440 at factor 0.875 this is about 1646 base units.
    if (const UiScale* s = find(widget))
        return s->viewportWidth() / s->factor();
    return widget ? widget->window()->width() : 0;
}

// Does not run the callback: the current factor is taken as already applied, so the widget's
// creator sets the first metrics.
ScaleBinding::ScaleBinding(QWidget* widget, std::function<void()> apply)
    : QObject(widget), m_widget(widget), m_apply(std::move(apply))
{
    widget->installEventFilter(this);
    m_scale = UiScale::find(widget);
    // True when the scale came from a BuildScope and not from the widget's own tree.
    m_offTree = m_scale && !UiScale::findPlaced(widget, nullptr);
    if (m_scale)
        m_connection = connect(m_scale, &UiScale::factorChanged, this, &ScaleBinding::onFactorChanged);
    m_appliedFactor = factor();
}

double ScaleBinding::factor() const { return m_scale ? m_scale->factor() : 1.0; }

QFont ScaleBinding::font(const TextStyle& style) const
{
    return m_scale ? m_scale->font(style) : scaledFont(style, 1.0);
}

void ScaleBinding::resolve()
{
    UiScale* found = UiScale::find(m_widget);
    // m_scale turns null when its scale is destroyed; the factor then reads as 1, and
    // onFactorChanged below applies that if it differs.
    if (found != m_scale) {
        disconnect(m_connection);
        m_scale = found;
        if (m_scale)
            m_connection = connect(m_scale, &UiScale::factorChanged, this, &ScaleBinding::onFactorChanged);
    }
    if (m_offTree && UiScale::findPlaced(m_widget, nullptr)) {
        // Placing a tree built off the window polishes it again under the
        // style sheet, which puts back the fonts its widgets had when first
        // polished: what `apply` set is applied again once it is placed.
        m_offTree = false;
        m_appliedFactor = factor();
        if (m_apply)
            m_apply();
        return;
    }
    onFactorChanged();
}

void ScaleBinding::onFactorChanged()
{
    const double f = factor();
    // Moving between two scales with equal factors does not run the callback.
    if (f == m_appliedFactor)
        return;
    // Recorded before the callback, so a resolve triggered from inside it finds nothing left to
    // do.
    m_appliedFactor = f;
    if (m_apply)
        m_apply();
}

bool ScaleBinding::eventFilter(QObject* watched, QEvent* event)
{
    // ParentChange reaches only the widget that was moved; bindings on its descendants catch up
    // when they are shown.
    if (watched == m_widget && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
        resolve();
    return QObject::eventFilter(watched, event);
}

} // namespace ferrolyn
