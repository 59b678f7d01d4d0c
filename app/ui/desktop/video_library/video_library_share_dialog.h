#pragma once

// Shares one video: LinkedIn, Facebook, X or WhatsApp through their share
// pages, by e-mail through the backend, or by copying the link. Each social
// and e-mail share is recorded with the backend; a copied link is not.

#include "features/video_library/video_library_data.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ferrolyn {

// Opens a URL outside the app; false when it cannot. Tests replace it.
using VideoLibraryUrlOpener = std::function<bool(const QString& url)>;
extern const Provider<VideoLibraryUrlOpener> videoLibraryUrlOpenerProvider;

class VideoLibraryShareDialog : public QWidget {
    Q_OBJECT
public:
    VideoLibraryShareDialog(ProviderContainer& container, VideoLibraryShareTarget target, std::function<void()> onClose,
                            QWidget* parent);

    QPushButton* option(const QString& channel) const;
    QLineEdit* emailField() const { return m_email; }
    QPushButton* sendButton() const { return m_send; }
    QLabel* errorLine() const { return m_error; }
    QLabel* successLine() const { return m_success; }
    QWidget* card() const { return m_card; }
    const VideoLibraryShareTarget& target() const { return m_target; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void selectChannel(const QString& channel);
    void openSocialShare(const QString& channel);
    void copyLink();
    void onEmailChanged(const QString& text);
    void sendEmail();
    void setError(const QString& text);
    void setSuccess(const QString& text);
    void syncSend();

    QPointer<ProviderContainer> m_container;
    VideoLibraryShareTarget m_target;
    std::function<void()> m_onClose;
    QWidget* m_card;
    QList<QPushButton*> m_options;
    QWidget* m_emailRow;
    QLineEdit* m_email;
    QPushButton* m_send;
    QLabel* m_error;
    QLabel* m_success;
    bool m_sending = false;
};

} // namespace ferrolyn
