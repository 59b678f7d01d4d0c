#pragma once

// Small shared pieces: the file upload field, the copy-to-clipboard button,
// the two chevron painters and the blank form row.

#include "ui/responsive/ui_scale.h"
#include "core/utils/clock.h"

#include <QIcon>
#include <QWidget>

#include <functional>
#include <optional>
#include <stdexcept>

namespace ferrolyn {

TextStyle fileUploadInputEmptyLabelStyle();
TextStyle fileUploadInputFilledLabelStyle();

class FileUploadInput : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::optional<QString> fileName;
        double width = 300;
        std::function<void()> onTap;     // absent: disabled
        std::function<void()> onReplace; // absent: onTap
        QString placeholder = QStringLiteral("UPLOAD");
        QString semanticLabel;
    };
    explicit FileUploadInput(Inputs inputs, QWidget* parent = nullptr);
    void setInputs(Inputs inputs);

    bool isFilled() const;
    QRect replaceButtonRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void relayout();
    Inputs m_in;
    ScaleBinding* m_scale;
};

// A failure of the platform clipboard.
class ClipboardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CopyTextButton : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::function<QString()> getText;
        QIcon icon;
        QColor color = QColor::fromRgba(0xFF9B9EAC);
        QColor copiedColor = QColor::fromRgba(0xFF32FF6C);
        double size = 20;
        QString tooltip;
        // Writes the clipboard; throws ClipboardError on a platform failure. Default: the system clipboard.
        std::function<void(const QString&)> writeClipboard;
        Scheduler* scheduler = nullptr; // the system scheduler when absent
    };
    explicit CopyTextButton(Inputs inputs, QWidget* parent = nullptr);

    bool copied() const { return m_copied; }
    void copy();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void relayout();
    Inputs m_in;
    bool m_copied = false;
    TimerHandle m_reset;
    ScaleBinding* m_scale;
};

// The category button's chevron: the whole box, top corners to the middle of the bottom edge.
void paintSearchCategoryChevron(QPainter& painter, const QRectF& box);
// The unit dropdown's 11 x 6 chevron, centred in the box.
void paintUnitDropdownChevron(QPainter& painter, const QRectF& box);

// An empty 48-high row that keeps a form column's height.
class BlankFieldRow : public QWidget {
public:
    explicit BlankFieldRow(QWidget* parent = nullptr);
};

} // namespace ferrolyn
