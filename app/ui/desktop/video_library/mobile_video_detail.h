#pragma once

// The phone-sized page of one video: the lit header with Back, the section
// title and a search field, the section pills, the player, the title, caption
// and description (each folding with More / Less), the watch-list and share
// actions and the rail of the section's episodes. It shows what the session
// selects; `setVideoKey` moves it to another video and keeps the search text.

#include "features/video_library/video_library_data.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>

class QLabel;
class QListView;
class QLineEdit;
class QScrollArea;
class QHBoxLayout;
class QVBoxLayout;

namespace ferrolyn {

class VideoLibraryMobilePlayer;
class VideoLibraryShareTargetWatcher;
class VideoLibraryTagPillList;

// A text folded to a number of lines, with a "More" / "Less" link when it does not fit.
class VideoLibraryExpandableText : public QWidget {
    Q_OBJECT
public:
    VideoLibraryExpandableText(const QFont& font, const QColor& colour, int maxLines, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    bool expanded() const { return m_expanded; }
    QPushButton* toggle() const { return m_toggle; }
    // The link shows only when the text does not fit in the folded lines.
    bool overflows() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    QLabel* m_label;
    QPushButton* m_toggle;
    QString m_text;
    int m_maxLines;
    bool m_expanded = false;
};

class VideoLibraryDetailBody : public QWidget {
    Q_OBJECT
public:
    VideoLibraryDetailBody(ProviderContainer& container, QString videoKey, QWidget* parent = nullptr);
    ~VideoLibraryDetailBody() override;

    void setVideoKey(const QString& key);
    const QString& videoKey() const { return m_key; }
    // The video shown, none while the page is empty.
    const std::optional<VideoItem>& shown() const { return m_shown; }

    QPushButton* backButton() const { return m_back; }
    QLabel* headerTitle() const { return m_title; }
    QLineEdit* searchField() const { return m_search; }
    VideoLibraryTagPillList* pills() const { return m_pills; }
    VideoLibraryMobilePlayer* player() const { return m_player; }
    VideoLibraryExpandableText* titleText() const { return m_metaTitle; }
    VideoLibraryExpandableText* captionText() const { return m_metaCaption; }
    VideoLibraryExpandableText* descriptionText() const { return m_metaDescription; }
    QPushButton* watchlistPill() const { return m_watchPill; }
    QPushButton* sharePill() const { return m_sharePill; }
    QLabel* episodesTitle() const { return m_episodesTitle; }
    QLabel* episodesEmpty() const { return m_episodesEmpty; }
    struct Episode {
        VideoItem video;
        std::int64_t views = 0;
        bool current = false;
        bool operator==(const Episode&) const = default;
    };
    class EpisodeModel;
    // The rail's cards, in order, and the list that paints them.
    const std::vector<Episode>& episodes() const;
    QListView* rail() const { return m_rail; }
    QLabel* errorText() const { return m_error; }

private:
    void sync();
    void back();
    void selectPill(const QString& section);
    void openEpisode(const VideoItem& video);
    void rebuildRail(const std::vector<VideoItem>& episodes, const QString& currentKey,
                     const QMap<QString, std::int64_t>& interacted);

    QPointer<ProviderContainer> m_container;
    QString m_key;
    ProviderSubscription<VideoLibraryDataNotifier> m_data;
    ProviderSubscription<VideoLibrarySessionNotifier> m_session;
    VideoLibraryShareTargetWatcher* m_watcher;
    QWidget* m_errorBox;
    QLabel* m_error;
    QWidget* m_page;
    QPushButton* m_back;
    QLabel* m_title;
    QLineEdit* m_search;
    VideoLibraryTagPillList* m_pills;
    QScrollArea* m_scroll;
    QWidget* m_content;
    VideoLibraryMobilePlayer* m_player;
    VideoLibraryExpandableText* m_metaTitle;
    VideoLibraryExpandableText* m_metaCaption;
    VideoLibraryExpandableText* m_metaDescription;
    QPushButton* m_watchPill;
    QPushButton* m_sharePill;
    QWidget* m_episodes;
    QLabel* m_episodesTitle;
    QLabel* m_episodesEmpty;
    QListView* m_rail;
    EpisodeModel* m_railModel;
    bool eventFilter(QObject* watched, QEvent* event) override;
    std::optional<VideoItem> m_shown;
    bool m_resolving = false;
};

} // namespace ferrolyn
