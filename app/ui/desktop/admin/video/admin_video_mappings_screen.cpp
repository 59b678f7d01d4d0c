/*
 * Builds the admin page where videos, captions and texts are attached to the hotspots of one
 * screen. The view loads the screen, filters out the hotspots that can be mapped, and shows a
 * spinner, a message, or a canvas with a progress card and an edit panel. View and panel share one
 * action controller: selections and saves go into it, and its signals come back to redraw, report
 * an outcome or reload. Stored values reach the panel through a reload followed by showLoaded,
 * while typed text and picked files live in the panel alone. The last two functions bind the view
 * to the chosen environment and register its route.
 */
#include "ui/desktop/admin/video/admin_video_mappings_screen.h"

#include "core/async/async.h"
#include "core/config/build_settings.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "features/admin/frame/admin_environment.h"
#include "features/admin/frame/admin_service.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_environment_tabs.h"
#include "ui/desktop/admin/video/admin_hotspot_screen.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/desktop/video_library/video_library_player.h"
#include "ui/shared/text_controller.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ferrolyn {

namespace admin_video_mappings_screen_detail {

// Base route of the screens list. The back link and the load failure button go to it, the shell
// receives it, and the link to the hotspots editor is built by appending to it.
const QString kScreensRoute = QStringLiteral("/admin/admin-video-tooltip-screens");

// The label belongs to parent, but the caller still has to put it into a layout. Callers that
// later restyle such a label must repeat or append to this style sheet, because setStyleSheet
// replaces the whole sheet.
QLabel* mappingText(const QString& text, const QColor& color, int px, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // color.name() yields #rrggbb, so an alpha value in the color is dropped here.
    label->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;%3").arg(color.name()).arg(px).arg(bold ? "font-weight:600;" : ""));
    return label;
}

QFrame* mappingDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:%1;").arg(AppTokens::dark().border.name()));
    return line;
}

// A label that runs `onClick` when enabled (links and file zones).
class MappingClickLabel : public QLabel {
public:
    MappingClickLabel(const QString& text, std::function<void()> onClick, QWidget* parent)
        : QLabel(text, parent), m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Keeps the cursor in step with the enabled state, so a link that refresh disables during a
    // save no longer looks clickable. The base call stays last so QLabel still does its own
    // handling of the change.
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange)
            setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QLabel::changeEvent(event);
    }
    // Acts on release of the left button. An empty callback is allowed and simply does nothing.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && isEnabled() && m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

// Swaps the pill by deleting the old widget and building a new one, since text and color are given
// at construction. The slot must already have a layout. The pointer is passed by reference and
// cleared first, so with no value to show the caller is left with null and a hidden slot, not a
// dangling pointer.
void replacePill(QWidget* slot, AdminStatusPill*& pill, const std::optional<std::pair<QString, QColor>>& shown)
{
    delete pill;
    pill = nullptr;
    if (shown) {
        pill = new AdminStatusPill(shown->first, shown->second, slot);
        slot->layout()->addWidget(pill);
    }
    slot->setVisible(shown.has_value());
}

// The color in a style sheet would otherwise apply to the disabled state as well, so the muted
// color needs its own :disabled rule.
void styleSwitch(QCheckBox* box)
{
    const AppTokens& t = AppTokens::dark();
    box->setStyleSheet(QStringLiteral("QCheckBox{color:%1;spacing:8px;}QCheckBox:disabled{color:%2;}").arg(t.textPrimary.name(),
                                                                                                          t.textMuted.name()));
}

} // namespace admin_video_mappings_screen_detail

namespace avmsd = admin_video_mappings_screen_detail;

// Takes the hotspot and screen by value, so the panel keeps its own copies and does not depend on
// the view's list, which a reload replaces. The controller is held by reference and has to outlive
// the panel's use of it. Widgets are created once here; refresh fills in whatever depends on
// state.
MappingPanel::MappingPanel(ProviderContainer& container, MappingActionController& actions, Hotspot hotspot, ScreenRecord screen,
                           QWidget* parent)
    : QWidget(parent), m_container(container), m_actions(actions), m_hotspot(std::move(hotspot)), m_screen(std::move(screen))
{
    setObjectName(QStringLiteral("mappingPanel"));
    setAttribute(Qt::WA_StyledBackground);
    const AppTokens& t = AppTokens::dark();
    setStyleSheet(QStringLiteral("#mappingPanel{background:%1;border:1px solid %2;border-radius:10px;}").arg(t.panel.name(), t.border.name()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(avmsd::mappingText(QStringLiteral("Video Mapping"), t.textPrimary, 16, true, this));

    auto* idRow = new QHBoxLayout();
    m_elementId = new QLabel(this);
    // With the Ignored policy a long element id cannot force the panel wider; the label takes what
    // the row leaves. refresh puts the full id in the tooltip for the case where it is cut off.
    m_elementId->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_elementId->setStyleSheet(QStringLiteral("color:%1;font-weight:600;").arg(t.textPrimary.name()));
    idRow->addWidget(m_elementId, 1);
    m_videoPillSlot = new QWidget(this);
    // Installs a layout on the slot through its parent argument. replacePill adds to
    // slot->layout() without a check, so the slot needs one before the first refresh.
    new QHBoxLayout(m_videoPillSlot);
    m_videoPillSlot->layout()->setContentsMargins(0, 0, 0, 0);
    idRow->addWidget(m_videoPillSlot);
    layout->addLayout(idRow);
    m_position = avmsd::mappingText(QString(), t.textMuted, 12, false, this);
    m_position->setObjectName(QStringLiteral("mappingPosition"));
    layout->addWidget(m_position);

    layout->addWidget(avmsd::mappingText(QStringLiteral("Title (Optional)"), t.textMuted, 13, false, this));
    m_titleText = new TextController(m_hotspot.title.value_or(QString()), this);
    FormInputOptions titleOptions;
    titleOptions.hint = QStringLiteral("Enter video title");
    m_titleField = new FormInputField(m_titleText, nullptr, titleOptions, this);
    m_titleField->setObjectName(QStringLiteral("mappingTitle"));
    layout->addWidget(m_titleField);
    layout->addWidget(avmsd::mappingText(QStringLiteral("Description (Optional)"), t.textMuted, 13, false, this));
    m_description = new QPlainTextEdit(m_hotspot.description.value_or(QString()), this);
    m_description->setObjectName(QStringLiteral("mappingDescription"));
    m_description->setPlaceholderText(QStringLiteral("Enter video description"));
    // Room for three lines of text plus 18 pixels for frame and padding: with a line spacing of 16
    // this gives 3 * 16 + 18 = 66.
    m_description->setFixedHeight(3 * fontMetrics().lineSpacing() + 18);
    m_description->setStyleSheet(QStringLiteral("QPlainTextEdit{background:%1;color:%2;border:1px solid %3;border-radius:8px;padding:4px;}")
                                     .arg(t.inputFill.name(), t.textPrimary.name(), t.border.name()));
    layout->addWidget(m_description);
    // Created without an action. refresh attaches one once the hotspot has a mapping and no save
    // is running.
    m_detailsButton = new AdminDialogButton(QStringLiteral("Update Title && Description"), true, {}, this);
    m_detailsButton->setObjectName(QStringLiteral("mappingDetailsButton"));
    layout->addWidget(m_detailsButton);

    layout->addWidget(avmsd::mappingDivider(this));
    layout->addWidget(avmsd::mappingText(QStringLiteral("Upload Video File"), t.textPrimary, 14, true, this));
    auto* videoZoneBody = new QWidget(this);
    auto* videoZoneLayout = new QVBoxLayout(videoZoneBody);
    m_videoZoneText = new avmsd::MappingClickLabel(QStringLiteral("Click to browse for a video"), [this] { pickVideo(); }, videoZoneBody);
    m_videoZoneText->setObjectName(QStringLiteral("mappingVideoZone"));
    m_videoZoneText->setAlignment(Qt::AlignCenter);
    m_videoZoneText->setStyleSheet(QStringLiteral("color:%1;").arg(t.textPrimary.name()));
    videoZoneLayout->addWidget(m_videoZoneText);
    auto* videoHint = avmsd::mappingText(kMappingVideoFormats, t.textMuted, 11, false, videoZoneBody);
    videoHint->setAlignment(Qt::AlignCenter);
    videoZoneLayout->addWidget(videoHint);
    m_videoZone = new DottedBorderBox(t.border, videoZoneBody, this);
    layout->addWidget(m_videoZone);
    m_uploadBar = new QProgressBar(this);
    // Thousandths rather than percent, so the bar moves in finer steps than the whole percentage
    // written below it.
    m_uploadBar->setRange(0, 1000);
    m_uploadBar->setTextVisible(false);
    m_uploadBar->setFixedHeight(4);
    layout->addWidget(m_uploadBar);
    m_uploadText = avmsd::mappingText(QString(), t.textMuted, 12, false, this);
    m_uploadText->setObjectName(QStringLiteral("mappingUploadText"));
    layout->addWidget(m_uploadText);
    // Text and action are left empty because both depend on the hotspot and on a chosen file;
    // refresh, called at the end of the constructor, sets them.
    m_videoButton = new AdminDialogButton(QString(), true, {}, this);
    m_videoButton->setObjectName(QStringLiteral("mappingVideoButton"));
    layout->addWidget(m_videoButton);

    layout->addWidget(avmsd::mappingDivider(this));
    auto* captionHead = new QHBoxLayout();
    captionHead->addWidget(avmsd::mappingText(QStringLiteral("Caption File (Optional)"), t.textPrimary, 14, true, this), 1);
    m_captionPillSlot = new QWidget(this);
    auto* captionPillLayout = new QHBoxLayout(m_captionPillSlot);
    captionPillLayout->setContentsMargins(0, 0, 0, 0);
    // This pill has fixed content, so it is built once and refresh only shows or hides its slot,
    // unlike the two pills that go through replacePill.
    captionPillLayout->addWidget(new AdminStatusPill(QStringLiteral("Caption available"), t.success, m_captionPillSlot));
    captionHead->addWidget(m_captionPillSlot);
    layout->addLayout(captionHead);
    auto* captionZoneBody = new QWidget(this);
    auto* captionZoneLayout = new QVBoxLayout(captionZoneBody);
    m_captionZoneText =
        new avmsd::MappingClickLabel(QStringLiteral("Click to browse for a .vtt caption"), [this] { pickCaption(); }, captionZoneBody);
    m_captionZoneText->setObjectName(QStringLiteral("mappingCaptionZone"));
    m_captionZoneText->setAlignment(Qt::AlignCenter);
    m_captionZoneText->setStyleSheet(QStringLiteral("color:%1;").arg(t.textPrimary.name()));
    captionZoneLayout->addWidget(m_captionZoneText);
    auto* captionHint = avmsd::mappingText(QStringLiteral("WebVTT files, max 1MB"), t.textMuted, 11, false, captionZoneBody);
    captionHint->setAlignment(Qt::AlignCenter);
    captionZoneLayout->addWidget(captionHint);
    m_captionZone = new DottedBorderBox(t.border, captionZoneBody, this);
    layout->addWidget(m_captionZone);
    m_captionBox = new QWidget(this);
    m_captionBox->setObjectName(QStringLiteral("mappingCaptionBox"));
    m_captionBox->setAttribute(Qt::WA_StyledBackground);
    QColor tint = t.success;
    // The alpha survives only because the background below is written with HexArgb; the plain
    // name() form would turn the faint tint into a solid fill.
    tint.setAlphaF(0.12);
    m_captionBox->setStyleSheet(QStringLiteral("#mappingCaptionBox{background:%1;border:1px solid %2;border-radius:8px;}")
                                    .arg(tint.name(QColor::HexArgb), t.success.name()));
    auto* boxRow = new QHBoxLayout(m_captionBox);
    boxRow->addWidget(avmsd::mappingText(QStringLiteral("Caption file is currently uploaded"), t.success, 13, false, m_captionBox), 1);
    // Replace runs the same picker as the drop zone. The zone is hidden while a caption is stored,
    // so this link is then the way to reach it.
    m_replaceLink = new avmsd::MappingClickLabel(QStringLiteral("<u>Replace</u>"), [this] { pickCaption(); }, m_captionBox);
    m_replaceLink->setObjectName(QStringLiteral("mappingReplaceCaption"));
    m_removeLink = new avmsd::MappingClickLabel(QStringLiteral("<u>Remove</u>"), [this] { removeCaption(); }, m_captionBox);
    m_removeLink->setObjectName(QStringLiteral("mappingRemoveCaption"));
    boxRow->addWidget(m_replaceLink);
    boxRow->addWidget(m_removeLink);
    layout->addWidget(m_captionBox);
    m_captionSwitch = new QCheckBox(QStringLiteral("Caption enabled by default"), this);
    m_captionSwitch->setObjectName(QStringLiteral("mappingCaptionSwitch"));
    // Set from the stored value here and in setHotspot when the id changes, but not in refresh. A
    // toggle that has not been saved therefore survives redraws until Update Caption sends it.
    m_captionSwitch->setChecked(m_hotspot.isCaptionEnabled);
    avmsd::styleSwitch(m_captionSwitch);
    layout->addWidget(m_captionSwitch);
    layout->addWidget(avmsd::mappingText(
        QStringLiteral("When off, the app is told there is no caption \u2014 the file stays where it is and can be switched back on."),
        t.textMuted, 12, false, this));
    m_captionButton = new AdminDialogButton(QStringLiteral("Update Caption"), true, {}, this);
    m_captionButton->setObjectName(QStringLiteral("mappingCaptionButton"));
    layout->addWidget(m_captionButton);

    // Holds a divider and a heading from the start; rebuildPreview appends the player below them
    // and hides the whole section when there is no video.
    m_previewSection = new QWidget(this);
    m_previewLayout = new QVBoxLayout(m_previewSection);
    m_previewLayout->setContentsMargins(0, 0, 0, 0);
    m_previewLayout->addWidget(avmsd::mappingDivider(m_previewSection));
    m_previewLayout->addWidget(avmsd::mappingText(QStringLiteral("Preview"), t.textPrimary, 14, true, m_previewSection));
    layout->addWidget(m_previewSection);

    layout->addWidget(avmsd::mappingDivider(this));
    auto* currentHead = new QHBoxLayout();
    currentHead->addWidget(avmsd::mappingText(QStringLiteral("Current Mapping"), t.textPrimary, 14, true, this), 1);
    m_mappingPillSlot = new QWidget(this);
    new QHBoxLayout(m_mappingPillSlot);
    m_mappingPillSlot->layout()->setContentsMargins(0, 0, 0, 0);
    currentHead->addWidget(m_mappingPillSlot);
    layout->addLayout(currentHead);
    m_tooltipSwitch = new QCheckBox(QStringLiteral("Show this tooltip to users"), this);
    m_tooltipSwitch->setObjectName(QStringLiteral("mappingTooltipSwitch"));
    avmsd::styleSwitch(m_tooltipSwitch);
    // Listens to clicked, not toggled, because clicked is not emitted by setChecked. refresh sets
    // the box from stored data, and with toggled that redraw would itself start a save. The lambda
    // reads m_hotspot at click time, so it sends the latest copy.
    connect(m_tooltipSwitch, &QCheckBox::clicked, this, [this](bool on) { m_actions.setEnabled(on, m_hotspot); });
    layout->addWidget(m_tooltipSwitch);
    m_tooltipNote = avmsd::mappingText(QStringLiteral("Turning this off removes the tooltip from the app immediately."), t.textMuted, 12,
                                       false, this);
    layout->addWidget(m_tooltipNote);
    auto* note = avmsd::mappingText(QStringLiteral("Supported formats: MP4, AVI, MOV, WMV, WebM  \u00B7  Maximum 100MB per video  \u00B7  "
                                                   "Files are stored in Supabase Storage and the URL is generated automatically."),
                                    t.textMuted, 12, false, this);
    note->setObjectName(QStringLiteral("mappingNote"));
    note->setStyleSheet(note->styleSheet() + QStringLiteral("border:1px solid %1;border-radius:8px;padding:8px;").arg(t.border.name()));
    layout->addWidget(note);
    layout->addStretch(1);

    // Later redraws arrive through this signal; the two calls below supply the first one, which no
    // signal would bring.
    connect(&m_actions, &MappingActionController::panelChanged, this, &MappingPanel::refresh);
    rebuildPreview();
    refresh();
}

// Reports the full preferred height of the content as the minimum. The scroll area that hosts the
// panel resizes its widget, and without this it could squeeze the rows together instead of
// scrolling.
QSize MappingPanel::minimumSizeHint() const
{
    return QSize(QWidget::minimumSizeHint().width(), layout()->sizeHint().height());
}

// Takes newer data for the panel. With the same id only the stored copies change, so typed text,
// the caption switch and picked files stay as they are. showLoaded calls it for that case, for
// example when a reload follows a save of the title while a video is already picked.
void MappingPanel::setHotspot(Hotspot hotspot, ScreenRecord screen)
{
    if (hotspot.id != m_hotspot.id) {
        // Another hotspot: everything typed or chosen starts again from it.
        m_titleText->setText(hotspot.title.value_or(QString()));
        m_description->setPlainText(hotspot.description.value_or(QString()));
        m_captionSwitch->setChecked(hotspot.isCaptionEnabled);
        m_videoPath.clear();
        m_captionBytes.reset();
        m_captionName.reset();
    }
    // Must come after the id comparison above, which needs the old hotspot, and after the reads
    // from the new one, which is moved from here.
    m_hotspot = std::move(hotspot);
    m_screen = std::move(screen);
    rebuildPreview();
    refresh();
}

// Redraws the widgets from three sources: the stored hotspot, the controller's state and the files
// picked in this panel. It can run at any time and repeatedly, as it starts no save and leaves the
// typed title, the description and the caption switch value untouched.
void MappingPanel::refresh()
{
    const AppTokens& t = AppTokens::dark();
    const MappingPanelState& state = m_actions.panel();
    const bool busy = state.busy();
    const bool mapped = m_hotspot.hasVideoMapping;
    m_elementId->setText(m_hotspot.elementId);
    m_elementId->setToolTip(m_hotspot.elementId);
    avmsd::replacePill(m_videoPillSlot, m_videoPill,
                       mapped ? std::make_pair(QStringLiteral("\u2713 Video Mapped"), t.success) : std::make_pair(QStringLiteral("No Video"), t.textMuted));
    m_position->setText(mappingPositionText(m_hotspot.coords, m_screen.naturalWidth, m_screen.naturalHeight));
    m_titleField->setEnabledInput(!busy);
    m_description->setReadOnly(busy);
    m_description->setEnabled(!busy);
    // Gives a button its action only when nothing is being saved and its own condition holds;
    // otherwise it gets an empty function and a press has nothing to run. While the details are
    // being saved, for instance, the three save buttons all lose their action, but only the
    // details button reads "Saving...".
    const auto button = [busy](AdminDialogButton* b, const QString& label, bool enabled, bool saving, std::function<void()> action) {
        b->setText(saving ? QStringLiteral("Saving...") : label);
        b->setOnPressed(!busy && enabled ? std::move(action) : std::function<void()>());
    };
    // "&&": a lone "&" would mark a shortcut letter.
    button(m_detailsButton, QStringLiteral("Update Title && Description"), mapped, state.busySection == MappingSection::details,
           [this] { pressDetails(); });
    m_videoZoneText->setEnabled(!busy);
    const bool chosen = !m_videoPath.isEmpty();
    m_videoZoneText->setText(chosen ? QStringLiteral("\u2713 ") + QFileInfo(m_videoPath).fileName() : QStringLiteral("Click to browse for a video"));
    m_videoZone->setColor(chosen ? t.success : t.border);
    // Needs both the video section and an upload value, so the block below can dereference
    // state.upload. A video save without upload figures shows neither the bar nor the text.
    const bool uploading = state.busySection == MappingSection::video && state.upload;
    m_uploadBar->setVisible(uploading);
    m_uploadText->setVisible(uploading);
    if (uploading) {
        // Scales to the bar's range and truncates: a fraction of 0.4567 becomes 456.
        m_uploadBar->setValue(int(state.upload->fraction() * 1000));
        m_uploadText->setText(QStringLiteral("Uploading %1% \u2014 keep this page open until it finishes.").arg(state.upload->percent()));
    }
    // The condition here is a chosen file, not an existing mapping as for details and caption,
    // because this button is also how a hotspot gets its first video.
    button(m_videoButton, mapped ? QStringLiteral("Replace Video") : QStringLiteral("Upload & Attach Video"), chosen,
           state.busySection == MappingSection::video, [this] { pressVideo(); });
    // An empty URL counts as no caption, the same as a missing one. The result switches between
    // two alternatives: the picker zone without a caption, the box with Replace and Remove with
    // one.
    const bool hasCaption = m_hotspot.captionUrl && !m_hotspot.captionUrl->isEmpty();
    m_captionPillSlot->setVisible(hasCaption);
    m_captionZone->setVisible(!hasCaption);
    m_captionBox->setVisible(hasCaption);
    m_captionZoneText->setEnabled(!busy);
    m_captionZoneText->setText(m_captionName ? QStringLiteral("\u2713 ") + *m_captionName : QStringLiteral("Click to browse for a .vtt caption"));
    m_captionZone->setColor(m_captionName ? t.success : t.border);
    m_replaceLink->setEnabled(!busy);
    m_removeLink->setEnabled(!busy);
    m_replaceLink->setStyleSheet(QStringLiteral("color:%1;").arg((busy ? t.textMuted : t.accent).name()));
    m_removeLink->setStyleSheet(QStringLiteral("color:%1;").arg((busy ? t.textMuted : t.danger).name()));
    m_captionSwitch->setEnabled(!busy);
    button(m_captionButton, QStringLiteral("Update Caption"), mapped, state.busySection == MappingSection::caption,
           [this] { pressCaption(); });
    // An unmapped hotspot passes no value, which hides the slot; Enabled or Disabled means
    // something only once a mapping exists.
    avmsd::replacePill(m_mappingPillSlot, m_mappingPill,
                       mapped ? std::optional(m_hotspot.mappingIsEnabled ? std::make_pair(QStringLiteral("Enabled"), t.success)
                                                                         : std::make_pair(QStringLiteral("Disabled"), t.textMuted))
                              : std::nullopt);
    m_tooltipSwitch->setVisible(mapped);
    m_tooltipNote->setVisible(mapped);
    // Shows the stored value, not the last click. A click that changed the box is undone by the
    // next refresh unless the hotspot delivered by a reload carries the new state.
    m_tooltipSwitch->setChecked(m_hotspot.mappingIsEnabled);
    m_tooltipSwitch->setEnabled(!busy);
}

// Brings the player in line with the hotspot in one of three ways: no video removes it, the same
// video keeps the widget, and another video builds a new one. Keeping the widget matters because
// this also runs after saves that did not touch the video.
void MappingPanel::rebuildPreview()
{
    const QString url = m_hotspot.videoUrl.value_or(QString());
    // A caption is passed on only if it is switched on and its URL is present and not empty, so
    // the preview follows the enabled flag and not merely the stored file.
    const std::optional<QString> caption =
        m_hotspot.isCaptionEnabled && m_hotspot.captionUrl && !m_hotspot.captionUrl->isEmpty() ? m_hotspot.captionUrl : std::nullopt;
    m_previewSection->setVisible(!url.isEmpty());
    if (url.isEmpty()) {
        // Deleting null is harmless, so this also covers a panel that had no player yet. Clearing
        // the key with it keeps key and player in agreement.
        delete m_player;
        m_player = nullptr;
        m_playerKey.clear();
        return;
    }
    VideoLibraryPlayer::Inputs inputs;
    inputs.videoId = m_hotspot.id;
    inputs.videoUrl = url;
    inputs.subtitleUrl = caption;
    inputs.autoPlay = false;
    inputs.hideFullscreenButton = true;
    // Both tests are needed: the key tells which URL the player was built for, and the pointer
    // tells whether there is a player.
    if (m_player && m_playerKey == url) {
        // The same video: only the caption track may have changed.
        if (m_player->inputs().subtitleUrl != caption)
            m_player->setInputs(inputs);
        return;
    }
    delete m_player;
    m_player = new VideoLibraryPlayer(m_container, inputs, m_previewSection);
    m_player->setObjectName(QStringLiteral("mappingPreview"));
    m_player->setFixedHeight(190);
    m_previewLayout->addWidget(m_player);
    // Recorded after the player exists, for the comparison on the next call.
    m_playerKey = url;
}

// The picker is skipped during a save, so the choice cannot change under a running upload through
// this path. A cancelled dialog returns an empty path and leaves the earlier choice in place.
void MappingPanel::pickVideo()
{
    if (m_actions.panel().busy())
        return;
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Choose a video"), QString(),
                                                      QStringLiteral("Files (*.mp4 *.avi *.mov *.wmv *.webm)"));
    if (!path.isEmpty())
        chooseVideoFile(path);
}

void MappingPanel::pickCaption()
{
    if (m_actions.panel().busy())
        return;
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Choose a caption"), QString(), QStringLiteral("Files (*.vtt)"));
    if (!path.isEmpty())
        chooseCaptionFile(path);
}

// Remembers only the path; the file itself is opened when pressVideo runs. The refresh shows the
// file name and gives the upload button its action.
void MappingPanel::chooseVideoFile(const QString& path)
{
    m_videoPath = path;
    refresh();
}

// Unlike the video, the caption is read into memory right away, so later changes to the file on
// disk do not affect what is sent. If the file cannot be opened, the previous choice stays.
void MappingPanel::chooseCaptionFile(const QString& path)
{
    QFile file(path);
    // Read at most one byte past the cap: the action refuses it with its message.
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The length of the result tells the two cases apart: a file at or under the cap is read
    // whole, while a larger one yields exactly one byte more than the cap.
    m_captionBytes = file.read(kMaxMappingCaptionBytes + 1);
    m_captionName = QFileInfo(path).fileName();
    refresh();
}

// Hands the chosen file to the controller as a stream with its size, so the video is not read into
// memory here. The guard repeats what refresh already arranges for the button, because the method
// can also be called directly.
void MappingPanel::pressVideo()
{
    if (m_videoPath.isEmpty() || m_actions.panel().busy())
        return;
    const QFileInfo info(m_videoPath);
    const QString name = info.fileName();
    // Takes what follows the last dot, with its case unchanged: "tour.final.MP4" gives "MP4". A
    // name without a dot gives -1 here and so an empty extension, and a name ending in a dot gives
    // an empty one too.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? name.mid(dot + 1) : QString();
    // Shared ownership lets the upload keep the stream after this method has returned.
    const auto stream = std::make_shared<FileByteBlockStream>(m_videoPath);
    m_actions.saveVideo(extension, m_hotspot, info.size(), stream);
    // The call has been handed over: the choice is forgotten whatever comes of it.
    m_videoPath.clear();
    refresh();
}

// Sends the switch and the picked file together. With no file picked the bytes and the name are
// empty optionals, so the call carries just the switch value.
void MappingPanel::pressCaption()
{
    if (m_actions.panel().busy())
        return;
    m_actions.saveCaption(m_hotspot, m_captionSwitch->isChecked(), m_captionBytes, m_captionName);
}

// Both texts are trimmed first, so a title made only of spaces is sent as an empty string.
void MappingPanel::pressDetails()
{
    if (m_actions.panel().busy())
        return;
    m_actions.saveDetails(m_description->toPlainText().trimmed(), m_hotspot, m_titleText->text().trimmed());
}

// Passes no bytes and no name, just as pressCaption does when nothing was picked; the final true
// is what marks the call as a removal. The current position of the caption switch goes along with
// it.
void MappingPanel::removeCaption()
{
    if (m_actions.panel().busy())
        return;
    m_actions.saveCaption(m_hotspot, m_captionSwitch->isChecked(), std::nullopt, std::nullopt, true);
}

// Sets up three sibling pages of which one is visible at a time, wires the controller's signals
// and starts the first load. m_service copies the client in the initializer list, which has to
// happen before the body moves the client into the controller's service.
VideoTooltipMappingsView::VideoTooltipMappingsView(ProviderContainer& container, ApiClient client, QString screenId,
                                                   std::function<void(const QString&)> navigate, MappingUploaders uploads,
                                                   QWidget* parent)
    : QWidget(parent), m_container(container), m_service(client), m_screenId(std::move(screenId)), m_navigate(std::move(navigate))
{
    setObjectName(QStringLiteral("videoMappings"));
    const AppTokens& t = AppTokens::dark();
    m_actions = new MappingActionController(VideoTooltipService(std::move(client)), m_screenId, BuildSettings::current().clientId,
                                            std::move(uploads), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);

    m_loading = new QWidget(this);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new CircularSpinner(24, 2.5, t.accent, m_loading), 0, Qt::AlignCenter);
    layout->addWidget(m_loading, 1);

    m_message = new QWidget(this);
    auto* message = new QVBoxLayout(m_message);
    message->addStretch(1);
    m_messageTitle = avmsd::mappingText(QString(), t.textPrimary, 16, true, m_message);
    m_messageTitle->setObjectName(QStringLiteral("mappingsMessageTitle"));
    m_messageTitle->setAlignment(Qt::AlignCenter);
    m_messageDetail = avmsd::mappingText(QString(), t.textMuted, 13, false, m_message);
    m_messageDetail->setAlignment(Qt::AlignCenter);
    message->addWidget(m_messageTitle);
    message->addWidget(m_messageDetail);
    // Reads m_messageTarget at click time, so showMessage can point the same button at another
    // route without replacing its action.
    m_messageButton = new AdminDialogButton(QString(), true, [this] {
        if (m_navigate)
            m_navigate(m_messageTarget);
    }, m_message);
    message->addWidget(m_messageButton, 0, Qt::AlignHCenter);
    message->addStretch(1);
    layout->addWidget(m_message, 1);

    m_loaded = new QWidget(this);
    auto* loaded = new QVBoxLayout(m_loaded);
    loaded->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout();
    m_title = new AdminPageTitle(QStringLiteral("Video-Mappings"), m_loaded);
    header->addWidget(m_title);
    m_chip = avmsd::mappingText(QString(), t.textMuted, 12, true, m_loaded);
    m_chip->setObjectName(QStringLiteral("mappingsChip"));
    // mappingText turns wrapping on; the chip turns it off so that its short count stays on one
    // line in the header.
    m_chip->setWordWrap(false);
    header->addWidget(m_chip);
    header->addStretch(1);
    auto* back = new avmsd::MappingClickLabel(QStringLiteral("\u2190 Back to Screens"), [this] {
        if (m_navigate)
            m_navigate(avmsd::kScreensRoute);
    }, m_loaded);
    back->setStyleSheet(QStringLiteral("color:%1;").arg(t.accent.name()));
    header->addWidget(back);
    loaded->addLayout(header);
    auto* columns = new QHBoxLayout();
    auto* left = new QVBoxLayout();
    auto* canvasBox = new QWidget(m_loaded);
    canvasBox->setObjectName(QStringLiteral("mappingsCanvasBox"));
    canvasBox->setAttribute(Qt::WA_StyledBackground);
    canvasBox->setStyleSheet(QStringLiteral("#mappingsCanvasBox{border:1px solid %1;border-radius:10px;}").arg(t.border.name()));
    auto* canvasLayout = new QVBoxLayout(canvasBox);
    canvasLayout->setContentsMargins(1, 1, 1, 1);
    HotspotCanvas::Callbacks callbacks;
    // A missing id means that nothing was hit or selected and is ignored, so the panel keeps the
    // hotspot it shows.
    callbacks.onSelect = [this](std::optional<QString> id) {
        if (id)
            m_actions->select(*id);
    };
    // The canvas works on m_canvasModel, which reload fills and showLoaded uses to mark the
    // selection.
    m_canvas = new HotspotCanvas(m_canvasModel, callbacks, canvasBox);
    m_canvas->setMappingMode(true);
    canvasLayout->addWidget(m_canvas);
    left->addWidget(canvasBox, 1);
    m_progress = new QWidget(m_loaded);
    m_progress->setObjectName(QStringLiteral("mappingProgress"));
    m_progress->setAttribute(Qt::WA_StyledBackground);
    m_progress->setStyleSheet(QStringLiteral("#mappingProgress{background:%1;border:1px solid %2;border-radius:10px;}").arg(t.panel.name(),
                                                                                                                          t.border.name()));
    // rebuildProgress casts this layout back to QVBoxLayout, so its type must stay the same in
    // both places.
    new QVBoxLayout(m_progress);
    left->addWidget(m_progress);
    // Stretch 8 here against 4 for the panel gives the canvas two thirds of the spare width.
    columns->addLayout(left, 8);
    auto* scroll = new QScrollArea(m_loaded);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* panelHost = new QWidget(scroll);
    m_panelHost = new QVBoxLayout(panelHost);
    m_panelHost->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(panelHost);
    columns->addWidget(scroll, 4);
    loaded->addLayout(columns, 1);
    layout->addWidget(m_loaded, 1);
    // Leaves only the spinner visible until the first load ends in showLoaded or showMessage.
    m_message->hide();
    m_loaded->hide();

    // A selection made on the canvas or on a progress token comes back through this signal and is
    // drawn by showLoaded. Before the first screen has arrived there is nothing to draw, so the
    // signal is ignored.
    connect(m_actions, &MappingActionController::panelChanged, this, [this] {
        if (m_screen)
            showLoaded();
    });
    connect(m_actions, &MappingActionController::resultChanged, this, &VideoTooltipMappingsView::showOutcome);
    connect(m_actions, &MappingActionController::reloadRequested, this, &VideoTooltipMappingsView::reload);
    // Comes after the connections, so that signals raised by the load already have their
    // receivers.
    reload();
}

// Fetches the screen and redraws the page from it. It serves the first load as well as the
// controller's reload requests, and calls may overlap: if call 1 answers after call 2 was started,
// its number 1 no longer equals m_generation 2 and its answer is dropped.
void VideoTooltipMappingsView::reload()
{
    const int generation = ++m_generation;
    // The page can be closed while the request is running. The guarded pointer then turns null,
    // where a captured this would dangle.
    QPointer<VideoTooltipMappingsView> self(this);
    // The coroutine gets its own copy of the service, so the request does not depend on the view's
    // member staying alive.
    const auto service = std::make_shared<const VideoTooltipService>(m_service);
    const QString id = m_screenId;
    launch(QStringLiteral("[ADMIN] video mappings"), [self, service, id, generation]() -> QCoro::Task<void> {
        ScreenRecord screen;
        std::exception_ptr failure;
        try {
            screen = co_await service->getScreen(id);
        } catch (...) {
            // The exception is stored and handled after the try block, so that the stale check
            // below applies to failed and successful answers alike and an outdated failure cannot
            // replace a newer page.
            failure = std::current_exception();
        }
        // The null test has to come first, as the generation can be read only from a view that
        // still exists.
        if (!self || self->m_generation != generation)
            co_return;
        if (failure) {
            // A reload after a save keeps the screen it has.
            if (self->m_screen)
                co_return;
            self->showMessage(true, QStringLiteral("Failed to load screen. Please try again."),
                              videoTooltipFailureMessage(failure, QStringLiteral("Please check your connection and try again.")),
                              QStringLiteral("Back to Screens"), avmsd::kScreensRoute);
            co_return;
        }
        // Must be read before m_screen is assigned below, after which it would be false on the
        // first load too.
        const bool firstLoad = !self->m_screen;
        self->m_mappable = mappableHotspots(screen);
        const QString imageUrl = screen.imageUrl;
        // The canvas receives a copy that holds only the hotspots ready for mapping. m_screen
        // keeps the full list, which showLoaded needs to tell a screen without hotspots from one
        // whose hotspots are not ready.
        ScreenRecord shown = screen;
        shown.hotspots = self->m_mappable;
        self->m_canvasModel.load(shown, HotspotElementIdIndex());
        self->m_screen = std::move(screen);
        // m_screen, m_mappable and the canvas model are already new at this point, so a redraw
        // triggered by this call would see matching data.
        self->m_actions->screenLoaded(*self->m_screen);
        self->showLoaded();
        // A reload after a save usually brings the same image URL, and the image is then left
        // alone. The firstLoad test covers a first screen whose URL is empty and so equals the
        // initial m_imageUrl.
        if (firstLoad || imageUrl != self->m_imageUrl) {
            self->m_imageUrl = imageUrl;
            loadHotspotCanvasImage(self->m_container, self->m_canvas, imageUrl);
        }
    });
}

// Replaces whichever page is showing with a centered notice and one button that leads to the route
// in to. It is used for a failed first load and for a screen with no hotspot to map.
void VideoTooltipMappingsView::showMessage(bool failure, const QString& title, const QString& detail, const QString& button,
                                           const QString& to)
{
    const AppTokens& t = AppTokens::dark();
    m_loading->hide();
    m_loaded->hide();
    m_messageTitle->setText((failure ? QStringLiteral("\u26A0  ") : QStringLiteral("\U0001F3AC  ")) + title);
    // Setting a sheet discards the one from mappingText, so size and weight are written again
    // along with the color.
    m_messageTitle->setStyleSheet(QStringLiteral("color:%1;font-size:16px;font-weight:600;").arg((failure ? t.danger : t.textPrimary).name()));
    m_messageDetail->setText(detail);
    m_messageButton->setText(button);
    m_messageTarget = to;
    m_message->show();
}

// Draws the whole page from the loaded data and the controller's selection. It runs after each
// accepted load and on each panelChanged, including repeated ones during a save, so it reuses the
// edit panel where it can.
void VideoTooltipMappingsView::showLoaded()
{
    const AppTokens& t = AppTokens::dark();
    if (!m_screen)
        return;
    // This return also protects the code below, which dereferences the result of
    // shownMappingHotspot without a check and therefore needs at least one hotspot.
    if (m_mappable.empty()) {
        const bool none = m_screen->hotspots.empty();
        // Two empty cases share this page: no hotspots at all, or hotspots that are not ready for
        // mapping. Both lead to the editor; for a screen id of "s7" the route is
        // "/admin/admin-video-tooltip-screens/s7/hotspots".
        showMessage(false,
                    none ? QStringLiteral("No hotspots defined for this screen.") : QStringLiteral("No hotspots are ready for video mapping."),
                    none ? QStringLiteral("Create some hotspots first, then return here to assign videos.")
                         : QStringLiteral("Hotspots need Element IDs before they can be mapped to videos."),
                    QStringLiteral("Open Hotspots Editor"),
                    avmsd::kScreensRoute + QLatin1Char('/') + m_screenId + QStringLiteral("/hotspots"));
        return;
    }
    m_loading->hide();
    m_message->hide();
    m_loaded->show();
    m_title->setText((QStringLiteral("Video-Mappings \u2014 ") + m_screen->name).toUpper());
    const MappingProgress progress = mappingProgressOf(m_mappable);
    const int total = int(m_mappable.size());
    m_chip->setText(QStringLiteral("%1 of %2 mapped").arg(progress.mapped).arg(total));
    // The single color argument fills both %1 places, the text and the border. With 3 of 5 mapped
    // it is muted; with 5 of 5 it is the success color.
    m_chip->setStyleSheet(QStringLiteral("color:%1;font-size:12px;font-weight:600;border:1px solid %1;border-radius:10px;padding:2px 8px;")
                              .arg((progress.mapped == total ? t.success : t.textMuted).name()));
    // Points into m_mappable, so it holds only until the next load replaces that list. The panel
    // receives a copy.
    const Hotspot* shown = shownMappingHotspot(m_mappable, m_actions->panel().selectedHotspotId);
    m_canvasModel.select(shown->id);
    m_canvas->update();
    rebuildProgress();
    // With the same hotspot the panel is kept, and it gets new data only if something in the
    // hotspot differs. State changes such as upload progress need nothing here, since the panel
    // listens to panelChanged itself. Rebuilding it instead would throw away typed text and the
    // picked files.
    if (m_panel && m_panel->hotspot().id == shown->id) {
        if (!(m_panel->hotspot() == *shown))
            m_panel->setHotspot(*shown, *m_screen);
    } else {
        // Another hotspot gets a new panel, so unsaved input for the previous one is dropped. On
        // the first call the pointer is null and the delete does nothing.
        delete m_panel;
        m_panel = new MappingPanel(m_container, *m_actions, *shown, *m_screen);
        m_panelHost->addWidget(m_panel);
    }
}

// Empties the progress card and builds it again from m_mappable. The card must not be built for an
// empty list, because the shown hotspot is dereferenced; showLoaded returns before this call in
// that case.
void VideoTooltipMappingsView::rebuildProgress()
{
    const AppTokens& t = AppTokens::dark();
    auto* layout = static_cast<QVBoxLayout*>(m_progress->layout());
    // takeAt only detaches an item, so widget and item are deleted separately. Rows are nested
    // layouts whose widgets belong to the card and not to the row, which is why they are emptied
    // by hand first. One level of nesting is enough for what is built below, and stretches have a
    // null widget, for which delete does nothing.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->layout())
            while (QLayoutItem* inner = item->layout()->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        delete item->widget();
        delete item;
    }
    // The label it pointed to was deleted in the loop above.
    m_percent = nullptr;
    const MappingProgress progress = mappingProgressOf(m_mappable);
    auto* head = new QHBoxLayout();
    head->addWidget(avmsd::mappingText(QStringLiteral("Mapping Progress"), t.textPrimary, 14, true, m_progress), 1);
    head->addWidget(new AdminStatusPill(QStringLiteral("%1 mapped").arg(progress.mapped), t.success, m_progress));
    head->addWidget(new AdminStatusPill(QStringLiteral("%1 pending").arg(progress.pending), progress.pending > 0 ? t.warning : t.textMuted,
                                        m_progress));
    layout->addLayout(head);
    auto* barRow = new QHBoxLayout();
    auto* bar = new QProgressBar(m_progress);
    bar->setRange(0, 1000);
    // Uses the same scale as the upload bar: a fraction of 0.75 sets the value 750.
    bar->setValue(int(progress.fraction() * 1000));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    bar->setStyleSheet(QStringLiteral("QProgressBar{background:%1;border:none;border-radius:3px;}QProgressBar::chunk{background:%2;border-radius:3px;}")
                           .arg(t.inputFill.name(), t.success.name()));
    barRow->addWidget(bar, 1);
    m_percent = avmsd::mappingText(QString::number(progress.percent()) + QLatin1Char('%'), t.textPrimary, 12, true, m_progress);
    m_percent->setObjectName(QStringLiteral("mappingPercent"));
    m_percent->setWordWrap(false);
    barRow->addWidget(m_percent);
    layout->addLayout(barRow);
    const QString shownId = shownMappingHotspot(m_mappable, m_actions->panel().selectedHotspotId)->id;
    // Adds a heading and the tokens of either the mapped or the unmapped hotspots, in list order
    // and four to a row. Clicking a token selects its hotspot through the controller, which brings
    // the page back here with another token highlighted.
    const auto group = [&](bool mapped, const QString& label, const QColor& color) {
        layout->addWidget(avmsd::mappingText(label, color, 12, true, m_progress));
        auto* row = new QHBoxLayout();
        int inRow = 0;
        for (const Hotspot& h : m_mappable) {
            if (h.hasVideoMapping != mapped)
                continue;
            const bool isShown = h.id == shownId;
            // The click handler captures this copy, because h refers into m_mappable, which a
            // later load replaces.
            const QString id = h.id;
            auto* token = new avmsd::MappingClickLabel((mapped ? QStringLiteral("\u2714 ") : QStringLiteral("\u25CB ")) + h.elementId,
                                                       [this, id] { m_actions->select(id); }, m_progress);
            token->setObjectName(QStringLiteral("mappingToken"));
            token->setProperty("hotspotId", id);
            QColor fill = t.accent;
            // Needs HexArgb below to keep its transparency; the border uses the plain name and
            // stays solid.
            fill.setAlphaF(0.18);
            token->setStyleSheet(isShown ? QStringLiteral("color:white;font-weight:700;border:1px solid %1;background:%2;border-radius:12px;"
                                                          "padding:3px 10px;")
                                               .arg(t.accent.name(), fill.name(QColor::HexArgb))
                                         : QStringLiteral("color:%1;border:1px solid %2;border-radius:12px;padding:3px 10px;")
                                               .arg(t.textMuted.name(), t.border.name()));
            row->addWidget(token);
            // A full row is closed and a new one begun, so six tokens make a row of four and a row
            // of two. The stretch keeps the tokens at the left at their own width.
            if (++inRow == 4) {
                row->addStretch(1);
                layout->addLayout(row);
                row = new QHBoxLayout();
                inRow = 0;
            }
        }
        // Closes the last row, which the loop has not yet added to the card. Without this step a
        // group of fewer than four tokens would not be laid out.
        row->addStretch(1);
        layout->addLayout(row);
    };
    // Hotspots still waiting for a video come first; once none are left, three centered lines take
    // their place.
    if (progress.pending > 0) {
        group(false, QStringLiteral("Needs a video (%1)").arg(progress.pending), t.warning);
    } else {
        for (const auto& [text, color] : {std::pair{QStringLiteral("\U0001F389"), t.textPrimary},
                                          std::pair{QStringLiteral("All hotspots mapped!"), t.success},
                                          std::pair{QStringLiteral("Every hotspot on this screen has been assigned a video."), t.textMuted}}) {
            QLabel* line = avmsd::mappingText(text, color, 13, false, m_progress);
            line->setAlignment(Qt::AlignCenter);
            layout->addWidget(line);
        }
    }
    // Skipped at zero, so no "Completed Mappings (0)" heading appears above an empty row.
    if (progress.mapped > 0)
        group(true, QStringLiteral("Completed Mappings (%1)").arg(progress.mapped), t.success);
}

// Reports the result of a finished action in a dialog. The result is copied out before the
// controller is cleared, so the text is still at hand for the dialog. A signal that arrives when
// there is no result ends at the early return.
void VideoTooltipMappingsView::showOutcome()
{
    const std::optional<VideoTooltipActionResult> result = m_actions->result();
    if (!result)
        return;
    // Shown once: the action is cleared before the dialog opens.
    m_actions->clear();
    QPointer<VideoTooltipMappingsView> self(this);
    const AdminActionResult shown{result->ok, result->ok ? QStringLiteral("Video Mapping") : QStringLiteral("Action Failed"), result->message};
    launch(QStringLiteral("[ADMIN] video mapping message"), [self, shown]() -> QCoro::Task<void> {
        // The view may be gone by the time the task runs, and the dialog needs it as its parent.
        if (!self)
            co_return;
        co_await showAdminMessage(self.data(), shown);
    });
}

// Returns a body that is handed a factory instead of a finished view, since the view needs the
// AdminService that the body supplies. The factory may run after this function has returned, so it
// copies the screen id and the navigate function; the container is captured by reference and must
// outlive the body.
QWidget* createVideoMappingsBody(ProviderContainer& container, const QString& screenId, std::function<void(const QString&)> navigate)
{
    return new AdminEnvironmentBody(container, AdminEnvironmentScreen::videoTooltips,
                                    [&container, screenId, navigate](AdminService& service) -> QWidget* {
                                        // The files go where the rows go: the storage of the body's environment.
                                        const ExternalApiKeyEnvironment env =
                                            container.read(adminScreenEnvironmentProvider(AdminEnvironmentScreen::videoTooltips)).state();
                                        // Rows and files are tied to one environment here: the
                                        // client comes from the service passed in, and the
                                        // uploaders from the environment read just above. Taking
                                        // them from different environments would leave rows
                                        // pointing at files stored elsewhere.
                                        return new VideoTooltipMappingsView(
                                            container, service.client(), screenId, navigate,
                                            MappingUploaders::storage(AdminEnvironmentStorage::of(container, env)));
                                    });
}

// Binds the route name to a builder that takes the screen id from the route parameters. The same
// navigate function goes to the body and to the shell, and context.container must be set, because
// it is dereferenced at once.
void registerAdminVideoMappingsScreen(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-video-tooltip-mappings"),
                           [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               ProviderContainer& container = *context.container;
                               const auto navigate = adminNavigate(context);
                               return new AdminShell(container, avmsd::kScreensRoute,
                                                     createVideoMappingsBody(container, match.params.value(QStringLiteral("screenId")), navigate),
                                                     navigate);
                           });
}

} // namespace ferrolyn
