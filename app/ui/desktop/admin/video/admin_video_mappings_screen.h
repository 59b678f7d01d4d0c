#pragma once

// "Video-Mappings" of one tooltip screen: the screenshot with its named
// hotspots coloured by whether they have a video, the mapping progress, and
// the panel that attaches a video, a WebVTT caption, a title and a
// description to the shown hotspot or switches its tooltip off. It works on
// the chosen environment's backend.

#include "features/admin/video/admin_hotspot_editor.h"
#include "features/admin/video/admin_video_mappings.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QVBoxLayout;

namespace ferrolyn {

class AdminDialogButton;
class AdminStatusPill;
class DottedBorderBox;
class FormInputField;
class HotspotCanvas;
class ProviderContainer;
class ScreenRegistry;
class TextController;
class VideoLibraryPlayer;

// The right-hand column: everything done with the one mapping of `hotspot`.
class MappingPanel : public QWidget {
    Q_OBJECT
public:
    MappingPanel(ProviderContainer& container, MappingActionController& actions, Hotspot hotspot, ScreenRecord screen,
                 QWidget* parent = nullptr);

    // The same hotspot loaded again (after a save): pills, caption box,
    // preview and switch follow it; typed texts and choices stay.
    void setHotspot(Hotspot hotspot, ScreenRecord screen);
    const Hotspot& hotspot() const { return m_hotspot; }

    // What the file zones do once their dialog gave a path.
    void chooseVideoFile(const QString& path);
    void chooseCaptionFile(const QString& path);

    FormInputField* titleField() const { return m_titleField; }
    AdminDialogButton* detailsButton() const { return m_detailsButton; }
    AdminDialogButton* videoButton() const { return m_videoButton; }
    AdminDialogButton* captionButton() const { return m_captionButton; }
    QCheckBox* tooltipSwitch() const { return m_tooltipSwitch; }
    QLabel* positionLabel() const { return m_position; }
    QLabel* videoZoneLabel() const { return m_videoZoneText; }
    VideoLibraryPlayer* preview() const { return m_player; }
    AdminStatusPill* mappingPill() const { return m_mappingPill; }

    // Never squeezed below its natural height: its column scrolls instead.
    QSize minimumSizeHint() const override;

    void pressVideo();
    void pressCaption();
    void pressDetails();
    void removeCaption();

private:
    void refresh();
    void rebuildPreview();
    void pickVideo();
    void pickCaption();

    ProviderContainer& m_container;
    MappingActionController& m_actions;
    Hotspot m_hotspot;
    ScreenRecord m_screen;
    QString m_videoPath;
    std::optional<QByteArray> m_captionBytes;
    std::optional<QString> m_captionName;
    QLabel* m_elementId = nullptr;
    AdminStatusPill* m_videoPill = nullptr;
    QWidget* m_videoPillSlot = nullptr;
    QLabel* m_position = nullptr;
    TextController* m_titleText = nullptr;
    FormInputField* m_titleField = nullptr;
    QPlainTextEdit* m_description = nullptr;
    AdminDialogButton* m_detailsButton = nullptr;
    DottedBorderBox* m_videoZone = nullptr;
    QLabel* m_videoZoneText = nullptr;
    QProgressBar* m_uploadBar = nullptr;
    QLabel* m_uploadText = nullptr;
    AdminDialogButton* m_videoButton = nullptr;
    QWidget* m_captionPillSlot = nullptr;
    DottedBorderBox* m_captionZone = nullptr;
    QLabel* m_captionZoneText = nullptr;
    QWidget* m_captionBox = nullptr;
    QLabel* m_replaceLink = nullptr;
    QLabel* m_removeLink = nullptr;
    QCheckBox* m_captionSwitch = nullptr;
    AdminDialogButton* m_captionButton = nullptr;
    QWidget* m_previewSection = nullptr;
    QVBoxLayout* m_previewLayout = nullptr;
    VideoLibraryPlayer* m_player = nullptr;
    QString m_playerKey;
    QWidget* m_mappingPillSlot = nullptr;
    AdminStatusPill* m_mappingPill = nullptr;
    QCheckBox* m_tooltipSwitch = nullptr;
    QLabel* m_tooltipNote = nullptr;
};

class VideoTooltipMappingsView : public QWidget {
    Q_OBJECT
public:
    VideoTooltipMappingsView(ProviderContainer& container, ApiClient client, QString screenId,
                             std::function<void(const QString&)> navigate, MappingUploaders uploads,
                             QWidget* parent = nullptr);

    MappingActionController& actions() { return *m_actions; }
    const std::optional<ScreenRecord>& screen() const { return m_screen; }
    const std::vector<Hotspot>& mappable() const { return m_mappable; }
    MappingPanel* panel() const { return m_panel; }
    HotspotCanvas* canvas() const { return m_canvas; }
    // The message of the state without mappable hotspots or after a failure.
    QLabel* messageTitle() const { return m_messageTitle; }
    QLabel* messageDetail() const { return m_messageDetail; }
    AdminDialogButton* messageButton() const { return m_messageButton; }
    QLabel* chip() const { return m_chip; }
    QLabel* percentLabel() const { return m_percent; }
    QWidget* progressPanel() const { return m_progress; }
    void reload();

private:
    void showLoaded();
    void showMessage(bool failure, const QString& title, const QString& detail, const QString& button, const QString& to);
    void rebuildProgress();
    void showOutcome();

    ProviderContainer& m_container;
    VideoTooltipService m_service;
    QString m_screenId;
    std::function<void(const QString&)> m_navigate;
    MappingActionController* m_actions = nullptr;
    std::optional<ScreenRecord> m_screen;
    std::vector<Hotspot> m_mappable;
    HotspotEditorModel m_canvasModel;
    QWidget* m_loading = nullptr;
    QWidget* m_message = nullptr;
    QLabel* m_messageTitle = nullptr;
    QLabel* m_messageDetail = nullptr;
    AdminDialogButton* m_messageButton = nullptr;
    QString m_messageTarget;
    QWidget* m_loaded = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_chip = nullptr;
    HotspotCanvas* m_canvas = nullptr;
    QWidget* m_progress = nullptr;
    QLabel* m_percent = nullptr;
    QVBoxLayout* m_panelHost = nullptr;
    MappingPanel* m_panel = nullptr;
    QString m_imageUrl;
    int m_generation = 0;
};

QWidget* createVideoMappingsBody(ProviderContainer& container, const QString& screenId, std::function<void(const QString&)> navigate);
void registerAdminVideoMappingsScreen(ScreenRegistry& screens);

} // namespace ferrolyn
