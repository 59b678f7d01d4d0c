#pragma once

// The body of "Map File Columns": the file's headers as chips that the admin
// drags onto the two required slots, Email and Cohort. A slot that already
// holds a header gives it back to the chips; its close icon empties it.

#include "features/admin/users/pre_approved_import.h"

#include <QFrame>
#include <QPoint>
#include <QWidget>

#include <array>

class QLabel;
class QMimeData;
class QToolButton;

namespace ferrolyn {

// The mime type a dragged column chip carries (the header's text as UTF-8).
inline constexpr const char* kPreApprovedColumnMime = "application/x-ferrolyn-file-column";
QMimeData* preApprovedColumnMime(const QString& header);

// One header to drag: a handle and the header's text.
class PreApprovedColumnChip : public QFrame {
    Q_OBJECT
public:
    explicit PreApprovedColumnChip(const QString& header, QWidget* parent = nullptr);
    const QString& header() const { return m_header; }
    // The chip in the highlighted look of a chip being dragged.
    QPixmap draggingPicture();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void setDraggingLook(bool dragging);

    QString m_header;
    QPoint m_pressAt;
    bool m_pressed = false;
};

// A required field's slot: "Drop a column here" in a dashed box while empty,
// the header in the accent colour with a close icon once filled.
class PreApprovedColumnSlot : public QFrame {
    Q_OBJECT
public:
    explicit PreApprovedColumnSlot(QWidget* parent = nullptr);
    void setHeader(const std::optional<QString>& header);
    bool hovered() const { return m_hovered; }
    QLabel* text() const { return m_text; }
    QToolButton* clearButton() const { return m_clear; }

signals:
    void dropped(const QString& header);
    void cleared();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    QLabel* m_text;
    QToolButton* m_clear;
    bool m_filled = false;
    bool m_hovered = false;
};

class PreApprovedColumnMapper : public QWidget {
    Q_OBJECT
public:
    explicit PreApprovedColumnMapper(QStringList headers, QWidget* parent = nullptr);

    const PreApprovedHeaderMapping& mapping() const { return m_mapping; }
    PreApprovedColumnSlot* slotFor(PreApprovedHeaderMapping::Slot slot) const
    {
        return m_slots[slot == PreApprovedHeaderMapping::Slot::Email ? 0 : 1];
    }
    // The chips shown, in the order of the available headers.
    QList<PreApprovedColumnChip*> chips() const;
    QLabel* allMappedText() const { return m_allMapped; }

signals:
    void changed();

private:
    void rebuildChips();

    PreApprovedHeaderMapping m_mapping;
    QWidget* m_chipArea = nullptr;
    QLabel* m_allMapped = nullptr;
    std::array<PreApprovedColumnSlot*, 2> m_slots{};
};

} // namespace ferrolyn
