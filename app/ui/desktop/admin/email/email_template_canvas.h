#pragma once

// The block editor's palette and canvas. Palette chips are dragged onto the
// canvas, which appends a default block of the dragged type; each block is
// drawn roughly as the e-mail shows it. A block's own header is a drag handle
// that moves it to where it is dropped. Block text is shown as plain text and
// html blocks go through the preview's renderer, so nothing on the canvas
// runs a script or loads anything remote.

#include "core/providers/provider.h"
#include "features/admin/email/email_template_editor.h"

#include <QFrame>
#include <QScrollArea>

#include <memory>
#include <optional>

class QLabel;
class QMimeData;
class QPlainTextEdit;
class QVBoxLayout;

namespace ferrolyn {

class EmailTemplatePreviewSurface;

inline constexpr char kEmailBlockTypeMime[] = "application/x-ferrolyn-email-block-type";
inline constexpr char kEmailBlockIdMime[] = "application/x-ferrolyn-email-block-id";

// What a palette chip carries: its block type; and what a block's handle carries: its id.
std::unique_ptr<QMimeData> emailTemplateBlockTypeDragData(EmailTemplateBlockType type);
std::unique_ptr<QMimeData> emailTemplateBlockMoveDragData(const QString& id);

// "#rrggbb" or "rrggbb" (opaque) or eight digits read alpha first; anything else is no colour.
std::optional<QColor> parseEmailTemplateCssColor(const QString& text);
// A style length read as a decimal number ("20", "12.5"); nothing when it is not one.
std::optional<double> parseEmailTemplateLength(const std::optional<QString>& text);
// The caption over a block on the canvas: "HEADING 1", "PARAGRAPH", ...
QString emailTemplateCanvasCaption(EmailTemplateBlockType type);

// One palette entry; pressing and moving it starts a drag carrying its type.
class EmailTemplateBlockChip : public QFrame {
    Q_OBJECT
public:
    EmailTemplateBlockChip(EmailTemplateBlockType type, QWidget* parent = nullptr);
    EmailTemplateBlockType type() const { return m_type; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    EmailTemplateBlockType m_type;
    QPoint m_pressAt;
    bool m_pressed = false;
};

class EmailTemplateBlockPalette : public QFrame {
    Q_OBJECT
public:
    explicit EmailTemplateBlockPalette(QWidget* parent = nullptr);
    EmailTemplateBlockChip* chip(EmailTemplateBlockType type) const;

private:
    std::vector<EmailTemplateBlockChip*> m_chips;
};

// The canvas's drawing of one block.
class EmailTemplateCanvasBlock : public QFrame {
    Q_OBJECT
public:
    explicit EmailTemplateCanvasBlock(QWidget* parent = nullptr);
    // Redraws only what changed; a focused text field keeps its caret.
    void setBlock(const EmailTemplateBlock& block, bool selected);
    const EmailTemplateBlock& block() const { return m_block; }
    bool isSelected() const { return m_selected; }
    QWidget* body() const { return m_body; }
    QWidget* handle() const { return m_header; }
    QPlainTextEdit* textField() const { return m_text; }

Q_SIGNALS:
    void clicked(const QString& id);
    void textEdited(const QString& id, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildBody();
    void fitText();

    EmailTemplateBlock m_block;
    bool m_built = false;
    bool m_selected = false;
    QWidget* m_header = nullptr;
    QLabel* m_caption = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_body = nullptr;
    QPlainTextEdit* m_text = nullptr;
    EmailTemplatePreviewSurface* m_html = nullptr;
    QPoint m_handlePressAt;
    bool m_handlePressed = false;
};

class EmailTemplateCanvas : public QScrollArea {
    Q_OBJECT
public:
    EmailTemplateCanvas(EmailTemplateEditorController& editor, QWidget* parent = nullptr);
    void syncFromState();
    QWidget* sheet() const { return m_sheet; }
    bool dropHighlighted() const { return m_dropActive; }
    std::vector<EmailTemplateCanvasBlock*> blockWidgets() const { return m_blocks; }
    QLabel* emptyHint() const { return m_empty; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setDropActive(bool active);
    void layOutSheet();
    // The list index a block dropped at `viewportPos` ends up at.
    int indexAt(const QPoint& viewportPos, int movingFrom) const;

    EmailTemplateEditorController& m_editor;
    QWidget* m_area;
    QWidget* m_sheet;
    QVBoxLayout* m_sheetLayout;
    QLabel* m_empty;
    std::vector<EmailTemplateCanvasBlock*> m_blocks;
    bool m_dropActive = false;
    int m_maxWidth = 600;
};

} // namespace ferrolyn
