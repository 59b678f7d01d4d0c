#pragma once

// The recipients box of the share window: committed addresses as pills that
// wrap in lines with the entry field after the last one, inside a box of
// fixed height that scrolls. Pills are painted by one flow widget (a pill's
// X removes it, a click elsewhere on it pulls it back into the entry) and are
// walked with the arrow keys; the list and its refusals are
// `ShareRecipientList`'s.

#include "features/share/share_recipients.h"
#include "ui/responsive/ui_scale.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;

namespace ferrolyn {

struct RecipientsFlowLayout {
    QList<QRect> pills;
    QRect entry;
    int height = 0;
};

// Lays pills of the given sizes out in lines `width` wide, `spacing` apart
// within and between lines, then the entry field: on the rest of the last
// line, or on a line of its own when less than `minEntryWidth` is left.
// Children are centred vertically in their line.
RecipientsFlowLayout layoutRecipientsFlow(const QList<QSize>& pillSizes, int entryHeight, int width, int spacing,
                                          int minEntryWidth);

class ShareRecipientsInput;

// The typing field: Enter commits and keeps focus; in an empty field
// Backspace pulls the last pill back and Left focuses it.
class ShareRecipientEntry : public QLineEdit {
    Q_OBJECT
public:
    explicit ShareRecipientEntry(ShareRecipientsInput& box, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    ShareRecipientsInput& m_box;
};

class ShareRecipientsFlow;

class ShareRecipientsInput : public QWidget {
    Q_OBJECT
public:
    ShareRecipientsInput(QStringList initial, std::optional<QString> senderEmail, QWidget* parent = nullptr);
    ~ShareRecipientsInput() override;

    const QStringList& recipients() const { return m_list.recipients(); }
    std::optional<ShareRecipientError> error() const { return m_list.error(); }
    std::optional<int> focusedTag() const { return m_focusedTag; }
    ShareRecipientEntry* entry() const { return m_entry; }
    QWidget* flow() const;
    QScrollArea* scrollArea() const { return m_scroll; }
    bool focusInside() const;

    // Pill boxes in this widget's coordinates (the whole pill and its X), empty when out of range.
    QRect pillRect(int index) const;
    QRect pillRemoveRect(int index) const;

    void commitEntry();
    void removeAt(int index);
    void editAt(int index);
    void popTagIntoEntry(int index);
    void focusTag(int index);
    // Key on focused pill `index`; true when handled.
    bool handleTagKey(int index, QKeyEvent* event);
    // Key in the entry field; true when handled.
    bool handleEntryKey(QKeyEvent* event);

signals:
    // The list, the refusal, the entry text or the focus inside changed.
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ShareRecipientEntry;
    friend class ShareRecipientsFlow;

    void onEntryEdited(const QString& text);
    void onEntryFocusChange(bool focused);
    void putIntoEntry(const QString& address);
    void applyScale();
    void relayout();
    void watchOutsidePresses();

    ShareRecipientList m_list;
    std::optional<int> m_focusedTag;
    QString m_lastEntryText;
    QScrollArea* m_scroll;
    ShareRecipientsFlow* m_flow;
    ShareRecipientEntry* m_entry;
    QLabel* m_hint;
    ScaleBinding* m_scale;
    bool m_watchingPresses = false;
    bool m_alive = true;
};

} // namespace ferrolyn
