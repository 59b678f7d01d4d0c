/*
 * Keeps an editable copy of one screen's hotspots and merges it with the copy a save brings back.
 * Adding, changing and removing a hotspot each build a complete new list and hand it to `apply`,
 * which checks it again, marks it unsaved and counts the edit. `beginSave` notes that count, and
 * `finishSave` compares it to choose between taking the saved screen whole and keeping the newer
 * edits. A screen has to be loaded before hotspots are added or a save is finished.
 */
#include "features/admin/video/admin_hotspot_editor.h"

namespace ferrolyn {

void HotspotEditorModel::load(ScreenRecord screen, HotspotElementIdIndex otherScreens)
{
    m_otherScreens = std::move(otherScreens);
    // Copied before the screen is moved from on the next line; in the other order the list would
    // be read from a moved-from record.
    m_hotspots = screen.hotspots;
    m_screen = std::move(screen);
    m_selected.reset();
    m_tool = HotspotTool::select;
    m_unsaved = false;
    m_saving = false;
    m_errors = validateHotspots(m_hotspots, m_otherScreens);
    m_edits = 0;
    m_editsAtSave = 0;
}

// The pointer leads into `m_hotspots`, so the next edit or load invalidates it.
const Hotspot* HotspotEditorModel::selected() const
{
    if (!m_selected)
        return nullptr;
    for (const Hotspot& h : m_hotspots)
        if (h.id == *m_selected)
            return &h;
    return nullptr;
}

bool HotspotEditorModel::canSave() const
{
    if (!m_unsaved || m_saving || !m_errors.isEmpty() || m_hotspots.empty())
        return false;
    return std::all_of(m_hotspots.begin(), m_hotspots.end(), [](const Hotspot& h) { return !h.elementId.trimmed().isEmpty(); });
}

std::optional<HotspotGeometry> HotspotEditorModel::geometry() const
{
    if (!m_screen)
        return std::nullopt;
    return HotspotGeometry::of(m_screen->naturalWidth, m_screen->naturalHeight);
}

void HotspotEditorModel::apply(std::vector<Hotspot> next)
{
    m_hotspots = std::move(next);
    m_errors = validateHotspots(m_hotspots, m_otherScreens);
    m_unsaved = true;
    ++m_edits;
}

void HotspotEditorModel::add(const HotspotCoords& coords, qint64 nowMicros)
{
    if (!m_screen || !geometry())
        return;
    Hotspot h;
    h.id = QStringLiteral("new_") + QString::number(nowMicros);
    // Two drawn within one microsecond still get ids of their own.
    while (std::any_of(m_hotspots.begin(), m_hotspots.end(), [&h](const Hotspot& o) { return o.id == h.id; }))
        h.id += QLatin1Char('_');
    h.screenId = m_screen->id;
    h.coords = coords;
    h.displayOrder = int(m_hotspots.size());
    std::vector<Hotspot> next = m_hotspots;
    next.push_back(h);
    apply(std::move(next));
    // Selected only once the list holds the new hotspot, so `selected` can find it.
    m_selected = h.id;
    m_tool = HotspotTool::select;
}

void HotspotEditorModel::updateCoords(const QString& id, const HotspotCoords& coords)
{
    std::vector<Hotspot> next = m_hotspots;
    for (Hotspot& h : next)
        if (h.id == id)
            h.coords = coords;
    apply(std::move(next));
}

void HotspotEditorModel::updateElementId(const QString& id, const QString& text)
{
    std::vector<Hotspot> next = m_hotspots;
    for (Hotspot& h : next)
        if (h.id == id)
            h.elementId = text.trimmed();
    apply(std::move(next));
}

void HotspotEditorModel::select(const std::optional<QString>& id)
{
    m_selected = id;
    if (id)
        m_tool = HotspotTool::select;
}

void HotspotEditorModel::removeLocally(const QString& id)
{
    std::vector<Hotspot> next;
    for (const Hotspot& h : m_hotspots)
        if (h.id != id)
            next.push_back(h);
    apply(std::move(next));
    if (m_selected == id)
        m_selected.reset();
}

std::vector<Hotspot> HotspotEditorModel::beginSave()
{
    m_saving = true;
    m_editsAtSave = m_edits;
    return m_hotspots;
}

void HotspotEditorModel::finishSave(ScreenRecord saved)
{
    // With 5 edits counted at `beginSave`, a count still at 5 means the saved copy is current; 6
    // means the list has moved on and must not be replaced.
    if (m_edits == m_editsAtSave) {
        const std::optional<QString> keep = m_selected;
        load(std::move(saved), m_otherScreens);
        // The selection survives when its hotspot does.
        m_selected = keep;
        if (!selected())
            m_selected.reset();
        return;
    }
    // Edited meanwhile: keep the edits; drawn hotspots the server now holds take its ids.
    QHash<QString, QString> savedIds;
    for (const Hotspot& h : saved.hotspots)
        savedIds.insert(h.elementId, h.id);
    for (Hotspot& h : m_hotspots) {
        if (!h.isNew())
            continue;
        const QString id = savedIds.value(h.elementId);
        // An element id changed during the save finds no match, and that hotspot stays new. The
        // second test keeps two hotspots from sharing one id.
        if (!id.isEmpty() && std::none_of(m_hotspots.begin(), m_hotspots.end(), [&id](const Hotspot& o) { return o.id == id; })) {
            // Compared before `h.id` is overwritten, as the selection still holds the drawn id.
            if (m_selected == h.id)
                m_selected = id;
            h.id = id;
        }
    }
    m_screen->version = saved.version;
    m_errors = validateHotspots(m_hotspots, m_otherScreens);
    m_saving = false;
    m_unsaved = true;
}

} // namespace ferrolyn
