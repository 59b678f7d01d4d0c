/*
 * Shows chat messages as painted bubbles in a list view, with a spinner page and an empty page
 * beside it. New messages go through the model, which compares them with the old rows and reports
 * the smallest change it can, and then refreshPage() picks the page. The delegate works out each
 * row's rectangles in layoutFor(), and sizing, painting and mouse handling all use that one
 * result, so what is drawn and what can be clicked stay in step. Clicks on an attachment open or
 * download it after a check of its URL, while a click on the heart only emits a signal.
 */
#include "ui/desktop/vendor_chat/vendor_chat_message_list.h"

#include "core/async/async.h"
#include "core/common/app_dialog.h"
#include "core/services/file_storage_download.h"
#include "features/chat/chat_attachment_upload.h"
#include "ui/responsive/ui_scale.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextLayout>
#include <QVBoxLayout>

namespace ferrolyn {

namespace vendor_chat_list_detail {

constexpr double kRowGap = 6;
constexpr double kSide = 12;
constexpr double kPad = 10;
constexpr double kCardHeight = 78;
constexpr double kCardMinWidth = 180;
constexpr double kBodyMinWidth = 30;
// A bubble takes at most this share of the row's width, so a 400 px row allows 280 px.
constexpr double kBodyMaxShare = 0.70;
constexpr double kBodyFontPx = 13;
constexpr double kSmallFontPx = 11;

const QColor kModeratorFill(0x25, 0x63, 0xEB);
// White at alpha 30 of 255, about 12 percent, so the background shows through the user's own
// bubbles.
const QColor kMineFill(255, 255, 255, 30);
const QColor kOtherFill(0xE5, 0xE7, 0xEB);
const QColor kLightText(0xF9, 0xFA, 0xFB);
const QColor kDarkText(0x11, 0x18, 0x27);
const QColor kMuted(0x9C, 0xA3, 0xAF);
const QColor kAdminBlue(0x60, 0xA5, 0xFA);
const QColor kLikedRed(0xF8, 0x71, 0x71);

// The like control's text: a heart, and the count once someone likes the message.
QString likeText(const VendorChatMessage& m)
{
    return m.likeCount > 0 ? QStringLiteral("\u2665 %1").arg(m.likeCount) : QStringLiteral("\u2661");
}

// Returns a reference to one function-local object, so setChatUrlOpener() can replace what
// openChatAttachment() calls.
ChatUrlOpener& opener()
{
    static ChatUrlOpener instance = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return instance;
}

QString headerText(const VendorChatMessage& m)
{
    // Empty parts are left out before joining, so no double spaces appear. A time, a name and a
    // role give "Feb 3, 2025 2:05pm Ann (buyer)"; with none of them the header is empty.
    QStringList parts;
    if (!m.timeLabel.isEmpty())
        parts << m.timeLabel;
    if (m.senderName && !m.senderName->isEmpty())
        parts << stripChatControlChars(*m.senderName);
    if (m.roleLabel && !m.roleLabel->isEmpty())
        parts << QStringLiteral("(") + *m.roleLabel + QStringLiteral(")");
    return parts.join(QLatin1Char(' '));
}

// The bubble's text as one plain string with its style ranges.
struct BodyText {
    QString text;
    QList<QTextLayout::FormatRange> formats;
};

// Joins the styled runs into one string and keeps each run's font as a range over it. Runs "Hi "
// and a bold "you" give the text "Hi you" with ranges 0 to 2 and 3 to 5.
BodyText bodyTextOf(const QString& stored, const QFont& base)
{
    BodyText out;
    for (const ChatTextRun& run : chatMessageSpan(stored)) {
        QTextLayout::FormatRange range;
        // The start is the length so far, so it must be read before the run's text is appended.
        range.start = int(out.text.size());
        range.length = int(run.text.size());
        QFont f = base;
        if (run.bold)
            f.setWeight(QFont::Bold);
        f.setItalic(run.italic);
        f.setUnderline(run.underline);
        range.format.setFont(f);
        out.formats << range;
        out.text += run.text;
    }
    // QTextLayout breaks lines at the line separator, not at a newline. One character replaces one
    // character, so the ranges above still fit.
    out.text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return out;
}

// Lays `body` out at `width`; gives the height and the widest line.
QSizeF layoutText(QTextLayout& layout, const BodyText& body, const QFont& font, double width)
{
    layout.setText(body.text);
    layout.setFont(font);
    layout.setFormats(body.formats);
    QTextOption option;
    // Breaks inside a word when it has to, so a long link cannot run out of the bubble.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0, widest = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides how much text this line takes, so it must be set before the next
        // createLine() and before the height is read.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        // The widest line lets a short message get a bubble narrower than the limit it was laid
        // out with.
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {widest, y};
}

} // namespace vendor_chat_list_detail

namespace vcl = vendor_chat_list_detail;

// Three cases, by id. From [a, b] to [a, b, c], changed rows are updated and c is inserted. From
// [a, tmp] to [a, srv], the size is equal, so row 1 is updated in place. From [a, b] to [b], the
// model is reset. Unchanged rows emit nothing in the first two cases.
void VendorChatMessageModel::setMessages(std::vector<VendorChatMessage> next)
{
    const size_t oldSize = m_messages.size();
    // A shorter list can never extend the old one, and this check also keeps next[i] in range in
    // the loop.
    bool prefixMatches = next.size() >= oldSize;
    for (size_t i = 0; prefixMatches && i < oldSize; ++i)
        prefixMatches = next[i].id == m_messages[i].id;
    if (!prefixMatches) {
        // Same ids in place (a pending copy took its server id): update rows.
        bool sameShape = next.size() == oldSize;
        if (sameShape) {
            for (size_t i = 0; i < oldSize; ++i) {
                if (!(next[i] == m_messages[i])) {
                    m_messages[i] = std::move(next[i]);
                    const QModelIndex at = index(int(i));
                    Q_EMIT dataChanged(at, at);
                }
            }
            return;
        }
        // Older messages added in front, or rows removed, end here. The view forgets its rows and
        // lays them all out again.
        beginResetModel();
        m_messages = std::move(next);
        endResetModel();
        return;
    }
    for (size_t i = 0; i < oldSize; ++i) {
        if (!(next[i] == m_messages[i])) {
            m_messages[i] = next[i];
            const QModelIndex at = index(int(i));
            Q_EMIT dataChanged(at, at);
        }
    }
    if (next.size() > oldSize) {
        // The last row is inclusive: growing from 2 to 5 messages announces rows 2 to 4. The call
        // must come before the vector changes.
        beginInsertRows({}, int(oldSize), int(next.size()) - 1);
        m_messages.insert(m_messages.end(), std::make_move_iterator(next.begin() + qsizetype(oldSize)),
                          std::make_move_iterator(next.end()));
        endInsertRows();
    }
}

int VendorChatMessageModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant VendorChatMessageModel::data(const QModelIndex& index, int role) const
{
    const VendorChatMessage* m = messageAt(index.row());
    if (!m)
        return {};
    // Serves plain text for display and accessibility only. The delegate does not use it and reads
    // the whole message through messageAt().
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        QString plain;
        for (const ChatTextRun& run : chatMessageSpan(m->text))
            plain += run.text;
        return m->isSystem ? stripChatControlChars(m->text) : plain;
    }
    return {};
}

// Gives nullptr for a row out of range, including the -1 of an invalid index. The pointer goes
// into the vector, so it must not be kept across setMessages().
const VendorChatMessage* VendorChatMessageModel::messageAt(int row) const
{
    return row >= 0 && row < int(m_messages.size()) ? &m_messages[size_t(row)] : nullptr;
}

ChatFileGlyph chatFileGlyphFor(const QString& fileName)
{
    // chatFileExtension() gives upper case, while the lists below are in lower case.
    const QString ext = chatFileExtension(fileName).toLower();
    const auto is = [&ext](std::initializer_list<const char*> list) {
        for (const char* e : list) {
            if (ext == QLatin1String(e))
                return true;
        }
        return false;
    };
    if (is({"pdf"}))
        return {QStringLiteral("pdf"), QColor(0xDB4437), QColor(0xC23321)};
    if (is({"doc", "docx", "txt", "rtf"}))
        return {QStringLiteral("text"), QColor(0x4285F4), QColor(0x1A73E8)};
    if (is({"xls", "xlsx", "csv"}))
        return {QStringLiteral("grid"), QColor(0xF4B400), QColor(0xEA8600)};
    if (is({"png", "jpg", "jpeg", "gif", "bmp", "svg"}))
        return {QStringLiteral("image"), QColor(0x0F9D58), QColor(0x0D7C47)};
    if (is({"ppt", "pptx"}))
        return {QStringLiteral("slides"), QColor(0xDB4437), QColor(0xC23321)};
    if (is({"zip", "rar", "7z"}))
        return {QStringLiteral("zip"), QColor(0x673AB7), QColor(0x512DA8)};
    // Unknown extensions and names without one get the plain grey glyph.
    return {QStringLiteral("file"), QColor(0x757575), QColor(0x616161)};
}

QString chatFileExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Takes what follows the last dot: "a.tar.gz" gives "GZ", while "notes" and "notes." both give
    // an empty string.
    return dot < 0 ? QString() : fileName.mid(dot + 1).toUpper();
}

void setChatUrlOpener(ChatUrlOpener opener)
{
    // An empty function brings back the desktop opener, so opener() always holds something that
    // can be called.
    vcl::opener() = opener ? std::move(opener) : ChatUrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

bool openChatAttachment(const QString& url)
{
    // Strict parsing rejects malformed input instead of repairing it, so the check below judges
    // the text as it was given.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!isOpenableChatAttachmentUrl(parsed))
        return false;
    return vcl::opener()(parsed);
}

// Turns a sender's file name into a plain name for saving: "C:\docs\a?b.pdf" becomes "a_b.pdf".
// The result can be empty, as for "...", and openAttachment() then passes no name at all.
QString chatAttachmentSaveName(const QString& fileName)
{
    QString base = fileName;
    // Backslashes become slashes first, so one cut at the last slash removes folders written in
    // either style.
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = base.section(QLatin1Char('/'), -1);
    static const QString reserved = QStringLiteral(":*?\"<>|");
    for (QChar& c : base)
        if (c.category() == QChar::Other_Control || reserved.contains(c))
            c = QLatin1Char('_');
    base = base.trimmed();
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    // Removing a dot can bare a space behind it, as in ". a.txt", so the name is trimmed once
    // more.
    return base.trimmed();
}

namespace {

// An attachment that did not open or save: the reason, in the app's error dialog.
void showAttachmentProblem(QPointer<QWidget> host, QString message)
{
    launch(QStringLiteral("chat attachment notice"), [host, message]() -> QCoro::Task<void> {
        // The list may be destroyed before the task gets to run, and then there is no parent for
        // the dialog.
        if (!host)
            co_return;
        std::vector<AppDialogAction<bool>> ok{AppDialogAction<bool>{QStringLiteral("Ok"), true}};
        co_await showAppDialog<bool>(host.data(), std::move(ok), message, AppDialogStatus::error);
    });
}

} // namespace

void VendorChatMessageList::openAttachment(const VendorChatMessage& message, bool download)
{
    const QString url = message.attachmentUrl.value_or(QString());
    // Checked here for both ways, since the download below does not go through
    // openChatAttachment().
    if (!isOpenableChatAttachmentUrl(QUrl(url, QUrl::StrictMode)))
        return;
    if (!download) {
        // The URL has passed the check already, so false here means that the opener itself failed.
        if (!openChatAttachment(url))
            showAttachmentProblem(this, QString::fromUtf8(kChatAttachmentNoBrowserText));
        return;
    }
    const QString name = chatAttachmentSaveName(message.fileName.value_or(QString()));
    // The download can outlast the widget. The task keeps copies of the URL and the name, and uses
    // the widget only to report a problem.
    QPointer<VendorChatMessageList> self(this);
    launch(QStringLiteral("chat attachment download"), [self, url, name]() -> QCoro::Task<void> {
        // A co_await is not allowed inside a catch block, so the handlers store the text and the
        // notice is shown after them.
        std::optional<QString> problem;
        try {
            const std::optional<QString> saveAs = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
            co_await FileDownloadService::downloadFromUrl(url, saveAs);
        } catch (const FileDownloadException& failure) {
            problem = failure.message();
        } catch (...) {
            problem = QStringLiteral("Could not download the attachment. Please try again.");
        }
        if (problem && self)
            showAttachmentProblem(self.data(), *problem);
    });
}

VendorChatBubbleDelegate::VendorChatBubbleDelegate(QListView* view) : QStyledItemDelegate(view), m_view(view) {}

void VendorChatBubbleDelegate::setFactor(double factor)
{
    // Only stores the factor; the caller must have the view lay out its items again, because the
    // row heights depend on it.
    m_factor = factor;
}

QFont VendorChatBubbleDelegate::bodyFont() const
{
    QFont f(QStringLiteral("Inter"));
    // setPixelSize() needs a value above zero, so a very small factor still gives 1.
    f.setPixelSize(std::max(1, scaledPx(vcl::kBodyFontPx, m_factor)));
    return f;
}

QFont VendorChatBubbleDelegate::smallFont() const
{
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(std::max(1, scaledPx(vcl::kSmallFontPx, m_factor)));
    return f;
}

// Works out the rectangles of one row, relative to the row's top left corner. Parts that the
// message lacks stay null rectangles, which paint nothing and contain no point.
VendorChatBubbleDelegate::Layout VendorChatBubbleDelegate::layoutFor(const VendorChatMessage& m, int width) const
{
    const double f = m_factor;
    Layout l;
    const int gap = scaledPx(vcl::kRowGap, f);
    const int side = scaledPx(vcl::kSide, f);
    const int pad = scaledPx(vcl::kPad, f);
    const QFontMetrics small(smallFont());
    // System messages have only a text block across the row, with no header, heart or card.
    if (m.isSystem) {
        QTextLayout layout;
        const vcl::BodyText body{stripChatControlChars(m.text).replace(QLatin1Char('\n'), QChar::LineSeparator), {}};
        const QSizeF size = vcl::layoutText(layout, body, smallFont(), std::max(10, width - 2 * side));
        l.text = QRect(side, gap, std::max(10, width - 2 * side), int(std::ceil(size.height())));
        l.bubble = l.text;
        // QRect::bottom() is the last pixel inside, one less than top plus height, hence the + 1
        // here and below.
        l.height = l.text.bottom() + 1 + gap;
        return l;
    }
    // The lower bound keeps maxBody from falling below minBody in a narrow window; std::clamp
    // below needs that order.
    const int maxBody = std::max(scaledPx(vcl::kBodyMinWidth, f), int(width * vcl::kBodyMaxShare));
    const int minBody = scaledPx(vcl::kBodyMinWidth, f);
    int contentWidth = 0;
    int contentHeight = 0;
    const bool hasCard = m.attachmentUrl.has_value();
    const int cardHeight = hasCard ? scaledPx(vcl::kCardHeight, f) : 0;
    // A card asks for its own width even without text, but never for more than the bubble can
    // hold.
    if (hasCard)
        contentWidth = std::min(maxBody - 2 * pad, scaledPx(vcl::kCardMinWidth, f) + scaledPx(40, f));
    QSizeF textSize;
    if (!m.text.isEmpty()) {
        QTextLayout layout;
        textSize = vcl::layoutText(layout, vcl::bodyTextOf(m.text, bodyFont()), bodyFont(), std::max(10, maxBody - 2 * pad));
        contentWidth = std::max(contentWidth, int(std::ceil(textSize.width())));
    }
    // With a 78 px card and 32 px of text, unscaled, this is 78 + 8 + 32 = 118. The 8 px space
    // counts only when both are present, and textTop below must use the same rule.
    contentHeight = cardHeight + (hasCard && !m.text.isEmpty() ? scaledPx(8, f) : 0) + int(std::ceil(textSize.height()));
    const int bodyWidth = std::clamp(contentWidth + 2 * pad, minBody, maxBody);
    const int headerHeight = small.height();
    // Own bubbles sit at the right edge: in a 400 px row, a 240 px bubble with a 12 px side starts
    // at 148.
    const int x = m.isMine ? width - side - bodyWidth : side;
    // Measured with the two spaces and "Admin" that paint() adds for moderators, so the heart does
    // not land on that word.
    const int headerWidth = small.horizontalAdvance(vcl::headerText(m) + (m.isModerator ? QStringLiteral("  Admin") : QString()));
    l.header = QRect(m.isMine ? width - side - headerWidth : side, gap, headerWidth, headerHeight);
    // A pending message gets no heart: its rectangle stays null, so it is neither painted nor
    // clickable.
    if (!m.isPending) {
        // Beside the header, on the side away from the window's edge.
        const int likeWidth = small.horizontalAdvance(vcl::likeText(m)) + scaledPx(8, f);
        const int likeGap = scaledPx(6, f);
        l.like = m.isMine ? QRect(l.header.left() - likeGap - likeWidth, gap, likeWidth, headerHeight)
                          : QRect(l.header.right() + 1 + likeGap, gap, likeWidth, headerHeight);
    }
    l.bubble = QRect(x, gap + headerHeight + scaledPx(2, f), bodyWidth, contentHeight + 2 * pad);
    if (hasCard) {
        l.card = QRect(l.bubble.left() + pad, l.bubble.top() + pad, bodyWidth - 2 * pad, cardHeight);
        // Preview and download share one row, measured up from the card's bottom edge.
        const int rowY = l.card.bottom() - scaledPx(24, f);
        l.preview = QRect(l.card.left() + scaledPx(8, f), rowY, small.horizontalAdvance(QStringLiteral("Preview")) + scaledPx(4, f),
                          scaledPx(20, f));
        l.download = QRect(l.card.right() - scaledPx(28, f), rowY, scaledPx(20, f), scaledPx(20, f));
    }
    const int textTop = l.bubble.top() + pad + cardHeight + (hasCard && !m.text.isEmpty() ? scaledPx(8, f) : 0);
    l.text = QRect(l.bubble.left() + pad, textTop, bodyWidth - 2 * pad, int(std::ceil(textSize.height())));
    l.height = l.bubble.bottom() + 1 + gap;
    return l;
}

QSize VendorChatBubbleDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const VendorChatMessageModel*>(index.model());
    const VendorChatMessage* m = model ? model->messageAt(index.row()) : nullptr;
    // Uses the viewport's width because the text wraps to it. paint() and the mouse handling use
    // the row's width, and the three must agree for heights and hits to fit.
    const int width = m_view ? m_view->viewport()->width() : option.rect.width();
    if (!m)
        return {width, 0};
    return {width, layoutFor(*m, width).height};
}

void VendorChatBubbleDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const VendorChatMessageModel*>(index.model());
    const VendorChatMessage* m = model ? model->messageAt(index.row()) : nullptr;
    if (!m)
        return;
    const double f = m_factor;
    const Layout l = layoutFor(*m, option.rect.width());
    p->save();
    // The rectangles of layoutFor() start at 0, so the painter is moved to the row's corner.
    p->translate(option.rect.topLeft());
    p->setRenderHint(QPainter::Antialiasing);
    // Fades the whole row while a message is still pending.
    p->setOpacity(m->isPending ? 0.55 : 1.0);
    if (m->isSystem) {
        QTextLayout layout;
        const vcl::BodyText body{stripChatControlChars(m->text).replace(QLatin1Char('\n'), QChar::LineSeparator), {}};
        vcl::layoutText(layout, body, smallFont(), l.text.width());
        p->setPen(vcl::kMuted);
        // The lines are laid out from the left, so the block is shifted by half the space its
        // first line leaves. A 100 px line in a 376 px block moves 138 px.
        const double lineWidth = layout.lineCount() ? layout.lineAt(0).naturalTextWidth() : 0;
        layout.draw(p, QPointF(l.text.left() + (l.text.width() - lineWidth) / 2, l.text.top()));
        p->restore();
        return;
    }
    // Header: time, name, (role), Admin.
    p->setFont(smallFont());
    p->setPen(vcl::kMuted);
    const QString header = vcl::headerText(*m);
    p->drawText(l.header, Qt::AlignLeft | Qt::AlignVCenter, header);
    if (m->isModerator) {
        p->setPen(vcl::kAdminBlue);
        // The header and two spaces are measured together to find where "Admin" starts. With an
        // empty header it starts at the left edge.
        const int at = QFontMetrics(smallFont()).horizontalAdvance(header + QStringLiteral("  "));
        p->drawText(l.header.adjusted(header.isEmpty() ? 0 : at, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    QStringLiteral("Admin"));
    }
    if (!l.like.isEmpty()) {
        p->setPen(m->likedByMe ? vcl::kLikedRed : vcl::kMuted);
        p->drawText(l.like, Qt::AlignCenter, vcl::likeText(*m));
    }
    // The moderator colour wins over the other two, so a moderator's own message is blue as well.
    const QColor fill = m->isModerator ? vcl::kModeratorFill : m->isMine ? vcl::kMineFill : vcl::kOtherFill;
    const QColor textColor = m->isModerator || m->isMine ? vcl::kLightText : vcl::kDarkText;
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    p->drawRoundedRect(l.bubble, scaledPxF(10, f), scaledPxF(10, f));
    if (!l.card.isNull()) {
        // Without a name the card says "Attachment", which has no dot and so gets the plain glyph
        // and no extension line.
        const QString name = m->fileName && !m->fileName->isEmpty() ? stripChatControlChars(*m->fileName) : QStringLiteral("Attachment");
        const ChatFileGlyph glyph = chatFileGlyphFor(name);
        if (m->isMine) {
            p->setPen(QPen(QColor(255, 255, 255, 70), 1));
            p->setBrush(Qt::NoBrush);
        } else {
            p->setPen(Qt::NoPen);
            p->setBrush(QColor(0xF3, 0xF4, 0xF6));
        }
        p->drawRoundedRect(l.card, scaledPxF(8, f), scaledPxF(8, f));
        const QRect badge(l.card.left() + scaledPx(8, f), l.card.top() + scaledPx(8, f), scaledPx(32, f), scaledPx(32, f));
        QLinearGradient g(badge.topLeft(), badge.bottomRight());
        g.setColorAt(0, glyph.from);
        g.setColorAt(1, glyph.to);
        p->setPen(Qt::NoPen);
        p->setBrush(g);
        p->drawRoundedRect(badge, scaledPxF(6, f), scaledPxF(6, f));
        QFont badgeFont = smallFont();
        badgeFont.setBold(true);
        badgeFont.setPixelSize(std::max(1, scaledPx(9, f)));
        p->setFont(badgeFont);
        p->setPen(Qt::white);
        // At most four letters fit the badge: "slides" shows as "SLID" and "image" as "IMAG".
        p->drawText(badge, Qt::AlignCenter, glyph.kind.toUpper().left(4));
        const QColor cardText = m->isMine ? vcl::kLightText : vcl::kDarkText;
        QFont nameFont = bodyFont();
        p->setFont(nameFont);
        p->setPen(cardText);
        const QRect nameRect(badge.right() + scaledPx(8, f), badge.top(), l.card.right() - badge.right() - scaledPx(16, f),
                             QFontMetrics(nameFont).height());
        // Long names are cut with an ellipsis to the space right of the badge, less a margin.
        p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, nameRect.width()));
        const QString ext = chatFileExtension(name);
        if (!ext.isEmpty()) {
            p->setFont(smallFont());
            p->setPen(vcl::kMuted);
            p->drawText(nameRect.translated(0, nameRect.height()), Qt::AlignLeft | Qt::AlignVCenter, ext);
        }
        p->setFont(smallFont());
        p->setPen(m->isMine ? vcl::kLightText : QColor(0x1D, 0x4E, 0xD8));
        p->drawText(l.preview, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Preview"));
        // Download arrow.
        const QRectF d = QRectF(l.download).adjusted(scaledPxF(4, f), scaledPxF(3, f), -scaledPxF(4, f), -scaledPxF(3, f));
        QPen arrow(m->isMine ? vcl::kLightText : vcl::kDarkText, std::max(1.0, scaledPxF(1.6, f)));
        arrow.setCapStyle(Qt::RoundCap);
        p->setPen(arrow);
        p->drawLine(QPointF(d.center().x(), d.top()), QPointF(d.center().x(), d.bottom() - d.height() * 0.25));
        p->drawLine(QPointF(d.left() + d.width() * 0.2, d.center().y()), QPointF(d.center().x(), d.bottom() - d.height() * 0.25));
        p->drawLine(QPointF(d.right() - d.width() * 0.2, d.center().y()), QPointF(d.center().x(), d.bottom() - d.height() * 0.25));
        p->drawLine(QPointF(d.left(), d.bottom()), QPointF(d.right(), d.bottom()));
    }
    if (!m->text.isEmpty()) {
        QTextLayout layout;
        // Lays the text out again at the final width. It must use the same fonts and wrapping as
        // layoutFor(), or the lines would not fit the reserved height.
        vcl::layoutText(layout, vcl::bodyTextOf(m->text, bodyFont()), bodyFont(), l.text.width());
        p->setPen(textColor);
        layout.draw(p, l.text.topLeft());
    }
    // Undoes the shift, opacity, pens and fonts, because the view paints the next row with the
    // same painter.
    p->restore();
}

VendorChatMessageList::VendorChatMessageList(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("vendorChatMessageList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);
    auto* spinner = new QLabel(QStringLiteral("Loading\u2026"), m_stack);
    spinner->setObjectName(QStringLiteral("vendorChatSpinner"));
    spinner->setAlignment(Qt::AlignCenter);
    spinner->setTextFormat(Qt::PlainText);
    spinner->setStyleSheet(QStringLiteral("color: #9CA3AF;"));
    m_spinner = spinner;
    m_empty = new QLabel(QStringLiteral("No messages yet"), m_stack);
    m_empty->setObjectName(QStringLiteral("vendorChatEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setStyleSheet(QStringLiteral("color: #9CA3AF;"));
    m_view = new QListView(m_stack);
    m_view->setObjectName(QStringLiteral("vendorChatMessages"));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setFocusPolicy(Qt::NoFocus);
    // Bubbles differ in height, so the view must ask sizeHint() for each row instead of reusing
    // the first.
    m_view->setUniformItemSizes(false);
    // Lays the rows out again on resize, since a new width wraps the text differently and changes
    // the heights.
    m_view->setResizeMode(QListView::Adjust);
    // Without tracking, move events come only while a button is held, and the hand cursor would
    // not follow the mouse.
    m_view->setMouseTracking(true);
    m_view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_model = new VendorChatMessageModel(m_view);
    m_delegate = new VendorChatBubbleDelegate(m_view);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    // The viewport, not the list view, receives the mouse events.
    m_view->viewport()->installEventFilter(this);
    m_stack->addWidget(m_spinner);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_view);
    m_scale = new ScaleBinding(this, [this] {
        m_delegate->setFactor(m_scale->factor());
        // The factor changes row heights, so repainting alone would leave the rows at their old
        // size.
        m_view->doItemsLayout();
    });
    // The callback reads m_scale, which is assigned only after the constructor returns, so the
    // first factor is set here.
    m_delegate->setFactor(m_scale->factor());
    refreshPage();
}

void VendorChatMessageList::setMessages(std::vector<VendorChatMessage> messages)
{
    m_model->setMessages(std::move(messages));
    // Must come after the model has its rows, because the page depends on the row count.
    refreshPage();
}

void VendorChatMessageList::setLoading(bool loading)
{
    m_loading = loading;
    refreshPage();
}

bool VendorChatMessageList::isShowingSpinner() const
{
    return m_stack->currentWidget() == m_spinner;
}

bool VendorChatMessageList::isShowingEmpty() const
{
    return m_stack->currentWidget() == m_empty;
}

// Loading wins over the other pages, even when messages are already there.
void VendorChatMessageList::refreshPage()
{
    if (m_loading)
        m_stack->setCurrentWidget(m_spinner);
    else if (m_model->rowCount() == 0)
        m_stack->setCurrentWidget(m_empty);
    else
        m_stack->setCurrentWidget(m_view);
}

// Finds what lies under the mouse by laying the row out again, as the bubbles are painted and have
// no widgets of their own. Moves only set the cursor; a left button release also acts.
bool VendorChatMessageList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseMove)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Over empty space the index is invalid with row -1, messageAt() gives nullptr, and the
        // cursor goes back to the arrow.
        const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
        const VendorChatMessage* m = m_model->messageAt(index.row());
        const bool click = event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton;
        bool onLink = false;
        if (m && !m->isSystem) {
            const QRect row = m_view->visualRect(index);
            const auto l = m_delegate->layoutFor(*m, row.width());
            // From viewport to row coordinates, the ones layoutFor() uses: a click at y 130 in a
            // row starting at 100 is tested at 30.
            const QPoint local = mouse->position().toPoint() - row.topLeft();
            const bool onDownload = m->attachmentUrl && l.download.contains(local);
            const bool onAttachment = m->attachmentUrl && (l.preview.contains(local) || onDownload);
            const bool onLike = l.like.contains(local);
            onLink = onAttachment || onLike;
            if (onAttachment && click)
                openAttachment(*m, onDownload);
            if (onLike && click) {
                // Copied first, because a receiver may replace the messages during the signal and
                // m would then point to freed data.
                const QString id = m->id;
                Q_EMIT likeToggled(id);
            }
        }
        m_view->viewport()->setCursor(onLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    // The event is passed on rather than consumed, so the list view still scrolls and handles the
    // mouse itself.
    return QWidget::eventFilter(watched, event);
}

} // namespace ferrolyn
