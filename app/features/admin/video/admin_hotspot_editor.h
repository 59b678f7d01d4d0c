#pragma once

// The hotspot editor of one tooltip screen, apart from its widgets: the
// editable list with its selection, tool and element-id errors (checked
// against the other screens' ids held as a set), and the save round: edits
// made while a save runs are kept when the saved copy comes back.

#include "features/admin/video/admin_video_tooltips.h"

#include <optional>

namespace ferrolyn {

enum class HotspotTool { select, rectangle, pan };

class HotspotEditorModel {
public:
    // A freshly loaded screen: its hotspots, nothing selected, nothing unsaved.
    void load(ScreenRecord screen, HotspotElementIdIndex otherScreens);

    const std::optional<ScreenRecord>& screen() const { return m_screen; }
    const std::vector<Hotspot>& hotspots() const { return m_hotspots; }
    const std::optional<QString>& selectedId() const { return m_selected; }
    const Hotspot* selected() const;
    HotspotTool tool() const { return m_tool; }
    bool hasUnsavedChanges() const { return m_unsaved; }
    bool saving() const { return m_saving; }
    const QHash<QString, HotspotValidationError>& errors() const { return m_errors; }
    std::optional<QString> saveBlockedMessage() const { return hotspotSaveBlockedMessage(m_hotspots, m_errors); }
    bool canSave() const;
    // The screenshot's geometry; none for a screen without a natural size.
    std::optional<HotspotGeometry> geometry() const;

    // Ignored without a loaded screen (or one without a size).
    void add(const HotspotCoords& coords, qint64 nowMicros);
    void updateCoords(const QString& id, const HotspotCoords& coords);
    void updateElementId(const QString& id, const QString& text);
    void select(const std::optional<QString>& id);
    void selectTool(HotspotTool tool) { m_tool = tool; }
    void removeLocally(const QString& id);

    // The list to send; marks the save as running.
    std::vector<Hotspot> beginSave();
    void failSave() { m_saving = false; }
    // The saved copy came back. Without edits since beginSave it replaces the
    // list; otherwise the edits stay (unsaved) and drawn hotspots that were
    // saved take the server's ids, matched by element id.
    void finishSave(ScreenRecord saved);

private:
    void apply(std::vector<Hotspot> next);

    std::optional<ScreenRecord> m_screen;
    HotspotElementIdIndex m_otherScreens;
    std::vector<Hotspot> m_hotspots;
    std::optional<QString> m_selected;
    HotspotTool m_tool = HotspotTool::select;
    bool m_unsaved = false;
    bool m_saving = false;
    QHash<QString, HotspotValidationError> m_errors;
    int m_edits = 0;
    int m_editsAtSave = 0;
};

} // namespace ferrolyn
