/*
 * Builds the payments tab and drives a buyer's credit terms through applying, editing, cancelling
 * and asking for a higher limit, with bank details for cash in advance below. m_model mirrors the
 * provider's settings and m_draft holds what the buyer has typed. takeModel merges a new model
 * into the draft, and refresh then derives the view, the badge and the visibility of buttons and
 * rows from the model, the draft and the mode flags. The server actions share runAction, which
 * blocks repeats, shows the global loader and reports failures.
 */
#include "ui/desktop/buyer_settings/payments_tab.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/loading/global_loader.h"
#include "features/buyer_settings/buyer_settings_actions.h"
#include "features/settings_common/settings_form_state.h"
#include "features/buyer_settings/buyer_settings_provider.h"
#include "features/buyer_settings/buyer_settings_rules.h"
#include "ui/desktop/buyer_settings/buyer_settings_shell.h"
#include "ui/desktop/settings_form/settings_dialogs.h"
#include "ui/desktop/settings_form/settings_form_row.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace ferrolyn {

namespace payments_tab_detail {

// Set on the tab's content widget, so it reaches the buttons below it. The primary look depends on
// the property that pill sets and applies only while the button is enabled; a disabled primary
// button looks like the others.
const QString kPaymentsPillStyle = QStringLiteral(
    "QPushButton{background:rgba(255,255,255,18);color:#C9CDD4;border:none;border-radius:18px;min-height:36px;padding:0 18px;}"
    "QPushButton:hover{color:white;} QPushButton:disabled{color:rgba(201,205,212,90);}"
    "QPushButton[primary=\"true\"]:enabled{background:#2ABCFB;color:#0F0F14;}");
const QColor kBadgeYellow = QColor(0xFF, 0xCA, 0x0E);
const QColor kBadgeGreen = QColor(0x32, 0xFF, 0x6C);
const QColor kBadgeRed = QColor(0xFF, 0x48, 0x48);

// Keeps the digits in order and drops everything else: "12-3456789" becomes "123456789". Text
// without digits gives an empty string.
QString digitsOf(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c.isDigit())
            out += c;
    return out;
}

QPushButton* pill(const QString& text, const QString& key, bool primary, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(key);
    b->setAccessibleName(text);
    // The style sheet selects on this dynamic property. It is set before the button is first
    // shown, so no restyling is needed.
    b->setProperty("primary", primary);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A section's title on the left half, its badge and buttons on the right, a rule below.
class PaymentsSectionHeader : public QWidget {
public:
    PaymentsSectionHeader(QLabel* title, QWidget* trailing, QWidget* parent) : QWidget(parent)
    {
        // Adding the title and the trailing widget to this layout makes them children of the
        // header, whatever parent they were created with.
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 8, 0, 8);
        row->addWidget(title, 1);
        row->addWidget(trailing, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRect(0, height() - 1, width(), 1), QColor(255, 255, 255, 0x12));
    }
};

QLabel* paymentsSectionTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text.toUpper(), parent);
    QFont font(QStringLiteral("Syncopate"));
    font.setPixelSize(18);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color:white;"));
    return label;
}

// The callers pass false for the last row of a group, so that no divider hangs below it.
SettingsFormRowOptions sectionRow(bool divider)
{
    SettingsFormRowOptions o;
    o.labelInset = 16;
    o.verticalPadding = 8;
    o.showDivider = divider;
    return o;
}

} // namespace payments_tab_detail

using namespace payments_tab_detail;

// Expects digits only, since every character is counted. "-123" would become "-,123", which is why
// formatUsCurrency adds the sign itself.
QString groupWithCommas(const QString& text)
{
    QString out;
    const qsizetype n = text.size();
    out.reserve(n + n / 3);
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes in front of a character when a multiple of three characters remains. For
        // "1234567" that happens at i = 1, with six left, and at i = 4, with three left, giving
        // "1,234,567". The test on i keeps a comma from leading "123".
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += text[i];
    }
    return out;
}

// A missing amount gives an empty text, while zero gives "$0.00". Amounts are whole units, so the
// decimals are fixed, and the sign follows the dollar sign: -1234 becomes "$-1,234.00".
QString formatUsCurrency(std::optional<qint64> amount)
{
    if (!amount)
        return {};
    const qint64 v = *amount;
    const QString digits = QString::number(v < 0 ? -v : v);
    return QStringLiteral("$") + (v < 0 ? QStringLiteral("-") : QString()) + groupWithCommas(digits) + QStringLiteral(".00");
}

QString formatSettingsBalance(std::optional<qint64> amount)
{
    QString text = formatUsCurrency(amount);
    // Relies on the dollar sign being the first character and puts a space after it, so 1500 reads
    // "$ 1,500.00". A missing amount stays empty.
    if (!text.isEmpty())
        text.replace(0, 1, QStringLiteral("$ "));
    return text;
}

QString formatEin(const QString& text)
{
    // Text that contains an x in either case counts as masked and is returned unchanged; keeping
    // only its digits would destroy the mask.
    if (text.contains(QLatin1Char('x'), Qt::CaseInsensitive))
        return text;
    const QString digits = digitsOf(text).left(9);
    // The dash appears only with the third digit. "12" stays "12" and "123" becomes "12-3", so
    // deleting back to two digits also removes the dash instead of putting it back at once.
    if (digits.size() <= 2)
        return digits;
    return digits.left(2) + QLatin1Char('-') + digits.mid(2);
}

// Regroups the digits after an edit and keeps the caret behind the same digit. Commas come and go
// as the number grows or shrinks, so the caret is tracked by counting digits, not characters.
TextEditingValue ThousandsSeparatorFormatter::formatEditUpdate(const TextEditingValue&, const TextEditingValue& next) const
{
    const QString typed = next.text;
    // Nine digits at most, so the largest value is 999,999,999 and the later conversion to a
    // 64-bit number cannot overflow.
    const QString digits = digitsOf(typed).left(9);
    if (digits.isEmpty())
        return TextEditingValue{};
    const QString grouped = groupWithCommas(digits);
    // A negative selection means no caret, and the end of the text is used instead. The clamp
    // keeps the counting loop inside the text.
    int end = next.selectionExtent < 0 ? int(typed.size()) : next.selectionExtent;
    end = std::clamp(end, 0, int(typed.size()));
    int before = 0;
    for (int i = 0; i < end; ++i)
        if (typed[i].isDigit())
            ++before;
    // Digits past the ninth were cut off, so the caret may not be counted behind one of them.
    before = std::min(before, int(digits.size()));
    int caret = 0;
    if (before > 0) {
        int seen = 0;
        for (int i = 0; i < grouped.size(); ++i) {
            // Stops right after the digit the caret followed. For "1234" with the caret at 2, two
            // digits precede it; in "1,234" the second digit is at index 2, so the caret moves to
            // 3. With no digit before it the caret stays at 0.
            if (grouped[i].isDigit() && ++seen == before) {
                caret = i + 1;
                break;
            }
        }
    }
    return TextEditingValue{grouped, caret, caret, -1, -1};
}

TextEditingValue EinFormatter::formatEditUpdate(const TextEditingValue&, const TextEditingValue& next) const
{
    // The caret goes to the end after an edit, wherever in the text the edit was made.
    return TextEditingValue::caretAtEnd(formatEin(next.text));
}

TextEditingValue DigitsFormatter::formatEditUpdate(const TextEditingValue&, const TextEditingValue& next) const
{
    // Digits beyond m_max are dropped from the end, so a long paste keeps its first digits.
    return TextEditingValue::caretAtEnd(digitsOf(next.text).left(m_max));
}

QString netTermsStatusLabel(const PaymentsFormModel& p)
{
    // The account status counts only for approved terms; in the other states it is ignored.
    switch (p.bnplStatus) {
    case BnplStatus::notApplied:
        return QStringLiteral("Not Applied");
    case BnplStatus::pending:
        return QStringLiteral("Pending Review");
    case BnplStatus::rejected:
        return QStringLiteral("Rejected");
    case BnplStatus::approved:
        if (p.bnplAccountStatus == BnplAccountStatus::onCreditHold)
            return QStringLiteral("On Credit Hold");
        if (p.bnplAccountStatus == BnplAccountStatus::restricted)
            return QStringLiteral("Restricted");
        return QStringLiteral("Approved");
    }
    return {};
}

// Ids are compared exactly, and an unlisted one gets the standard variant. The variant is fixed
// for the life of the screen: netTerms hides the cash-in-advance section and two of the balances,
// headerOnly shows no rows for the terms, and only standard offers an increase.
PaymentsVariant paymentsVariantFor(const QString& clientId)
{
    if (clientId == QLatin1String("zdx") || clientId == QLatin1String("kestrom"))
        return PaymentsVariant::netTerms;
    if (clientId == QLatin1String("duvanel"))
        return PaymentsVariant::headerOnly;
    return PaymentsVariant::standard;
}

Net30View net30ViewFor(const PaymentsFormModel& p, PaymentsVariant variant, bool editing)
{
    // Decided before the status is looked at, so neither the status nor editing can bring up form
    // or balance rows in this variant.
    if (variant == PaymentsVariant::headerOnly)
        return Net30View::headerOnly;
    switch (p.bnplStatus) {
    case BnplStatus::pending:
        // Editing matters only while an application is pending. Approved terms never return to the
        // form, and a buyer who has not applied or was rejected sees it without editing.
        return editing ? Net30View::form : Net30View::pending;
    case BnplStatus::approved:
        return p.creditStatus == QLatin1String("Pending Increase") ? Net30View::increasePending : Net30View::approved;
    case BnplStatus::notApplied:
    case BnplStatus::rejected:
        break;
    }
    return Net30View::form;
}

// An empty label means that no badge is drawn. That is the case for a buyer who has not applied,
// for a rejected one and for a pending application whose form is open.
Net30Badge net30BadgeFor(const PaymentsFormModel& p, Net30View view)
{
    switch (p.bnplStatus) {
    case BnplStatus::pending:
        return view == Net30View::form ? Net30Badge{} : Net30Badge{QStringLiteral("Pending Review"), kBadgeYellow};
    case BnplStatus::approved:
        // The order decides which badge wins: an account on hold with an increase pending shows
        // the increase. refresh still disables the increase button for a hold or a restriction by
        // looking at the account status itself.
        if (p.creditStatus == QLatin1String("Pending Increase"))
            return {QStringLiteral("CL Increase Pending Review"), kBadgeGreen};
        if (p.bnplAccountStatus == BnplAccountStatus::onCreditHold)
            return {QStringLiteral("On Credit Hold"), kBadgeRed};
        // A missing restricted amount is written as zero, so the label always carries a figure,
        // such as "Restricted $ 0.00".
        if (p.bnplAccountStatus == BnplAccountStatus::restricted)
            return {QStringLiteral("Restricted ") + formatSettingsBalance(p.maxRestrictedAmount.value_or(0)), kBadgeRed};
        return {QStringLiteral("Approved"), kBadgeGreen};
    case BnplStatus::notApplied:
    case BnplStatus::rejected:
        break;
    }
    return {};
}

PaymentsTabScreen::PaymentsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), m_container(&container)
{
    m_variant = paymentsVariantFor(container.read(clientConfigProvider).state().id);
    // The draft starts equal to the model. takeModel depends on that: a draft field that differs
    // from the old model counts as typed by the buyer.
    m_model = container.read(buyerSettingsProvider).state().model.payments;
    m_draft = m_model;

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("payments.tab"));
    content->setStyleSheet(kPaymentsPillStyle);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 8, 0);
    rows->setSpacing(0);

    auto* intro = new QLabel(QStringLiteral("Enter payment methods to be accessible when creating a purchase order."), content);
    intro->setStyleSheet(QStringLiteral("color:#9BA1AB;"));
    intro->setWordWrap(true);
    rows->addWidget(intro);
    rows->addSpacing(16);

    // Net-terms header: title, then badge and buttons.
    m_title = paymentsSectionTitle(m_variant == PaymentsVariant::netTerms ? QStringLiteral("Net Terms") : QStringLiteral("Net 30 Terms"), content);
    auto* trailing = new QWidget(content);
    auto* actions = new QHBoxLayout(trailing);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    m_badge = new QLabel(trailing);
    m_badge->setObjectName(QStringLiteral("payments.net30.status"));
    QFont badgeFont = m_badge->font();
    badgeFont.setPixelSize(12);
    badgeFont.setCapitalization(QFont::AllUppercase);
    m_badge->setFont(badgeFont);
    m_cancelEdit = pill(QStringLiteral("Cancel Edit"), QStringLiteral("payments.net30.cancelEdit"), false, trailing);
    m_apply = pill(QStringLiteral("Apply for Terms"), QStringLiteral("payments.net30.apply"), true, trailing);
    m_edit = pill(QStringLiteral("Edit"), QStringLiteral("payments.net30.edit"), false, trailing);
    m_cancel = pill(QStringLiteral("Cancel Request"), QStringLiteral("payments.net30.cancel"), false, trailing);
    m_requestIncrease = pill(QStringLiteral("Request CL Increase"), QStringLiteral("payments.net30.requestIncrease"), false, trailing);

    // The increase row takes the whole trailing part in request mode.
    m_increaseRow = new QWidget(trailing);
    auto* increaseLine = new QHBoxLayout(m_increaseRow);
    increaseLine->setContentsMargins(0, 0, 0, 0);
    increaseLine->setSpacing(8);
    // The field callbacks below test this pointer first, since it turns null when the screen is
    // destroyed.
    QPointer<PaymentsTabScreen> self(this);
    m_increaseText = new TextController(this);
    m_increaseFocus = new FocusHandle(this);
    FormInputOptions increase;
    increase.hint = QStringLiteral("Enter Amount ($)");
    increase.semanticsLabel = QStringLiteral("Requested credit limit");
    increase.keyboardType = KeyboardKind::Number;
    increase.inputFormatters = {std::make_shared<ThousandsSeparatorFormatter>()};
    increase.onChanged = [self](const QString& text) {
        if (!self)
            return;
        bool ok = false;
        // The text holds commas, so only its digits are converted. An empty field fails the
        // conversion and becomes no amount, not zero.
        const qint64 amount = digitsOf(text).toLongLong(&ok);
        self->m_requestedAmount = ok ? std::optional<qint64>(amount) : std::nullopt;
        self->refresh();
    };
    increase.onSubmitted = [self](const QString&) {
        if (self)
            self->m_increaseSubmit->click();
    };
    m_increase = new FormInputField(m_increaseText, m_increaseFocus, increase, m_increaseRow);
    m_increase->setObjectName(QStringLiteral("payments.net30.requestAmount"));
    m_increaseSubmit = pill(QStringLiteral("Submit"), QStringLiteral("payments.net30.requestSubmit"), true, m_increaseRow);
    increaseLine->addWidget(m_increase, 1);
    increaseLine->addWidget(m_increaseSubmit);

    actions->addStretch(1);
    actions->addWidget(m_badge);
    actions->addWidget(m_cancelEdit);
    actions->addWidget(m_apply);
    actions->addWidget(m_edit);
    actions->addWidget(m_cancel);
    actions->addWidget(m_requestIncrease);
    actions->addWidget(m_increaseRow, 1);
    rows->addWidget(new PaymentsSectionHeader(m_title, trailing, content));

    // The application form.
    auto field = [this, content](TextController*& text, FocusHandle*& focus, const QString& initial, FormInputOptions options,
                                 const QString& key) {
        // The controller and the focus handle are stored through the reference parameters, so the
        // members are set before the input field that uses them is built. All fields made here
        // take numbers.
        text = new TextController(initial, this);
        focus = new FocusHandle(this);
        options.keyboardType = KeyboardKind::Number;
        auto* f = new FormInputField(text, focus, options, content);
        f->setObjectName(key);
        return f;
    };
    FormInputOptions duns;
    duns.hint = QStringLiteral("123456789");
    duns.semanticsLabel = QStringLiteral("D&B number");
    duns.inputFormatters = {std::make_shared<DigitsFormatter>(9)};
    duns.onChanged = [self](const QString& text) {
        if (!self)
            return;
        self->m_draft.dunsNumber = text;
        self->refresh();
    };
    m_duns = field(m_dunsText, m_dunsFocus, m_model.dunsNumber, duns, QStringLiteral("payments.net30.duns"));
    m_dunsRow = new SettingsFormRow(QStringLiteral("D&B Number"), m_duns, sectionRow(true), content);
    connect(m_dunsFocus, &FocusHandle::focusChanged, m_dunsRow, &SettingsFormRow::setActive);
    rows->addWidget(m_dunsRow);

    FormInputOptions ein;
    ein.hint = QStringLiteral("12-3456789");
    ein.semanticsLabel = QStringLiteral("Company EIN");
    ein.inputFormatters = {std::make_shared<EinFormatter>()};
    ein.onChanged = [self](const QString& text) {
        if (!self)
            return;
        // The draft keeps the bare digits and the field shows the dashed form, so "12-3456789" is
        // stored as "123456789".
        self->m_draft.companyEin = digitsOf(text);
        self->refresh();
    };
    m_ein = field(m_einText, m_einFocus, formatEin(m_model.companyEin), ein, QStringLiteral("payments.net30.ein"));
    m_einRow = new SettingsFormRow(QStringLiteral("Company EIN"), m_ein, sectionRow(true), content);
    connect(m_einFocus, &FocusHandle::focusChanged, m_einRow, &SettingsFormRow::setActive);
    rows->addWidget(m_einRow);
    // Key presses arrive at the inner editor, not at the field around it, so the filter for Tab
    // has to sit there.
    if (QWidget* editor = m_ein->editor())
        editor->installEventFilter(this);

    // Holds two widgets of which refresh shows one at a time: the input while the limit is being
    // edited, otherwise a read-only display with the formatted amount.
    m_limitBox = new QWidget(content);
    auto* limitStack = new QHBoxLayout(m_limitBox);
    limitStack->setContentsMargins(0, 0, 0, 0);
    FormInputOptions limit;
    limit.hint = QStringLiteral("25,000");
    limit.semanticsLabel = QStringLiteral("Desired credit limit");
    limit.inputFormatters = {std::make_shared<ThousandsSeparatorFormatter>()};
    limit.onChanged = [self](const QString& text) {
        if (!self)
            return;
        bool ok = false;
        const qint64 amount = digitsOf(text).toLongLong(&ok);
        self->m_draft.desiredCreditLimit = ok ? std::optional<qint64>(amount) : std::nullopt;
        self->refresh();
    };
    limit.onSubmitted = [self](const QString&) {
        if (self)
            self->setCreditEditing(false);
    };
    // Starts empty. The amount is written into it from the draft whenever the input is opened, so
    // it need not follow the model in between.
    m_limitText = new TextController(this);
    m_limitFocus = new FocusHandle(this);
    limit.keyboardType = KeyboardKind::Number;
    m_limit = new FormInputField(m_limitText, m_limitFocus, limit, m_limitBox);
    m_limit->setObjectName(QStringLiteral("payments.net30.creditLimit"));
    m_limitDisplay = new SettingsReadOnlyDisplay(QString(), QStringLiteral("Desired credit limit"), m_limitBox);
    m_limitDisplay->setObjectName(QStringLiteral("payments.net30.creditLimit.display"));
    m_limitDisplay->setFilled(true);
    m_limitDisplay->setCursor(Qt::IBeamCursor);
    m_limitDisplay->installEventFilter(this);
    limitStack->addWidget(m_limit);
    limitStack->addWidget(m_limitDisplay);
    // Leaving the input turns it back into the display. After Enter the input is closed already,
    // and setCreditEditing ignores the second request.
    connect(m_limitFocus, &FocusHandle::focusChanged, this, [self](bool focused) {
        if (self && !focused)
            self->setCreditEditing(false);
    });
    m_limitRow = new SettingsFormRow(QStringLiteral("Desired Credit Limit"), m_limitBox, sectionRow(false), content);
    connect(m_limitFocus, &FocusHandle::focusChanged, m_limitRow, &SettingsFormRow::setActive);
    rows->addWidget(m_limitRow);

    // The pending summary.
    const QString pendingLabels[3] = {QStringLiteral("D&B Number"), QStringLiteral("Company EIN"), QStringLiteral("Desired Credit Limit")};
    const QString pendingNames[3] = {QStringLiteral("D&B number"), QStringLiteral("Company EIN"), QStringLiteral("Desired credit limit")};
    // The index ties the labels to refresh, which fills 0 with the D&B number, 1 with the EIN and
    // 2 with the limit. A change of order has to be made in both places.
    for (int i = 0; i < 3; ++i) {
        m_pendingValues[i] = new SettingsReadOnlyDisplay(QString(), pendingNames[i], content);
        m_pendingValues[i]->setFilled(true);
        m_pendingRows[i] = new SettingsFormRow(pendingLabels[i], m_pendingValues[i], sectionRow(i < 2), content);
        rows->addWidget(m_pendingRows[i]);
    }
    // The approved and increase-pending summaries.
    const QString balanceLabels[3] = {QStringLiteral("Credit Line"), QStringLiteral("Outstanding Balance"), QStringLiteral("Available Balance")};
    const QString balanceNames[3] = {QStringLiteral("Credit line"), QStringLiteral("Outstanding balance"), QStringLiteral("Available balance")};
    const QString balanceKeys[3] = {QStringLiteral("payments.net30.creditLine.display"), QStringLiteral("payments.net30.outstanding.display"),
                                    QStringLiteral("payments.net30.available.display")};
    // The order matters to refresh, which hides rows 1 and 2 but not row 0 for the netTerms
    // variant.
    for (int i = 0; i < 3; ++i) {
        m_balanceValues[i] = new SettingsReadOnlyDisplay(QString(), balanceNames[i], content);
        m_balanceValues[i]->setObjectName(balanceKeys[i]);
        m_balanceValues[i]->setFilled(true);
        m_balanceRows[i] = new SettingsFormRow(balanceLabels[i], m_balanceValues[i], sectionRow(i < 2), content);
        rows->addWidget(m_balanceRows[i]);
    }

    // Cash in advance.
    m_cia = new QWidget(content);
    m_cia->setObjectName(QStringLiteral("payments.cia"));
    auto* ciaColumn = new QVBoxLayout(m_cia);
    ciaColumn->setContentsMargins(0, 24, 0, 0);
    ciaColumn->setSpacing(0);
    auto* ciaTrailing = new QWidget(m_cia);
    auto* ciaActions = new QHBoxLayout(ciaTrailing);
    ciaActions->setContentsMargins(0, 0, 0, 0);
    m_reveal = pill(QStringLiteral("Click to Reveal"), QStringLiteral("payments.cia.reveal"), false, ciaTrailing);
    m_copy = pill(QStringLiteral("Copy Info"), QStringLiteral("payments.cia.copy"), false, ciaTrailing);
    ciaActions->addStretch(1);
    ciaActions->addWidget(m_reveal);
    ciaActions->addWidget(m_copy);
    ciaColumn->addWidget(new PaymentsSectionHeader(paymentsSectionTitle(QStringLiteral("Cash In Advance"), m_cia), ciaTrailing, m_cia));
    const QString ciaLabels[4] = {QStringLiteral("Bank Name"), QStringLiteral("Account Name"), QStringLiteral("Bank Routing Number"),
                                  QStringLiteral("Bank Account Number")};
    const QString ciaNames[4] = {QStringLiteral("Bank name"), QStringLiteral("Account name"), QStringLiteral("Bank routing number"),
                                 QStringLiteral("Bank account number")};
    const QString ciaKeys[4] = {QStringLiteral("payments.cia.bankName"), QStringLiteral("payments.cia.accountName"),
                                QStringLiteral("payments.cia.routing"), QStringLiteral("payments.cia.accountNo")};
    // refreshCia masks entries 2 and 3, so the routing and account numbers have to stay at those
    // positions.
    for (int i = 0; i < 4; ++i) {
        m_ciaValues[i] = new SettingsReadOnlyDisplay(QString(), ciaNames[i], m_cia);
        m_ciaValues[i]->setObjectName(ciaKeys[i]);
        m_ciaValues[i]->setFilled(true);
        ciaColumn->addWidget(new SettingsFormRow(ciaLabels[i], m_ciaValues[i], sectionRow(i < 3), m_cia));
    }
    // Depends on the variant alone, which does not change, so refresh leaves it untouched.
    m_cia->setVisible(m_variant != PaymentsVariant::netTerms);
    rows->addWidget(m_cia);
    rows->addStretch(1);

    connect(m_reveal, &QPushButton::clicked, this, [this] {
        m_revealed = !m_revealed;
        refreshCia();
    });
    connect(m_copy, &QPushButton::clicked, this, [this] {
        // Reads the model and not the displays, which hold stars while the numbers are hidden.
        const PaymentsFormModel& p = m_model;
        QStringList lines;
        lines << QStringLiteral("Bank Name: ") + p.bankName << QStringLiteral("Account Name: ") + p.accountName
              << QStringLiteral("Bank Routing Number: ") + p.ciaRoutingNumber
              << QStringLiteral("Bank Account Number: ") + p.ciaAccountNumber;
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    });
    // Turns a member coroutine into a click handler that starts it detached, under a name, and
    // ignores its result.
    auto launchTask = [self](const char* name, QCoro::Task<bool> (PaymentsTabScreen::*method)()) {
        return [self, name, method] {
            // The inner lambda captures nothing and takes the pointer and the method as
            // parameters. Parameters are copied into the coroutine's frame, while captures would
            // be gone once the temporary lambda is destroyed, with the coroutine perhaps still
            // suspended.
            if (self)
                launchDetached(QString::fromLatin1(name), [](QPointer<PaymentsTabScreen> s, QCoro::Task<bool> (PaymentsTabScreen::*m)()) -> QCoro::Task<void> {
                    if (s)
                        co_await (s.data()->*m)();
                }(self, method));
        };
    };
    connect(m_apply, &QPushButton::clicked, this, launchTask("PaymentsTab.apply", &PaymentsTabScreen::apply));
    connect(m_cancel, &QPushButton::clicked, this, [this, launchTask] {
        if (m_view == Net30View::increasePending)
            launchTask("PaymentsTab.cancelIncrease", &PaymentsTabScreen::cancelIncrease)();
        else
            launchTask("PaymentsTab.cancel", &PaymentsTabScreen::cancelApplication)();
    });
    connect(m_increaseSubmit, &QPushButton::clicked, this, launchTask("PaymentsTab.requestIncrease", &PaymentsTabScreen::requestIncrease));
    connect(m_edit, &QPushButton::clicked, this, [this] { startEditing(); });
    connect(m_cancelEdit, &QPushButton::clicked, this, [this] { cancelEditing(); });
    connect(m_requestIncrease, &QPushButton::clicked, this, [this] { enterRequestMode(); });

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;} QScrollArea > QWidget > QWidget{background:transparent;}"));
    // The scroll area takes ownership of the content, which was created without a parent.
    scroll->setWidget(content);
    m_shell = new BuyerSettingsShell(container, router, BuyerSettingsTab::payments, scroll, nullptr, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);

    // Both run before the listeners are set, so the widgets match the model from the start and
    // refreshErrors finds a valid m_view.
    refresh();
    refreshCia();
    m_modelWatch = container.read(buyerSettingsProvider).listen([this](const BuyerSettingsState&, const BuyerSettingsState& next) {
        takeModel(next.model.payments);
    });
    m_errorWatch = container.read(paymentsFormErrorsProvider).listen([this](const auto&, const auto&) { refreshErrors(); });
    // Errors left by an earlier visit are cleared once the event loop runs again, so their
    // listeners are not notified in the middle of construction.
    QTimer::singleShot(0, this, [this] {
        if (m_container)
            m_container->read(paymentsFormErrorsProvider).set(FormErrors{});
    });
}

PaymentsTabScreen::~PaymentsTabScreen() = default;

// Compares field by field against the old model. If the server moves the limit from 25000 to
// 30000, a draft still at 25000 follows to 30000, but a typed 40000 stays.
void PaymentsTabScreen::takeModel(const PaymentsFormModel& next)
{
    if (next == m_model) {
        // The provider can report a change outside the payments model, such as the loaded flag,
        // which refresh reads for the Apply button.
        refresh();
        return;
    }
    // Copied before m_model is overwritten, since both the merge and the status test need the old
    // values.
    const PaymentsFormModel old = m_model;
    m_model = next;
    // Values the buyer has not touched follow the server; typed ones stay.
    PaymentsFormModel draft = next;
    if (m_draft.dunsNumber != old.dunsNumber)
        draft.dunsNumber = m_draft.dunsNumber;
    if (m_draft.companyEin != old.companyEin)
        draft.companyEin = m_draft.companyEin;
    if (m_draft.desiredCreditLimit != old.desiredCreditLimit)
        draft.desiredCreditLimit = m_draft.desiredCreditLimit;
    m_draft = draft;
    // A focused field is left alone, so the text and the caret do not change under the buyer's
    // typing. Equal text is not written again.
    if (!m_dunsFocus->hasFocus() && m_dunsText->text() != m_draft.dunsNumber)
        m_dunsText->setText(m_draft.dunsNumber);
    // While editing, the field stays as the buyer has it, because startEditing has blanked it on
    // purpose.
    if (!m_einFocus->hasFocus() && !m_editing && m_einText->text() != formatEin(m_draft.companyEin))
        m_einText->setText(formatEin(m_draft.companyEin));
    // A status change ends what only made sense in the old one.
    if (next.bnplStatus != old.bnplStatus) {
        m_editing = false;
        m_requestMode = false;
    }
    refresh();
    refreshCia();
}

QStringList PaymentsTabScreen::visibleRowLabels() const
{
    QStringList out;
    // Visibility is asked relative to this screen, so the answer also holds while the screen
    // itself is not shown. Rows of the cash-in-advance section are included.
    for (SettingsFormRow* row : findChildren<SettingsFormRow*>())
        if (row->isVisibleTo(this))
            out << row->label()->text();
    return out;
}

// Recomputes everything from the current state and remembers nothing of the last call, so it can
// be called after any change. Code that changes a mode flag, the draft or the model has to call
// it, or the buttons and rows go stale.
void PaymentsTabScreen::refresh()
{
    if (!m_container)
        return;
    const bool loaded = m_container->read(buyerSettingsProvider).state().loaded;
    // Stored first, because the badge below needs it, and the event filter, refreshErrors and the
    // cancel button read it later.
    m_view = net30ViewFor(m_model, m_variant, m_editing);
    const bool form = m_view == Net30View::form;
    const bool pending = m_view == Net30View::pending;
    const bool approved = m_view == Net30View::approved;
    const bool increasePending = m_view == Net30View::increasePending;
    const bool headerOnly = m_view == Net30View::headerOnly;
    const BnplStatus status = m_model.bnplStatus;
    const bool applyState = status == BnplStatus::notApplied || status == BnplStatus::rejected;

    const Net30Badge badge = net30BadgeFor(m_model, m_view);
    // The state's own words, also when no badge is drawn.
    m_badge->setText(badge.label.isEmpty() ? netTermsStatusLabel(m_model) : badge.label);
    m_badge->setAccessibleName(QStringLiteral("Account status: ") + m_badge->text());
    m_badge->setStyleSheet(QStringLiteral("color:%1;").arg(badge.color.name()));
    // In request mode the badge gives way to the increase row, which takes up the trailing part of
    // the header.
    const bool showBadge = !badge.label.isEmpty() && !(approved && m_requestMode);
    m_badge->setVisible(showBadge);

    // Three conditions together: the settings have arrived, the draft counts as filled and no
    // application is running. The header-only variant has no form rows, so there the draft's
    // stored values decide.
    const bool canApply = loaded && m_draft.isNet30FormFilled() && !m_applying;
    m_apply->setVisible(form || (headerOnly && applyState));
    m_apply->setEnabled(canApply);
    m_cancelEdit->setVisible(form && m_editing);
    m_cancelEdit->setEnabled(!m_applying);
    m_edit->setVisible(pending || (headerOnly && status == BnplStatus::pending));
    const bool increaseState = increasePending || (headerOnly && status == BnplStatus::approved
                                                   && m_model.creditStatus == QLatin1String("Pending Increase"));
    m_cancel->setVisible(pending || increaseState || (headerOnly && status == BnplStatus::pending));
    m_cancel->setEnabled(increaseState ? !m_cancellingIncrease : !m_cancelling);
    const bool increaseAllowed = m_variant == PaymentsVariant::standard;
    const bool onHold = m_model.bnplAccountStatus == BnplAccountStatus::onCreditHold
                        || m_model.bnplAccountStatus == BnplAccountStatus::restricted;
    m_requestIncrease->setVisible(approved && increaseAllowed && !m_requestMode);
    // A hold or a restriction disables the button but does not hide it.
    m_requestIncrease->setEnabled(!onHold);
    m_increaseRow->setVisible(approved && increaseAllowed && m_requestMode);
    // A missing amount counts as zero and so keeps the button disabled, as does a request still
    // under way.
    m_increaseSubmit->setEnabled(m_requestedAmount.value_or(0) >= 1 && !m_requesting);

    for (SettingsFormRow* row : {m_dunsRow, m_einRow, m_limitRow})
        row->setVisible(form);
    m_limit->setVisible(m_creditEditing);
    m_limitDisplay->setVisible(!m_creditEditing);
    // With no limit in the draft the display shows the same sample figure as the input's hint,
    // muted so that it does not pass for an entered amount.
    m_limitDisplay->setValue(m_draft.desiredCreditLimit ? formatUsCurrency(m_draft.desiredCreditLimit) : QStringLiteral("25,000"));
    m_limitDisplay->setMuted(!m_draft.desiredCreditLimit);

    for (SettingsFormRow* row : m_pendingRows)
        row->setVisible(pending);
    // The pending summary shows the model and not the draft, so unsent changes do not appear in
    // it.
    m_pendingValues[0]->setValue(m_model.dunsNumber);
    m_pendingValues[1]->setValue(formatEin(m_model.companyEin));
    m_pendingValues[2]->setValue(formatUsCurrency(m_model.desiredCreditLimit));

    const bool balances = approved || increasePending;
    // The netTerms variant shows the credit line alone.
    const bool allBalances = balances && m_variant != PaymentsVariant::netTerms;
    m_balanceRows[0]->setVisible(balances);
    m_balanceRows[1]->setVisible(allBalances);
    m_balanceRows[2]->setVisible(allBalances);
    m_balanceValues[0]->setValue(formatSettingsBalance(m_model.creditLimit));
    m_balanceValues[1]->setValue(formatSettingsBalance(m_model.outstandingAmount));
    m_balanceValues[2]->setValue(formatSettingsBalance(m_model.availableCreditLimit));
}

void PaymentsTabScreen::refreshCia()
{
    const PaymentsFormModel& p = m_model;
    m_reveal->setText(m_revealed ? QStringLiteral("Click to Hide") : QStringLiteral("Click to Reveal"));
    m_ciaValues[0]->setValue(p.bankName);
    m_ciaValues[1]->setValue(p.accountName);
    const QString numbers[2] = {p.ciaRoutingNumber, p.ciaAccountNumber};
    for (int i = 0; i < 2; ++i) {
        // One star stands for one character, so an empty number stays empty. Names are shown in
        // full in both states.
        m_ciaValues[2 + i]->setValue(m_revealed ? numbers[i] : QString(numbers[i].size(), QLatin1Char('*')));
        m_ciaValues[2 + i]->setMuted(!m_revealed);
    }
}

void PaymentsTabScreen::refreshErrors()
{
    if (!m_container)
        return;
    const FormErrors errors = m_container->read(paymentsFormErrorsProvider).state();
    m_duns->setHasError(errors.contains(QStringLiteral("dunsNumber")));
    m_ein->setHasError(errors.contains(QStringLiteral("companyEin")));
    m_limit->setHasError(errors.contains(QStringLiteral("desiredCreditLimit")));
    m_increase->setHasError(errors.contains(QStringLiteral("requestCreditLine")));
    // A flagged limit is shown as its field, so the error look is seen.
    if (errors.contains(QStringLiteral("desiredCreditLimit")) && !m_creditEditing && m_view == Net30View::form) {
        // Set directly and not through setCreditEditing, which would also move the focus to the
        // limit. The text is filled here for the same reason.
        m_creditEditing = true;
        m_limitText->setText(m_draft.desiredCreditLimit ? groupWithCommas(QString::number(*m_draft.desiredCreditLimit)) : QString());
        refresh();
    }
}

// Opens or closes the input for the limit. A repeated call changes nothing, so an amount being
// typed is not overwritten from the draft.
void PaymentsTabScreen::setCreditEditing(bool on)
{
    if (on == m_creditEditing)
        return;
    m_creditEditing = on;
    if (on) {
        // The display may show the sample figure, but the input starts empty when the draft has no
        // limit. A limit of 25000 is written as "25,000", the form the formatter keeps.
        m_limitText->setText(m_draft.desiredCreditLimit ? groupWithCommas(QString::number(*m_draft.desiredCreditLimit)) : QString());
        QPointer<PaymentsTabScreen> self(this);
        // The input is still hidden here, and a hidden widget cannot take the focus. The request
        // waits until refresh has shown it, and is dropped if the input was closed in the
        // meantime.
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_creditEditing)
                self->m_limitFocus->requestFocus();
        });
    }
    refresh();
}

bool PaymentsTabScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The display stands in for the input, so a click on it opens the input. The event goes no
    // further.
    if (watched == m_limitDisplay && event->type() == QEvent::MouseButtonRelease) {
        setCreditEditing(true);
        return true;
    }
    if (m_ein && watched == m_ein->editor() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The limit input is hidden while its display is shown, so the normal tab order would pass
        // it by. Tab from the EIN opens it instead, while Shift+Tab and other keys keep their
        // usual effect.
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier) && m_view == Net30View::form) {
            setCreditEditing(true);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PaymentsTabScreen::startEditing()
{
    // The EIN field opens blank. From here until editing ends, takeModel does not write to it.
    m_einText->clear();
    m_editing = true;
    refresh();
}

void PaymentsTabScreen::cancelEditing()
{
    m_editing = false;
    // Puts the draft's EIN, with its dash, back into the field that startEditing cleared.
    m_einText->setText(formatEin(m_draft.companyEin));
    refresh();
}

void PaymentsTabScreen::enterRequestMode()
{
    m_requestMode = true;
    // The amount is dropped together with the text, so a figure from an earlier attempt cannot
    // enable Submit.
    m_requestedAmount.reset();
    m_increaseText->clear();
    refresh();
    QPointer<PaymentsTabScreen> self(this);
    // Waits for the event loop because the row has only just been made visible, and asks again
    // whether request mode is still on.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_requestMode)
            self->m_increaseFocus->requestFocus();
    });
}

// The common path of the server actions. flag refers to a member of this screen, so it may be
// touched only while the screen lives. call and errorKey are taken by value, which keeps them in
// this coroutine's frame across the waits.
QCoro::Task<bool> PaymentsTabScreen::runAction(bool& flag, std::function<QCoro::Task<bool>()> call, QString errorKey)
{
    // A flag already set means that the same action is running; a second click ends here with
    // false and shows no message.
    if (!m_container || flag)
        co_return false;
    QPointer<PaymentsTabScreen> self(this);
    QPointer<ProviderContainer> container = m_container;
    // Set before the first wait, so no second call can slip in between. The refresh then disables
    // the matching button.
    flag = true;
    refresh();
    GlobalLoaderNotifier& loader = container->read(globalLoaderProvider);
    loader.show();
    bool ok = false;
    try {
        ok = co_await call();
    } catch (...) {
        ok = false;
    }
    // Comes before the test of self, since the loader belongs to the whole application and would
    // stay up if the tab was closed during the call. The notifier is read again because the
    // container may have gone as well.
    if (container)
        container->read(globalLoaderProvider).hide();
    // From here on flag and the members are used, which is allowed only if the screen still
    // exists.
    if (!self || !container)
        co_return ok;
    flag = false;
    refresh();
    if (!ok) {
        const FormErrors errors = container->read(paymentsFormErrorsProvider).state();
        // With a key, the dialog shows that field's message. Without one, it shows the API error,
        // but only if no field is flagged. When neither gives a text, the generic message is used.
        std::optional<QString> text;
        if (!errorKey.isEmpty())
            text = errors.contains(errorKey) ? std::optional<QString>(errors.value(errorKey)) : std::nullopt;
        else if (errors.isEmpty())
            text = container->read(buyerSettingsApiErrorProvider).state();
        // Flagged fields are the only word on a failed application.
        if (errorKey.isEmpty() && !errors.isEmpty())
            co_return false;
        co_await showSettingsError(self, text.value_or(kBuyerSettingsGenericError));
    }
    co_return ok;
}

QCoro::Task<bool> PaymentsTabScreen::apply()
{
    if (!m_container)
        co_return false;
    PaymentsFormModel model = m_draft;
    // Both numbers are taken from what the fields show at this moment, reduced to digits; the
    // limit comes from the draft.
    model.dunsNumber = digitsOf(m_dunsText->text());
    model.companyEin = digitsOf(m_einText->text());
    // Copied before the call, because a new model with another status resets m_editing while the
    // request is running.
    const bool editing = m_editing;
    QPointer<ProviderContainer> container = m_container;
    QPointer<PaymentsTabScreen> self(this);
    // A coroutine lambda reads its captures from the lambda object, not from its own frame. That
    // object has to outlive the call, which holds because runAction keeps its copy while it waits.
    // The container is tested inside, as it is held by a weak pointer.
    const std::function<QCoro::Task<bool>()> call = [container, model, editing]() -> QCoro::Task<bool> {
        if (!container)
            co_return false;
        co_return co_await container->read(buyerSettingsActionsProvider).applyForTerms(model, editing);
    };
    const QString noKey;
    const bool ok = co_await runAction(m_applying, call, noKey);
    // Editing ends only on success; after a failure the form stays open with the entries in place.
    // The screen is tested again because the wait may have outlived it.
    if (ok && self) {
        self->m_editing = false;
        self->refresh();
    }
    co_return ok;
}

QCoro::Task<bool> PaymentsTabScreen::cancelApplication()
{
    QPointer<ProviderContainer> container = m_container;
    const std::function<QCoro::Task<bool>()> call = [container]() -> QCoro::Task<bool> {
        if (!container)
            co_return false;
        co_return co_await container->read(buyerSettingsActionsProvider).cancelBnplRequest();
    };
    const QString noKey;
    // Nothing is changed on the screen here; the new status arrives through the model listener.
    // The empty key lets runAction fall back on the API error.
    co_return co_await runAction(m_cancelling, call, noKey);
}

QCoro::Task<bool> PaymentsTabScreen::requestIncrease()
{
    // Repeats the button's condition, so the amount below is known to be present and at least 1.
    if (m_requestedAmount.value_or(0) <= 0)
        co_return false;
    // Copied out, since the buyer can change or clear the field while the request runs.
    const qint64 amount = *m_requestedAmount;
    QPointer<ProviderContainer> container = m_container;
    QPointer<PaymentsTabScreen> self(this);
    const std::function<QCoro::Task<bool>()> call = [container, amount]() -> QCoro::Task<bool> {
        if (!container)
            co_return false;
        co_return co_await container->read(buyerSettingsActionsProvider).requestCreditIncrease(amount);
    };
    // The key picks this field's message for the error dialog; refreshErrors marks the amount
    // input under the same key.
    const QString key = QStringLiteral("requestCreditLine");
    const bool ok = co_await runAction(m_requesting, call, key);
    if (ok && self) {
        // Leaves request mode only after success, so a refused amount stays in the field for
        // correction.
        self->m_requestMode = false;
        self->m_requestedAmount.reset();
        self->m_increaseText->clear();
        self->refresh();
    }
    co_return ok;
}

QCoro::Task<bool> PaymentsTabScreen::cancelIncrease()
{
    QPointer<ProviderContainer> container = m_container;
    const std::function<QCoro::Task<bool>()> call = [container]() -> QCoro::Task<bool> {
        if (!container)
            co_return false;
        co_return co_await container->read(buyerSettingsActionsProvider).cancelCreditIncrease();
    };
    const QString noKey;
    // Uses a flag of its own, so it and the cancelling of an application do not block each other.
    co_return co_await runAction(m_cancellingIncrease, call, noKey);
}

} // namespace ferrolyn
