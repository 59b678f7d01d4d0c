#pragma once

// The console's video library pages: "Manage Video Library" (one grid row
// per video and tag, a copyable media address, a thumbnail that opens the
// preview) and "Video Tags" (names and flags edited in place, saved at once,
// and the add-tag dialog). Both work on the chosen environment's backend.

#include "features/admin/frame/admin_environment.h"
#include "features/admin/video/admin_video_service.h"
#include "ui/desktop/admin/frame/admin_dialog.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QToolButton;

namespace ferrolyn {

class AddVideoDialog;
class AdminDataGrid;
class AdminDialogButton;
class FetchedImageCache;
class FormInputField;
class ProviderContainer;
class ScreenRegistry;
class TextController;
class VideoLibraryPlayer;

// A check-box picture of a flag (not clickable).
class AdminVideoFlagCell : public QWidget {
    Q_OBJECT
public:
    explicit AdminVideoFlagCell(bool on, QWidget* parent = nullptr);
    bool isOn() const { return m_on; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_on;
};

// The address (or `label`) in one line with the whole address as tooltip,
// and a "Copy" button that puts the address on the clipboard.
class AdminCopyableUrlCell : public QWidget {
    Q_OBJECT
public:
    AdminCopyableUrlCell(QString url, QString label, QWidget* parent = nullptr);
    QToolButton* copyButton() const { return m_copy; }
    QString shownText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_url;
    QLabel* m_text;
    QToolButton* m_copy;
};

// Thumbnails fetched when a cell is first painted, kept for the page's view.
class AdminVideoThumbnailSource : public QObject {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<QByteArray>(QString url)>;
    explicit AdminVideoThumbnailSource(Fetch fetch, QObject* parent = nullptr);
    // The image, or null while it loads or after it failed.
    const QImage* image(const QString& url);
    bool failed(const QString& url) const;

signals:
    // The image came, or its fetch failed.
    void arrived(const QString& url);

private:
    Fetch m_fetch;
    FetchedImageCache* m_images;
};

// 84 x 48: the row's picture (or a placeholder) with a play badge when the
// row has a video; a click then opens the preview.
class AdminVideoThumbnailCell : public QWidget {
    Q_OBJECT
public:
    AdminVideoThumbnailCell(AdminVideoThumbnailSource* source, QString imageUrl, bool playable, std::function<void()> onOpen,
                            QWidget* parent = nullptr);
    bool playable() const { return m_playable; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<AdminVideoThumbnailSource> m_source;
    QString m_imageUrl;
    bool m_playable;
    std::function<void()> m_onOpen;
};

// The thumbnail of a row: "electron_player", else "thumbnail_app", else the card thumbnail.
QString adminVideoThumbnailUrl(const VideoItem& row);

// The stored video of one row, played with its captions.
class VideoPreviewDialog : public AdminDialogCard {
    Q_OBJECT
public:
    VideoPreviewDialog(ProviderContainer& container, QWidget* context, const VideoItem& row);
    QString heading() const;
    VideoLibraryPlayer* player() const { return m_player; }

private:
    QLabel* m_heading = nullptr;
    VideoLibraryPlayer* m_player = nullptr;
};

class ManageVideoLibraryView : public QWidget {
    Q_OBJECT
public:
    // `client` and `environment` are those of the chosen environment; the dialog's files go to its storage.
    ManageVideoLibraryView(ProviderContainer& container, ApiClient client, ExternalApiKeyEnvironment environment,
                           QWidget* parent = nullptr);
    ~ManageVideoLibraryView() override;

    AdminDataGrid* grid() const { return m_grid; }
    const AdminGridPage<VideoItem>& page() const { return m_page; }
    AdminVideoThumbnailSource* thumbnails() const { return m_thumbnails; }
    void reload();
    AdminDialogButton* uploadButton() const { return m_upload; }
    // The add (no row) or edit video dialog over this page.
    AddVideoDialog* openVideoDialog(std::optional<VideoItem> row);

    static constexpr int kUrlColumn = 7;
    static constexpr int kThumbnailColumn = 8;
    static constexpr int kShareColumn = 11;
    static constexpr int kEditColumn = 14;

private:
    void load(const AdminGridQuery& query);
    void loadTags();
    void showRows();
    void openPreview(const VideoItem& row);

    ProviderContainer& m_container;
    ExternalApiKeyEnvironment m_environment;
    AdminVideoService m_videos;
    VideoTagService m_tags;
    AdminDataGrid* m_grid = nullptr;
    AdminDialogButton* m_upload = nullptr;
    AdminVideoThumbnailSource* m_thumbnails = nullptr;
    AdminGridQuery m_query;
    AdminGridPage<VideoItem> m_page;
    QHash<QString, QString> m_labels;
    int m_generation = 0;
};

class AddVideoTagDialog : public AdminDialogCard {
    Q_OBJECT
public:
    // `existing` are the loaded tags (for the key's uniqueness); `onDone` gets
    // the result once the add has run.
    AddVideoTagDialog(QWidget* context, VideoTagService service, std::vector<AdminVideoTag> existing,
                      std::function<void(bool busy)> onBusy, std::function<void(VideoTagActionResult)> onDone);

    FormInputField* nameField() const { return m_name; }
    FormInputField* keyField() const { return m_key; }
    AdminFormDialogButtons* buttons() const { return m_buttons; }
    QLabel* keyProblem() const { return m_problem; }
    QCheckBox* showOnApp() const { return m_showOnApp; }

private:
    void reevaluate();
    void submit();

    VideoTagService m_service;
    std::vector<AdminVideoTag> m_existing;
    std::function<void(bool)> m_onBusy;
    std::function<void(VideoTagActionResult)> m_onDone;
    TextController* m_nameText;
    TextController* m_keyText;
    FormInputField* m_name;
    FormInputField* m_key;
    QLabel* m_problem;
    QCheckBox* m_showOnApp;
    QCheckBox* m_addAtTop;
    QCheckBox* m_shuffle;
    AdminFormDialogButtons* m_buttons;
    bool m_submitting = false;
};

class VideoTagsView : public QWidget {
    Q_OBJECT
public:
    VideoTagsView(ApiClient client, QWidget* parent = nullptr);
    ~VideoTagsView() override;

    AdminDataGrid* grid() const { return m_grid; }
    const std::optional<VideoTagsState>& state() const { return m_state; }
    AdminDialogButton* saveButton() const { return m_save; }
    AdminDialogButton* addButton() const { return m_add; }
    // The name editor of a tag on the page shown, or null.
    FormInputField* nameEditor(const QString& tagId) const;
    void reload();
    void save();
    AddVideoTagDialog* openAddDialog();

    static constexpr int kShowOnAppColumn = 2;

private:
    void showPage();
    void edit(const QString& id, const std::function<AdminVideoTag(AdminVideoTag)>& change);
    void refreshToolbar();
    void setBusy(bool busy);
    void report(const VideoTagActionResult& result);

    VideoTagService m_service;
    AdminDataGrid* m_grid = nullptr;
    AdminDialogButton* m_save = nullptr;
    AdminDialogButton* m_add = nullptr;
    std::optional<VideoTagsState> m_state;
    AdminGridPage<AdminVideoTag> m_page;
    AdminGridQuery m_query;
    QHash<QString, QPointer<FormInputField>> m_nameEditors;
    bool m_busy = false;
    int m_generation = 0;
};

enum class AdminVideoPage { manage, tags };
// The page's body below the SANDBOX / PROD strip, rebuilt over the chosen
// environment's client whenever the choice changes.
QWidget* createAdminVideoPageBody(ProviderContainer& container, AdminVideoPage page);

// The two pages, each inside the admin frame over the chosen environment.
void registerAdminVideoScreens(ScreenRegistry& screens);

} // namespace ferrolyn
