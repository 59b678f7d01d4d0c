#pragma once

// The chat's message list: a list model over the bubbles' display records
// that turns each new list into the smallest model change, a delegate that
// paints bubbles, system lines and attachment cards at the current scale, and
// the list box (spinner while loading, "No messages yet" when empty). Only
// the rows in view are painted; message texts are laid out as plain runs.

#include "features/chat/chat_models.h"
#include "features/chat/chat_rich_text.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QStackedWidget;
class QTextLayout;

namespace ferrolyn {

class ScaleBinding;

class VendorChatMessageModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { MessageRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;

    // Appends, updates in place by id, or resets when the ids no longer line up.
    void setMessages(std::vector<VendorChatMessage> messages);
    const std::vector<VendorChatMessage>& messages() const { return m_messages; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const VendorChatMessage* messageAt(int row) const;

private:
    std::vector<VendorChatMessage> m_messages;
};

// What the attachment card shows for a file name.
struct ChatFileGlyph {
    QString kind; // "pdf", "text", "grid", "image", "slides", "zip", "file"
    QColor from;
    QColor to;
};
ChatFileGlyph chatFileGlyphFor(const QString& fileName);
// The part after the last ".", upper case; empty without a ".".
QString chatFileExtension(const QString& fileName);

// Opens an attachment address; only http(s) addresses are ever opened. The
// opener is a seam for tests (the system browser by default) and answers
// whether something opened the address.
using ChatUrlOpener = std::function<bool(const QUrl&)>;
void setChatUrlOpener(ChatUrlOpener opener);
// True when the address was handed to the opener.
bool openChatAttachment(const QString& url);

// Shown when no program on this computer opens the attachment's address.
inline constexpr const char* kChatAttachmentNoBrowserText =
    "This attachment could not be opened: no web browser is set up on this computer. "
    "Use the download arrow to save it instead.";
// The name a chat attachment is offered under in the save dialog: the base
// name, with separators, reserved characters and controls turned into "_".
QString chatAttachmentSaveName(const QString& fileName);

class VendorChatBubbleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit VendorChatBubbleDelegate(QListView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Geometry of one row at a list width, in the row's own coordinates.
    struct Layout {
        QRect bubble;
        QRect header;
        QRect card;
        QRect preview;
        QRect download;
        QRect text;
        // The heart and like count beside the header; empty for system lines and unsent messages.
        QRect like;
        int height = 0;
    };
    Layout layoutFor(const VendorChatMessage& message, int width) const;
    void setFactor(double factor);

private:
    QFont bodyFont() const;
    QFont smallFont() const;
    QListView* m_view;
    double m_factor = 1;
};

class VendorChatMessageList : public QWidget {
    Q_OBJECT
public:
    explicit VendorChatMessageList(QWidget* parent = nullptr);
    void setMessages(std::vector<VendorChatMessage> messages);
    void setLoading(bool loading);
    QListView* view() const { return m_view; }
    VendorChatMessageModel* model() const { return m_model; }
    bool isShowingSpinner() const;
    bool isShowingEmpty() const;

Q_SIGNALS:
    void likeToggled(const QString& messageId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshPage();
    void openAttachment(const VendorChatMessage& message, bool download);
    QStackedWidget* m_stack = nullptr;
    QWidget* m_spinner = nullptr;
    QLabel* m_empty = nullptr;
    QListView* m_view = nullptr;
    VendorChatMessageModel* m_model = nullptr;
    VendorChatBubbleDelegate* m_delegate = nullptr;
    ScaleBinding* m_scale = nullptr;
    bool m_loading = false;
};

} // namespace ferrolyn
