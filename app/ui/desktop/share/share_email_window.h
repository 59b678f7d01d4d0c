#pragma once

// The one compose window for sharing by e-mail (prices, a quote, the app):
// recipients, a formatted message, what is being shared (product rows or the
// caller's summary card), the toolbar and SEND. It talks to no backend: SEND
// hands a `ShareSubmission` to the caller, which sends it, keeps `canSubmit`
// low meanwhile and replaces the window by `ShareEmailSuccess` when done.

#include "features/share/rich_message_controller.h"
#include "features/share/share_submission.h"
#include "ui/desktop/primitives/content_scroll_area.h"
#include "ui/desktop/share/share_message_editor.h"
#include "ui/responsive/ui_scale.h"

#include <QAbstractButton>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace ferrolyn {

class ShareRecipientsInput;

struct ShareEmailCopy {
    QString title;
    QString placeholder;
    QString successTitle;
    bool boldTitle = true;
    double topInset = 24;
};

const ShareEmailCopy& shareEmailCopy(ShareEmailMode mode);

struct ShareEmailWindowInputs {
    ShareEmailMode mode = ShareEmailMode::pricing;
    QStringList initialRecipients;
    QString initialMessage;
    QList<ShareProduct> products;
    // Shown under the message instead of the product rows; the window takes it over.
    QWidget* summaryCard = nullptr;
    bool canSubmit = true;
    std::function<void()> onClose;
    std::function<void(const ShareSubmission&)> onSend;
    std::function<void()> onEmojiPressed;
    std::optional<QString> senderEmail;
    std::optional<QString> errorText;
};

// "$" and the price with the product's decimals, "PER " and the unit; the
// description's first line as caption and the other lines beside the price.
class ShareProductRow : public QWidget {
    Q_OBJECT
public:
    explicit ShareProductRow(const ShareProduct& product, QWidget* parent = nullptr);
    QString caption() const;
    QString details() const;
    QString price() const;
    QString unit() const;

private:
    QLabel* m_caption;
    QLabel* m_details;
    QLabel* m_price;
    QLabel* m_unit;
    ScaleBinding* m_scale;
};

class ShareSendButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ShareSendButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ScaleBinding* m_scale;
};

class ShareEmailWindow : public QWidget {
    Q_OBJECT
public:
    explicit ShareEmailWindow(ShareEmailWindowInputs inputs, QWidget* parent = nullptr);
    ~ShareEmailWindow() override;

    ShareEmailMode mode() const { return m_in.mode; }
    void setCanSubmit(bool canSubmit);
    void setErrorText(const std::optional<QString>& text);
    // The price search keeps the shared products in step with its selection.
    void setProducts(const QList<ShareProduct>& products);

    bool canSend() const;
    // SEND: hands the submission over when the send rule allows it.
    void handleSend();
    ShareSubmission submission() const;

    ShareRecipientsInput* recipientsInput() const { return m_recipients; }
    ShareMessageBody* messageBody() const { return m_body; }
    RichMessageController& messageController() const { return *m_message; }
    ShareFormattingToolbar* toolbar() const { return m_toolbar; }
    ShareEmojiPicker* emojiPicker() const { return m_picker; }
    ShareSendButton* sendButton() const { return m_send; }
    QAbstractButton* closeButton() const { return m_close; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* recipientErrorLabel() const { return m_recipientError; }
    QLabel* errorTextLabel() const { return m_errorText; }
    QList<ShareProductRow*> productRows() const;
    QScrollArea* messageArea() const { return m_messageArea; }

    void toggleFormat(MessageFormat format);
    void insertEmoji(const QString& emoji);
    // The emoji button: opens or closes the picker, then tells the caller.
    void toggleEmoji();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redraw();
    void closeEmojiPicker();
    void rebuildProducts();
    void applyScale();
    void placeFloating();

    ShareEmailWindowInputs m_in;
    RichMessageController* m_message;
    ShareRecipientsInput* m_recipients;
    ShareMessageBody* m_body;
    QLabel* m_title;
    QLabel* m_recipientError;
    QWidget* m_errorGap;
    QScrollArea* m_messageArea;
    QWidget* m_messageContent;
    QVBoxLayout* m_messageColumn;
    QWidget* m_products;
    QVBoxLayout* m_productColumn;
    QLabel* m_errorText;
    ShareFormattingToolbar* m_toolbar;
    ShareSendButton* m_send;
    QAbstractButton* m_close;
    QPointer<ShareEmojiPicker> m_picker;
    QVBoxLayout* m_column;
    ScaleBinding* m_scale;
    bool m_alive = true;
};

// Holds a share window in a caller's column: the window keeps its own height
// and scrolls when the column is shorter, so its parts never overlap.
class ShareWindowFrame : public ContentScrollArea {
    Q_OBJECT
public:
    explicit ShareWindowFrame(QWidget* window, QWidget* parent = nullptr);
};

// "SUCCESS", the mode's success title, the fixed body and "SHARE AGAIN".
class ShareEmailSuccess : public QWidget {
    Q_OBJECT
public:
    ShareEmailSuccess(ShareEmailMode mode, std::function<void()> onClose, std::function<void()> onShareAgain,
                      QWidget* parent = nullptr);
    QAbstractButton* shareAgainButton() const { return m_again; }
    QAbstractButton* closeButton() const { return m_close; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* bodyLabel() const { return m_body; }
    // Its own width, or narrower where the column is.
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyScale();

    std::function<void()> m_onClose;
    QLabel* m_kicker;
    QLabel* m_title;
    QLabel* m_body;
    QAbstractButton* m_again;
    QAbstractButton* m_close;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
