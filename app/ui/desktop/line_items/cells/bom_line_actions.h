#pragma once

// The bill-of-materials line actions: the small pill buttons "Skip line" /
// "Delete line" of an approved line, and the placeholder a skipped or deleted
// line shows instead of its row, with its undo buttons.

#include "ui/responsive/ui_scale.h"

#include <QWidget>

#include <functional>

namespace ferrolyn {

// A pill of the given size (base units); without an action it is disabled
// (forbidden cursor, no hover tint) and announced as such.
class BomLineActionButton : public QWidget {
    Q_OBJECT
public:
    BomLineActionButton(QString label, double width, double height, std::function<void()> onTap = {},
                        QWidget* parent = nullptr);

    void setOnTap(std::function<void()> onTap);
    QString label() const { return m_label; }
    bool isActive() const { return bool(m_onTap); }
    bool isHovered() const { return m_hovered; }
    QColor backgroundColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyActive();

    QString m_label;
    double m_width;
    double m_height;
    std::function<void()> m_onTap;
    bool m_hovered = false;
    ScaleBinding* m_scale;
};

// "Skip line" and "Delete line" side by side (95 x 24 each); each sets the
// line's status through `onStatus` ("SKIPPED" / "DELETED").
class BomLineActions : public QWidget {
    Q_OBJECT
public:
    explicit BomLineActions(std::function<void(const QString& status)> onStatus, QWidget* parent = nullptr);
    BomLineActionButton* skipButton() const { return m_skip; }
    BomLineActionButton* deleteButton() const { return m_delete; }

private:
    BomLineActionButton* m_skip;
    BomLineActionButton* m_delete;
};

// "Placeholder (manually skipped)" / "Placeholder (manually deleted)"; with a
// status action, the undo button (back to "APPROVED") and the other removal.
class RemovedBomLinePlaceholder : public QWidget {
    Q_OBJECT
public:
    RemovedBomLinePlaceholder(bool skipped, std::function<void(const QString& status)> onStatus = {},
                              QWidget* parent = nullptr);

    QString text() const;
    bool isSkipped() const { return m_skipped; }
    // None without a status action.
    BomLineActionButton* undoButton() const { return m_undo; }
    BomLineActionButton* otherButton() const { return m_other; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();

    bool m_skipped;
    BomLineActionButton* m_undo = nullptr;
    BomLineActionButton* m_other = nullptr;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
