/*
 * Draws one order's split workspace: two facing printed-style invoices, the active one (index 0 in
 * the side arrays) and the split one (index 1). The constructor makes an empty frame and load()
 * fetches the order, creates m_workspace and calls build(). From then on the workspace holds the
 * figures: an edit handler writes to it, then refresh() repaints the rows and totals and starts a
 * delayed tax request, whose answers come back through refreshTotals(). Until the load succeeds
 * m_workspace is null, so handlers test it first. Coroutines hold the view by QPointer, since it
 * can close while they wait.
 */
#include "ui/desktop/admin/invoicing/split_invoice_screen.h"

#include "core/async/async.h"
#include "core/theme/app_tokens.h"
#include "core/utils/number_text.h"
#include "core/config/runtime_client.h"
#include "features/admin/frame/admin_format.h"
#include "features/admin/frame/admin_service.h"
#include "features/admin/invoicing/split_invoice_providers.h"
#include "features/admin/invoicing/split_invoice_service.h"
#include "features/buyer_settings/buyer_settings_documents.h"
#include "features/client_branding/branding_client.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_form_fields.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/invoicing/send_invoice_email_screen.h"
#include "ui/desktop/admin/invoicing/split_invoice_seller_editor.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "ui/responsive/ui_scale.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QtMath>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace ferrolyn {

namespace split_invoice_screen_detail {

// Narrowest the description column may get; the documents scroll sideways below it.
constexpr int kMinDescriptionWidth = 100;
// These indexes follow the heading list in buildSheet() and the widths in sizeLineColumns(): 0 is
// LN, 1 the description, 2 to 4 the ones named here. Moving a column means changing all three
// places, as well as the literal 0 and 1 used by build() and refreshRows().
constexpr int kQuantityColumn = 2;
constexpr int kPriceColumn = 3;
constexpr int kExtendedColumn = 4;
// Narrowest a document gets; below two of them the pair scrolls sideways.
constexpr int kMinDocumentWidth = 460;
// The logo: this high, at most the first width (the second in a window wider than 1920.5).
constexpr double kLogoHeight = 81.7;
// showLogo() chooses between these two by window width and compares the choice with the last one
// by ==. That works because the value is copied from one of these constants and never computed.
constexpr double kLogoMaxWidth = 270;
constexpr double kLogoMaxWidthWide = 379.7;

// Widths of LN (with the split side's add and remove buttons), Qty (with the
// weight under it), price and extended; the description takes the rest.
void sizeLineColumns(QTableWidget* table)
{
    // The widths add up to 56 + 92 + 106 + 80 = 334, so with the 100 kept for the description and
    // a frame of 1 the table asks for at least 436. The table's own sideways scrollbar is switched
    // off in buildSheet(), so this minimum is what keeps the columns from being cut: it travels up
    // through the page to arrangeBilling(), which widens the document to suit.
    QHeaderView* h = table->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Fixed);
    h->setSectionResizeMode(1, QHeaderView::Stretch);
    // One entry per column, with 0 standing for the stretched description. The loop below indexes
    // this array by the table's column count, so a sixth column needs a sixth entry here.
    const int widths[] = {56, 0, 92, 106, 80};
    int fixed = 0;
    for (int c = 0; c < table->columnCount(); ++c)
        if (c != 1) {
            table->setColumnWidth(c, widths[c]);
            fixed += widths[c];
        }
    table->setMinimumWidth(fixed + kMinDescriptionWidth + 2 * table->frameWidth());
}

QString money(qint64 cents)
{
    return QStringLiteral("$") + formatGrouped(double(cents) / 100.0, 2);
}

// For amounts the workspace hands over as text. Text that does not parse as an amount counts as 0
// cents, so a caller that wants a dash for a blank value has to test for it first, as
// refreshRows() does.
QString moneyText(const QString& text)
{
    return money(invoiceAmountCents(text).value_or(0));
}

// A numeric cell of a line: digits and "." only.
QLineEdit* numberCell(const QString& name, int width, QWidget* parent)
{
    // Makes the cell but connects nothing; build() ties editingFinished to the commit methods. The
    // fixed height of 26 leaves room for the weight label under the quantity within the row height
    // worked out in buildSheet().
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setFixedSize(width, 26);
    field->setStyleSheet(QStringLiteral("padding:1px 3px;"));
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The pattern ends in "*" and so accepts an empty cell. That matters because QLineEdit emits
    // editingFinished only while its validator accepts the text; with "+" an emptied cell would
    // never reach commitQuantity() or commitPrice(), which both give it a meaning. It limits the
    // characters, not the form: "1.2.3" passes here, and judging the number is left to the
    // workspace.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), field));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

QLabel* unitLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size:11px;font-weight:600;"));
    return label;
}

// The logo scaled to fit `maxWidth` by `kLogoHeight`, drawn at the screen's density.
QPixmap logoPixmap(const QImage& image, double maxWidth, double dpr);

// The tenant's logo, left-aligned and scaled to fit its width (at most `maxWidth`),
// so a narrow page shrinks it rather than cut it.
class LogoLabel : public QLabel {
public:
    explicit LogoLabel(QWidget* parent) : QLabel(parent)
    {
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixedHeight(qCeil(kLogoHeight));
    }
    // Takes a new image or a new width limit. Resetting m_shownFor makes rescale() draw again even
    // when the label's width has not changed, and updateGeometry() tells the layout that
    // sizeHint(), which depends on both values, is out of date.
    void setLogo(const QImage& image, double maxWidth)
    {
        m_image = image;
        m_maxWidth = maxWidth;
        m_shownFor = -1;
        updateGeometry();
        rescale();
    }
    QSize sizeHint() const override
    {
        if (m_image.isNull())
            return QLabel::sizeHint();
        // The width the logo has at full height, capped at the limit. An image of 600 by 200 gives
        // 600 * 81.7 / 200 = 245.1, so 246; one of 800 by 200 would need 326.8 and is held at 270.
        // The division needs a height above zero, which loadLogo() checks before it keeps an
        // image.
        return QSize(qCeil(std::min(m_maxWidth, double(m_image.width()) * kLogoHeight / double(m_image.height()))),
                     qCeil(kLogoHeight));
    }
    // Lets the layout squeeze the label down to 80 wide. Without this QLabel would ask for the
    // width of its current pixmap, and a page could not become narrower again once a wide logo had
    // been drawn.
    QSize minimumSizeHint() const override { return QSize(std::min(80, sizeHint().width()), qCeil(kLogoHeight)); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        rescale();
    }

private:
    void rescale()
    {
        if (m_image.isNull())
            return;
        // Draws for the width the label has now, never beyond the limit. The floor of 1 covers a
        // label that has not been laid out yet.
        const double fit = std::min(m_maxWidth, double(std::max(1, width())));
        // Setting a pixmap can itself cause another layout pass and resize. Skipping changes under
        // half a pixel ends that chain and spares a smooth rescale of the whole image for nothing.
        // The starting value of -1 is at least 2 away from any fit, so the first call always
        // draws.
        if (qAbs(m_shownFor - fit) < 0.5)
            return;
        m_shownFor = fit;
        setPixmap(logoPixmap(m_image, fit, devicePixelRatioF()));
    }

    QImage m_image;
    double m_maxWidth = kLogoMaxWidth;
    // Width the current pixmap was made for; -1 while there is none for this image and limit.
    double m_shownFor = -1;
};

// Fits the height first and falls back to the width if that is too much. For an 800 by 200 image
// and a limit of 270, the full height gives 326.8 wide, so the width becomes 270 and the height
// 200 * 270 / 800 = 67.5.
QPixmap logoPixmap(const QImage& image, double maxWidth, double dpr)
{
    double height = kLogoHeight;
    double width = double(image.width()) * height / double(image.height());
    if (width > maxWidth) {
        width = maxWidth;
        height = double(image.height()) * maxWidth / double(image.width());
    }
    // The image is scaled in device pixels: at a density of 2, 270 by 67.5 becomes 540 by 135. The
    // ratio set below makes it take up 270 by 67.5 on the page, sharp rather than doubled. The
    // floors of 1 keep a very flat or very narrow image from rounding to an empty one.
    QPixmap pixmap = QPixmap::fromImage(image.scaled(std::max(1, qRound(width * dpr)), std::max(1, qRound(height * dpr)),
                                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

QTableWidgetItem* cell(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(text);
    // Enabled and nothing else, so the item itself can be neither selected nor edited. Editing
    // happens in the line edits that build() lays over the quantity and price columns.
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(align);
    return item;
}

// A party's lines: company, name, address lines, "city state zip", e-mail; blank ones left out.
QStringList partyLines(const SplitInvoiceParty& party)
{
    // City, state and zip are joined after the blank ones are dropped, so a missing state gives
    // "Springfield 62701" with one space. If all three are blank the joined line is empty and the
    // loop below leaves it out like any other.
    QStringList place;
    for (const QString& piece : {party.address.city, party.address.state, party.address.zip})
        if (!piece.trimmed().isEmpty())
            place << piece.trimmed();
    QStringList out;
    for (const QString& line : {party.companyName, party.name, party.address.line1, party.address.line2,
                                place.join(QLatin1Char(' ')), party.email})
        if (!line.trimmed().isEmpty())
            out << line.trimmed();
    return out;
}

QLineEdit* smallField(const QString& name, const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    return field;
}

// The remit-to box. Blank values hide their row; the numbers are only shown.
QWidget* paymentInstructionsBox(const SplitInvoicePaymentInstructions& pay, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("paymentInstructionsBox"));
    box->setMinimumHeight(140);
    box->setMaximumWidth(380);
    box->setStyleSheet(QStringLiteral("#paymentInstructionsBox{border:1px solid #1b1f24;border-radius:6px;}"
                                      "#paymentInstructionsBox QLabel{font-size:12px;}"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(3);
    auto* title = new QLabel(QStringLiteral("PAYMENT INSTRUCTIONS"), box);
    title->setStyleSheet(QStringLiteral("font-weight:700;"));
    layout->addWidget(title);
    auto* methodRow = new QHBoxLayout();
    methodRow->setContentsMargins(0, 0, 0, 0);
    methodRow->setSpacing(6);
    auto* method = new QLabel(QStringLiteral("ACH or Wire - <span style=\"color:#d97706;font-weight:700\">NO CHECKS</span>"),
                              box);
    method->setObjectName(QStringLiteral("paymentMethodLine"));
    method->setTextFormat(Qt::RichText);
    methodRow->addWidget(method);
    auto* arrow = new QLabel(box);
    arrow->setObjectName(QStringLiteral("paymentMethodArrow"));
    QPixmap arrowImage(QStringLiteral(":/assets/invoice/green_arrow.png"));
    // The ratio makes the image 26 high whatever its size: one 52 pixels high gets a ratio of 2.
    // If the resource cannot be loaded the label stays empty and keeps its place in the row.
    if (!arrowImage.isNull()) {
        // Drawn at twice its size; shown 26 high.
        arrowImage.setDevicePixelRatio(double(arrowImage.height()) / 26);
        arrow->setPixmap(arrowImage);
    }
    arrow->setFixedHeight(26);
    methodRow->addWidget(arrow);
    methodRow->addStretch(1);
    layout->addLayout(methodRow);
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    const std::pair<QString, QString> rows[] = {{QStringLiteral("Seller Name:"), pay.companyName},
                                                {QStringLiteral("Bank Name:"), pay.bankName},
                                                {QStringLiteral("Account Name:"), pay.accountName},
                                                {QStringLiteral("Account Number:"), pay.accountNumber},
                                                {QStringLiteral("Routing Number:"), pay.routingNumber},
                                                {QStringLiteral("Bank Address:"), pay.bankAddress}};
    // Counts the rows shown, not the ones looked at, so a blank value leaves no gap in the grid.
    int r = 0;
    for (const auto& [name, text] : rows) {
        if (text.trimmed().isEmpty())
            continue;
        auto* l = new QLabel(name, box);
        l->setObjectName(QStringLiteral("paymentInstructionLabel"));
        l->setStyleSheet(QStringLiteral("font-weight:600;"));
        auto* v = new QLabel(text.trimmed(), box);
        v->setWordWrap(true);
        // Wraps at its words; never asks for more than its longest one.
        QString longest;
        for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (word.size() > longest.size())
                longest = word;
        // A word-wrapped label can otherwise be squeezed until a long account number no longer
        // fits on its line. This minimum counts in the box's minimumSizeHint(), which
        // arrangeBilling() adds up when it decides whether the box still fits beside the parties.
        v->setMinimumWidth(v->fontMetrics().horizontalAdvance(longest) + 2);
        grid->addWidget(l, r, 0, Qt::AlignTop);
        grid->addWidget(v, r, 1);
        ++r;
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
    return box;
}

// The note under the lines: the cash-in-advance terms for "ach_credit", else the payment note alone.
QWidget* footerNote(const QString& paymentMethod, const QString& client, QWidget* parent)
{
    auto* note = new QLabel(parent);
    note->setObjectName(QStringLiteral("invoiceFooterNote"));
    note->setWordWrap(true);
    note->setTextFormat(Qt::RichText);
    const QString check =
        QStringLiteral("NOTE: Payment made by check will be considered non-payment. Remit payment via ACH or wire per the "
                       "instructions on this invoice. Please note that under no circumstances will {client} be party to any "
                       "third-party contracts, such as lien waivers.");
    QString html;
    // buildSheet() makes the same comparison to decide whether a "Deposit:" row exists, so the
    // terms and the row appear together. Change both when another payment method should require a
    // deposit.
    if (paymentMethod.trimmed() == QLatin1String("ach_credit")) {
        html = QStringLiteral("<div style=\"font-size:11px\"><p>%1</p><p>%2</p><p style=\"font-weight:600\">%3</p></div>")
                   .arg(QStringLiteral("DISCLAIMER : This order requires a deposit due to the Cash In Advance payment method. "
                                       "In the event you receive a higher quantity than ordered, the deposit is estimated to "
                                       "cover any additional costs incurred upon shipment. Any funds not used for additional "
                                       "costs will be refunded to you following order completion."),
                        QStringLiteral("This order cannot be processed for fulfillment until Total Purchase amount of funds has "
                                       "been received by {client}. If funds have not been received within 72 hours of the "
                                       "checkout date, this order will be cancelled."),
                        check);
    } else {
        html = QStringLiteral("<p style=\"font-size:13px;font-weight:600\">%1</p>").arg(check);
    }
    // The tenant's name goes in last, once the numbered places are filled, so a "%1" inside a name
    // is not taken for one of them. It is escaped because the label shows rich text: "A & B" has
    // to become "A &amp; B".
    note->setText(html.replace(QStringLiteral("{client}"), client.toHtmlEscaped()));
    return note;
}

// The sheet is white paper inside a dark window, so text, table and fields get their colours here
// and not from AppTokens. The rules match the object name "invoiceSheet", which each page carries.
// "muted" and "invalid" are dynamic properties: Qt does not look at them again when they change on
// a widget already styled, which is why refreshRows() polishes its fields anew.
const QString kSheetStyle = QStringLiteral(
    "#invoiceSheet{background:#ffffff;border-radius:8px;}"
    "#invoiceSheet QLabel{color:#1b1f24;}"
    "#invoiceSheet QLabel[muted=\"true\"]{color:#5b6470;}"
    "#invoiceSheet QTableWidget{background:#ffffff;alternate-background-color:#f5f6f8;color:#1b1f24;"
    "gridline-color:#e3e6ea;border:1px solid #e3e6ea;}"
    "#invoiceSheet QHeaderView::section{background:#f1f3f5;color:#39414b;border:none;padding:4px;font-weight:600;}"
    "#invoiceSheet QLineEdit{background:#f7f8fa;color:#1b1f24;border:1px solid #c9ced6;border-radius:4px;padding:2px 4px;}"
    "#invoiceSheet QLineEdit[invalid=\"true\"]{border:1px solid #d93636;}");

} // namespace split_invoice_screen_detail

// Builds what can stand without the order's data: the title row, the status and problem lines, an
// empty scroll area and the two timers. The invoice sheets come later from build(), into
// m_content.
SplitInvoiceView::SplitInvoiceView(ProviderContainer& container, InvoiceOrderRow row, QWidget* parent)
    : QWidget(parent), m_container(container), m_service(container.read(splitInvoiceServiceProvider)),
      m_guard(container.read(invoicingActionGuardProvider)), m_target(container.read(splitInvoiceTargetProvider)),
      m_row(std::move(row))
{
    setObjectName(QStringLiteral("splitInvoiceView"));
    const AppTokens& t = AppTokens::dark();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);
    auto* top = new QHBoxLayout();
    auto* backButton = new AdminDialogButton(QStringLiteral("‹ Back to Order List"), false, [this] { back(); }, this);
    backButton->setObjectName(QStringLiteral("splitInvoiceBack"));
    top->addWidget(backButton);
    top->addSpacing(12);
    top->addWidget(new AdminPageTitle(QStringLiteral("Split Invoice · ") + m_row.buyerPoNumber, this));
    top->addStretch(1);
    auto* history = new AdminDialogButton(QStringLiteral("Invoice History"), false, [this] { openHistory(); }, this);
    history->setObjectName(QStringLiteral("splitInvoiceHistory"));
    top->addWidget(history);
    layout->addLayout(top);
    m_status = new QLabel(QStringLiteral("Loading the invoice…"), this);
    m_status->setObjectName(QStringLiteral("splitInvoiceStatus"));
    m_status->setStyleSheet(QStringLiteral("color:%1;").arg(t.textMuted.name()));
    layout->addWidget(m_status);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("splitInvoiceProblem"));
    m_problem->setStyleSheet(QStringLiteral("color:%1;").arg(t.warning.name()));
    // One line, kept while hidden, so the documents do not move when it shows.
    QSizePolicy problemPolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    problemPolicy.setRetainSizeWhenHidden(true);
    m_problem->setSizePolicy(problemPolicy);
    m_problem->setMinimumHeight(m_problem->fontMetrics().lineSpacing());
    m_problem->hide();
    layout->addWidget(m_problem);
    auto* scroll = new QScrollArea(this);
    m_scroll = scroll;
    // Sideways only: each document scrolls down on its own, kept level with the other.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget(scroll);
    scroll->setWidget(m_content);
    layout->addWidget(scroll, 1);
    // With an interval of 0 this fires once control is back in the event loop. arrangeBilling()
    // uses it to level the pages a second time, when the layouts have given them their final
    // widths.
    m_levelTimer = new QTimer(this);
    m_levelTimer->setSingleShot(true);
    m_levelTimer->setInterval(0);
    connect(m_levelTimer, &QTimer::timeout, this, [this] { levelPages(); });
    // Gathers quick edits into one tax request. Each start() begins the 250 ms anew, so edits at 0
    // and 200 ms lead to a single run at about 450.
    m_taxTimer = new QTimer(this);
    m_taxTimer->setSingleShot(true);
    m_taxTimer->setInterval(250);
    connect(m_taxTimer, &QTimer::timeout, this, [this] { runTax(); });
    // Comes last because the load writes to m_status and fills m_content, and so needs both to
    // exist.
    load();
}

SplitInvoiceView::~SplitInvoiceView() = default;

// Both calls do nothing before there is something to arrange: arrangeBilling() returns without a
// workspace, showLogo() without an image. Resizing during the load is therefore harmless.
void SplitInvoiceView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeBilling();
    showLogo();
}

// Reads the arrangement from the layout itself instead of a flag: the pay box is a direct item of
// the vertical layout only while it stands under the parties. The active side answers for both,
// since buildSheet() starts both side by side and arrangeBilling() moves both together.
bool SplitInvoiceView::billingStacked() const
{
    return m_billing[0].pay && m_billing[0].billing->indexOf(m_billing[0].pay) >= 0;
}

// Decides whether the pay boxes stand beside the parties or under them, then sets how narrow each
// document may get. It reads parts of both sheets, so it does nothing until buildSheet() has run
// for both. With a viewport of 1216 and a scrollbar of 16, the room for one document is (1216 -
// 16) / 2 - 32 - 16 = 552.
void SplitInvoiceView::arrangeBilling()
{
    if (!m_workspace || !m_billing[0].pay || !m_billing[1].pay)
        return;
    // Each document gets half the width less the gap, its page margins and
    // the split side's scrollbar.
    const int room = (m_scroll->viewport()->width() - 16) / 2 - 32 - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The middle block differs by side: a label on the active invoice, the seller editor on the
    // split one. The order has to match the side indexes, 0 active and 1 split.
    QWidget* fulfilled[2] = {m_fulfilledBody, m_sellerEditor};
    bool stack = false;
    for (int s = 0; s < 2; ++s) {
        const Billing& b = m_billing[s];
        // The width of the three blocks at their narrowest with the two gaps between them. It does
        // not depend on where the pay box stands now, so a given window width leads to the same
        // answer each time and the boxes do not flip back and forth. If either side lacks the room
        // both are stacked, which keeps the facing pages alike.
        const int wide = b.billTo->minimumSizeHint().width() + fulfilled[s]->minimumSizeHint().width() +
                         b.pay->minimumSizeHint().width() + 2 * b.parties->spacing();
        stack = stack || wide > room;
    }
    // The layouts are touched only when the answer changes. A box has to leave its old layout
    // before it joins the other; its parent, the sheet, stays the same throughout.
    if (stack != billingStacked()) {
        for (Billing& b : m_billing) {
            if (stack) {
                b.parties->removeWidget(b.pay);
                b.billing->addWidget(b.pay);
            } else {
                b.billing->removeWidget(b.pay);
                b.parties->addWidget(b.pay, 0);
            }
        }
    }
    // Each document is at least as wide as its pages need; below that the
    // pair scrolls sideways.
    for (int s = 0; s < 2; ++s) {
        QScrollArea* area = m_documentScroll[s];
        const int bar = area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        area->setMinimumWidth(area->widget()->minimumSizeHint().width() + bar + 2 * area->frameWidth());
    }
    // Levels at the present widths at once, so that the pages are not visibly uneven until the
    // timer fires.
    levelPages();
    // The widths settle once the layouts have run; level the pages again then.
    m_levelTimer->start();
}

// Gives each pair of facing pages the taller one's height: 900 and 930 both become at least 930.
// syncScroll() copies plain scroll positions from one document to the other, so without this the
// rows would drift apart from the second page on.
void SplitInvoiceView::levelPages()
{
    // Facing pages are as tall as each other at the width they have (their
    // text wraps differently beside the split side's scrollbar), so both
    // documents stay level.
    const auto natural = [](QWidget* page) {
        // Wrapped text makes a page's height depend on its width, so it is asked for at the width
        // it has; before the first layout that is 0 and the size hint stands in. Either figure
        // comes from the page's layout and not from the minimum height set below, so a later pass
        // can lower the pages again as well as raise them.
        return page->hasHeightForWidth() && page->width() > 0 ? page->heightForWidth(page->width()) : page->sizeHint().height();
    };
    for (std::size_t p = 0; p < m_pages[0].size() && p < m_pages[1].size(); ++p) {
        const int height = std::max(natural(m_pages[0][p]), natural(m_pages[1][p]));
        m_pages[0][p]->setMinimumHeight(height);
        m_pages[1][p]->setMinimumHeight(height);
    }
}

// Leaves by clearing the split target and does not close the widget itself. send() ends a
// successful save in the same way.
void SplitInvoiceView::back()
{
    m_target.clear();
}

// Fetches the order and then builds the sheets. On failure the status line shows the reason,
// m_workspace stays null and no sheet is built; "Back" goes on working, as it does not need the
// workspace.
void SplitInvoiceView::load()
{
    // The view may be closed before the answer arrives. Everything used across the wait is
    // therefore copied or held apart from the view, and self is tested before anything is written
    // to it.
    QPointer<SplitInvoiceView> self(this);
    SplitInvoiceService* service = &m_service;
    const QString po = m_row.buyerPoNumber;
    launch(QStringLiteral("[ADMIN] split invoice"), [self, service, po]() -> QCoro::Task<void> {
        std::optional<SplitInvoicePoData> data;
        QString error;
        try {
            data = co_await service->getPoData(po);
        } catch (const InvoicingApiError& e) {
            // The service's own errors carry a message that can be shown as it is. Anything else
            // goes through adminFailureMessage(), which is handed std::current_exception() and so
            // has to be called inside the catch block.
            error = e.message();
        } catch (...) {
            error = adminFailureMessage(std::current_exception());
        }
        if (!self)
            co_return;
        if (!data) {
            self->m_status->setText(QStringLiteral("Could not load the invoice. ") + error);
            co_return;
        }
        // The order of these steps matters: build() reads the workspace, and loaded() tells
        // listeners that the fields can be used, so it has to come after both.
        self->m_workspace = std::make_unique<SplitInvoiceWorkspace>(std::move(*data), QDate::currentDate());
        self->m_status->hide();
        self->build();
        emit self->loaded();
    });
}

// Creates one side's widgets from top to bottom and stores those that change later in arrays
// indexed by side. Figures are left blank here; refreshRows() and refreshTotals() fill them.
// build() has to call it for both sides before it uses slotOf() or arrangeBilling().
QWidget* SplitInvoiceView::buildSheet(SplitInvoiceSide side)
{
    namespace d = split_invoice_screen_detail;
    const bool active = side == SplitInvoiceSide::Active;
    const SplitInvoicePoData& data = m_workspace->data();
    // The side's column: the title row with the e-mail button, the document as
    // printed pages scrolling down, and the ledger adjustment bar pinned under it.
    const int sideIndex = active ? 0 : 1;
    // Three parts stacked: title row, scrolling pages, adjustment bar. Just the middle one
    // stretches and scrolls, so the title with its e-mail button and the bar stay in view.
    auto* column = new QWidget(m_content);
    column->setObjectName(active ? QStringLiteral("activeInvoiceColumn") : QStringLiteral("splitInvoiceColumn"));
    column->setMinimumWidth(d::kMinDocumentWidth);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(12);
    auto* documentScroll = new QScrollArea(column);
    documentScroll->setObjectName(active ? QStringLiteral("activeDocumentScroll") : QStringLiteral("splitDocumentScroll"));
    documentScroll->setWidgetResizable(true);
    documentScroll->setFrameShape(QFrame::NoFrame);
    documentScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One scrollbar for the pair, on the split side; the active side follows it.
    documentScroll->setVerticalScrollBarPolicy(active ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    auto* pagesHost = new QWidget(documentScroll);
    pagesHost->setObjectName(active ? QStringLiteral("activeInvoicePages") : QStringLiteral("splitInvoicePages"));
    auto* pagesLayout = new QVBoxLayout(pagesHost);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    pagesLayout->setSpacing(12);
    documentScroll->setWidget(pagesHost);
    columnLayout->addWidget(documentScroll, 1);
    m_documentScroll[sideIndex] = documentScroll;
    connect(documentScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, sideIndex] { syncScroll(sideIndex); });
    // The number of rows each page may hold, one entry per page. Both sides ask with the same line
    // count, so they get the same pages; slotOf() and levelPages() count on that.
    const std::vector<int> schedule = invoicePageSchedule(m_workspace->lineCount());
    std::vector<QWidget*> pages;
    std::vector<QVBoxLayout*> pageLayouts;
    for (std::size_t p = 0; p < schedule.size(); ++p) {
        auto* page = new QWidget(pagesHost);
        page->setObjectName(QStringLiteral("invoiceSheet"));
        page->setProperty("invoicePage", int(p) + 1);
        page->setAttribute(Qt::WA_StyledBackground);
        page->setStyleSheet(d::kSheetStyle);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(16, 20, 16, 12);
        pageLayout->setSpacing(10);
        pagesLayout->addWidget(page);
        pages.push_back(page);
        pageLayouts.push_back(pageLayout);
    }
    pagesLayout->addStretch(1);
    m_pages[sideIndex] = pages;
    // The header, parties and payment details go on the first page and the totals on the last. For
    // a short order the two are the same page, and the order of the code below is then the order
    // on it.
    QWidget* sheet = pages.front();
    QVBoxLayout* layout = pageLayouts.front();
    const QString client = m_container.read(clientConfigProvider).state().name;
    const auto label = [sheet](const QString& text) {
        auto* l = new QLabel(text, sheet);
        l->setProperty("muted", true);
        return l;
    };
    const auto heading = [sheet](const QString& text, int size) {
        auto* l = new QLabel(text, sheet);
        l->setStyleSheet(QStringLiteral("font-family:Syncopate;font-size:%1px;font-weight:700;letter-spacing:1px;").arg(size));
        return l;
    };
    auto* title = new QLabel(active ? QStringLiteral("Active Order/Backorder") : QStringLiteral("Manually Split Invoice"), column);
    title->setObjectName(QStringLiteral("invoiceSideTitle"));
    title->setStyleSheet(QStringLiteral("font-size:16px;font-weight:600;color:%1;").arg(AppTokens::dark().textPrimary.name()));
    auto* titleRow = new QHBoxLayout();
    titleRow->addWidget(title, 1);
    // Kept because the e-mail button joins this row at the very end of the method.
    m_titleRows[sideIndex] = titleRow;
    columnLayout->insertLayout(0, titleRow);

    // Header: the tenant's mark and the payment line on the left, the invoice
    // box with its numbers and dates on the right.
    auto* top = new QHBoxLayout();
    top->setSpacing(12);
    auto* markColumn = new QVBoxLayout();
    auto* mark = heading(client.toUpper(), 22);
    mark->setObjectName(QStringLiteral("invoiceWordmark"));
    markColumn->addWidget(mark);
    // Shown in place of the wordmark once the logo has loaded.
    auto* logo = new d::LogoLabel(sheet);
    logo->setObjectName(QStringLiteral("invoiceLogo"));
    logo->hide();
    markColumn->addWidget(logo);
    m_wordmark[sideIndex] = mark;
    m_logo[sideIndex] = logo;
    auto* payLine = new QLabel(QStringLiteral("PAYMENT SHALL BE MADE PER THE INSTRUCTIONS ON THIS INVOICE."), sheet);
    payLine->setWordWrap(true);
    payLine->setStyleSheet(QStringLiteral("font-size:11px;font-weight:600;"));
    markColumn->addWidget(payLine);
    markColumn->addStretch(1);
    top->addLayout(markColumn, 55);
    auto* box = new QFrame(sheet);
    box->setObjectName(QStringLiteral("invoiceBox"));
    box->setMaximumWidth(380);
    box->setStyleSheet(QStringLiteral("#invoiceBox{border:1px solid #1b1f24;}"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 6);
    auto* boxTitle = heading(QStringLiteral("INVOICE"), 14);
    boxTitle->setAlignment(Qt::AlignCenter);
    boxTitle->setStyleSheet(boxTitle->styleSheet() + QStringLiteral("background:#1b1f24;color:#ffffff;padding:4px;"));
    boxLayout->addWidget(boxTitle);
    auto* header = new QGridLayout();
    header->setContentsMargins(8, 2, 8, 0);
    header->setHorizontalSpacing(8);
    header->setVerticalSpacing(4);
    const QString labels[] = {client + QStringLiteral(" Invoice#"), client + QStringLiteral(" Sales Order#"),
                              QStringLiteral("Buyer PO#"), QStringLiteral("Invoice Date"), QStringLiteral("Payment Due Date")};
    // The row numbers are shared with the value cells added below: 0 invoice number, 1 sales
    // order, 2 buyer's PO, 3 invoice date, 4 due date. Reordering the labels means moving the
    // values as well.
    for (int r = 0; r < 5; ++r) {
        QLabel* l = label(labels[r]);
        if (r == 4)
            l->setStyleSheet(QStringLiteral("color:#1f6fd1;font-weight:600;"));
        else if (!active)
            l->setStyleSheet(QStringLiteral("font-weight:600;"));
        header->addWidget(l, r, 0);
    }
    const auto value = [sheet](const QString& text) {
        auto* v = new QLabel(text.trimmed().isEmpty() ? QStringLiteral("—") : text, sheet);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return v;
    };
    // The two numbers are easily confused: buyerPoNumber is shown as the tenant's sales order,
    // while the line labelled "Buyer PO#" shows buyerInternalPoNumber. The first is also the key
    // used to load the order and to ask for its tax.
    header->addWidget(value(data.invoiceDetails.buyerPoNumber), 1, 1);
    header->addWidget(value(data.invoiceDetails.buyerInternalPoNumber), 2, 1);
    if (active) {
        header->addWidget(value(data.invoiceDetails.invoiceNumber), 0, 1);
        header->addWidget(value(data.invoiceDetails.invoiceDate), 3, 1);
        QLabel* due = value(data.invoiceDetails.paymentDueDate);
        due->setStyleSheet(QStringLiteral("color:#1f6fd1;font-weight:600;"));
        header->addWidget(due, 4, 1);
    } else {
        m_splitNumber = d::smallField(QStringLiteral("splitInvoiceNumber"), QStringLiteral("Invoice number"), sheet);
        m_splitNumber->setAlignment(Qt::AlignRight);
        m_splitNumber->setMinimumWidth(89);
        header->addWidget(m_splitNumber, 0, 1, Qt::AlignRight);
        // textEdited fires for typing but not for setText(), so a change made by the program does
        // not run this handler.
        connect(m_splitNumber, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_workspace->setSplitInvoiceNumber(text);
            refresh();
        });
        const QDate today = QDate::currentDate();
        // Called twice right below, so taking its surroundings by reference is fine; onChanged
        // outlives this method and copies what it needs. A stored date that does not parse leaves
        // the value empty and appears as the hint, so the user still sees the text. Dates run from
        // 2000 to January 1 five years on: in 2025 the last one is 1 January 2030.
        const auto dateField = [&](const QString& name, const QString& stored, bool invoiceDate) {
            AdminDateFieldOptions options;
            options.value = parseInvoiceDate(stored);
            options.hint = stored.trimmed().isEmpty() ? QStringLiteral("Select Date") : stored;
            options.firstDate = QDate(2000, 1, 1);
            options.lastDate = QDate(today.year() + 5, 1, 1);
            options.compact = true;
            options.height = 28;
            options.format = [](const QDate& date) { return date.toString(QStringLiteral("MM/dd/yy")); };
            options.onChanged = [this, invoiceDate](const QDate& date) { pickSplitDate(invoiceDate, date); };
            auto* field = new AdminDatePickerField(std::move(options), sheet);
            field->setObjectName(name);
            field->setFixedWidth(110);
            return field;
        };
        m_splitDate = dateField(QStringLiteral("splitInvoiceDate"), m_workspace->splitHeader().invoiceDate, true);
        m_splitDue = dateField(QStringLiteral("splitInvoiceDue"), m_workspace->splitHeader().paymentDueDate, false);
        header->addWidget(m_splitDate, 3, 1, Qt::AlignRight);
        header->addWidget(m_splitDue, 4, 1, Qt::AlignRight);
    }
    header->setColumnStretch(1, 1);
    boxLayout->addLayout(header);
    top->addWidget(box, 45);
    layout->addLayout(top);

    // "BILL TO" and "FULFILLED BY" side by side; the split invoice edits its seller.
    auto* parties = new QHBoxLayout();
    parties->setSpacing(10);
    const auto partyBlock = [sheet](const QString& title, QWidget* body) {
        auto* block = new QVBoxLayout();
        block->setSpacing(4);
        auto* heading = new QLabel(title, sheet);
        heading->setStyleSheet(QStringLiteral("font-weight:700;letter-spacing:1px;"));
        block->addWidget(heading);
        block->addWidget(body);
        block->addStretch(1);
        return block;
    };
    auto* billTo = new QLabel(d::partyLines(data.billTo).join(QLatin1Char('\n')), sheet);
    billTo->setObjectName(active ? QStringLiteral("activeBillTo") : QStringLiteral("splitBillTo"));
    billTo->setWordWrap(true);
    parties->addLayout(partyBlock(QStringLiteral("BILL TO"), billTo), 1);
    if (active) {
        // The flag tells an order that has no fulfilling party from one whose fields happen to be
        // blank; just the first says "Not yet fulfilled".
        auto* fulfilled = new QLabel(data.hasOrderFulfilledBy ? d::partyLines(data.orderFulfilledBy).join(QLatin1Char('\n'))
                                                              : QStringLiteral("Not yet fulfilled"),
                                     sheet);
        fulfilled->setObjectName(QStringLiteral("activeFulfilledBy"));
        fulfilled->setWordWrap(true);
        m_fulfilledBody = fulfilled;
        parties->addLayout(partyBlock(QStringLiteral("FULFILLED BY"), fulfilled), 1);
    } else {
        // The state codes come from the reference data as it is at this moment. The list is handed
        // to the editor once and not refreshed afterwards.
        QStringList codes;
        for (const StateRef& state : parseStateRefs(m_container.read(referenceDataProvider).state().map))
            codes << state.code;
        m_sellerEditor = new SplitInvoiceSellerEditor(m_workspace->seller(), codes,
                                                      [this](const SplitInvoiceParty& seller) { m_workspace->setSeller(seller); }, sheet);
        // The seller's editor gets the wider share, so its city and state read at 1366.
        parties->addLayout(partyBlock(QStringLiteral("FULFILLED BY"), m_sellerEditor), 2);
    }
    // The remit-to box stands beside the parties, or under them when the page is narrow.
    auto* billing = new QVBoxLayout();
    billing->setSpacing(10);
    billing->addLayout(parties);
    QWidget* pay = d::paymentInstructionsBox(data.paymentInstructions, sheet);
    parties->addWidget(pay, 0);
    // arrangeBilling() needs the two layouts to move the pay box between them, and the box and the
    // bill-to label to measure the row.
    m_billing[sideIndex] = {billing, parties, pay, billTo};
    layout->addLayout(billing);

    auto* banner = new QLabel(sheet);
    banner->setObjectName(QStringLiteral("amountDueBanner"));
    banner->setAlignment(Qt::AlignCenter);
    banner->setStyleSheet(QStringLiteral("background:#eef4fc;color:#1f6fd1;font-size:16px;font-weight:700;padding:6px;"));
    m_banner[sideIndex] = banner;
    layout->addWidget(banner);

    layout->addWidget(heading(QStringLiteral("LINE ITEM DETAIL"), 12));

    // One table per page; both sides give every line of the order a row, so
    // their pages and rows stay level.
    const QStringList columns{QStringLiteral("LN"), QStringLiteral("Description"), QStringLiteral("Qty"),
                              QStringLiteral("$ / Unit"), QStringLiteral("EXT ($)")};
    m_pageTables[sideIndex].clear();
    // Both calls of this method rebuild m_slots from the same schedule, so the second leaves the
    // same entries as the first. One list can therefore serve both sides.
    m_slots.clear();
    int first = 0;
    for (std::size_t p = 0; p < schedule.size(); ++p) {
        // A page takes what is left, up to its share. With shares of 10 and 20 and an order of 12
        // lines, the first table gets 10 rows and the second min(20, 12 - 10) = 2. The floor of 0
        // allows a page without lines, such as one that carries just the totals.
        const int rows = std::max(0, std::min(schedule[p], m_workspace->lineCount() - first));
        auto* table = new QTableWidget(rows, int(columns.size()), pages[p]);
        table->setObjectName(active ? QStringLiteral("activeInvoiceLines") : QStringLiteral("splitInvoiceLines"));
        table->setHorizontalHeaderLabels(columns);
        table->verticalHeader()->hide();
        table->setSelectionMode(QAbstractItemView::NoSelection);
        table->setFocusPolicy(Qt::NoFocus);
        // Tab leaves a quantity or price cell for the next one (and commits it).
        table->setTabKeyNavigation(false);
        // Every second row of a page shaded; each page starts unshaded, so facing pages match.
        table->setAlternatingRowColors(true);
        d::sizeLineColumns(table);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A row holds a quantity cell with the weight under it.
        const int rowHeight = std::max({2 * table->fontMetrics().height() + 10, table->verticalHeader()->defaultSectionSize(), 50});
        table->verticalHeader()->setDefaultSectionSize(rowHeight);
        // The table has no scrollbar of its own, so it must be high enough for all its rows. With
        // a header of 30, three rows of 50 and a frame of 1 that is 30 + 150 + 2 + 6 = 188. A page
        // without lines still gets the height of one row.
        table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + std::max(rows, 1) * rowHeight +
                              2 * table->frameWidth() + 6);
        pageLayouts[p]->addWidget(table);
        m_pageTables[sideIndex].push_back(table);
        for (int r = 0; r < rows; ++r)
            m_slots.push_back({int(p), r});
        first += rows;
    }
    (active ? m_activeTable : m_splitTable) = m_pageTables[sideIndex].front();

    // Last page: the material total, then the footer note beside the totals.
    QWidget* last = pages.back();
    auto* material = new QLabel(last);
    material->setObjectName(QStringLiteral("materialTotalBar"));
    material->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    material->setStyleSheet(QStringLiteral("background:#f1f3f5;font-weight:600;padding:6px 8px;"));
    m_materialBar[sideIndex] = material;
    pageLayouts.back()->addWidget(material);
    auto* footer = new QHBoxLayout();
    footer->setSpacing(16);
    footer->addWidget(d::footerNote(data.details.paymentMethod, client, last), 1, Qt::AlignTop);
    auto* totalsColumn = new QVBoxLayout();
    auto* totals = new QGridLayout();
    totals->setHorizontalSpacing(6);
    totals->setVerticalSpacing(4);
    const QString kinds[] = {QStringLiteral("Credit"), QStringLiteral("Restock Fee"), QStringLiteral("Freight Fee")};
    const QString names[] = {QStringLiteral("credit"), QStringLiteral("restock"), QStringLiteral("freight")};
    int row = 0;
    // The position k ties everything together: kinds, names and buttonLabels have to list the
    // adjustments in the order of SplitAdjustmentKind, because k is cast to it here and used as
    // index in m_adjustRows and m_adjustButtons. The three rows are created up front and stay
    // hidden until toggleAdjustment() shows one.
    for (int k = 0; k < 3; ++k, ++row) {
        auto* name = new QLabel(kinds[k], last);
        auto* dollar = new QLabel(QStringLiteral("$"), last);
        auto* field = d::smallField(QStringLiteral("%1Adjustment-%2").arg(active ? QStringLiteral("active") : QStringLiteral("split"), names[k]),
                                    QString(), last);
        field->setFixedWidth(80);
        field->setAlignment(Qt::AlignRight);
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), field));
        if (k == 0)
            field->setStyleSheet(QStringLiteral("color:#d93636;"));
        totals->addWidget(name, row, 0);
        totals->addWidget(dollar, row, 1);
        totals->addWidget(field, row, 2);
        m_adjustRows[sideIndex][k] = {name, dollar, field};
        const SplitAdjustmentKind kind = SplitAdjustmentKind(k);
        // Reacts to typing alone. When toggleAdjustment() clears the field no edit is reported, so
        // the value it has just stored is not overwritten.
        connect(field, &QLineEdit::textEdited, this, [this, side, kind](const QString& text) {
            m_workspace->setAdjustment(side, kind, text);
            refresh();
        });
        for (QWidget* w : m_adjustRows[sideIndex][k])
            w->hide();
    }
    // Continues at the row number the adjustment loop left, which is 3. The amount spans two
    // columns, the "$" and the field above it, so the figures line up at the right edge.
    const auto moneyRow = [&](const QString& text, const QString& objectName) {
        totals->addWidget(new QLabel(text, last), row, 0);
        auto* amount = new QLabel(last);
        amount->setObjectName(objectName);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        amount->setMinimumWidth(80);
        totals->addWidget(amount, row, 1, 1, 2);
        ++row;
        return amount;
    };
    m_taxValue[sideIndex] = moneyRow(QStringLiteral("Sales Tax:"), QStringLiteral("salesTaxValue"));
    // Stays null for other payment methods, and refreshTotals() tests for that. With a deposit the
    // total lands in grid row 5, without one in row 4.
    m_depositValue[sideIndex] = data.details.paymentMethod.trimmed() == QLatin1String("ach_credit")
                                    ? moneyRow(QStringLiteral("Deposit:"), QStringLiteral("depositValue"))
                                    : nullptr;
    m_totalValue[sideIndex] = moneyRow(QStringLiteral("Total Purchase"), QStringLiteral("totalPurchaseValue"));
    m_totalValue[sideIndex]->setStyleSheet(QStringLiteral("font-size:15px;font-weight:700;background:#f1f3f5;padding:2px 4px;"));
    totals->setColumnStretch(0, 1);
    totalsColumn->addLayout(totals);
    m_taxError[sideIndex] = new QLabel(last);
    m_taxError[sideIndex]->setWordWrap(true);
    m_taxError[sideIndex]->setStyleSheet(QStringLiteral("color:#d93636;"));
    m_taxError[sideIndex]->hide();
    totalsColumn->addWidget(m_taxError[sideIndex]);
    auto* exemption = new QLabel(QStringLiteral("A valid sales tax exemption certificate must be presented to ") + client +
                                     QStringLiteral(" prior to purchase to honor a sales tax exemption."),
                                 last);
    exemption->setObjectName(QStringLiteral("taxExemptionNote"));
    exemption->setWordWrap(true);
    exemption->setStyleSheet(QStringLiteral("font-size:11px;"));
    totalsColumn->addWidget(exemption);
    footer->addLayout(totalsColumn, 1);
    pageLayouts.back()->addLayout(footer);

    // The ledger adjustment bar, under the scrolled document and always in
    // view: each button adds its row (focused) or removes it.
    auto* barBox = new QWidget(column);
    barBox->setObjectName(active ? QStringLiteral("activeAdjustmentBar") : QStringLiteral("splitAdjustmentBar"));
    auto* barLayout = new QVBoxLayout(barBox);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(6);
    auto* caption = new QLabel(QStringLiteral("Invoice Ledger Adjustments:"), barBox);
    caption->setAlignment(Qt::AlignCenter);
    barLayout->addWidget(caption);
    auto* bar = new QHBoxLayout();
    bar->setSpacing(8);
    const QString buttonLabels[] = {QStringLiteral("+ Add Credit for Return"), QStringLiteral("+ Add Restock Fee"),
                                    QStringLiteral("+ Add Freight Fee")};
    for (int k = 0; k < 3; ++k) {
        auto* button = new AdminDialogButton(buttonLabels[k], false, [this, side, k] { toggleAdjustment(side, k); }, barBox);
        button->setObjectName(QStringLiteral("adjustmentButton-") + names[k]);
        button->setMinimumWidth(button->sizeHint().width());
        m_adjustButtons[sideIndex][k] = button;
        bar->addWidget(button, 1);
    }
    barLayout->addLayout(bar);
    columnLayout->addWidget(barBox);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        pageLayouts[p]->addStretch(1);
        auto* number = new QLabel(QStringLiteral("%1 of %2").arg(p + 1).arg(pages.size()), pages[p]);
        number->setObjectName(QStringLiteral("invoicePageNumber"));
        number->setProperty("muted", true);
        number->setAlignment(Qt::AlignRight);
        pageLayouts[p]->addWidget(number);
    }

    QPointer<SplitInvoiceView> self(this);
    // Created without an action. refreshTotals() gives the button one while sending is allowed and
    // takes it away again when it is not.
    auto* email = new AdminDialogButton(active ? QStringLiteral("Email Invoice Complete") : QStringLiteral("Email Split Invoice"),
                                        true, {}, column);
    email->setObjectName(active ? QStringLiteral("emailInvoiceComplete") : QStringLiteral("emailSplitInvoice"));
    (active ? m_emailComplete : m_emailSplit) = email;
    // The text shown as tooltip while nothing blocks the button. It is kept on the button itself
    // because refreshTotals() replaces the tooltip with the current problem and has to find this
    // text again.
    email->setProperty("purpose", active ? QStringLiteral("Overwrite the original invoice with the lines still on this side and email it. "
                                              "No split invoice is created.")
                             : QStringLiteral("Create the split invoice from the lines on this side and email it."));
    m_titleRows[sideIndex]->addWidget(email);
    return column;
}

// Runs once, from load(), after the workspace exists. It sets up both sheets, then puts the cells
// and buttons of each order line into the tables, and finishes with a first refresh(), which also
// fills in the figures.
void SplitInvoiceView::build()
{
    namespace d = split_invoice_screen_detail;
    auto* layout = new QHBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(buildSheet(SplitInvoiceSide::Active), 1);
    layout->addWidget(buildSheet(SplitInvoiceSide::Split), 1);
    arrangeBilling();

    const SplitInvoicePoData& data = m_workspace->data();
    // Both lists get their full length before any cell is stored, so references to their elements
    // stay valid and quantityField() and priceField() can check an index against the size.
    for (int side = 0; side < 2; ++side)
        m_cells[side].assign(std::size_t(m_workspace->lineCount()), LineCells{});
    for (int i = 0; i < m_workspace->lineCount(); ++i) {
        const SplitInvoiceLine& line = data.items[std::size_t(i)];
        for (int side = 0; side < 2; ++side) {
            // A line has the same page and row on both sides, including lines that are not on the
            // split invoice. That fixed place is why a line can move between the invoices without
            // rows being added or removed.
            auto [table, r] = slotOf(side, i);
            table->setItem(r, 0, d::cell(QString::number(line.poLine), Qt::AlignCenter));
            QTableWidgetItem* product = d::cell(line.description.isEmpty() ? line.descriptionLine1 : line.description);
            product->setToolTip(product->text());
            table->setItem(r, 1, product);
            table->setItem(r, d::kExtendedColumn, d::cell(QString(), Qt::AlignRight | Qt::AlignVCenter));

            // Qty: the cell and its unit, the line's weight under them.
            const SplitInvoiceSide s = SplitInvoiceSide(side);
            const QString sideName = side == 0 ? QStringLiteral("active") : QStringLiteral("split");
            LineCells& cells = m_cells[side][std::size_t(i)];
            // The table shows every cell widget of a visible row, so a
            // placeholder hides what is inside its cells instead.
            QTableWidget* owner = table;
            // Wraps the content in an outer widget that the table may show as it likes, while
            // refreshRows() hides the inner box. The lambda captures owner because table comes
            // from a structured binding, which a lambda could not capture before C++20.
            const auto holder = [owner](QWidget* content) {
                auto* outer = new QWidget(owner);
                auto* outerLayout = new QVBoxLayout(outer);
                outerLayout->setContentsMargins(0, 0, 0, 0);
                outerLayout->addWidget(content);
                return outer;
            };
            // Created without a parent on purpose: holder() puts it into a layout, which gives it
            // one, and setCellWidget() then hands the outer widget to the table.
            cells.quantityBox = new QWidget;
            auto* qtyLayout = new QVBoxLayout(cells.quantityBox);
            qtyLayout->setContentsMargins(4, 3, 2, 2);
            qtyLayout->setSpacing(1);
            auto* qtyRow = new QHBoxLayout();
            qtyRow->setSpacing(3);
            cells.quantity = d::numberCell(sideName + QStringLiteral("Quantity%1").arg(i), 50, cells.quantityBox);
            qtyRow->addWidget(cells.quantity);
            if (!line.qtyType.trimmed().isEmpty())
                qtyRow->addWidget(d::unitLabel(line.qtyType.trimmed().toUpper(), cells.quantityBox));
            qtyRow->addStretch(1);
            qtyLayout->addLayout(qtyRow);
            cells.weight = new QLabel(cells.quantityBox);
            cells.weight->setObjectName(QStringLiteral("lineWeight"));
            cells.weight->setStyleSheet(QStringLiteral("font-size:10px;"));
            cells.weight->setProperty("muted", true);
            qtyLayout->addWidget(cells.weight);
            table->setCellWidget(r, d::kQuantityColumn, holder(cells.quantityBox));
            // Commits when the user presses Enter or leaves the cell, not at each key. A
            // half-typed "1" on the way to "12" therefore never moves goods between the invoices.
            // The cell is found again by side and line number.
            connect(cells.quantity, &QLineEdit::editingFinished, this, [this, s, i] { commitQuantity(s, i); });

            // $ / Unit: "$", the cell, "/ " and the pricing unit.
            cells.priceBox = new QWidget;
            auto* priceRow = new QHBoxLayout(cells.priceBox);
            priceRow->setContentsMargins(4, 0, 2, 0);
            priceRow->setSpacing(3);
            priceRow->addWidget(d::unitLabel(QStringLiteral("$"), cells.priceBox));
            cells.price = d::numberCell(sideName + QStringLiteral("Price%1").arg(i), 60, cells.priceBox);
            priceRow->addWidget(cells.price);
            if (!line.priceType.trimmed().isEmpty())
                priceRow->addWidget(d::unitLabel(QStringLiteral("/ ") + line.priceType.trimmed().toUpper(), cells.priceBox));
            priceRow->addStretch(1);
            table->setCellWidget(r, d::kPriceColumn, holder(cells.priceBox));
            connect(cells.price, &QLineEdit::editingFinished, this, [this, s, i] { commitPrice(s, i); });
        }
        auto [splitTable, splitRow] = slotOf(1, i);
        auto* lead = new QWidget(splitTable);
        auto* leadLayout = new QHBoxLayout(lead);
        leadLayout->setContentsMargins(2, 0, 0, 0);
        const auto roundButton = [lead, leadLayout](const QString& name, const QString& glyph, const QString& colour,
                                                    const QString& tip) {
            auto* b = new QToolButton(lead);
            b->setObjectName(name);
            b->setText(glyph);
            b->setToolTip(tip);
            b->setAccessibleName(tip);
            b->setCursor(Qt::PointingHandCursor);
            b->setFixedSize(20, 20);
            b->setStyleSheet(QStringLiteral("QToolButton{border:1px solid %1;border-radius:10px;color:%1;font-weight:700;"
                                            "background:#ffffff;}QToolButton:hover{background:#eef4fc;}")
                                 .arg(colour));
            leadLayout->addWidget(b);
            return b;
        };
        // Both buttons share the LN cell of the split table, and refreshRows() shows one of the
        // two at a time: "+" while the line is only on the active invoice, "×" once it is on the
        // split.
        QToolButton* add = roundButton(QStringLiteral("splitAddLineButton"), QStringLiteral("+"), QStringLiteral("#1f6fd1"),
                                       QStringLiteral("Split this line"));
        QToolButton* remove = roundButton(QStringLiteral("splitRemoveLineButton"), QStringLiteral("×"), QStringLiteral("#d93636"),
                                          QStringLiteral("Return this line to the original invoice"));
        leadLayout->addStretch(1);
        connect(add, &QToolButton::clicked, this, [this, i] { moveWholeLine(i, true); });
        connect(remove, &QToolButton::clicked, this, [this, i] { moveWholeLine(i, false); });
        m_addLineButtons[i] = add;
        m_removeLineButtons[i] = remove;
        splitTable->setCellWidget(splitRow, 0, lead);
        // The button takes the left of the cell, so on this side the line number moves from the
        // centre to the right edge, clear of it.
        splitTable->item(splitRow, 0)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    m_emailComplete->setOnPressed({});
    m_emailSplit->setOnPressed({});
    refresh();
    // Started last because the logo replaces widgets made above. The sheets are complete without
    // it and show the tenant's name until it arrives.
    loadLogo();
}

// Copies the workspace into the cells on both sides and writes nothing back. setText() does not
// count as finished editing, so a refresh cannot set off another commit.
void SplitInvoiceView::refreshRows()
{
    namespace d = split_invoice_screen_detail;
    const SplitInvoicePoData& data = m_workspace->data();
    // A cell with the focus keeps what is being typed; the others show the workspace.
    const auto show = [](QLineEdit* field, const QString& text, const QString& problem) {
        if (!field->hasFocus() && field->text() != text)
            field->setText(text);
        // Restyling is needed since the "invalid" rule in kSheetStyle is not applied again by
        // itself when the property changes. It is done only on a real change, because this runs
        // for each cell after each edit.
        if (field->property("invalid").toBool() != !problem.isEmpty() || field->toolTip() != problem) {
            field->setProperty("invalid", !problem.isEmpty());
            field->setToolTip(problem);
            field->style()->unpolish(field);
            field->style()->polish(field);
        }
    };
    for (SplitInvoiceSide side : {SplitInvoiceSide::Active, SplitInvoiceSide::Split}) {
        const int s = side == SplitInvoiceSide::Active ? 0 : 1;
        // A document lists just the lines it contains, so they are looked up by position in the
        // order; a null entry means the line is not on this side.
        std::vector<const SplitDocumentLine*> byIndex(std::size_t(m_workspace->lineCount()), nullptr);
        for (const SplitDocumentLine& line : m_workspace->document(side).lines)
            byIndex[std::size_t(line.index)] = &line;
        for (int i = 0; i < m_workspace->lineCount(); ++i) {
            const SplitDocumentLine* line = byIndex[std::size_t(i)];
            const SplitInvoiceLine& source = data.items[std::size_t(i)];
            LineCells& cells = m_cells[s][std::size_t(i)];
            auto [table, r] = slotOf(s, i);
            // On the split side a line not put there is a placeholder: its
            // add button over an invisible description that keeps the row's height.
            const bool shown = side == SplitInvoiceSide::Active || m_workspace->isOnSplit(i);
            if (side == SplitInvoiceSide::Split) {
                // Exactly one of the pair is visible, matching what moveWholeLine() can do with
                // the line at this moment.
                m_addLineButtons[i]->setVisible(!shown);
                m_removeLineButtons[i]->setVisible(shown);
                table->item(r, 0)->setText(shown ? QString::number(source.poLine) : QString());
                table->item(r, 1)->setForeground(shown ? QColor(0x1b, 0x1f, 0x24) : QColor(Qt::transparent));
            }
            cells.quantityBox->setVisible(shown);
            cells.priceBox->setVisible(shown);
            if (!shown) {
                table->item(r, d::kExtendedColumn)->setText(QString());
                continue;
            }
            show(cells.quantity, m_workspace->quantityText(side, i), m_workspace->quantityProblem(side, i));
            // The price is asked for without a side: an order line has one price, so one typed on
            // either invoice appears on both after the refresh.
            show(cells.price, m_workspace->priceText(i), m_workspace->priceProblem(i));
            const QString unit = source.lineWeightUnit.trimmed().isEmpty() ? QStringLiteral("LB") : source.lineWeightUnit.trimmed().toUpper();
            cells.weight->setText(line && !line->weight.isEmpty() ? line->weight + QLatin1Char(' ') + unit : QString());
            // Three cases. A listed line shows its amount, or a dash while it has none. A line
            // missing from the active document shows zero, since its whole quantity has gone to
            // the split. A line on the split side that its document does not list shows a dash.
            QString extended;
            if (line)
                extended = line->extended.isEmpty() ? QStringLiteral("—") : d::moneyText(line->extended);
            else
                extended = side == SplitInvoiceSide::Active ? d::money(0) : QStringLiteral("—");
            table->item(r, d::kExtendedColumn)->setText(extended);
        }
    }
}

// Stores a typed quantity in the workspace. editingFinished also arrives when a cell is merely
// left, so unchanged text has to be recognised here.
void SplitInvoiceView::commitQuantity(SplitInvoiceSide side, int index)
{
    if (!m_workspace || index < 0 || index >= m_workspace->lineCount())
        return;
    // A split cell left as its line goes back commits nothing.
    if (side == SplitInvoiceSide::Split && !m_workspace->isOnSplit(index))
        return;
    QString text = m_cells[side == SplitInvoiceSide::Active ? 0 : 1][std::size_t(index)].quantity->text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("0");
    // Nothing changed, so the cell is just put back in order and no tax request is started. If "0"
    // is stored and the user empties the cell, the text becomes "0", matches, and refreshRows()
    // writes it back. A quantity that has a problem is stored again even if unchanged.
    if (text == m_workspace->quantityText(side, index) && m_workspace->quantityProblem(side, index).isEmpty()) {
        refreshRows();
        return;
    }
    if (side == SplitInvoiceSide::Split)
        m_workspace->setSplitQuantity(index, text);
    else
        m_workspace->setActiveQuantity(index, text);
    refresh();
}

// Works like commitQuantity(), but an empty text is passed on as it is instead of becoming "0".
void SplitInvoiceView::commitPrice(SplitInvoiceSide side, int index)
{
    if (!m_workspace || index < 0 || index >= m_workspace->lineCount())
        return;
    if (side == SplitInvoiceSide::Split && !m_workspace->isOnSplit(index))
        return;
    // An emptied cell goes back to the order's price.
    const QString text = m_cells[side == SplitInvoiceSide::Active ? 0 : 1][std::size_t(index)].price->text().trimmed();
    if (text == m_workspace->priceText(index)) {
        refreshRows();
        return;
    }
    m_workspace->setTypedPrice(side, index, text);
    refresh();
}

void SplitInvoiceView::moveWholeLine(int index, bool onto)
{
    if (!m_workspace || index < 0 || index >= m_workspace->lineCount())
        return;
    // Moves the whole line at once, where commitQuantity() can set a part of it. The other
    // invoice's cells follow in refresh(), which repaints both sides.
    if (onto)
        m_workspace->moveLineToSplit(index);
    else
        m_workspace->removeLineFromSplit(index);
    refresh();
}

void SplitInvoiceView::syncScroll(int from)
{
    // The other document follows as far as its length allows.
    if (m_syncingScroll || !m_documentScroll[0] || !m_documentScroll[1])
        return;
    // Setting the other scrollbar makes it report a change, which calls this method again. Without
    // the flag a shorter document would pull the first one back: told to go to 900 but able to
    // reach just 850, it would send 850 in return.
    m_syncingScroll = true;
    m_documentScroll[1 - from]->verticalScrollBar()->setValue(m_documentScroll[from]->verticalScrollBar()->value());
    m_syncingScroll = false;
}

// Null when the index is out of range, and for any index before build() has filled the cells.
QLineEdit* SplitInvoiceView::quantityField(SplitInvoiceSide side, int index) const
{
    const auto& cells = m_cells[side == SplitInvoiceSide::Active ? 0 : 1];
    return index >= 0 && index < int(cells.size()) ? cells[std::size_t(index)].quantity : nullptr;
}

QLineEdit* SplitInvoiceView::priceField(SplitInvoiceSide side, int index) const
{
    const auto& cells = m_cells[side == SplitInvoiceSide::Active ? 0 : 1];
    return index >= 0 && index < int(cells.size()) ? cells[std::size_t(index)].price : nullptr;
}

QScrollArea* SplitInvoiceView::documentScroll(SplitInvoiceSide side) const
{
    return m_documentScroll[side == SplitInvoiceSide::Active ? 0 : 1];
}

QLabel* SplitInvoiceView::logoLabel(SplitInvoiceSide side) const
{
    return m_logo[side == SplitInvoiceSide::Active ? 0 : 1];
}

QLabel* SplitInvoiceView::wordmarkLabel(SplitInvoiceSide side) const
{
    return m_wordmark[side == SplitInvoiceSide::Active ? 0 : 1];
}

// Emits logoSettled() when there is no logo address, when loading fails and when it succeeds, so a
// listener can wait for it in each case. The one exception is a view closed in the meantime.
void SplitInvoiceView::loadLogo()
{
    const std::optional<QUrl> url = invoiceLogoUrl(m_container.read(clientConfigProvider).state());
    if (!url) {
        emit logoSettled();
        return;
    }
    QPointer<SplitInvoiceView> self(this);
    const QString address = url->toString();
    launch(QStringLiteral("[ADMIN] invoice logo"), [self, address]() -> QCoro::Task<void> {
        // Any failure keeps the wordmark.
        const QImage image = co_await loadPublicAdminImage(address, 8 * 1024 * 1024);
        if (!self)
            co_return;
        // An image without width or height is dropped, since LogoLabel and logoPixmap() divide by
        // these values.
        if (!image.isNull() && image.width() > 0 && image.height() > 0) {
            self->m_logoImage = image;
            self->showLogo();
        }
        emit self->logoSettled();
    });
}

// Runs after the image has loaded and on each resize. A window 1920 wide gets the limit of 270 and
// one of 2560 gets 379.7; while the limit stays the same there is nothing to do, as LogoLabel
// adapts to smaller widths by itself.
void SplitInvoiceView::showLogo()
{
    namespace d = split_invoice_screen_detail;
    if (m_logoImage.isNull())
        return;
    const double maxWidth = UiScale::viewportWidthOf(this) > 1920.5 ? d::kLogoMaxWidthWide : d::kLogoMaxWidth;
    if (maxWidth == m_logoMaxWidth)
        return;
    m_logoMaxWidth = maxWidth;
    for (int s = 0; s < 2; ++s) {
        if (!m_logo[s])
            continue;
        // The cast holds because buildSheet() stores a LogoLabel, and nothing else, in these
        // entries. The logo is given its image before it is shown and the wordmark hidden.
        static_cast<d::LogoLabel*>(m_logo[s])->setLogo(m_logoImage, maxWidth);
        m_logo[s]->show();
        m_wordmark[s]->hide();
    }
}

QToolButton* SplitInvoiceView::addLineButton(int index) const
{
    const auto it = m_addLineButtons.find(index);
    return it == m_addLineButtons.end() ? nullptr : it->second;
}

QToolButton* SplitInvoiceView::removeLineButton(int index) const
{
    const auto it = m_removeLineButtons.find(index);
    return it == m_removeLineButtons.end() ? nullptr : it->second;
}

std::pair<QTableWidget*, int> SplitInvoiceView::slotOf(int side, int index) const
{
    const auto& [page, row] = m_slots[std::size_t(index)];
    return {m_pageTables[side][std::size_t(page)], row};
}

int SplitInvoiceView::pageCount() const
{
    return int(m_pageTables[0].size());
}

QTableWidget* SplitInvoiceView::pageTable(SplitInvoiceSide side, int page) const
{
    const auto& tables = m_pageTables[side == SplitInvoiceSide::Active ? 0 : 1];
    return page >= 0 && page < int(tables.size()) ? tables[std::size_t(page)] : nullptr;
}

// Words take the place of the amount while a request is open or after it failed, so an old tax
// figure is not mistaken for the current one.
QString SplitInvoiceView::taxText(SplitInvoiceSide side) const
{
    if (!m_workspace)
        return {};
    const SplitDocument& doc = m_workspace->document(side);
    switch (doc.taxStatus) {
    case SplitTaxStatus::Pending: return QStringLiteral("Recalculating…");
    case SplitTaxStatus::Failed: return QStringLiteral("Could not calculate");
    case SplitTaxStatus::Ready: break;
    }
    return split_invoice_screen_detail::money(doc.salesTaxCents);
}

QString SplitInvoiceView::totalText(SplitInvoiceSide side) const
{
    if (!m_workspace)
        return {};
    const SplitDocument& doc = m_workspace->document(side);
    // The total waits for the tax: until that is settled a dash is shown rather than a sum that
    // would change a moment later.
    if (doc.taxStatus != SplitTaxStatus::Ready)
        return QStringLiteral("—");
    return split_invoice_screen_detail::money(doc.totalCents);
}

QString SplitInvoiceView::amountDueText(SplitInvoiceSide side) const
{
    if (!m_workspace)
        return {};
    // The active side's due date in long form, else the details' text as it is.
    QString due;
    if (side == SplitInvoiceSide::Active) {
        const auto date = parseInvoiceDate(m_workspace->data().invoiceDetails.paymentDueDate);
        due = date ? invoiceLongDate(*date) : m_workspace->data().details.paymentDueDate;
    } else {
        const auto date = parseInvoiceDate(m_workspace->splitHeader().paymentDueDate);
        due = date ? invoiceLongDate(*date) : m_workspace->splitHeader().paymentDueDate;
    }
    // With a total of 125000 cents the figure is formatted from 1250.00. While the tax is open it
    // is a dash, but the due date is still shown; with no due date the text ends after the figure.
    const SplitDocument& doc = m_workspace->document(side);
    QString text = QStringLiteral("$ ") +
                   (doc.taxStatus == SplitTaxStatus::Ready ? formatGrouped(double(doc.totalCents) / 100.0, 2) : QStringLiteral("—"));
    if (!due.trimmed().isEmpty())
        text += QStringLiteral(" due ") + due.trimmed();
    return text;
}

// Entry 2 of an adjustment row is the input field, after the name and the "$", as buildSheet()
// stored them; the cast relies on that order.
QLineEdit* SplitInvoiceView::adjustmentField(SplitInvoiceSide side, SplitAdjustmentKind kind) const
{
    QWidget* w = m_adjustRows[side == SplitInvoiceSide::Active ? 0 : 1][int(kind)][2];
    return static_cast<QLineEdit*>(w);
}

AdminDialogButton* SplitInvoiceView::adjustmentButton(SplitInvoiceSide side, SplitAdjustmentKind kind) const
{
    return m_adjustButtons[side == SplitInvoiceSide::Active ? 0 : 1][int(kind)];
}

// Adds the adjustment if the side has none and removes it otherwise. An adjustment that is present
// but still blank differs from one that is absent: the first is an empty string, the second no
// value at all.
void SplitInvoiceView::toggleAdjustment(SplitInvoiceSide side, int kind)
{
    if (!m_workspace)
        return;
    const SplitAdjustmentKind k = SplitAdjustmentKind(kind);
    const SplitInvoiceAdjustments& now = m_workspace->adjustments(side);
    const std::optional<QString>& current = k == SplitAdjustmentKind::Credit       ? now.credit
                                            : k == SplitAdjustmentKind::RestockFee ? now.restockFee
                                                                                    : now.freightFee;
    // Has to be read before setAdjustment(), because current refers to the workspace's own value
    // and changes with that call.
    const bool adding = !current.has_value();
    m_workspace->setAdjustment(side, k, adding ? std::optional<QString>(QString()) : std::nullopt);
    auto& row = m_adjustRows[side == SplitInvoiceSide::Active ? 0 : 1][kind];
    auto* field = static_cast<QLineEdit*>(row[2]);
    // Clears the text both ways, so an adjustment that is removed and added again starts empty,
    // like the value stored for it.
    field->clear();
    for (QWidget* w : row)
        w->setVisible(adding);
    refresh();
    if (adding)
        field->setFocus(Qt::OtherFocusReason);
}

void SplitInvoiceView::pickSplitDate(bool invoiceDate, const QDate& date)
{
    if (!m_workspace || !date.isValid())
        return;
    // The workspace gets dates as text: 5 June 2024 is stored as "6/5/2024", while the picker
    // shows it as "06/05/24".
    const QString text = date.toString(QStringLiteral("M/d/yyyy"));
    if (invoiceDate)
        m_workspace->setSplitInvoiceDate(text);
    else
        m_workspace->setSplitDueDate(text);
    // Both pickers are set from the workspace, not just the one used, so a change it makes to the
    // other date shows up too.
    m_splitDate->setValue(parseInvoiceDate(m_workspace->splitHeader().invoiceDate));
    m_splitDue->setValue(parseInvoiceDate(m_workspace->splitHeader().paymentDueDate));
    refresh();
}

// Updates totals, banners, buttons and the problem line, but not the line cells. It is separate
// from refresh() because runTax() and send() need it without starting another tax request.
void SplitInvoiceView::refreshTotals()
{
    namespace d = split_invoice_screen_detail;
    const SplitInvoiceTotals& details = m_workspace->data().details;
    for (SplitInvoiceSide side : {SplitInvoiceSide::Active, SplitInvoiceSide::Split}) {
        const int s = side == SplitInvoiceSide::Active ? 0 : 1;
        const SplitDocument& doc = m_workspace->document(side);
        m_materialBar[s]->setText(QStringLiteral("Material Total:   ") + d::money(doc.materialCents));
        // An exempt order shows zero whatever the tax status says; scheduleTax() sends no request
        // for it.
        m_taxValue[s]->setText(details.isSalesTaxExempt ? d::money(0) : taxText(side));
        m_taxValue[s]->setStyleSheet(doc.taxStatus == SplitTaxStatus::Failed ? QStringLiteral("color:#d93636;") : QString());
        if (m_depositValue[s])
            m_depositValue[s]->setText(d::money(doc.depositCents));
        m_totalValue[s]->setText(totalText(side));
        m_taxError[s]->setText(doc.taxStatus == SplitTaxStatus::Failed ? doc.taxError : QString());
        m_taxError[s]->setVisible(doc.taxStatus == SplitTaxStatus::Failed);
        m_banner[s]->setText(amountDueText(side));
    }
    QPointer<SplitInvoiceView> self(this);
    // An empty text means that this kind of send is allowed. The two modes are judged apart, so
    // one button can be usable while the other explains what is missing.
    const QString splitProblem = m_workspace->sendProblem(SplitInvoiceSendMode::Split);
    const QString completeProblem = m_workspace->sendProblem(SplitInvoiceSendMode::Complete);
    // The action is replaced on each refresh: a real one when nothing blocks the send, else an
    // empty one. m_saving takes it from both buttons while a save is running.
    m_emailSplit->setOnPressed(splitProblem.isEmpty() && !m_saving ? std::function<void()>([self] {
        if (self)
            launchDetached(QStringLiteral("[ADMIN] split invoice save"), self->send(SplitInvoiceSendMode::Split));
    })
                                                                    : std::function<void()>());
    m_emailSplit->setToolTip(splitProblem.isEmpty() ? m_emailSplit->property("purpose").toString() : splitProblem);
    // Compared with the split button there is one more condition: something must have been edited,
    // since this mode overwrites the original invoice.
    m_emailComplete->setOnPressed(completeProblem.isEmpty() && !m_saving && m_workspace->isDirty()
                                      ? std::function<void()>([self] {
                                            if (self)
                                                launchDetached(QStringLiteral("[ADMIN] invoice complete"),
                                                               self->send(SplitInvoiceSendMode::Complete));
                                        })
                                      : std::function<void()>());
    m_emailComplete->setToolTip(completeProblem.isEmpty() ? m_emailComplete->property("purpose").toString() : completeProblem);
    // Once a line is on the split invoice, or a quantity is wrong, say what still stops the split.
    bool splitting = m_workspace->hasSplitLines();
    for (int i = 0; i < m_workspace->lineCount() && !splitting; ++i)
        splitting = m_workspace->isOnSplit(i) || !m_workspace->quantityProblem(i).isEmpty();
    m_problem->setText(splitting ? splitProblem : QString());
    // The label is a single line that may be narrower than its text, so the full text is also in
    // the tooltip.
    m_problem->setToolTip(m_problem->text());
    m_problem->setVisible(!m_problem->text().isEmpty());
}

// Every edit ends here. The screen is brought up to date first with what the workspace knows, and
// the tax follows later by itself. Do not call this when a tax answer arrives: it would schedule
// the next request, and that answer the next one, without end.
void SplitInvoiceView::refresh()
{
    refreshRows();
    refreshTotals();
    scheduleTax();
}

void SplitInvoiceView::scheduleTax()
{
    if (m_workspace->data().details.isSalesTaxExempt)
        return;
    m_taxTimer->start();
}

// Asks for the tax of both invoices at once, one request each. They finish independently, so
// taxSettled() is emitted once per side, in either order.
void SplitInvoiceView::runTax()
{
    if (!m_workspace)
        return;
    QPointer<SplitInvoiceView> self(this);
    SplitInvoiceService* service = &m_service;
    // The number of the workspace state these amounts belong to. It goes back to the workspace
    // with the answer, which may arrive after further edits, so that it can be matched to the
    // state it was worked out for.
    const int revision = m_workspace->revision();
    const SplitInvoicePoData& data = m_workspace->data();
    for (SplitInvoiceSide side : {SplitInvoiceSide::Active, SplitInvoiceSide::Split}) {
        const qint64 material = m_workspace->taxBasisCents(side);
        const QStringList cart = m_workspace->taxCartExtendeds(side);
        const QString po = data.invoiceDetails.buyerPoNumber;
        const QString buyer = data.details.buyerId;
        const SplitInvoiceAddress shipping = data.shippingDetails;
        // The figures are captured by value: the view and its workspace may be gone or changed
        // while the request runs, and references into them would not hold.
        launch(QStringLiteral("[ADMIN] split sales tax"),
               [self, service, side, revision, cart, material, po, buyer, shipping]() -> QCoro::Task<void> {
                   const SplitInvoiceService::SalesTaxOutcome tax =
                       co_await service->trySalesTax(po, buyer, revision, cart, material, shipping);
                   if (!self || !self->m_workspace)
                       co_return;
                   // A missing amount means failure, and the error text is kept with the side. It
                   // stays on show until a later run replaces it, as nothing here tries again by
                   // itself.
                   if (tax.cents)
                       self->m_workspace->applySalesTax(side, revision, *tax.cents);
                   else
                       self->m_workspace->failSalesTax(side, revision, tax.error);
                   self->refreshTotals();
                   emit self->taxSettled();
               });
    }
}

// The save flow of both e-mail buttons: take the guard, confirm, save, report, leave. The view can
// close at each wait, so self is tested after each before a member is used.
QCoro::Task<void> SplitInvoiceView::send(SplitInvoiceSendMode mode)
{
    const QString action = mode == SplitInvoiceSendMode::Split ? QStringLiteral("split-save") : QStringLiteral("complete-save");
    const QString po = m_row.buyerPoNumber;
    // tryStart() stands last so that the guard is taken only when nothing else stops the send.
    // From here on each way out has to call finish(), or the same action on this order would stay
    // blocked.
    if (!m_workspace || !m_workspace->sendProblem(mode).isEmpty() || !m_guard.tryStart(action, po))
        co_return;
    QPointer<SplitInvoiceView> self(this);
    // Held as plain pointers so that they can still be reached after a wait when the view, and its
    // members with it, no longer exists.
    InvoicingActionGuard* guard = &m_guard;
    SplitInvoiceService* service = &m_service;
    bool confirmed = false;
    try {
        confirmed = co_await confirmInvoiceEmail(
            this, *service, mode == SplitInvoiceSendMode::Split ? InvoiceEmailKind::SplitInvoice : InvoiceEmailKind::InvoiceComplete,
            m_row.sendInvoiceTo);
    } catch (...) {
        // If the dialog cannot be shown, for instance because reading the recipients failed, it
        // counts as "No": nothing is saved.
        confirmed = false;
    }
    // The workspace is checked once more because it may have changed while the dialog was open.
    if (!confirmed || !self || !self->m_workspace || !self->m_workspace->sendProblem(mode).isEmpty()) {
        guard->finish(action, po);
        co_return;
    }
    // Taken after the confirmation and not before, so that it holds the lines as they are now.
    // Later edits do not reach the request under way.
    const SplitInvoiceSaveRequest request = m_workspace->saveRequest(mode);
    m_saving = true;
    refreshTotals();
    AdminActionResult result;
    try {
        const QString message = co_await service->saveSplit(request);
        result = {true, QStringLiteral("Split Invoice Saved"), message};
    } catch (const InvoicingApiError& e) {
        result = {false, QStringLiteral("Could Not Save Split"), e.message()};
    } catch (...) {
        result = {false, QStringLiteral("Could Not Save Split"),
                  QStringLiteral("Could not save the split for %1. %2").arg(po, adminFailureMessage(std::current_exception()))};
    }
    // Released before self is tested, so a view closed during the save does not leave the order
    // blocked.
    guard->finish(action, po);
    if (!self)
        co_return;
    m_saving = false;
    refreshTotals();
    // A failed save ends after its message: the view stays open with the user's edits, and the
    // buttons have been given their actions again by refreshTotals().
    co_await showAdminMessage(this, result);
    if (!self || !result.ok)
        co_return;
    // Signalled before the target is cleared, as clearing it makes the page leave this view.
    emit saved();
    m_target.clear();
}

// Builds and opens the dialog, then returns while it is still on screen. The labels and the button
// actions copy what they need, so the entries may go away afterwards; deleting the card is left to
// the caller.
AdminDialogCard* openSplitInvoiceHistory(QWidget* context, const std::vector<SplitInvoiceHistoryEntry>& entries)
{
    auto* card = new AdminDialogCard(context, 620, QStringLiteral("Invoice History"));
    card->setObjectName(QStringLiteral("splitInvoiceHistoryDialog"));
    const AppTokens& t = AppTokens::dark();
    QWidget* body = card->card();
    if (entries.empty()) {
        auto* none = new QLabel(QStringLiteral("No data found"), body);
        none->setStyleSheet(QStringLiteral("color:%1;").arg(t.textMuted.name()));
        card->body()->addWidget(none);
    } else {
        auto* grid = new QGridLayout();
        const QStringList heads{QStringLiteral("File Name"), QStringLiteral("File Type"), QStringLiteral("Sent Date")};
        for (int c = 0; c < heads.size(); ++c) {
            auto* h = new QLabel(heads[c], body);
            h->setStyleSheet(QStringLiteral("color:%1;font-weight:700;").arg(t.textMuted.name()));
            grid->addWidget(h, 0, c);
        }
        // Row 0 holds the headings. The button goes into a fourth column, which has none.
        int r = 1;
        for (const SplitInvoiceHistoryEntry& entry : entries) {
            auto* name = new QLabel(entry.fileName, body);
            name->setToolTip(entry.fileName);
            name->setStyleSheet(QStringLiteral("color:%1;").arg(t.textPrimary.name()));
            grid->addWidget(name, r, 0);
            grid->addWidget(new QLabel(entry.fileType, body), r, 1);
            grid->addWidget(new QLabel(entry.sentDate, body), r, 2);
            const QUrl url(entry.fileUrl.trimmed());
            // The button opens an address only if the entry has one and isAllowedDocumentUrl()
            // accepts it. Otherwise it gets an empty action and a tooltip that says so, and the
            // entry is still listed.
            const bool openable = !entry.fileUrl.trimmed().isEmpty() && isAllowedDocumentUrl(url);
            auto* download = new AdminRowActionButton(
                QStringLiteral("Download"), openable ? std::function<void()>([url] { QDesktopServices::openUrl(url); }) : std::function<void()>(),
                openable ? QStringLiteral("Open the invoice PDF") : QStringLiteral("No file stored for this send"), body);
            grid->addWidget(download, r, 3);
            ++r;
        }
        grid->setColumnStretch(0, 1);
        card->body()->addLayout(grid);
    }
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    QPointer<AdminDialogCard> guard(card);
    row->addWidget(new AdminDialogButton(QStringLiteral("Ok"), true, [guard] {
        if (guard)
            guard->answerWith(0);
    }, body));
    card->body()->addLayout(row);
    card->open();
    return card;
}

void SplitInvoiceView::openHistory()
{
    if (!m_workspace)
        return;
    AdminDialogCard* card = openSplitInvoiceHistory(this, m_workspace->data().invoiceHistory);
    // The dialog is not waited for, so it deletes itself once finished. deleteLater() puts that
    // off until the event loop runs again, after the handler that closed it has returned.
    connect(card, &QDialog::finished, card, &QObject::deleteLater);
}

} // namespace ferrolyn
