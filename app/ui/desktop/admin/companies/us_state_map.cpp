/*
 * Draws a map of the US states, each filled by its status and labelled with its id. UsMapGeometry
 * parses a GeoJSON-like resource into outer rings of longitude and latitude, and load() keeps the
 * parsed result for later callers. On each paint, projectInto() projects the rings with a conic
 * projection, scales them to the widget and gives Alaska and Hawaii their own boxes at the lower
 * left. paintEvent() then fills and strokes the outlines and writes the labels last.
 */
#include "ui/desktop/admin/companies/us_state_map.h"

#include <QFile>
#include <QPainter>

#include <cmath>
#include <map>
#include <stdexcept>

namespace ferrolyn {

namespace us_state_map_detail {

// Albers equal-area conic projection on a unit sphere, with angles in degrees. l0 is the central
// meridian, p1 and p2 the standard parallels. They must not be opposite latitudes such as 20 and
// -20, because n would then be 0 and project() divides by it.
struct Conic {
    double lambda0, n, c;
    Conic(double l0, double p1, double p2)
    {
        const double r = M_PI / 180;
        lambda0 = l0;
        n = (std::sin(p1 * r) + std::sin(p2 * r)) / 2;
        c = std::cos(p1 * r) * std::cos(p1 * r) + 2 * n * std::sin(p1 * r);
    }
    QPointF project(const QPointF& p) const
    {
        const double r = M_PI / 180;
        // The clamp keeps a slightly negative rounding result from turning into NaN in the square
        // root.
        const double rho = std::sqrt(std::max(0.0, c - 2 * n * std::sin(p.y() * r))) / n;
        const double theta = n * (p.x() - lambda0) * r;
        // y is the distance from the cone's apex, so it grows southwards as Qt's y axis does and
        // needs no flip. With the lower48() values, (-96, 40) gives about (0, 1.26) and (-96, 30)
        // about (0, 1.44), which is lower on screen.
        return QPointF(rho * std::sin(theta), rho * std::cos(theta));
    }
};

// Each region has its own meridian and parallels close to it, which keeps its shape from being
// tilted or distorted. The object is built once, on first use.
const Conic& lower48()
{
    static const Conic c(-96, 29.5, 45.5);
    return c;
}
const Conic& alaska()
{
    static const Conic c(-154, 55, 65);
    return c;
}
const Conic& hawaii()
{
    static const Conic c(-157, 8, 18);
    return c;
}

// A uniform scale followed by a shift, taking projected units to widget pixels.
struct Fit {
    double scale = 1, dx = 0, dy = 0;
    QPointF apply(const QPointF& p) const { return QPointF(p.x() * scale + dx, p.y() * scale + dy); }
    static Fit inRect(const QRectF& rect, double minX, double minY, double maxX, double maxY)
    {
        const double w = std::abs(maxX - minX), h = std::abs(maxY - minY);
        // Bounds without width or height would cause a division by zero, so they get the identity
        // fit.
        if (w == 0 || h == 0)
            return Fit{};
        Fit f;
        // The smaller ratio keeps the proportions, and the spare room is split evenly on both
        // sides. Bounds 0..2 by 0..1 in a 100 by 100 rectangle at the origin give ratios 50 and
        // 100, so the scale is 50, dx is 0 and dy is 25.
        f.scale = std::min(rect.width() / w, rect.height() / h);
        f.dx = rect.left() + (rect.width() - w * f.scale) / 2 - minX * f.scale;
        f.dy = rect.top() + (rect.height() - h * f.scale) / 2 - minY * f.scale;
        return f;
    }
};

using Rings = std::vector<std::vector<QPointF>>;

// Joins a state's rings into one path and puts the label at the centre of the ring with the
// largest bounding box, so small islands do not pull it off the main land.
UsProjectedState finish(const QString& id, const Rings& rings)
{
    UsProjectedState s{id, QPainterPath(), QPointF()};
    // Starting below zero lets even a ring of zero area set the label position.
    double bestArea = -1;
    for (const auto& ring : rings) {
        if (ring.empty())
            continue;
        s.path.moveTo(ring.front());
        // The bounds by hand: QRectF::united skips empty rectangles, so points cannot be united.
        double x0 = ring.front().x(), x1 = x0, y0 = ring.front().y(), y1 = y0;
        for (std::size_t i = 1; i < ring.size(); ++i) {
            s.path.lineTo(ring[i]);
            x0 = std::min(x0, ring[i].x());
            x1 = std::max(x1, ring[i].x());
            y0 = std::min(y0, ring[i].y());
            y1 = std::max(y1, ring[i].y());
        }
        s.path.closeSubpath();
        const double area = (x1 - x0) * (y1 - y0);
        if (area > bestArea) {
            bestArea = area;
            s.labelCentre = QPointF((x0 + x1) / 2, (y0 + y1) / 2);
        }
    }
    return s;
}

// Returns its argument unchanged so it can be used directly in a loop; anything but an array
// throws, with the name in the message.
const Json& listMember(const Json& v, const char* what)
{
    if (!v.is_array())
        throw std::runtime_error(std::string("us map: ") + what + " is not a list");
    return v;
}

// Points are read as longitude, then latitude; further numbers in a point are ignored.
std::vector<QPointF> readRing(const Json& ring)
{
    std::vector<QPointF> out;
    for (const Json& point : listMember(ring, "ring")) {
        if (!point.is_array() || point.size() < 2 || !point[0].is_number() || !point[1].is_number())
            throw std::runtime_error("us map: a point is not two numbers");
        out.emplace_back(point[0].get<double>(), point[1].get<double>());
    }
    return out;
}

} // namespace us_state_map_detail

using namespace us_state_map_detail;

// Features that are not objects, or lack an id or a geometry, are skipped, while wrongly typed
// values throw and abandon the whole map. Without a "features" member the result is an empty
// geometry, not null.
std::shared_ptr<const UsMapGeometry> UsMapGeometry::fromJson(const Json& collection)
{
    if (!collection.is_object())
        throw std::runtime_error("us map: the top level is not an object");
    auto g = std::make_shared<UsMapGeometry>();
    const auto features = collection.find("features");
    if (features == collection.end())
        return g;
    for (const Json& f : listMember(*features, "features")) {
        if (!f.is_object())
            continue;
        const auto id = f.find("id");
        const auto geometry = f.find("geometry");
        if (id == f.end() || geometry == f.end() || geometry->is_null())
            continue;
        if (!id->is_string())
            throw std::runtime_error("us map: an id is not a text");
        if (!geometry->is_object())
            throw std::runtime_error("us map: a geometry is not an object");
        // Ids are stored in upper case; the "AK" and "HI" tests and the status lookup compare
        // against this form.
        UsRawState state{fromStd(id->get<std::string>()).toUpper(), {}};
        if (state.id.isEmpty())
            continue;
        const auto type = geometry->find("type");
        const auto coords = geometry->find("coordinates");
        if (type != geometry->end() && !type->is_string())
            throw std::runtime_error("us map: a type is not a text");
        const std::string kind = type == geometry->end() ? std::string() : type->get<std::string>();
        if (coords != geometry->end() && (kind == "Polygon" || kind == "MultiPolygon")) {
            // Only the first ring, the outer boundary, is kept, so holes are ignored. Rings with
            // fewer than three points enclose nothing and are dropped.
            const auto take = [&state](const Json& polygon) {
                const Json& rings = listMember(polygon, "polygon");
                if (rings.empty())
                    return;
                std::vector<QPointF> ring = readRing(rings[0]);
                if (ring.size() > 2)
                    state.rings.push_back(std::move(ring));
            };
            // A Polygon holds one list of rings, a MultiPolygon a list of such lists.
            if (kind == "Polygon") {
                take(listMember(*coords, "coordinates"));
            } else {
                for (const Json& polygon : listMember(*coords, "coordinates"))
                    take(polygon);
            }
        }
        if (!state.rings.empty())
            g->m_states.push_back(std::move(state));
    }
    return g;
}

// Returns null if the resource cannot be opened or parsed. Only a success is cached, so a later
// call after a failure tries again.
std::shared_ptr<const UsMapGeometry> UsMapGeometry::load()
{
    static std::shared_ptr<const UsMapGeometry> cache;
    if (cache)
        return cache;
    QFile file(QStringLiteral(":/assets/maps/us_states.json"));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const auto parsed = tryParseJson(file.readAll());
    if (!parsed)
        return nullptr;
    try {
        cache = fromJson(*parsed);
    } catch (const std::exception&) {
        return nullptr;
    }
    return cache;
}

std::vector<UsProjectedState> UsMapGeometry::projectInto(const QSizeF& size) const
{
    std::vector<UsProjectedState> out;
    std::vector<QString> order;
    std::map<QString, Rings> projected;
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const UsRawState& s : m_states) {
        // These two are projected separately below; included here, they would stretch the bounds
        // and shrink the other states.
        if (s.id == QLatin1String("AK") || s.id == QLatin1String("HI"))
            continue;
        Rings rings;
        for (const auto& ring : s.rings) {
            std::vector<QPointF> pr;
            pr.reserve(ring.size());
            for (const QPointF& p : ring) {
                const QPointF q = lower48().project(p);
                minX = std::min(minX, q.x());
                maxX = std::max(maxX, q.x());
                minY = std::min(minY, q.y());
                maxY = std::max(maxY, q.y());
                pr.push_back(q);
            }
            rings.push_back(std::move(pr));
        }
        // This test must come before the assignment, since operator[] inserts the key. order keeps
        // the sequence of first appearance, which the map, sorted by id, would lose.
        if (!projected.count(s.id))
            order.push_back(s.id);
        projected[s.id] = std::move(rings); // a later feature replaces an earlier one
    }
    // With no states the bounds are still infinite, so the identity is used. Otherwise an 8 pixel
    // margin is left: a 600 by 320 widget gives a 584 by 304 area.
    const Fit fit = order.empty() ? Fit{}
                                  : Fit::inRect(QRectF(8, 8, size.width() - 16, size.height() - 16), minX, minY, maxX, maxY);
    for (const QString& id : order) {
        Rings& rings = projected[id];
        for (auto& ring : rings)
            for (QPointF& p : ring)
                p = fit.apply(p);
        out.push_back(finish(id, rings));
    }
    // Projects one state with its own conic and fits it to its own box, so its size is not to
    // scale with the rest. Rings from all features with this id are gathered, and without any the
    // state is left out.
    const auto inset = [&](const char* code, const Conic& conic, const QRectF& rect) {
        Rings rings;
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (const UsRawState& s : m_states) {
            if (s.id != QLatin1String(code))
                continue;
            for (const auto& ring : s.rings) {
                std::vector<QPointF> pr;
                for (const QPointF& p : ring) {
                    const QPointF q = conic.project(p);
                    x0 = std::min(x0, q.x());
                    x1 = std::max(x1, q.x());
                    y0 = std::min(y0, q.y());
                    y1 = std::max(y1, q.y());
                    pr.push_back(q);
                }
                rings.push_back(std::move(pr));
            }
        }
        if (rings.empty())
            return;
        const Fit f = Fit::inRect(rect, x0, y0, x1, y1);
        for (auto& ring : rings)
            for (QPointF& p : ring)
                p = f.apply(p);
        out.push_back(finish(QLatin1String(code), rings));
    };
    const double w = size.width(), h = size.height();
    // The boxes are fractions of the widget: at 1000 by 320, Alaska gets x 10 to 210 and y 192 to
    // 313.6, Hawaii x 220 to 320 and y 256 to 313.6.
    inset("AK", alaska(), QRectF(QPointF(0.01 * w, 0.6 * h), QPointF(0.21 * w, 0.98 * h)));
    inset("HI", hawaii(), QRectF(QPointF(0.22 * w, 0.8 * h), QPointF(0.32 * w, 0.98 * h)));
    return out;
}

QColor usStateFill(UsStateStatus status)
{
    switch (status) {
    case UsStateStatus::active:
        return QColor(0xFF32FF6Cu);
    case UsStateStatus::expired:
        return QColor(0xFFFF6B6Bu);
    case UsStateStatus::none:
        break;
    }
    return QColor(0xFF3A3C48u);
}

// The geometry may be null, which paintEvent() handles. Mouse events pass through to whatever lies
// beneath.
UsStateMap::UsStateMap(QWidget* parent) : QWidget(parent), m_geometry(UsMapGeometry::load())
{
    setObjectName(QStringLiteral("usStateMap"));
    setFixedHeight(320);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Replaces the whole set. Keys must be upper-case ids as in the geometry; a state without an entry
// is painted as none.
void UsStateMap::setStatuses(QHash<QString, UsStateStatus> statuses)
{
    m_statuses = std::move(statuses);
    update();
}

void UsStateMap::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_geometry) {
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("…"));
        return;
    }
    // Projected anew on each paint, so the map follows the widget's current size.
    std::vector<UsProjectedState> states = m_geometry->projectInto(size());
    // The outlines are simplified and overlap at their borders: larger states
    // go first so a small state is never hidden under a neighbour.
    std::stable_sort(states.begin(), states.end(), [](const UsProjectedState& a, const UsProjectedState& b) {
        const QRectF ra = a.path.boundingRect(), rb = b.path.boundingRect();
        return ra.width() * ra.height() > rb.width() * rb.height();
    });
    for (const UsProjectedState& s : states) {
        p.fillPath(s.path, usStateFill(m_statuses.value(s.id, UsStateStatus::none)));
        p.strokePath(s.path, QPen(QColor(0xFF0F0F14u), 0.8));
    }
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(9);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    // A separate pass after all the fills, so no neighbour's shape can cover a label.
    for (const UsProjectedState& s : states) {
        const QRectF box = s.path.boundingRect();
        // States too small on screen for the 9 pixel text go unlabelled.
        if (box.width() < 16 || box.height() < 12)
            continue;
        // Black text reads well on the bright active and expired fills, translucent white on the
        // dark default one.
        const bool none = m_statuses.value(s.id, UsStateStatus::none) == UsStateStatus::none;
        QColor text = none ? QColor(255, 255, 255, 178) : QColor(Qt::black);
        p.setPen(text);
        const QSizeF t = QFontMetricsF(font).size(Qt::TextSingleLine, s.id);
        p.drawText(QRectF(s.labelCentre - QPointF(t.width() / 2, t.height() / 2), t), Qt::AlignCenter, s.id);
    }
}

} // namespace ferrolyn
