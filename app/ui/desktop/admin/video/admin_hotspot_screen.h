#pragma once

// The hotspot editor page of one tooltip screen: the screenshot with its
// rectangles (draw, select, move, resize by eight handles, all in image
// pixels), the selected hotspot's element id with its error, and the bulk
// save. It works on the chosen environment's backend.

#include "features/admin/frame/admin_environment_storage.h"
#include "features/admin/video/admin_hotspot_editor.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QLabel;
class QPainter;

namespace ferrolyn {

class AdminDialogButton;
class FormInputField;
class ProviderContainer;
class ScreenRegistry;
class TextController;

class HotspotCanvas : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(std::optional<QString>)> onSelect;
        std::function<void(HotspotCoords)> onCreate;
        std::function<void(QString, HotspotCoords)> onCoordsChanged;
    };
    HotspotCanvas(const HotspotEditorModel& model, Callbacks callbacks, QWidget* parent = nullptr);

    void setImage(QImage image, bool failed);
    // Mapping mode: a click only selects; the shown hotspot is in the accent
    // colour, the others by whether they have a video, with a legend.
    void setMappingMode(bool mapping);
    // Mapping mode's zoom (1 to 8) and pan, kept while the canvas lives.
    double zoom() const { return m_zoom; }
    QPointF pan() const { return m_pan; }
    // The screenshot's place in the widget; empty without a size.
    QRectF surface() const;
    // A widget point in image pixels.
    QPointF toImage(const QPointF& point) const;
    QPoint toWidget(const QPointF& imagePoint) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum class Drag { none, draw, move, handle };
    std::optional<HotspotGeometry::Handle> handleAt(const HotspotCoords& c, const QPointF& q) const;
    void paintMappingLegend(QPainter& p) const;

    const HotspotEditorModel& m_model;
    Callbacks m_callbacks;
    QImage m_image;
    bool m_failed = false;
    bool m_mapping = false;
    double m_zoom = 1;
    QPointF m_pan;
    std::optional<QPointF> m_panFrom;
    bool m_panned = false;
    Drag m_drag = Drag::none;
    HotspotGeometry::Handle m_handle = HotspotGeometry::Handle::se;
    QPointF m_start;
    QPointF m_current;
    QString m_dragId;
    HotspotCoords m_origin;
};

class HotspotEditorView : public QWidget {
    Q_OBJECT
public:
    HotspotEditorView(ProviderContainer& container, ApiClient client, QString screenId, QWidget* parent = nullptr);

    const HotspotEditorModel& model() const { return m_model; }
    HotspotCanvas* canvas() const { return m_canvas; }
    AdminDialogButton* saveButton() const { return m_save; }
    FormInputField* elementIdField() const { return m_elementId; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* statusLabel() const { return m_status; }
    void reload();
    void save();
    void deleteSelected();
    void setTool(HotspotTool tool);

private:
    void refresh();
    void loadImage(const QString& url);
    void message(bool ok, const QString& title, const QString& text);

    ProviderContainer& m_container;
    VideoTooltipService m_service;
    QString m_screenId;
    HotspotEditorModel m_model;
    QLabel* m_title = nullptr;
    HotspotCanvas* m_canvas = nullptr;
    AdminDialogButton* m_save = nullptr;
    AdminDialogButton* m_selectTool = nullptr;
    AdminDialogButton* m_rectTool = nullptr;
    AdminDialogButton* m_delete = nullptr;
    TextController* m_elementText = nullptr;
    FormInputField* m_elementId = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_blocked = nullptr;
    int m_generation = 0;
};

// The screenshot at `url` fetched into `canvas` (a failure shows its note).
void loadHotspotCanvasImage(ProviderContainer& container, HotspotCanvas* canvas, const QString& url);

// The hotspots page of `screenId` below the SANDBOX / PROD strip.
QWidget* createHotspotEditorBody(ProviderContainer& container, const QString& screenId);
void registerAdminTooltipScreens(ScreenRegistry& screens);

} // namespace ferrolyn

namespace ferrolyn {

// Upload checks of a screenshot: PNG or JPEG, at most 10 MiB, with a size
// read from its header. Gives the size, or why the file is refused.
struct ScreenshotCheck {
    std::optional<QSize> size;
    QString contentType;
    QString problem;
};
ScreenshotCheck checkScreenshot(const QByteArray& bytes);
inline constexpr qint64 kMaxScreenshotBytes = 10LL * 1024 * 1024;

// "/admin/admin-video-tooltip-screens": one card per screen with its counts,
// its state and its actions, and the upload of a new screenshot.
class TooltipScreensView : public QWidget {
    Q_OBJECT
public:
    // Screenshots go to `storage`, the storage of the environment `client` writes to.
    TooltipScreensView(ApiClient client, AdminEnvironmentStorage storage, std::function<void(const QString&)> navigate,
                       QWidget* parent = nullptr);

    const std::vector<ScreenRecord>& screens() const { return m_screens; }
    QLabel* summaryLabel() const { return m_summary; }
    void reload();
    void setActive(const ScreenRecord& screen, bool active);
    void remove(const ScreenRecord& screen);
    // The upload of bytes already read from a file (the dialog reads it).
    void create(QByteArray bytes, QString fileName, QString name, bool active);

private:
    void rebuild();
    void report(bool ok, const QString& text);

    VideoTooltipService m_service;
    AdminEnvironmentStorage m_storage;
    std::function<void(const QString&)> m_navigate;
    std::vector<ScreenRecord> m_screens;
    QLabel* m_summary = nullptr;
    QWidget* m_cards = nullptr;
    int m_generation = 0;
};

QWidget* createTooltipScreensBody(ProviderContainer& container, std::function<void(const QString&)> navigate);

} // namespace ferrolyn
