/*
 * Builds the drag-and-drop editing surface for an email template: a palette of block chips and a
 * scrollable sheet on which each template block has its own widget. The controller's state is the
 * single source: syncFromState copies it into the widgets, while clicks, typing and drops go back
 * as controller calls and leave the widget list alone. Chips and block headers start drags that
 * carry either a block type or a block id, and dropEvent turns these into an add or a move. The
 * canvas does not call syncFromState itself, so its owner has to do so after a state change.
 */
#include "ui/desktop/admin/email/email_template_canvas.h"

#include "core/theme/app_tokens.h"
#include "ui/desktop/admin/email/email_template_preview.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

namespace ferrolyn {

namespace email_template_canvas_detail {

// The one place that picks the token set for the palette and the canvas frame. Colours inside the
// blocks, such as the #333333 text default, are fixed values and do not come from here.
const AppTokens& canvasTokens() { return AppTokens::dark(); }

// Chips are created in this order, top to bottom. A type left out of the list gets no chip, and
// the palette's chip() then returns null for it.
constexpr EmailTemplateBlockType kPaletteOrder[] = {
    EmailTemplateBlockType::heading1, EmailTemplateBlockType::heading2, EmailTemplateBlockType::heading3,
    EmailTemplateBlockType::paragraph, EmailTemplateBlockType::button,  EmailTemplateBlockType::image,
    EmailTemplateBlockType::spacer,   EmailTemplateBlockType::divider, EmailTemplateBlockType::html};

// The switch has no default, so a compiler can warn when a new enum value lacks a glyph.
QString paletteGlyph(EmailTemplateBlockType type)
{
    switch (type) {
    case EmailTemplateBlockType::heading1:
    case EmailTemplateBlockType::heading2:
    case EmailTemplateBlockType::heading3:
        return QStringLiteral("T");
    case EmailTemplateBlockType::paragraph:
        return QStringLiteral("≡");
    case EmailTemplateBlockType::button:
        return QStringLiteral("▭");
    case EmailTemplateBlockType::image:
        return QStringLiteral("▨");
    case EmailTemplateBlockType::spacer:
        return QStringLiteral("↕");
    case EmailTemplateBlockType::divider:
        return QStringLiteral("―");
    case EmailTemplateBlockType::html:
        return QStringLiteral("</>");
    }
    // Reached only with a value outside the cases above; the chip would then show an empty glyph
    // column.
    return {};
}

bool isTextBlock(EmailTemplateBlockType type)
{
    return type == EmailTemplateBlockType::heading1 || type == EmailTemplateBlockType::heading2
           || type == EmailTemplateBlockType::heading3 || type == EmailTemplateBlockType::paragraph;
}

// Editor font size in pixels. Paragraph takes the default branch.
int textPixelSize(EmailTemplateBlockType type)
{
    switch (type) {
    case EmailTemplateBlockType::heading1:
        return 26;
    case EmailTemplateBlockType::heading2:
        return 21;
    case EmailTemplateBlockType::heading3:
        return 17;
    default:
        return 14;
    }
}

// The match is exact and case-sensitive. An unset value compares unequal to both strings, so it
// falls through to left along with anything unknown.
Qt::Alignment alignmentOf(const std::optional<QString>& textAlign)
{
    if (textAlign == QStringLiteral("center"))
        return Qt::AlignHCenter;
    if (textAlign == QStringLiteral("right"))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

// The fallback serves both an absent style and one that does not parse, so callers get a colour in
// either case.
QColor styleColor(const std::optional<QString>& style, const QColor& fallback)
{
    if (!style)
        return fallback;
    return parseEmailTemplateCssColor(*style).value_or(fallback);
}

// Draws an image cropped to cover its rectangle.
class CoverImage : public QWidget {
public:
    // Expects an image that is not null, which buildBody checks first, because painting scales by
    // the image's own size. The height is fixed and the width comes from the layout.
    CoverImage(QImage image, QWidget* parent) : QWidget(parent), m_image(std::move(image)) { setFixedHeight(100); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QSizeF target = size();
        // Expanding keeps the aspect ratio and makes the scaled image at least as large as the
        // target on both axes, so only one axis has overflow to crop.
        QSizeF scaled = QSizeF(m_image.size()).scaled(target, Qt::KeepAspectRatioByExpanding);
        // The centred crop is worked out in scaled units, then converted back to image pixels. A
        // 400x200 image in a 300x100 box scales to 300x150; the 50 extra rows are split in two,
        // giving a source of y = 25 * 200 / 150 = 33.3, height 133.3 and the full width of 400.
        const QRectF source((scaled.width() - target.width()) / 2 * m_image.width() / scaled.width(),
                            (scaled.height() - target.height()) / 2 * m_image.height() / scaled.height(),
                            target.width() * m_image.width() / scaled.width(),
                            target.height() * m_image.height() / scaled.height());
        p.drawImage(QRectF(QPointF(0, 0), target), m_image, source);
    }

private:
    QImage m_image;
};

// Runs a whole drag from source and returns only when it has ended, since exec() spins its own
// event loop. Callers rely on this to undo temporary state afterwards. Ownership of the data
// passes to the drag.
void startEmailBlockDrag(QWidget* source, std::unique_ptr<QMimeData> data, const QPoint& hotSpot)
{
    auto* drag = new QDrag(source);
    drag->setMimeData(data.release());
    QPixmap face = source->grab();
    // Wide blocks are cropped to their left 156 pixels so the drag picture does not cover the drop
    // area.
    if (face.width() > 156)
        face = face.copy(0, 0, 156, face.height());
    {
        // The inner scope ends the painter before the pixmap is handed to the drag. The rectangle
        // is inset by 1 because a 2 pixel pen straddles its path and would otherwise be cut off at
        // the edge.
        QPainter p(&face);
        p.setPen(QPen(canvasTokens().accent, 2));
        p.drawRect(QRectF(face.rect()).adjusted(1, 1, -1, -1));
    }
    drag->setPixmap(face);
    // Keeps the grab point inside a cropped picture: a block held at x = 300 with a 156 pixel face
    // gets a hot spot at 155.
    drag->setHotSpot(QPoint(std::min(hotSpot.x(), face.width() - 1), hotSpot.y()));
    // Copy is the default action, which suits chips. For block moves dropEvent sets the move
    // action itself.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

} // namespace email_template_canvas_detail

using namespace email_template_canvas_detail;

// The payload is the enum's number as decimal text; dropEvent reads it back with toInt and checks
// its range, so both ends must keep the same form.
std::unique_ptr<QMimeData> emailTemplateBlockTypeDragData(EmailTemplateBlockType type)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(kEmailBlockTypeMime), QByteArray::number(int(type)));
    return data;
}

// The payload is the block's id in UTF-8, not its index, so dropEvent can look up where the block
// stands at the moment of the drop.
std::unique_ptr<QMimeData> emailTemplateBlockMoveDragData(const QString& id)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(kEmailBlockIdMime), id.toUtf8());
    return data;
}

// Accepts six or eight hex digits with an optional '#'; eight digits are read alpha first, the
// same order as the HexArgb names written into the style sheets here. Named colours, three-digit
// forms and rgb() give no value, so styleColor uses its fallback.
std::optional<QColor> parseEmailTemplateCssColor(const QString& text)
{
    QString hex = text.trimmed();
    const qsizetype hash = hex.indexOf(u'#');
    if (hash >= 0)
        hex.remove(hash, 1);
    // Six digits mean an opaque colour: "#007bff" becomes "FF007bff", which splits into alpha 255,
    // red 0, green 123 and blue 255.
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    if (hex.size() != 8)
        return std::nullopt;
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgb(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff),
                           int((value >> 24) & 0xff));
}

// Reads a plain non-negative number. "20" gives 20, while "20px", "-5" and blank text give no
// value.
std::optional<double> parseEmailTemplateLength(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

QString emailTemplateCanvasCaption(EmailTemplateBlockType type)
{
    return emailTemplateBlockTypeLabel(type).toUpper();
}

// The object name must be set before the style sheet is built, because the selector is made from
// it. Naming the frame also keeps its border off the child labels, as QLabel is itself a QFrame.
EmailTemplateBlockChip::EmailTemplateBlockChip(EmailTemplateBlockType type, QWidget* parent)
    : QFrame(parent), m_type(type)
{
    setObjectName(QStringLiteral("emailBlockChip") + QString::number(int(type)));
    setCursor(Qt::OpenHandCursor);
    setToolTip(QStringLiteral("Drag onto the canvas"));
    setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 6px; }"
                                 "QLabel { color: %4; background: transparent; border: none; }")
                      .arg(objectName(), canvasTokens().panel.name(), canvasTokens().border.name(),
                           canvasTokens().textPrimary.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    auto* glyph = new QLabel(paletteGlyph(type), this);
    glyph->setFixedWidth(22);
    QFont gf = glyph->font();
    gf.setPixelSize(14);
    gf.setBold(true);
    glyph->setFont(gf);
    auto* text = new QLabel(emailTemplateBlockTypeLabel(type), this);
    QFont tf = text->font();
    tf.setPixelSize(14);
    text->setFont(tf);
    row->addWidget(glyph);
    row->addWidget(text, 1);
}

// A press only records where it happened; the drag waits for mouseMoveEvent, so a plain click on a
// chip does nothing.
void EmailTemplateBlockChip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressAt = event->position().toPoint();
        m_pressed = true;
    }
    QFrame::mousePressEvent(event);
}

void EmailTemplateBlockChip::mouseMoveEvent(QMouseEvent* event)
{
    // Small jitters below the platform's drag distance are ignored. The button is checked again
    // because a release elsewhere may not have reached the chip, which would leave m_pressed set.
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the blocking drag call, so moves that arrive during or after it cannot start
    // a second drag from the same press.
    m_pressed = false;
    // The chip left in place is dimmed while its copy travels.
    auto* dim = new QGraphicsOpacityEffect(this);
    dim->setOpacity(0.4);
    setGraphicsEffect(dim);
    startEmailBlockDrag(this, emailTemplateBlockTypeDragData(m_type), m_pressAt);
    // The drag is over by now. Setting a null effect removes and deletes the dimming one, which
    // the widget owns.
    setGraphicsEffect(nullptr);
}

// A fixed heading above a scrolling column of chips. The chips belong to the list widget through
// Qt parenting; m_chips only points at them for lookup by type.
EmailTemplateBlockPalette::EmailTemplateBlockPalette(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("emailBlockPalette"));
    setFixedWidth(180);
    setStyleSheet(QStringLiteral("QFrame#emailBlockPalette { background: %1; border-right: 1px solid %2; }")
                      .arg(canvasTokens().surface.name(), canvasTokens().border.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* heading = new QLabel(QStringLiteral("BLOCKS"), this);
    QFont hf = heading->font();
    hf.setPixelSize(14);
    hf.setWeight(QFont::DemiBold);
    hf.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    heading->setFont(hf);
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(canvasTokens().textMuted.name()));
    column->addWidget(heading);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("emailBlockPaletteList"));
    list->setStyleSheet(QStringLiteral("QWidget#emailBlockPaletteList { background: transparent; }"));
    auto* entries = new QVBoxLayout(list);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(8);
    for (EmailTemplateBlockType type : kPaletteOrder) {
        auto* chip = new EmailTemplateBlockChip(type, list);
        m_chips.push_back(chip);
        entries->addWidget(chip);
    }
    entries->addStretch(1);
    scroll->setWidget(list);
    // Lets the palette's own surface colour show through behind the chips.
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
}

EmailTemplateBlockChip* EmailTemplateBlockPalette::chip(EmailTemplateBlockType type) const
{
    for (EmailTemplateBlockChip* c : m_chips)
        if (c->type() == type)
            return c;
    return nullptr;
}

// Builds only the parts that stay for the widget's lifetime: the frame and the drag header. The
// body depends on the block type and first appears with setBlock, so a new widget must be given a
// block before use.
EmailTemplateCanvasBlock::EmailTemplateCanvasBlock(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("emailCanvasBlock"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(10, 6, 10, 8);
    m_layout->setSpacing(4);
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("emailCanvasBlockHandle"));
    m_header->setCursor(Qt::OpenHandCursor);
    m_header->setToolTip(QStringLiteral("Drag to move"));
    // The header is a plain QWidget with no handlers of its own, so its presses and moves are
    // dealt with in eventFilter.
    m_header->installEventFilter(this);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* grip = new QLabel(QStringLiteral("⋮⋮"), m_header);
    m_caption = new QLabel(m_header);
    QFont cf = m_caption->font();
    cf.setPixelSize(10);
    cf.setWeight(QFont::DemiBold);
    m_caption->setFont(cf);
    grip->setFont(cf);
    grip->setStyleSheet(QStringLiteral("color: #999999;"));
    m_caption->setStyleSheet(QStringLiteral("color: #999999;"));
    row->addWidget(grip);
    row->addWidget(m_caption, 1);
    m_layout->addWidget(m_header);
}

// Brings the widget in line with a block by the cheapest route: nothing if the block is equal, new
// text in the existing editor if only the content differs, and a rebuilt body otherwise. The id is
// not compared, because syncFromState pairs widgets and blocks by id.
void EmailTemplateCanvasBlock::setBlock(const EmailTemplateBlock& block, bool selected)
{
    if (!m_built || m_block.type != block.type || m_block.styles != block.styles
        || m_block.attributes != block.attributes || m_block.content != block.content) {
        // Must be worked out before m_block is overwritten on the next line, since it compares the
        // old block with the new one.
        const bool sameText = m_built && m_text && m_block.type == block.type && m_block.styles == block.styles
                              && m_block.attributes == block.attributes;
        m_block = block;
        if (sameText) {
            // Only the text moved on: re-seed it unless it already holds it (typing here).
            if (m_text->toPlainText() != block.content) {
                // Without the blocker, setPlainText would fire textChanged and send the state's
                // own text back to the controller as an edit. The blocked signal also skips the
                // handler's fitText, hence the explicit call below.
                const QSignalBlocker quiet(m_text);
                m_text->setPlainText(block.content);
                m_text->moveCursor(QTextCursor::End);
            }
            fitText();
        } else {
            buildBody();
        }
        m_built = true;
    }
    // The property marks that a style has been applied once. Without it a new, unselected widget
    // would match m_selected and never get its first style sheet.
    if (m_selected != selected || property("emailStyled").isNull()) {
        m_selected = selected;
        setProperty("emailStyled", true);
        const QColor accent = canvasTokens().accent;
        QColor tint = accent;
        tint.setAlphaF(0.08);
        // The unselected style keeps a transparent 2 pixel border, so selecting a block does not
        // shift its contents.
        setStyleSheet(selected ? QStringLiteral("QFrame#emailCanvasBlock { background: %1; border: 2px solid %2; "
                                                "border-radius: 6px; }")
                                     .arg(tint.name(QColor::HexArgb), accent.name())
                               : QStringLiteral("QFrame#emailCanvasBlock { background: transparent; "
                                                "border: 2px solid transparent; border-radius: 6px; }"));
    }
}

// Replaces the body to match m_block. Deleting the old body also deletes the editor or HTML view
// inside it, so m_text and m_html are cleared at once; fitText and setBlock use them to tell which
// kind of body is present.
void EmailTemplateCanvasBlock::buildBody()
{
    if (m_body) {
        m_layout->removeWidget(m_body);
        delete m_body;
    }
    m_text = nullptr;
    m_html = nullptr;
    m_caption->setText(emailTemplateCanvasCaption(m_block.type));
    const EmailTemplateBlock& b = m_block;
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("emailCanvasBlockBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    switch (b.type) {
    case EmailTemplateBlockType::heading1:
    case EmailTemplateBlockType::heading2:
    case EmailTemplateBlockType::heading3:
    case EmailTemplateBlockType::paragraph: {
        m_text = new QPlainTextEdit(body);
        m_text->setObjectName(QStringLiteral("emailCanvasBlockText"));
        m_text->setFrameShape(QFrame::NoFrame);
        // No scroll bars are needed, as fitText makes the editor as tall as its text.
        m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QFont f = m_text->font();
        f.setPixelSize(textPixelSize(b.type));
        f.setWeight(isTextBlock(b.type) && b.type != EmailTemplateBlockType::paragraph ? QFont::Bold : QFont::Normal);
        m_text->setFont(f);
        m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: %1; }")
                                  .arg(styleColor(b.styles.color, QColor(0x33, 0x33, 0x33)).name(QColor::HexArgb)));
        // Filled before textChanged is connected below, so building a body does not report an
        // edit.
        m_text->setPlainText(b.content);
        QTextOption option = m_text->document()->defaultTextOption();
        option.setAlignment(alignmentOf(b.styles.textAlign));
        m_text->document()->setDefaultTextOption(option);
        m_text->moveCursor(QTextCursor::End);
        // Otherwise the editor would take drags itself; refused here, they reach the canvas, which
        // handles block drops.
        m_text->setAcceptDrops(false);
        // Lets eventFilter select the block when the editor gains focus and refit the height when
        // its width changes.
        m_text->installEventFilter(this);
        connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
            fitText();
            Q_EMIT textEdited(m_block.id, m_text->toPlainText());
        });
        column->addWidget(m_text);
        break;
    }
    case EmailTemplateBlockType::button: {
        auto* face = new QLabel(b.content.isEmpty() ? QStringLiteral("Button") : b.content, body);
        face->setObjectName(QStringLiteral("emailCanvasButtonFace"));
        // Plain text shows markup in the content literally, as typed, instead of rendering it.
        face->setTextFormat(Qt::PlainText);
        QFont f = face->font();
        f.setPixelSize(13);
        f.setWeight(QFont::DemiBold);
        face->setFont(f);
        face->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 4px; padding: 8px 16px; }")
                                .arg(styleColor(b.styles.backgroundColor, QColor(0x00, 0x7b, 0xff)).name(QColor::HexArgb),
                                     styleColor(b.styles.color, Qt::white).name(QColor::HexArgb)));
        // Buttons default to the centre, unlike text blocks, which default to left in alignmentOf.
        const Qt::Alignment align = b.styles.textAlign == QStringLiteral("left")    ? Qt::AlignLeft
                                    : b.styles.textAlign == QStringLiteral("right") ? Qt::AlignRight
                                                                                    : Qt::AlignHCenter;
        column->addWidget(face, 0, align);
        break;
    }
    case EmailTemplateBlockType::image: {
        // Only inline images are decoded; the canvas never fetches an address.
        const QImage image = emailInlineImage(b.content);
        if (!image.isNull()) {
            auto* picture = new CoverImage(image, body);
            picture->setObjectName(QStringLiteral("emailCanvasImage"));
            column->addWidget(picture);
        } else {
            auto* box = new QLabel(body);
            box->setObjectName(QStringLiteral("emailCanvasImagePlaceholder"));
            box->setTextFormat(Qt::PlainText);
            box->setAlignment(Qt::AlignCenter);
            box->setWordWrap(true);
            box->setFixedHeight(80);
            // An address is named, never fetched: remote images show in the mail client.
            box->setText(b.content.trimmed().isEmpty() ? QStringLiteral("▨  No image")
                                                       : QStringLiteral("▨  ") + b.content.trimmed());
            box->setProperty("emailImageEmpty", b.content.trimmed().isEmpty());
            box->setStyleSheet(QStringLiteral("QLabel { background: #F8F8F8; color: #999999; border-radius: 4px; }"));
            column->addWidget(box);
        }
        break;
    }
    case EmailTemplateBlockType::spacer: {
        auto* gap = new QWidget(body);
        gap->setObjectName(QStringLiteral("emailCanvasSpacer"));
        // A missing or unreadable height becomes 20 pixels. A value such as "12.5" rounds to 13,
        // and "0" gives a gap of no height.
        gap->setFixedHeight(int(std::lround(parseEmailTemplateLength(b.styles.height).value_or(20.0))));
        column->addWidget(gap);
        break;
    }
    case EmailTemplateBlockType::divider: {
        auto* line = new QFrame(body);
        line->setObjectName(QStringLiteral("emailCanvasDivider"));
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: #DDDDDD;"));
        column->addWidget(line);
        break;
    }
    case EmailTemplateBlockType::html: {
        if (b.content.trimmed().isEmpty()) {
            auto* empty = new QLabel(QStringLiteral("Empty HTML block"), body);
            empty->setObjectName(QStringLiteral("emailCanvasHtmlEmpty"));
            QFont f = empty->font();
            f.setPixelSize(12);
            empty->setFont(f);
            empty->setStyleSheet(QStringLiteral("color: #999999;"));
            column->addWidget(empty);
        } else {
            // The preview's renderer: inlined styles, no script, nothing remote.
            m_html = new EmailTemplatePreviewSurface(body);
            m_html->setObjectName(QStringLiteral("emailCanvasHtml"));
            m_html->setStyleSheet(QStringLiteral("QTextBrowser { background: #ffffff; border-radius: 4px; }"));
            m_html->setEmailHtml(b.content);
            m_html->setAcceptDrops(false);
            m_html->installEventFilter(this);
            // Mouse presses on a scroll area go to its viewport, so a filter on the view alone
            // would miss clicks on the rendered HTML.
            m_html->viewport()->installEventFilter(this);
            column->addWidget(m_html);
        }
        break;
    }
    }
    m_body = body;
    m_layout->addWidget(body);
    // Sizes a text or HTML body straight away; for the other types it returns at once.
    fitText();
}

// Sets the view's height from its document at the current width. Wrapping depends on that width,
// so this runs again after each edit and each resize of the view.
void EmailTemplateCanvasBlock::fitText()
{
    QTextDocument* doc = m_text ? m_text->document() : m_html ? m_html->document() : nullptr;
    if (!doc)
        return;
    QAbstractScrollArea* view = m_text ? static_cast<QAbstractScrollArea*>(m_text) : m_html;
    // The floor of 50 keeps the text from wrapping almost letter by letter while the view has not
    // yet been given a real width.
    doc->setTextWidth(std::max(50, view->viewport()->width()));
    int height = int(std::ceil(doc->size().height())) + 4;
    // A plain text edit's layout reports its height in lines, not pixels, so it is multiplied by
    // the line spacing. Three lines at a spacing of 20 with a document margin of 4 give 60 + 8 + 4
    // = 72.
    if (m_text)
        height = int(std::ceil(doc->documentLayout()->documentSize().height() * QFontMetricsF(m_text->font()).lineSpacing()))
                 + 2 * int(doc->documentMargin()) + 4;
    // Long HTML stops at 480 pixels and scrolls inside the block, so it cannot push the rest of
    // the template far down the sheet.
    if (m_html)
        height = std::min(height, 480);
    view->setFixedHeight(std::max(height, 24));
}

// Handles the header as a drag handle, and watches the text or HTML view for selection and size
// changes. Apart from the move that ran a drag, events are passed on, so the caret and text
// selection still work.
bool EmailTemplateCanvasBlock::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_header) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton) {
                m_handlePressAt = e->position().toPoint();
                m_handlePressed = true;
                // Selects on press, so the block is already the selected one if a drag follows.
                Q_EMIT clicked(m_block.id);
            }
        } else if (event->type() == QEvent::MouseMove && m_handlePressed) {
            auto* e = static_cast<QMouseEvent*>(event);
            if ((e->buttons() & Qt::LeftButton)
                && (e->position().toPoint() - m_handlePressAt).manhattanLength() >= QApplication::startDragDistance()) {
                // Disarmed before the drag because the call below blocks, and the matching release
                // may never reach the header.
                m_handlePressed = false;
                // The drop is handled inside this call. syncFromState keeps the widget of any
                // block whose id is still present, so reordering does not destroy this one while
                // it is the drag source.
                startEmailBlockDrag(this, emailTemplateBlockMoveDragData(m_block.id), m_handlePressAt);
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_handlePressed = false;
        }
    } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        Q_EMIT clicked(m_block.id);
    } else if (event->type() == QEvent::Resize) {
        fitText();
    }
    return QFrame::eventFilter(watched, event);
}

// Catches presses on the frame's margins and on body parts that do not take the mouse themselves,
// such as the labels.
void EmailTemplateCanvasBlock::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked(m_block.id);
    QFrame::mousePressEvent(event);
}

EmailTemplateCanvas::EmailTemplateCanvas(EmailTemplateEditorController& editor, QWidget* parent)
    : QScrollArea(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("emailBlockCanvas"));
    setAcceptDrops(true);
    // Drag events arrive at the viewport and are forwarded to the handlers below, so their
    // positions are in viewport coordinates.
    viewport()->setAcceptDrops(true);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("emailCanvasArea"));
    m_area->setStyleSheet(QStringLiteral("QWidget#emailCanvasArea { background: %1; }")
                              .arg(canvasTokens().background.name()));
    auto* areaLayout = new QVBoxLayout(m_area);
    areaLayout->setContentsMargins(16, 16, 16, 16);
    m_sheet = new QWidget(m_area);
    m_sheet->setObjectName(QStringLiteral("emailCanvasSheet"));
    m_sheet->setAttribute(Qt::WA_StyledBackground);
    m_sheet->setMinimumHeight(400);
    m_sheetLayout = new QVBoxLayout(m_sheet);
    m_sheetLayout->setContentsMargins(12, 12, 12, 12);
    m_sheetLayout->setSpacing(8);
    m_empty = new QLabel(QStringLiteral("Drag a block here to get started"), m_sheet);
    m_empty->setObjectName(QStringLiteral("emailCanvasEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    QFont ef = m_empty->font();
    ef.setPixelSize(16);
    m_empty->setFont(ef);
    m_empty->setStyleSheet(QStringLiteral("color: #999999;"));
    m_sheetLayout->addWidget(m_empty, 1);
    // The placeholder and this stretch stay last in the layout; syncFromState inserts the blocks
    // in front of them.
    m_sheetLayout->addStretch(1);
    areaLayout->addWidget(m_sheet, 0, Qt::AlignHCenter);
    areaLayout->addStretch(1);
    setWidget(m_area);
    // Gives the sheet its first style sheet; m_sheet must exist by now.
    setDropActive(false);
}

// Makes the widgets mirror the controller's state: sheet width, then the list of block widgets,
// then each block's content and selection. When the ids and their order are unchanged the list is
// left alone, so typing does not disturb the layout.
void EmailTemplateCanvas::syncFromState()
{
    const EmailTemplateEditorState& s = m_editor.state();
    if (m_maxWidth != s.blockSettings.maxWidth) {
        m_maxWidth = s.blockSettings.maxWidth;
        layOutSheet();
    }
    // Keep each block's widget while the ids stay in the same order.
    bool sameIds = m_blocks.size() == s.blocks.size();
    // Unequal sizes make sameIds false before the loop starts, which keeps the index within both
    // lists.
    for (size_t i = 0; sameIds && i < s.blocks.size(); ++i)
        sameIds = m_blocks[i]->block().id == s.blocks[i].id;
    if (!sameIds) {
        std::vector<EmailTemplateCanvasBlock*> kept;
        // Only takes the widgets out of the layout. They stay alive as children of the sheet until
        // they are reused or deleted below.
        for (EmailTemplateCanvasBlock* w : m_blocks)
            m_sheetLayout->removeWidget(w);
        for (const EmailTemplateBlock& b : s.blocks) {
            // Reuses widgets by id. With widgets A, B, C and state C, A, D, the widgets for C and
            // A are kept in the new order, D gets a new one, and B is left over to be deleted.
            auto found = std::find_if(m_blocks.begin(), m_blocks.end(),
                                      [&](EmailTemplateCanvasBlock* w) { return w && w->block().id == b.id; });
            EmailTemplateCanvasBlock* w = nullptr;
            if (found != m_blocks.end()) {
                // The slot is emptied once its widget is taken, so the clean-up loop does not
                // delete a widget that is still in use.
                w = *found;
                *found = nullptr;
            } else {
                w = new EmailTemplateCanvasBlock(m_sheet);
                connect(w, &EmailTemplateCanvasBlock::clicked, this, [this](const QString& id) {
                    // One click can emit clicked more than once, for instance through both a focus
                    // change and a press, so a block that is already selected is not selected
                    // again.
                    if (m_editor.state().selectedBlockId != id)
                        m_editor.selectBlock(id);
                });
                connect(w, &EmailTemplateCanvasBlock::textEdited, this, [this](const QString& id, const QString& text) {
                    m_editor.updateBlock(id, [&text](const EmailTemplateBlock& old) {
                        EmailTemplateBlock next = old;
                        next.content = text;
                        return next;
                    });
                });
            }
            kept.push_back(w);
        }
        for (EmailTemplateCanvasBlock* gone : m_blocks)
            delete gone;
        m_blocks = std::move(kept);
        // Indexes from 0 place the blocks ahead of the placeholder and the stretch. Inserting a
        // kept widget again is how its new position takes effect.
        for (size_t i = 0; i < m_blocks.size(); ++i)
            m_sheetLayout->insertWidget(int(i), m_blocks[i]);
    }
    // From here m_blocks and the state have the same length and order, so one index serves both.
    // setBlock does little for a block that has not changed.
    for (size_t i = 0; i < s.blocks.size(); ++i)
        m_blocks[i]->setBlock(s.blocks[i], s.selectedBlockId == s.blocks[i].id);
    m_empty->setVisible(s.blocks.empty());
}

void EmailTemplateCanvas::setDropActive(bool active)
{
    m_dropActive = active;
    // The accent at 8 % over white.
    const QColor a = canvasTokens().accent;
    // Each channel is mixed by hand to give an opaque colour: an accent channel of 0 becomes 0.92,
    // about 235, and a full one stays at 255.
    const QString fill = active ? QColor::fromRgbF(0.92f + 0.08f * a.redF(), 0.92f + 0.08f * a.greenF(),
                                                   0.92f + 0.08f * a.blueF())
                                      .name()
                                : QStringLiteral("#ffffff");
    m_sheet->setStyleSheet(QStringLiteral("QWidget#emailCanvasSheet { background: %1; border: %2; border-radius: 8px; }")
                               .arg(fill, active ? QStringLiteral("2px solid ") + canvasTokens().accent.name()
                                                 : QStringLiteral("1px solid #dddddd")));
}

// Fits the sheet to the template's maximum width or the free space, whichever is smaller, but
// never below 120. The 32 is the area's 16 pixel margin on both sides. With a maximum of 600, a
// 700 pixel viewport gives 600 and a 400 pixel one gives 368.
void EmailTemplateCanvas::layOutSheet()
{
    const int room = viewport()->width() - 32;
    m_sheet->setFixedWidth(std::max(120, std::min(room, std::max(1, m_maxWidth))));
}

// syncFromState lays out the sheet only when the maximum width changes, so a change in viewport
// size has to be handled here.
void EmailTemplateCanvas::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    layOutSheet();
}

// Only the two block formats are let in. Other drags, such as files or text, are refused and do
// not light up the sheet.
void EmailTemplateCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data->hasFormat(QString::fromLatin1(kEmailBlockTypeMime))
        || data->hasFormat(QString::fromLatin1(kEmailBlockIdMime))) {
        event->acceptProposedAction();
        setDropActive(true);
        return;
    }
    event->ignore();
}

// The format was already checked on entry, so each move is accepted wherever the pointer is.
void EmailTemplateCanvas::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

void EmailTemplateCanvas::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropActive(false);
    QScrollArea::dragLeaveEvent(event);
}

// Counts the blocks whose vertical centre lies above the pointer, leaving out the one being moved,
// so the result is an index into the list without that block. With centres at 50, 150, 250 and
// 350, dragging the first block to y = 260 passes two others and gives 2.
int EmailTemplateCanvas::indexAt(const QPoint& viewportPos, int movingFrom) const
{
    // Mapping through the widgets takes the scroll position into account, as block geometry is
    // relative to the sheet.
    const QPoint inSheet = m_sheet->mapFrom(viewport(), viewportPos);
    int index = 0;
    for (int i = 0; i < int(m_blocks.size()); ++i) {
        if (i == movingFrom)
            continue;
        if (m_blocks[size_t(i)]->geometry().center().y() < inSheet.y())
            ++index;
    }
    return index;
}

// Turns a drop into controller calls: a block type adds a block, a block id moves one. The widgets
// are not touched here and follow with the next syncFromState.
void EmailTemplateCanvas::dropEvent(QDropEvent* event)
{
    // A drop does not send a leave event, so the highlight has to be cleared here as well.
    setDropActive(false);
    const QMimeData* data = event->mimeData();
    if (data->hasFormat(QString::fromLatin1(kEmailBlockTypeMime))) {
        bool ok = false;
        const int raw = data->data(QString::fromLatin1(kEmailBlockTypeMime)).toInt(&ok);
        // The payload is checked before it is cast to the enum. The test relies on heading1 being
        // the first value and html the last, with no gaps between them.
        if (!ok || raw < int(EmailTemplateBlockType::heading1) || raw > int(EmailTemplateBlockType::html)) {
            event->ignore();
            return;
        }
        // A new block always goes to the end, wherever it lands.
        const EmailTemplateBlock block = defaultEmailTemplateBlock(EmailTemplateBlockType(raw), m_editor.nextBlockId());
        m_editor.addBlock(block);
        // The selection comes second because the block has to be in the state before its id can be
        // selected.
        m_editor.selectBlock(block.id);
        event->acceptProposedAction();
        return;
    }
    if (data->hasFormat(QString::fromLatin1(kEmailBlockIdMime))) {
        const QString id = QString::fromUtf8(data->data(QString::fromLatin1(kEmailBlockIdMime)));
        const auto& blocks = m_editor.state().blocks;
        const auto found = std::find_if(blocks.begin(), blocks.end(), [&](const auto& b) { return b.id == id; });
        // The id may match no block in this editor's state, for example if the block was removed,
        // and the drop is then refused.
        if (found == blocks.end()) {
            event->ignore();
            return;
        }
        // Taken as a plain index before moveBlock runs, since changing the list could invalidate
        // the iterator.
        const int from = int(found - blocks.begin());
        const int to = indexAt(event->position().toPoint(), from);
        // Equal indexes mean the block was dropped back in its own place, so no change is sent to
        // the controller.
        if (to != from)
            m_editor.moveBlock(from, to);
        // Replaces the proposed action, which is copy by default, so the drag source is told that
        // the block was moved.
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    event->ignore();
}

} // namespace ferrolyn
