/*
 * Builds the columns of a payment form: payee columns with money rows and entry fields, and an
 * ad-hoc column whose payee comes from a searchable picker. Free helper functions make the rows,
 * fields and headers, and the column classes stack them and keep pointers to the parts that change
 * later. The caller pushes state in through setters for rows, bank details, balance, block, lock
 * and busy; in the payee column the setters that affect sending end in refreshButton, which
 * decides afresh whether a payment may go out. User input leaves through signals in the payee
 * column and through a callback in the picker. Flags mark text set by code so that it is not
 * reported as typing.
 */
#include "ui/desktop/admin/payments/make_a_payment_columns.h"

#include "core/theme/app_tokens.h"
#include "features/admin/frame/admin_format.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_input_formatters.h"
#include "ui/desktop/admin/payments/admin_payments_widgets.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace ferrolyn {

namespace make_a_payment_columns_detail {

// Shared by field, money and blank rows, so that columns standing side by side line up. Two blank
// rows take 96 px, the same as a routing and an account row.
constexpr int kRowHeight = 48;
constexpr int kTaxAreaHeight = 95;
const QColor kAdhocGrey(0x9E, 0x9E, 0x9E);

// Takes the colour by value, so the caller's accent keeps its own alpha.
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return c;
}

// Makes the controller, focus handle and input of a single-line field and hands them all to
// `parent`. The returned struct just carries the pointers, so it can be copied into a column's
// member.
MakeAPaymentField lineField(const QString& hint, QWidget* parent, KeyboardKind keyboard = KeyboardKind::Text,
                            InputFormatters formatters = {})
{
    MakeAPaymentField f;
    f.text = new TextController(parent);
    f.focus = new FocusHandle(parent);
    FormInputOptions options;
    // An empty hint leaves the option at its default instead of setting an empty placeholder.
    if (!hint.isEmpty())
        options.hint = hint;
    options.height = 34;
    options.keyboardType = keyboard;
    options.inputFormatters = std::move(formatters);
    f.input = new FormInputField(f.text, f.focus, options, parent);
    return f;
}

// The multi-line internal note, kept in step with its text controller.
MakeAPaymentField noteField(QWidget* parent)
{
    // The field returned here has a text controller and a note box but no input is set. That is
    // why code that locks a column treats the note apart from the line fields.
    const AppTokens& t = AppTokens::dark();
    MakeAPaymentField f;
    f.text = new TextController(parent);
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QStringLiteral("paymentNote"));
    box->setPlaceholderText(QStringLiteral("Enter Internal Note (optional)"));
    box->setFixedHeight(80);
    box->setStyleSheet(QStringLiteral("QPlainTextEdit{color:%1;background:transparent;border:1px solid %2;border-radius:10px;"
                                      "padding:6px 10px;font-size:12px;}")
                           .arg(t.textPrimary.name(), t.border.name()));
    // The lambdas capture the controller pointer itself, because `f` is a local that is gone once
    // the function returns.
    TextController* text = f.text;
    // The two connections feed each other, and the comparison in each stops the echo. Typing "a"
    // sets the controller to "a"; its signal then finds the box already at "a" and does nothing.
    // Without the test, setPlainText would run on each keystroke and reset the cursor and undo
    // history.
    QObject::connect(box, &QPlainTextEdit::textChanged, text, [box, text] {
        if (text->text() != box->toPlainText())
            text->setText(box->toPlainText());
    });
    QObject::connect(text, &TextController::valueChanged, box, [box, text] {
        if (box->toPlainText() != text->text())
            box->setPlainText(text->text());
    });
    f.note = box;
    return f;
}

// Label and field side by side, each half of the width, 48 px high.
QWidget* fieldRow(const QString& label, QWidget* field, QWidget* parent, const QColor& accent, bool highlighted)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("paymentFieldRow"));
    row->setProperty("rowLabel", label);
    row->setFixedHeight(kRowHeight);
    if (highlighted) {
        // A plain widget paints its palette's Window colour only with auto-fill on, so the tint
        // needs both this flag and the palette below.
        row->setAutoFillBackground(true);
        QPalette pal = row->palette();
        pal.setColor(QPalette::Window, withAlpha(accent, 0.14));
        row->setPalette(pal);
    }
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(12, 0, 12, 0);
    // A long label wraps rather than squeezing the field below its text.
    auto* text = new AdminTextLabel(label, adminBodyStyle().withSize(13).withWeight(700), row);
    text->setWordWrap(true);
    h->addWidget(text, 1);
    // Adding the field to the layout also moves it under `row`; the parent it was built with held
    // it only until now.
    h->addWidget(field, 1);
    return row;
}

QWidget* fullWidthRow(QWidget* field, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setFixedHeight(kRowHeight);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(12, 0, 12, 0);
    h->addWidget(field);
    return row;
}

// The descriptor across the row, then the note box.
void addDescriptorAndNote(MakeAPaymentField& descriptor, MakeAPaymentField& note, QWidget* parent, QVBoxLayout* layout)
{
    // Both references are overwritten with new fields, so signals of the descriptor or note can be
    // connected only after this call.
    descriptor = lineField(QStringLiteral("Bank Statement Descriptor"), parent);
    layout->addWidget(fullWidthRow(descriptor.input, parent));
    note = noteField(parent);
    auto* row = new QWidget(parent);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(12, 6, 12, 6);
    box->addWidget(note.note);
    layout->addWidget(row);
}

// "$" [amount] "USD".
QWidget* amountBox(const MakeAPaymentField& amount, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    h->addWidget(new AdminTextLabel(QStringLiteral("$"), adminCaptionStyle().withSize(13), box));
    // The input was created under the column, and moves into the box so that it sits between the
    // two captions.
    amount.input->setParent(box);
    // Wide enough for the "0.00" hint and a few more digits.
    amount.input->setMinimumWidth(amount.input->fontMetrics().horizontalAdvance(QStringLiteral("000.00")) + 16);
    h->addWidget(amount.input, 1);
    h->addWidget(new AdminTextLabel(QStringLiteral("USD"), adminCaptionStyle().withSize(12), box));
    return box;
}

AdminTextLabel* header(const QString& title, const QColor& colour, QWidget* parent)
{
    auto* band = new AdminTextLabel(title, adminBodyStyle().withSize(13).withWeight(500).withColor(Qt::white), parent);
    band->setObjectName(QStringLiteral("paymentColumnHeader"));
    band->setAlignment(Qt::AlignCenter);
    band->setWordWrap(true);
    // A minimum rather than a set height, so a title that wraps onto more lines can make the band
    // taller.
    band->setMinimumHeight(55);
    band->setAutoFillBackground(true);
    QPalette pal = band->palette();
    pal.setColor(QPalette::Window, colour);
    band->setPalette(pal);
    band->setContentsMargins(12, 8, 12, 8);
    return band;
}

AdminDialogButton* submitButton(QWidget* parent)
{
    // Starts without an action. In a payee column refreshButton supplies one when the form may be
    // sent.
    auto* button = new AdminDialogButton(QStringLiteral("Submit Payment"), true, nullptr, parent);
    button->setObjectName(QStringLiteral("payeeSubmit"));
    button->setFixedSize(140, 40);
    return button;
}

// Has its own object name, so rowValue, which looks for "payeeRow", passes over these spacers.
QWidget* blankRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("paymentBlankRow"));
    row->setFixedHeight(kRowHeight);
    return row;
}

// The object names and the "rowLabel" property set here are what rowValue searches by; change them
// in both places together.
QWidget* moneyRowWidget(const MakeAPaymentMoneyRow& r, const QColor& accent, QWidget* parent)
{
    const AppTokens& t = AppTokens::dark();
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("payeeRow"));
    line->setProperty("rowLabel", r.label);
    line->setFixedHeight(kRowHeight);
    // HexArgb keeps the alpha in the colour text; the plain name would drop it and give a solid
    // band. The selector names this frame, so the borders do not spread to the labels inside it.
    QString sheet = QStringLiteral("QFrame#payeeRow{background:%1;").arg(r.striped ? withAlpha(accent, 0.14).name(QColor::HexArgb)
                                                                                 : QStringLiteral("transparent"));
    if (r.bordered)
        sheet += QStringLiteral("border-top:1px solid %1;border-bottom:1px solid %1;")
                     .arg(withAlpha(accent, 0.6).name(QColor::HexArgb));
    line->setStyleSheet(sheet + QLatin1Char('}'));
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(12, 0, 12, 0);
    h->addWidget(new AdminTextLabel(r.label, adminBodyStyle().withSize(13).withWeight(700), line));
    h->addStretch(1);
    auto* v = new AdminTextLabel(r.value, adminBodyStyle().withSize(13).withColor(r.negative ? t.danger : t.textPrimary), line);
    v->setObjectName(QStringLiteral("payeeRowValue"));
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(v);
    return line;
}

// takeAt returns null once the layout is empty, which ends the loop. A layout item does not own
// its widget, so both are deleted. The widget goes at once rather than through deleteLater, so a
// lookup right after a refill cannot find an old row.
void clearLayout(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QString optionFirstLine(const MakeAPaymentAdhocSeller& p)
{
    if (p.sellerName && !p.sellerName->isEmpty())
        return *p.sellerName + QStringLiteral(" (") + p.companyName + QLatin1Char(')');
    return p.companyName;
}

// A missing number and an empty one both show as "-", so the line keeps its shape whatever is
// known about the seller.
QString optionSecondLine(const MakeAPaymentAdhocSeller& p)
{
    const auto orDash = [](const std::optional<QString>& v) { return v && !v->isEmpty() ? *v : QStringLiteral("-"); };
    return QStringLiteral("Account #: ") + orDash(p.accountNumber) + QStringLiteral("  \u00b7  Routing #: ") +
           orDash(p.routingNumber);
}

} // namespace make_a_payment_columns_detail

namespace d = make_a_payment_columns_detail;

// A missing value gives "-" and is not negative, which keeps "unknown" apart from a real zero.
MakeAPaymentMoneyRow makeAPaymentMoneyRow(const QString& label, std::optional<double> value, bool striped, bool bordered)
{
    MakeAPaymentMoneyRow row{label, QStringLiteral("-"), false, striped, bordered};
    if (value) {
        row.value = QStringLiteral("$ ") + formatAdminMoney(QString::number(*value, 'f', 10));
        row.negative = *value < 0;
    }
    return row;
}

// Only a missing value becomes "-"; a value that is present but empty stays empty. The row is
// neither negative, striped nor bordered unless the struct's defaults say so.
MakeAPaymentMoneyRow makeAPaymentTextRow(const QString& label, const std::optional<QString>& value)
{
    return MakeAPaymentMoneyRow{label, value ? *value : QStringLiteral("-")};
}

// Reads extras → "imgix" → "base_url" and gives no URL as soon as one step is missing or has the
// wrong type, so a client without this setting simply has no picture.
std::optional<QUrl> makeAPaymentTaxArtUrl(const ClientConfig& client)
{
    const Json& extras = client.extras;
    if (!extras.is_object())
        return std::nullopt;
    const auto cdn = extras.find("imgix");
    if (cdn == extras.end() || !cdn->is_object())
        return std::nullopt;
    // The order of the tests matters: get_ref throws on a value that is not a string, so is_string
    // has to come before the check for empty text.
    const auto base = cdn->find("base_url");
    if (base == cdn->end() || !base->is_string() || base->get_ref<const std::string&>().empty())
        return std::nullopt;
    // Trailing slashes are cut because the path appended below brings its own; a base ending in
    // two slashes loses both.
    QString root = fromStd(base->get<std::string>());
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    const QUrl url(root + QStringLiteral("/img/uncle-tax-sam.png?q=10&auto=format&flip=h"));
    // A base without a scheme can still parse as a valid relative URL, so the host is tested as
    // well.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// ---- rows section ----

void MakeAPaymentRowsSection::setPicture(const QImage& image)
{
    // A null image is accepted and takes the picture away again, since paintEvent then stops
    // early.
    m_picture = image;
    update();
}

void MakeAPaymentRowsSection::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_picture.isNull())
        return;
    // Full width, the top 70 % of the height, covering that box.
    const QRect box(0, 0, width(), int(height() * 0.7));
    // Scales the picture until it covers the box in both directions. A 200x100 picture in a
    // 400x350 box becomes 700x350, and with its centre on the box's centre it spills over by about
    // 150 px on the left and right.
    const QSize scaled = m_picture.size().scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRect source(QPoint(0, 0), m_picture.size());
    QPainter p(this);
    // Cuts off what the covering scale pushes outside the box; without it the picture would reach
    // down into the lower part of the section. Child widgets paint after this, so rows and fields
    // lie on top of the picture.
    p.setClipRect(box);
    p.setOpacity(0.4);
    p.drawImage(QRect(box.center() - QPoint(scaled.width() / 2, scaled.height() / 2), scaled), m_picture, source);
}

// ---- payee column ----

MakeAPaymentPayeeColumn::MakeAPaymentPayeeColumn(Look look, QWidget* parent) : QWidget(parent), m_look(std::move(look))
{
    const AppTokens& t = AppTokens::dark();
    // The style sheet below selects by this same name, so the two must change together, and the
    // method text has to be usable inside a style sheet selector.
    setObjectName(QStringLiteral("payeeColumn_") + m_look.method);
    // A QWidget subclass does not draw a style sheet background by itself; this attribute turns it
    // on.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#payeeColumn_%1{background:%2;border:1px solid %3;border-radius:12px;}")
                      .arg(m_look.method, t.surface.name(), t.border.name()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(0);
    m_title = d::header(m_look.title, m_look.accent, this);
    layout->addWidget(m_title);

    m_section = new MakeAPaymentRowsSection(this);
    auto* section = new QVBoxLayout(m_section);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(0);
    // Blocked-payee banner.
    m_banner = new QFrame(m_section);
    m_banner->setObjectName(QStringLiteral("payeeBlocked"));
    m_banner->setStyleSheet(QStringLiteral("QFrame#payeeBlocked{background:%1;border:1px solid %2;border-radius:8px;}")
                                .arg(d::withAlpha(t.warning, 0.12).name(QColor::HexArgb), t.warning.name()));
    auto* banner = new QVBoxLayout(m_banner);
    banner->setContentsMargins(10, 8, 10, 8);
    m_bannerText = new AdminTextLabel(QString(), adminBodyStyle().withSize(12).withColor(t.warning), m_banner);
    m_bannerText->setObjectName(QStringLiteral("payeeBlockedText"));
    m_bannerText->setWordWrap(true);
    banner->addWidget(m_bannerText);
    // "Yes" just emits the signal. The column stays blocked until the owner answers with
    // setBlocked and no message.
    m_bannerYes = new AdminDialogButton(QStringLiteral("Yes"), true, [this] { emit overlayConfirmed(); }, m_banner);
    m_bannerYes->setObjectName(QStringLiteral("payeeBlockedYes"));
    banner->addWidget(m_bannerYes, 0, Qt::AlignLeft);
    m_banner->hide();
    section->addWidget(m_banner);
    auto* rowsBox = new QWidget(m_section);
    m_rows = new QVBoxLayout(rowsBox);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    section->addWidget(rowsBox);
    if (m_look.showTaxArt) {
        m_taxArea = new QWidget(m_section);
        m_taxArea->setObjectName(QStringLiteral("taxArtArea"));
        // The area keeps its height whether or not "No Taxes Due" is shown, so the fields below do
        // not jump.
        m_taxArea->setFixedHeight(d::kTaxAreaHeight);
        auto* tax = new QVBoxLayout(m_taxArea);
        m_noTaxes = new AdminTextLabel(QStringLiteral("No Taxes Due"), adminBodyStyle().withSize(16).withWeight(700).withColor(t.danger),
                                       m_taxArea);
        m_noTaxes->setAlignment(Qt::AlignCenter);
        m_noTaxes->hide();
        tax->addWidget(m_noTaxes);
        section->addWidget(m_taxArea);
    }
    amount = d::lineField(QStringLiteral("0.00"), m_section, KeyboardKind::Decimal);
    // Also records the label for fieldLabels, which therefore lists the amount and invoice rows
    // but not the bank, descriptor, note or email rows.
    const auto addRow = [&](const QString& label, QWidget* field, bool highlighted) {
        section->addWidget(d::fieldRow(label, field, m_section, m_look.accent, highlighted));
        m_fieldLabels << label;
    };
    addRow(QStringLiteral("Enter Payment Amount:"), d::amountBox(amount, m_section), false);
    invoice = d::lineField(QString(), m_section);
    addRow(QStringLiteral("Seller Invoice Number:"), invoice.input, m_look.highlightInvoice);
    // The bank rows get a host of their own, so setBankRows can clear and refill them without
    // touching the fields above and below.
    auto* bank = new QWidget(m_section);
    m_bankRows = new QVBoxLayout(bank);
    m_bankRows->setContentsMargins(0, 0, 0, 0);
    m_bankRows->setSpacing(0);
    section->addWidget(bank);
    // Starts with both rows missing, which puts in two blank rows and gives the column its full
    // height before bank details arrive.
    setBankRows(std::nullopt, std::nullopt);
    d::addDescriptorAndNote(descriptor, note, m_section, section);
    // Without this option `email` holds no widgets, hence the null checks in setLocked,
    // resetFields and setEmailError.
    if (m_look.withEmail) {
        email = d::lineField(QStringLiteral("Email id (multiple separate with a semicolon)"), m_section, KeyboardKind::Email);
        section->addWidget(d::fullWidthRow(email.input, m_section));
    }
    // Created even for a column without an email field, so setEmailError can use it
    // unconditionally.
    m_emailError = new AdminTextLabel(QString(), adminErrorStyle().withSize(11), m_section);
    m_emailError->setObjectName(QStringLiteral("payeeEmailError"));
    m_emailError->setContentsMargins(12, 0, 12, 0);
    m_emailError->hide();
    section->addWidget(m_emailError);
    layout->addWidget(m_section);

    m_problem = new AdminTextLabel(QString(), adminErrorStyle(), this);
    m_problem->setObjectName(QStringLiteral("payeeProblem"));
    m_problem->setWordWrap(true);
    m_problem->setContentsMargins(12, 4, 12, 4);
    m_problem->hide();
    layout->addWidget(m_problem);
    m_submit = d::submitButton(this);
    layout->addSpacing(8);
    layout->addWidget(m_submit, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // Not guarded by the reset flag: clearing the amount must also update the button and the
    // problem text.
    connect(amount.text, &TextController::valueChanged, this, [this] { refreshButton(); });
    // The controller's signal can also come from text set by code, so a reset or a locked column
    // must not be reported as an edit by the user.
    connect(invoice.text, &TextController::valueChanged, this, [this] {
        if (!m_resetting && !m_locked)
            emit invoiceEdited(invoice.text->text());
    });
    // Listens to textEdited, which Qt emits for typing but not for setText, so filling in a
    // default descriptor does not count as an edit.
    connect(descriptor.input->editor(), &QLineEdit::textEdited, this, [this] {
        if (!m_resetting && !m_locked)
            emit descriptorEdited();
    });
    refreshButton();
}

void MakeAPaymentPayeeColumn::setTitle(const QString& title)
{
    m_title->setText(title);
}

// Rebuilds from nothing on each call, so widgets of earlier rows must not be kept by callers.
void MakeAPaymentPayeeColumn::fillRows(QVBoxLayout* layout, const std::vector<MakeAPaymentMoneyRow>& rows)
{
    d::clearLayout(layout);
    QWidget* host = layout->parentWidget();
    for (const MakeAPaymentMoneyRow& r : rows)
        layout->addWidget(d::moneyRowWidget(r, m_look.accent, host));
}

void MakeAPaymentPayeeColumn::setRows(const std::vector<MakeAPaymentMoneyRow>& rows)
{
    fillRows(m_rows, rows);
}

void MakeAPaymentPayeeColumn::setBankRows(const std::optional<MakeAPaymentMoneyRow>& routing,
                                          const std::optional<MakeAPaymentMoneyRow>& account)
{
    std::vector<MakeAPaymentMoneyRow> rows;
    if (routing)
        rows.push_back(*routing);
    if (account)
        rows.push_back(*account);
    // Clears the blank rows of an earlier call too, so repeated calls do not pile them up. With
    // just one of the two values there is one row and no blank one.
    fillRows(m_bankRows, rows);
    // Without them two blank rows keep the fields in line with the seller's.
    if (rows.empty())
        for (int i = 0; i < 2; ++i)
            m_bankRows->addWidget(d::blankRow(m_bankRows->parentWidget()));
}

// Searches money rows and bank rows alike, as both sit under the section. If a label occurs twice
// the first one found wins, and an unknown label gives a null string.
QString MakeAPaymentPayeeColumn::rowValue(const QString& label) const
{
    for (QWidget* line : m_section->findChildren<QWidget*>(QStringLiteral("payeeRow")))
        if (line->property("rowLabel").toString() == label)
            if (auto* v = line->findChild<AdminTextLabel*>(QStringLiteral("payeeRowValue")))
                return v->text();
    return {};
}

QStringList MakeAPaymentPayeeColumn::fieldLabels() const
{
    return m_fieldLabels;
}

// The presence of the message decides, not its text: an empty string still blocks the column and
// shows the banner.
void MakeAPaymentPayeeColumn::setBlocked(const std::optional<QString>& message)
{
    m_blocked = message.has_value();
    m_bannerText->setText(message.value_or(QString()));
    m_banner->setVisible(m_blocked);
    refreshButton();
}

void MakeAPaymentPayeeColumn::setNoTaxesDue(bool noTaxesDue)
{
    // The label exists only in a column with tax art; elsewhere the call does nothing.
    if (m_noTaxes)
        m_noTaxes->setVisible(noTaxesDue);
}

void MakeAPaymentPayeeColumn::setTaxPicture(const QImage& image)
{
    if (m_look.showTaxArt)
        m_section->setPicture(image);
}

// A locked column also stops emitting edit signals and hides the amount problem, because
// refreshButton and the connections read m_locked. The note becomes read-only rather than
// disabled, so its text can still be scrolled and selected.
void MakeAPaymentPayeeColumn::setLocked(bool locked)
{
    m_locked = locked;
    for (const MakeAPaymentField* f : {&amount, &invoice, &descriptor, &email})
        if (f->input)
            f->input->setEnabledInput(!locked);
    note.note->setReadOnly(locked);
    refreshButton();
}

// The amount already typed is judged again, since a new balance can change the verdict without a
// keystroke.
void MakeAPaymentPayeeColumn::setBalanceDue(std::optional<double> balance)
{
    m_balance = balance;
    refreshButton();
}

// `busy` is about this column and changes its caption; `anyInFlight` just holds the button back.
// With busy false and anyInFlight true the button still reads "Submit Payment" but cannot be
// pressed.
void MakeAPaymentPayeeColumn::setBusy(bool busy, bool anyInFlight)
{
    m_busy = busy;
    m_anyInFlight = anyInFlight;
    m_submit->setText(busy ? QStringLiteral("Submitting...") : QStringLiteral("Submit Payment"));
    refreshButton();
}

void MakeAPaymentPayeeColumn::resetFields(const QString& descriptorText, const QString& emailText)
{
    // Stays set until the last text is written, so that clearing the invoice is not sent out as
    // invoiceEdited.
    m_resetting = true;
    // Goes through the text controllers because the note has no line input; its box follows
    // through the connection made in noteField.
    for (const MakeAPaymentField* f : {&amount, &invoice, &note})
        f->text->clear();
    descriptor.text->setText(descriptorText);
    if (email.text)
        email.text->setText(emailText);
    setEmailError(std::nullopt);
    m_resetting = false;
    refreshButton();
}

void MakeAPaymentPayeeColumn::setEmailError(const std::optional<QString>& error)
{
    m_emailError->setText(error.value_or(QString()));
    m_emailError->setVisible(error.has_value());
    if (email.input)
        email.input->setHasError(error.has_value());
}

// The one place that decides whether a payment may be sent. Setters and the amount field call it
// after changing any state it reads, and new conditions belong here too.
void MakeAPaymentPayeeColumn::refreshButton()
{
    std::optional<QString> problem;
    const QString typed = amount.text->text().trimmed();
    // A block outranks an amount problem and shows even with no amount typed. An empty or blank
    // amount gives no message, yet it still keeps the button off through the test on `typed`
    // below.
    if (m_blocked)
        problem = QStringLiteral("This payee is blocked: no payment can be sent.");
    else if (!m_locked && !typed.isEmpty())
        problem = makeAPaymentAmountProblem(typed, m_balance);
    m_problem->setText(problem.value_or(QString()));
    m_problem->setVisible(problem.has_value());
    const bool ok = !m_locked && !m_blocked && !m_busy && !m_anyInFlight && !typed.isEmpty() && !problem;
    // The action is handed over together with the verdict, so submitRequested is wired to the
    // button for a form that passed these tests.
    setAdminButtonAction(m_submit, ok, [this] { emit submitRequested(); });
}

// ---- payee picker ----

MakeAPaymentPayeePicker::MakeAPaymentPayeePicker(std::function<void(const std::optional<MakeAPaymentAdhocSeller>&)> onChosen,
                                                 QWidget* parent)
    : QWidget(parent), m_onChosen(std::move(onChosen))
{
    setObjectName(QStringLiteral("adhocPicker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new TextController(this);
    m_focus = new FocusHandle(this);
    FormInputOptions options;
    options.hint = QStringLiteral("Select Users");
    options.height = 40;
    options.onChanged = [this](const QString&) { onEdited(); };
    m_input = new FormInputField(m_text, m_focus, options, this);
    layout->addWidget(m_input);
    // Gaining focus opens the list even before anything is typed; losing it closes the list. The
    // list must therefore not take focus itself.
    connect(m_focus, &FocusHandle::focusChanged, this, [this](bool focus) {
        if (focus)
            showMatches();
        else if (m_popup)
            m_popup->hide();
    });
    m_input->editor()->installEventFilter(this);
}

// The list is a child of the window rather than of the picker, so it would stay behind if it were
// not deleted here.
MakeAPaymentPayeePicker::~MakeAPaymentPayeePicker()
{
    if (m_popup)
        delete m_popup.data();
}

void MakeAPaymentPayeePicker::setPayees(std::vector<MakeAPaymentAdhocSeller> payees, bool loading)
{
    m_payees = std::move(payees);
    m_loading = loading;
    // New payees refresh a list that is open, or open one for a user already waiting in the field.
    // While loading there are no matches, so an open list closes.
    if (popupShown() || m_focus->hasFocus())
        showMatches();
}

void MakeAPaymentPayeePicker::setChosen(const std::optional<MakeAPaymentAdhocSeller>& payee)
{
    // Does not call m_onChosen; the callers that act for the user do that themselves. An owner can
    // thus set the choice without hearing its own change back.
    m_chosen = payee;
    // Marks the text change as made by code. Without it onEdited would take the new label for
    // typing and withdraw the choice just stored.
    m_syncing = true;
    m_text->setText(payee ? payee->optionLabel() : QString());
    m_syncing = false;
    if (m_popup)
        m_popup->hide();
}

void MakeAPaymentPayeePicker::setHasError(bool hasError)
{
    m_input->setHasError(hasError);
}

bool MakeAPaymentPayeePicker::popupShown() const
{
    return m_popup && m_popup->isVisible();
}

// Includes the headings, so a position in this result is not an index for chooseShown.
QStringList MakeAPaymentPayeePicker::shownLines() const
{
    QStringList lines;
    if (!popupShown())
        return lines;
    for (int i = 0; i < m_popup->count(); ++i)
        lines << m_popup->item(i)->text();
    return lines;
}

void MakeAPaymentPayeePicker::chooseShown(int index)
{
    if (index < 0 || index >= int(m_shown.size()))
        return;
    // A copy, not a reference: the callback may lead to setPayees and from there to showMatches,
    // which replaces m_shown.
    const MakeAPaymentAdhocSeller chosen = m_shown[std::size_t(index)];
    setChosen(chosen);
    if (m_onChosen)
        m_onChosen(chosen);
}

void MakeAPaymentPayeePicker::onEdited()
{
    if (m_syncing)
        return;
    // setChosen clears the field, so the first key typed over a choice goes as well, and the
    // search below starts with empty text and the choice withdrawn.
    if (m_chosen) {
        // Typing over a choice withdraws it; the field starts afresh.
        setChosen(std::nullopt);
        if (m_onChosen)
            m_onChosen(std::nullopt);
    }
    showMatches();
}

void MakeAPaymentPayeePicker::showMatches()
{
    m_shown = m_loading ? std::vector<MakeAPaymentAdhocSeller>{} : makeAPaymentPayeeMatches(m_payees, m_text->text());
    if (m_shown.empty()) {
        if (m_popup)
            m_popup->hide();
        return;
    }
    // The PO's own seller first, each group in the list's order.
    std::stable_partition(m_shown.begin(), m_shown.end(), [](const MakeAPaymentAdhocSeller& p) { return p.isCurrentSeller; });
    // Making the list a child of the window lets it lie over neighbouring columns instead of being
    // clipped by its own. If the picker has moved to another window since, the old list is deleted
    // and a new one built there.
    QWidget* host = window();
    if (!m_popup || m_popup->parentWidget() != host) {
        if (m_popup)
            delete m_popup.data();
        const AppTokens& t = AppTokens::dark();
        auto* list = new QListWidget(host);
        list->setObjectName(QStringLiteral("adhocPickerOptions"));
        // A click on an option must leave focus in the field; otherwise the focus loss would hide
        // the list before the click arrives.
        list->setFocusPolicy(Qt::NoFocus);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setStyleSheet(QStringLiteral("QListWidget{background:%1;border:1px solid %2;border-radius:8px;color:%3;outline:none;}"
                                           "QListWidget::item{padding:4px 10px;}")
                                .arg(t.surface.name(), t.border.name(), t.textPrimary.name()));
        // Headings carry no index, so their data is invalid and a click on one is ignored.
        connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            const QVariant index = item->data(Qt::UserRole);
            if (index.isValid())
                chooseShown(index.toInt());
        });
        m_popup = list;
    }
    m_popup->clear();
    const auto heading = [this](const QString& text) {
        auto* item = new QListWidgetItem(text, m_popup);
        QFont font = item->font();
        font.setBold(true);
        font.setPixelSize(11);
        item->setFont(font);
        item->setFlags(Qt::NoItemFlags);
    };
    // Relies on the current seller having been moved to the front. With one current seller A and
    // others B and C the rows are "Current Seller", A, "All Sellers", B, C, and A, B and C carry
    // the indexes 0, 1 and 2. Unsorted payees would end up under the wrong heading.
    bool othersHeaded = false;
    if (m_shown.front().isCurrentSeller)
        heading(QStringLiteral("Current Seller"));
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        const MakeAPaymentAdhocSeller& p = m_shown[i];
        if (!p.isCurrentSeller && !othersHeaded) {
            heading(QStringLiteral("All Sellers"));
            othersHeaded = true;
        }
        auto* item = new QListWidgetItem(d::optionFirstLine(p) + QLatin1Char('\n') + d::optionSecondLine(p), m_popup);
        item->setData(Qt::UserRole, int(i));
    }
    // Comes after filling, because the height is summed from the rows.
    placePopup();
    m_popup->show();
    m_popup->raise();
}

void MakeAPaymentPayeePicker::placePopup()
{
    if (!m_popup)
        return;
    // Window coordinates fit because the list is a child of that same window.
    const QPoint below = mapTo(window(), QPoint(0, height() + 4));
    int h = 4;
    for (int i = 0; i < m_popup->count(); ++i)
        h += m_popup->sizeHintForRow(i);
    // At least 280 px wide, even under a narrower field, and at most 280 px high. Five rows of 40
    // px give 204; ten would give 404, are cut to 280 and scroll.
    m_popup->setGeometry(below.x(), below.y(), std::max(280, width()), std::min(280, h));
}

bool MakeAPaymentPayeePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input->editor() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && popupShown()) {
        m_popup->hide();
        // Consumes the key, so the first Escape closes just the list and does not reach whatever
        // surrounds the picker. With the list closed, Escape passes through as usual.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- ad-hoc column ----

MakeAPaymentAdhocColumn::MakeAPaymentAdhocColumn(std::function<void(const std::optional<MakeAPaymentAdhocSeller>&)> onChosen,
                                                 QWidget* parent)
    : QWidget(parent)
{
    const AppTokens& t = AppTokens::dark();
    setObjectName(QStringLiteral("adhocColumn"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#adhocColumn{background:%1;border:1px solid %2;border-radius:12px;}")
                      .arg(t.surface.name(), t.border.name()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(0);
    layout->addWidget(d::header(QStringLiteral("ADHOC"), d::kAdhocGrey, this));
    auto* pickerBox = new QWidget(this);
    auto* pick = new QVBoxLayout(pickerBox);
    pick->setContentsMargins(12, 8, 12, 4);
    pick->setSpacing(4);
    pick->addWidget(new AdminTextLabel(QStringLiteral("Select Seller"), adminCaptionStyle().withSize(11), pickerBox));
    m_picker = new MakeAPaymentPayeePicker(std::move(onChosen), pickerBox);
    pick->addWidget(m_picker);
    m_sellerError = new AdminTextLabel(QString(), adminErrorStyle().withSize(11), pickerBox);
    m_sellerError->setObjectName(QStringLiteral("adhocSellerError"));
    m_sellerError->hide();
    pick->addWidget(m_sellerError);
    layout->addWidget(pickerBox);
    const auto row = [&](const QString& label, QWidget* field) {
        layout->addWidget(d::fieldRow(label, field, this, d::kAdhocGrey, false));
    };
    // Digits only, up to `max` of them. The limit is a cap and not a required length, so a shorter
    // number can still be typed.
    const auto digits = [](int max) {
        return InputFormatters{std::make_shared<AdminDigitsFormatter>(), std::make_shared<MaxLengthFormatter>(max)};
    };
    account = d::lineField(QString(), this, KeyboardKind::Number, digits(17));
    row(QStringLiteral("Account Number:"), account.input);
    routing = d::lineField(QString(), this, KeyboardKind::Number, digits(9));
    row(QStringLiteral("Routing Number:"), routing.input);
    amount = d::lineField(QStringLiteral("0.00"), this, KeyboardKind::Decimal);
    row(QStringLiteral("Enter Payment Amount:"), d::amountBox(amount, this));
    invoice = d::lineField(QString(), this);
    row(QStringLiteral("Seller Invoice Number:"), invoice.input);
    m_defaultBuyerRow = new QWidget(this);
    m_defaultBuyerRow->setObjectName(QStringLiteral("mardexBuyerRow"));
    auto* tick = new QHBoxLayout(m_defaultBuyerRow);
    tick->setContentsMargins(0, 0, 0, 0);
    m_defaultBuyer = new QCheckBox(m_defaultBuyerRow);
    tick->addWidget(m_defaultBuyer);
    tick->addWidget(new AdminTextLabel(QStringLiteral("Mardex Buyer"), adminCaptionStyle().withSize(12), m_defaultBuyerRow), 1);
    // The filter sits on the row, not on the checkbox. The box handles clicks on itself, so they
    // do not reach the row and flip it twice.
    m_defaultBuyerRow->installEventFilter(this);
    layout->addWidget(d::fullWidthRow(m_defaultBuyerRow, this));
    m_totalPaid = new AdminTextLabel(QStringLiteral("$0.00"), adminBodyStyle().withSize(13), this);
    m_totalPaid->setObjectName(QStringLiteral("totalPaidViaAdhoc"));
    m_totalPaid->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row(QStringLiteral("Total Paid Via Adhoc"), m_totalPaid);
    m_create = new AdminDialogButton(QStringLiteral("Create a new account"), false, nullptr, this);
    m_create->setObjectName(QStringLiteral("createAccount"));
    m_create->setFixedHeight(40);
    layout->addWidget(m_create, 0, Qt::AlignHCenter);
    d::addDescriptorAndNote(descriptor, note, this, layout);
    // This column has an email field in every case, so its setEmailError needs no null check,
    // unlike the payee column's.
    email = d::lineField(QStringLiteral("Email Id (multiple separate with a semicolon)"), this, KeyboardKind::Email);
    layout->addWidget(d::fullWidthRow(email.input, this));
    m_emailError = new AdminTextLabel(QString(), adminErrorStyle().withSize(11), this);
    m_emailError->setObjectName(QStringLiteral("adhocEmailError"));
    m_emailError->setContentsMargins(12, 0, 12, 0);
    m_emailError->hide();
    layout->addWidget(m_emailError);
    m_submit = d::submitButton(this);
    // Replaces the name given by submitButton, so this button can be told apart from those of the
    // payee columns.
    m_submit->setObjectName(QStringLiteral("adhocSubmit"));
    layout->addSpacing(8);
    layout->addWidget(m_submit, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

// Text, visibility and the picker's error frame change together; passing no error clears all
// three.
void MakeAPaymentAdhocColumn::setSellerError(const std::optional<QString>& error)
{
    m_sellerError->setText(error.value_or(QString()));
    m_sellerError->setVisible(error.has_value());
    m_picker->setHasError(error.has_value());
}

void MakeAPaymentAdhocColumn::setEmailError(const std::optional<QString>& error)
{
    m_emailError->setText(error.value_or(QString()));
    m_emailError->setVisible(error.has_value());
    email.input->setHasError(error.has_value());
}

void MakeAPaymentAdhocColumn::setTotalPaidToAdhoc(double total)
{
    // Fixed notation again keeps large totals out of exponent form before formatting.
    m_totalPaid->setText(QStringLiteral("$") + formatAdminMoney(QString::number(total, 'f', 10)));
}

void MakeAPaymentAdhocColumn::setDefaultBuyer(bool on)
{
    m_defaultBuyer->setChecked(on);
}

bool MakeAPaymentAdhocColumn::defaultBuyer() const
{
    return m_defaultBuyer->isChecked();
}

bool MakeAPaymentAdhocColumn::eventFilter(QObject* watched, QEvent* event)
{
    // A tap anywhere on the row flips the tick, as the box itself does.
    if (watched == m_defaultBuyerRow && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Acts on release of the left button and consumes the event, so nothing behind the row
        // reacts to the same click.
        m_defaultBuyer->toggle();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ferrolyn
