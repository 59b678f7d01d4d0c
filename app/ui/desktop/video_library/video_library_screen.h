#pragma once

// The desktop video library at "/video-library": the left panel of sections
// and their rows, the main panel with search, section pills, the selected
// video's player, its actions and the episode rail, and the share dialog laid
// over the whole view while the session holds a share target.

#include "features/video_library/video_library_data.h"
#include "ui/desktop/video_library/video_library_player.h"
#include "ui/desktop/video_library/video_library_share_dialog.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;
class QLayout;

namespace ferrolyn {

class ScreenRegistry;
class ScaleBinding;

void registerVideoLibraryScreens(ScreenRegistry& screens);
QWidget* createVideoLibraryScreen(ProviderContainer& container);

// 23.61 % of the view above a 1400 px viewport, else 21 %.
double videoLibraryLeftPanelWidth(double viewportWidth, double viewWidth);
// The player's box in the main panel: 16:9, at least 180 high, fitting under
// the texts (reserved height) when it can; w by 9w/16 in full screen.
QSizeF videoLibraryPlayerBox(double width, double height, double reserved, bool fullscreen);

class VideoLibraryView : public QWidget {
    Q_OBJECT
public:
    explicit VideoLibraryView(ProviderContainer& container, QWidget* parent = nullptr);
    ~VideoLibraryView() override;

    VideoLibraryPlayer* player() const { return m_player; }
    QLineEdit* searchField() const { return m_search; }
    VideoLibraryShareDialog* shareDialog() const { return m_share; }
    QWidget* leftPanel() const { return m_left; }
    // Section header buttons and row lists, in panel order.
    QList<QPushButton*> sectionHeaders() const;
    QList<QListView*> sectionLists() const;
    QList<QPushButton*> pills() const { return m_pills; }
    // The pills' area: pills that do not fit on one line go on to the next,
    // and the area is as tall as its lines.
    QScrollArea* pillScroll() const { return m_pillScroll; }
    QPushButton* watchlistButton() const { return m_watchButton; }
    QPushButton* shareButton() const { return m_shareButton; }
    QListView* rail() const { return m_rail; }
    QLabel* emptyMessage() const { return m_empty; }
    QLabel* leftMessage() const { return m_leftMessage; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void rebuildSections();
    void rebuildPills();
    void syncMain();
    void layoutColumns();
    void sizePlayer();
    void fitPillRows();

    QPointer<ProviderContainer> m_container;
    ProviderSubscription<VideoLibraryDataNotifier> m_data;
    ProviderSubscription<VideoLibrarySessionNotifier> m_session;
    ScaleBinding* m_scale;
    QWidget* m_left;
    QLabel* m_leftMessage;
    QPushButton* m_leftRetry;
    QScrollArea* m_sectionsScroll;
    QWidget* m_sectionsBox;
    QVBoxLayout* m_sectionsLayout;
    QWidget* m_main;
    QLineEdit* m_search;
    QWidget* m_pillRow;
    QScrollArea* m_pillScroll;
    QLayout* m_pillLayout;
    QList<QPushButton*> m_pills;
    QScrollArea* m_mainScroll;
    QWidget* m_mainBox;
    QLabel* m_title;
    QLabel* m_caption;
    QWidget* m_playerBox;
    QPointer<VideoLibraryPlayer> m_player;
    QLabel* m_description;
    QPushButton* m_watchButton;
    QPushButton* m_shareButton;
    QLabel* m_railTitle;
    QListView* m_rail;
    QLabel* m_empty;
    QWidget* m_mainError;
    QPointer<VideoLibraryShareDialog> m_share;
    QObject* m_thumbnails = nullptr;
    VideoPanel m_shownPanel;
    QString m_shownSearch;
    std::optional<QString> m_shownSection;
    QString m_shownKey;
    bool m_sectionsBuilt = false;
    std::optional<VideoItem> m_lastShown;
    QMap<QString, bool> m_collapsed;
    // The section whose header was just clicked: its new header turns its chevron from the old state.
    std::optional<QString> m_toggledKey;
    // Each section's visible videos in display order, for the panel last shown: a search only filters them.
    std::vector<std::pair<QString, std::vector<VideoItem>>> m_sorted;
    QList<QPointer<QPushButton>> m_headers;
    QList<QPointer<QListView>> m_lists;
};

} // namespace ferrolyn
