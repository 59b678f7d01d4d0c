#pragma once

// The upper block of the add and edit video dialog: the texts, the two tag
// pickers and the flags of one library row, written straight into the
// dialog's AdminVideoFormValues; and the multi-select tag picker with its
// filterable menu and removable chips.

#include "features/admin/video/admin_video_form_values.h"
#include "features/admin/video/admin_video_service.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace ferrolyn {

class FormInputField;
class OverlayEntry;
class TextController;

// Tag key to label, in display order.
using VideoTagOptions = std::vector<std::pair<QString, QString>>;
// Tags with a key; the label is the trimmed name, or the key when it is blank.
VideoTagOptions videoTagPickerOptions(const std::vector<AdminVideoTag>& tags);
// Options whose lower-cased label holds the trimmed, lower-cased filter, in order.
VideoTagOptions matchingVideoTags(const VideoTagOptions& options, const QString& filter);

class VideoTagPicker : public QWidget {
    Q_OBJECT
public:
    VideoTagPicker(QString label, bool required, std::function<void(QStringList)> onChanged, QWidget* parent = nullptr);
    ~VideoTagPicker() override;

    void setOptions(VideoTagOptions options);
    void setSelected(QStringList keys);
    const QStringList& selected() const { return m_selected; }

    bool isOpen() const { return m_menu != nullptr; }
    void openMenu();
    void closeMenu();

    FormInputField* filterField() const { return m_filter; }
    QToolButton* arrow() const { return m_arrow; }
    // The open menu's rows (labels) and its empty text; empty while closed.
    QStringList menuRows() const;
    QString menuEmptyText() const;
    // Presses the open menu's row with this label.
    void pressRow(const QString& label);
    QStringList chipLabels() const;
    // The chip's close button for a key, or null.
    QToolButton* chipClose(const QString& key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggle(const QString& key);
    void rebuildMenu();
    void rebuildChips();
    void placeMenu();
    QString labelOf(const QString& key) const;

    std::function<void(QStringList)> m_onChanged;
    VideoTagOptions m_options;
    QStringList m_selected;
    TextController* m_filterText;
    FormInputField* m_filter;
    QToolButton* m_arrow;
    QWidget* m_chips;
    std::unique_ptr<OverlayEntry> m_menu;
    QWidget* m_menuRows = nullptr;
};

class AdminVideoForm : public QWidget {
    Q_OBJECT
public:
    AdminVideoForm(AdminVideoFormMode mode, AdminVideoFormValues* values, std::function<void()> onChanged,
                   bool showLargeFile, QWidget* parent = nullptr);

    void setShowLargeFile(bool show);
    void setTagOptions(VideoTagOptions options);
    void setInternalTagOptions(VideoTagOptions options);
    // Shows what the dialog changed in the values (tags, flags).
    void refresh();

    FormInputField* titleField() const { return m_title; }
    FormInputField* shareUrlField() const { return m_shareUrl; }
    FormInputField* sequenceField() const { return m_sequence; }
    QLabel* shareUrlProblem() const { return m_shareProblem; }
    QCheckBox* showOnUiBox() const { return m_showOnUi; }
    QCheckBox* largeVideoBox() const { return m_largeFile; }
    QWidget* largeVideoRow() const { return m_largeRow; }
    VideoTagPicker* tagsPicker() const { return m_tags; }
    VideoTagPicker* internalTagsPicker() const { return m_internalTags; }

private:
    void sync();
    FormInputField* field(QVBoxLayout* column, const QString& label, bool required, const QString& text,
                          const QString& helper = {});

    AdminVideoFormValues* m_values;
    std::function<void()> m_onChanged;
    TextController* m_titleText = nullptr;
    TextController* m_descriptionText = nullptr;
    TextController* m_captionText = nullptr;
    TextController* m_shareText = nullptr;
    TextController* m_sequenceText = nullptr;
    FormInputField* m_title = nullptr;
    FormInputField* m_description = nullptr;
    FormInputField* m_caption = nullptr;
    FormInputField* m_shareUrl = nullptr;
    FormInputField* m_sequence = nullptr;
    QLabel* m_shareProblem = nullptr;
    QCheckBox* m_showOnUi = nullptr;
    QCheckBox* m_largeFile = nullptr;
    QWidget* m_largeRow = nullptr;
    VideoTagPicker* m_tags = nullptr;
    VideoTagPicker* m_internalTags = nullptr;
};

} // namespace ferrolyn
