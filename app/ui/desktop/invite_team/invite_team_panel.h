#pragma once

// The invite-team drop-down: the share-by-e-mail form in its invite mode, its
// success view, the panel that switches between them through
// `InviteTeamPanelController`, and the overlay that places the panel at the
// top right of the shell over a catcher that closes it.

#include "features/invite_team/invite_team.h"
#include "ui/responsive/ui_scale.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QVBoxLayout;

namespace ferrolyn {

class OverlayPanelToggle;

struct InviteShareWindowInputs {
    std::optional<QString> senderEmail;
    std::optional<QString> errorText;
    bool sendingEnabled = true;
    std::function<void()> onClose;
    std::function<void(const ShareSubmission&)> onSend;
};

// The form: recipients as tags, a rich message with a small toolbar, "SEND".
class InviteShareWindow : public QWidget {
    Q_OBJECT
public:
    explicit InviteShareWindow(InviteShareWindowInputs inputs, QWidget* parent = nullptr);

    void setSendingEnabled(bool enabled);
    void setErrorText(const std::optional<QString>& text);

    // Commits the typed entry as a recipient; false (with the message shown) when it is refused.
    bool commitEntry();
    QStringList recipients() const { return m_recipients; }
    QLineEdit* recipientEntry() const { return m_entry; }
    QTextEdit* messageEditor() const { return m_message; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* closeButton() const { return m_close; }
    QString recipientMessage() const;
    QString errorText() const;
    ShareSubmission submission() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildTags();
    void updateSend();

    InviteShareWindowInputs m_in;
    QStringList m_recipients;
    QLineEdit* m_entry;
    QLabel* m_entryMessage;
    QWidget* m_tags;
    QVBoxLayout* m_tagsLayout;
    QTextEdit* m_message;
    QLabel* m_error;
    QPushButton* m_send;
    QPushButton* m_close;
};

// "SUCCESS", "INVITATION SENT" and "SHARE AGAIN".
class InviteShareSuccess : public QWidget {
    Q_OBJECT
public:
    InviteShareSuccess(std::function<void()> onClose, std::function<void()> onShareAgain, QWidget* parent = nullptr);
    QPushButton* shareAgainButton() const { return m_again; }
    QPushButton* closeButton() const { return m_close; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_onClose;
    QPushButton* m_again;
    QPushButton* m_close;
};

class InviteTeamPanel : public QWidget {
    Q_OBJECT
public:
    explicit InviteTeamPanel(ProviderContainer& container, QWidget* parent = nullptr);

    InviteTeamPanelController& controller() { return m_controller; }
    InviteShareWindow* form() const { return m_form; }
    InviteShareSuccess* success() const { return m_success; }

Q_SIGNALS:
    void contentChanged();

private:
    void sync();

    QPointer<ProviderContainer> m_container;
    InviteTeamPanelController m_controller;
    QVBoxLayout* m_layout;
    QPointer<InviteShareWindow> m_form;
    QPointer<InviteShareSuccess> m_success;
};

// Where the panel goes, in base units: 10 below the header, its right edge
// `rightWindowContentInset` from the shell's right edge, `rightWindowContentWidth` wide.
struct InviteTeamPanelPlacement {
    std::function<double()> headerHeight;
    std::function<double()> rightWindowContentWidth;
    std::function<double()> rightWindowContentInset;
};

class InviteTeamPanelOverlay : public QWidget {
    Q_OBJECT
public:
    InviteTeamPanelOverlay(ProviderContainer& container, QWidget* child, InviteTeamPanelPlacement placement,
                           QWidget* parent = nullptr);
    ~InviteTeamPanelOverlay() override;

    InviteTeamPanel* panel() const;
    QWidget* catcher() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void place();

    QPointer<ProviderContainer> m_container;
    InviteTeamPanelPlacement m_placement;
    ScaleBinding* m_scale;
    std::unique_ptr<OverlayPanelToggle> m_toggle;
};

} // namespace ferrolyn
