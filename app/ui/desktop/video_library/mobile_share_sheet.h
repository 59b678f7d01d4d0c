#pragma once

// "Share This Video" of the phone-sized library views: a bottom sheet over
// the view's window with four social channels, e-mail and text message to a
// typed receiver, copying the link and an inert "More". Every share but the
// copied link is recorded with the backend; inside the admin preview nothing
// is recorded, opened or sent.

#include "features/video_library/video_library_data.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ferrolyn {

class VideoLibraryMobileShareSheet : public QWidget {
    Q_OBJECT
public:
    // Covers `host` (its barrier dims it); `onClosed` runs once when the sheet goes.
    VideoLibraryMobileShareSheet(ProviderContainer& container, VideoLibraryShareTarget target, QWidget* host,
                                 std::function<void()> onClosed);
    ~VideoLibraryMobileShareSheet() override;

    QPushButton* channel(const QString& key) const; // "more" for More
    QLineEdit* receiverField() const { return m_receiver; }
    QPushButton* sendButton() const { return m_send; }
    QLabel* errorLine() const { return m_error; }
    QLabel* successLine() const { return m_success; }
    QWidget* sheet() const { return m_sheet; }
    const QString& selectedChannel() const { return m_selected; }
    bool sending() const { return m_sending; }
    void dismiss();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectChannel(const QString& key);
    void copyLink();
    void openSocialShare(const QString& key);
    void onReceiverChanged(const QString& text);
    std::optional<QString> validateReceiver(const QString& text) const;
    void send();
    void setError(const QString& text);
    void setSuccess(const QString& text);
    void sync();
    void place();
    bool inPreview() const;

    QPointer<ProviderContainer> m_container;
    VideoLibraryShareTarget m_target;
    QPointer<QWidget> m_host;
    std::function<void()> m_onClosed;
    QWidget* m_sheet;
    QList<QPushButton*> m_channels;
    QWidget* m_receiverRow;
    QLineEdit* m_receiver;
    QPushButton* m_send;
    QLabel* m_error;
    QLabel* m_success;
    QString m_selected;
    bool m_sending = false;
};

// Shows the sheet over `view`'s window whenever the session's share target is
// set and `view` is visible, and clears the target when the sheet closes.
// Lives as a child of `view`.
class VideoLibraryShareTargetWatcher : public QObject {
    Q_OBJECT
public:
    VideoLibraryShareTargetWatcher(ProviderContainer& container, QWidget* view);
    VideoLibraryMobileShareSheet* sheet() const { return m_sheet; }

private:
    void onTarget(const std::optional<VideoLibraryShareTarget>& target);

    QPointer<ProviderContainer> m_container;
    QWidget* m_view;
    QPointer<VideoLibraryMobileShareSheet> m_sheet;
    ListenerHandle m_listener;
};

// Registers the watcher for a view (the views call it when they are built).
VideoLibraryShareTargetWatcher* watchVideoLibraryShareTarget(ProviderContainer& container, QWidget* view);

} // namespace ferrolyn
