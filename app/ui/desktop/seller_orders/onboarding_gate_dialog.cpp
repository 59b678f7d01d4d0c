/*
 * Fills a form from the stored seller settings, checks it and writes it back through
 * sellerSettingsProvider. The address being edited lives in m_value and is pushed into the editor
 * by setAddress(), while the phone lives in m_phoneText. A click on Save runs save(), a coroutine
 * that collects missing fields in m_errors, has showErrors() draw them, and suspends while the
 * settings are stored. A failure shows an alert and leaves the form ready for another try; a
 * success emits saved() after a pause. The dialog does not hide itself: that is up to whoever
 * handles closeRequested() and saved().
 */
#include "ui/desktop/seller_orders/onboarding_gate_dialog.h"

#include "core/common/app_dialog.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/seller_settings/seller_settings.h"

#include "features/buyer_settings/buyer_settings_rules.h"
#include "ui/desktop/settings_form/settings_form_row.h"
#include "ui/desktop/common/address_input.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/seller_orders/claim_dialogs.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/input_formatters.h"
#include "ui/shared/text_controller.h"
#include "ui/responsive/ui_scale.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace ferrolyn {

namespace onboarding_gate_detail {
// The phone form on every edit, the caret at the end.
class GatePhoneFormatter final : public TextInputFormatter {
public:
    // The previous value is ignored, so the result depends on the new text alone: deleting just
    // the dash of "123-456" brings it back.
    TextEditingValue formatEditUpdate(const TextEditingValue&, const TextEditingValue& next) const override
    {
        return TextEditingValue::caretAtEnd(formatSellerGatePhone(next.text));
    }
};
} // namespace onboarding_gate_detail

// Used for both the stored number and typed text, so the two look the same in the field.
QString formatSellerGatePhone(const QString& text)
{
    return formatPhoneDigits(text);
}

SellerOnboardingGateDialog::SellerOnboardingGateDialog(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(&container)
{
    using namespace onboarding_gate_detail;
    setFixedWidth(757);
    setAccessibleName(QStringLiteral("Seller onboarding reminder. WE NEED A LITTLE MORE INFO..."));
    // The fieldError selector matches the dynamic property that withMessage sets while the label
    // is still hidden, before its first polish, so no restyling is needed later.
    setStyleSheet(QStringLiteral("QLabel { color: white; } QLabel[fieldError=\"true\"] { color: #FF5A5A; font-size: 12px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 36, 40, 28);
    column->setSpacing(14);
    auto* title = new QLabel(QStringLiteral("WE NEED A LITTLE MORE INFO..."), this);
    title->setStyleSheet(QStringLiteral("font-size: 26px; font-weight: 800;"));
    column->addWidget(title);
    auto* intro = new QLabel(QStringLiteral("We are missing some information required to process this order. Please "
                                            "fill out the fields below to enable your ability to claim orders."),
                             this);
    intro->setWordWrap(true);
    column->addWidget(intro);

    // Read once: a later change of the stored settings does not reach the open form.
    const SellerSettingsModel settings = container.read(sellerSettingsProvider).state();
    const CompanyAddressValue& a = settings.company.address;
    // An empty stored state code becomes nullopt, meaning no state is chosen; save() turns nullopt
    // back into an empty string for its check.
    m_value = AddressInputValue{a.line1, a.line2, a.city,
                                a.stateCode.isEmpty() ? std::nullopt : std::optional<QString>(a.stateCode), a.zip};

    // The field with its "required" line under it.
    auto withMessage = [this](QWidget* field, QLabel*& message) {
        // Returns the wrapper for the row and hands the label back through the reference, so
        // showErrors() can reach it later. Adding the field to the stack moves it under the box.
        auto* box = new QWidget(this);
        auto* stack = new QVBoxLayout(box);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        stack->addWidget(field);
        message = new QLabel(box);
        message->setProperty("fieldError", true);
        message->hide();
        stack->addWidget(message);
        return box;
    };

    // The callbacks below are plain functions held in the editor's inputs, with no receiver for Qt
    // to disconnect, so each checks this guarded pointer first.
    QPointer<SellerOnboardingGateDialog> self = this;
    AddressInputInputs address;
    address.value = m_value;
    address.label = QStringLiteral("Deliver To");
    address.semanticsLabel = QStringLiteral("Company address");
    for (const StateRef& s : container.read(refStatesProvider).state())
        address.stateCodes << s.code;
    address.onChanged = [self](const AddressInputValue& v) {
        if (self)
            self->setAddress(v);
    };
    // The row is created after the editor it wraps, so m_addressRow is still null if focus changes
    // in between.
    address.onFocusChanged = [self](bool focused) {
        if (self && self->m_addressRow)
            self->m_addressRow->setActive(focused);
    };
    m_address = new AddressInput(address, this);
    m_address->setObjectName(QStringLiteral("sellerGate.address"));
    m_addressRow = new SettingsFormRow(QStringLiteral("Company Address"), withMessage(m_address, m_addressMessage), true, this);
    // Resizes of the row arrive in eventFilter(), which passes the new width on to the editor.
    m_addressRow->installEventFilter(this);
    column->addWidget(m_addressRow);

    m_phoneText = new TextController(formatSellerGatePhone(settings.user.phone), this);
    m_phoneFocus = new FocusHandle(this);
    m_phoneFocus->setObjectName(QStringLiteral("SellerOnboardingGate/Phone"));
    FormInputOptions phone;
    phone.hint = QStringLiteral("Phone number");
    phone.keyboardType = KeyboardKind::Phone;
    phone.semanticsLabel = QStringLiteral("Your Phone Number");
    phone.inputFormatters = InputFormatters{std::make_shared<GatePhoneFormatter>()};
    m_phone = new FormInputField(m_phoneText, m_phoneFocus, phone, this);
    m_phone->setObjectName(QStringLiteral("sellerGate.phone"));
    SettingsFormRowOptions phoneRow;
    phoneRow.showDivider = false;
    m_phoneRow = new SettingsFormRow(QStringLiteral("Your Phone Number"), withMessage(m_phone, m_phoneMessage), phoneRow, this);
    connect(m_phoneFocus, &FocusHandle::focusChanged, m_phoneRow, &SettingsFormRow::setActive);
    column->addWidget(m_phoneRow);

    auto* note = new QLabel(QStringLiteral("All remaining profile details are found in your Settings, accessed by the "
                                           "gear icon in the header."),
                            this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #C9CBD2;"));
    column->addWidget(note);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_status = new QLabel(this);
    bottom->addWidget(m_status);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setFixedSize(140, 40);
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; border-radius: 20px; color: white; font-weight: 700;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1E6BFF, stop:1 #32CCFF); }"
        " QPushButton:disabled { color: rgba(255,255,255,180); }"));
    // Nothing awaits the detached task, so save() has to deal with repeated clicks and with the
    // dialog's destruction itself.
    connect(m_save, &QPushButton::clicked, this, [this] { launchDetached(QStringLiteral("seller.gate"), save()); });
    bottom->addWidget(m_save);
    column->addLayout(bottom);

    m_close = new QPushButton(QStringLiteral("\u2715"), this);
    m_close->setAccessibleName(QStringLiteral("Close dialog"));
    m_close->setFixedSize(24, 24);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent;"
                                          " color: rgba(255,255,255,128); } QPushButton:hover { color: white; }"));
    // The button is in no layout and is placed by hand: x is 757 - 24 - 20 = 713, which leaves 20
    // to the right edge. The first number must follow setFixedWidth above. Being created last, it
    // also lies on top of its siblings.
    m_close->move(757 - 24 - 20, 20);
    connect(m_close, &QPushButton::clicked, this, &SellerOnboardingGateDialog::closeRequested);
    adjustSize();
}

QString SellerOnboardingGateDialog::statusText() const { return m_status->text(); }

QLineEdit* SellerOnboardingGateDialog::phone() const { return m_phone->editor(); }

// Keeps m_value, which save() reads, in step with what the editor shows. The current inputs are
// copied and just the value replaced, so the error marks and the width set elsewhere survive.
// Marks therefore stay during an edit until the next save() works them out again.
void SellerOnboardingGateDialog::setAddress(const AddressInputValue& value)
{
    m_value = value;
    AddressInputInputs in = m_address->inputs();
    in.value = value;
    m_address->setInputs(in);
}

// Draws the current m_errors. An empty map is valid input and clears the marks of the previous
// attempt.
void SellerOnboardingGateDialog::showErrors()
{
    auto errorOf = [this](const char* key) {
        const QString k = QString::fromLatin1(key);
        return m_errors.contains(k) ? std::optional<QString>(m_errors.value(k)) : std::nullopt;
    };
    AddressInputInputs in = m_address->inputs();
    in.line1Error = errorOf("line1");
    in.cityError = errorOf("city");
    in.stateError = errorOf("state");
    in.zipError = errorOf("zip");
    m_address->setInputs(in);
    // Four fields share one line, so the first error in the order line1, city, state, zip is
    // shown. With city and zip missing, both fields get their mark and the line carries the city's
    // text.
    const std::optional<QString> addressError = in.line1Error ? in.line1Error : in.cityError ? in.cityError
                                                : in.stateError ? in.stateError : in.zipError;
    m_addressMessage->setText(addressError.value_or(QString()));
    m_addressMessage->setVisible(addressError.has_value());
    m_phone->setHasError(m_errors.contains(QStringLiteral("phone")));
    m_phoneMessage->setText(m_errors.value(QStringLiteral("phone")));
    m_phoneMessage->setVisible(m_errors.contains(QStringLiteral("phone")));
    // Hidden message labels take no room in the layout, so the height has to be worked out again
    // when they appear or go.
    adjustSize();
}

QCoro::Task<void> SellerOnboardingGateDialog::save()
{
    // m_saving turns away a second call while an earlier one is suspended in the store request
    // below.
    if (m_saving || !m_container)
        co_return;
    // The dashes are only for display: "123-456-7890" is checked and stored as "1234567890".
    const QString phone = digitsOnly(m_phoneText->text());
    const QString stateCode = m_value.state.value_or(QString()).trimmed();
    // Starting from an empty map lets fields filled since the last attempt lose their mark.
    m_errors.clear();
    const QString required = QStringLiteral("required");
    // Text made of spaces counts as missing. The second address line is optional and has no check.
    if (m_value.address1.trimmed().isEmpty())
        m_errors.insert(QStringLiteral("line1"), required);
    if (m_value.city.trimmed().isEmpty())
        m_errors.insert(QStringLiteral("city"), required);
    if (stateCode.isEmpty())
        m_errors.insert(QStringLiteral("state"), required);
    if (m_value.zip.trimmed().isEmpty())
        m_errors.insert(QStringLiteral("zip"), required);
    // Nine digits fail with the same word as an empty field, ten pass.
    if (phone.size() < 10)
        m_errors.insert(QStringLiteral("phone"), required);
    // Runs before the early return, so a valid form also clears its old messages.
    showErrors();
    if (!m_errors.isEmpty())
        co_return;

    // The form knows the state just by its code, so the id is resolved from the address stored
    // now, the chosen code and the list of states.
    const SellerSettingsModel stored = m_container->read(sellerSettingsProvider).state();
    CompanyAddressValue address;
    address.line1 = m_value.address1;
    address.line2 = m_value.address2;
    address.city = m_value.city;
    address.zip = m_value.zip;
    address.stateCode = stateCode;
    address.stateId = seller::resolveStateId(stored.company.address, stateCode, m_container->read(refStatesProvider).state());

    // Set before the first suspension. The fields stay editable meanwhile, but address and phone
    // are already local copies, so later typing does not alter what is sent.
    m_saving = true;
    m_save->setEnabled(false);
    m_save->setText(QStringLiteral("Saving\u2026"));
    m_status->setStyleSheet(QStringLiteral("color: #32CCFF;"));
    m_status->setText(QStringLiteral("Saving\u2026"));
    // Must be taken before the co_await, as the dialog can be destroyed while the coroutine is
    // suspended.
    const AliveGuard alive = m_lifetime.guard();
    // Drops the message of an earlier attempt, so one found after a failure belongs to this save.
    m_container->read(sellerOnboardingGateErrorProvider).set(std::nullopt);
    const bool ok = co_await m_container->read(sellerSettingsProvider).saveOnboardingGate(address, phone);
    // The guard is tested first because m_container is itself a member and must not be read once
    // the dialog is gone.
    if (!alive || !m_container)
        co_return;
    m_saving = false;
    m_save->setEnabled(true);
    m_save->setText(QStringLiteral("Save"));
    if (!ok) {
        m_status->clear();
        std::vector<AppDialogAction<bool>> actions;
        actions.push_back(AppDialogAction<bool>{QString::fromLatin1("Ok"), true});
        // A message held by the error provider wins; the general text is used when there is none.
        const std::optional<QString> held = m_container->read(sellerOnboardingGateErrorProvider).state();
        const QString message = held ? *held : QString::fromLatin1("Something went wrong. Please try again in sometime");
        // No member is touched after this wait, so it needs no second guard check.
        co_await showAppDialog<bool>(this, std::move(actions), message, AppDialogStatus::error);
        co_return;
    }
    m_status->setStyleSheet(QStringLiteral("color: #32FF6C;"));
    m_status->setText(QStringLiteral("Saved"));
    QPointer<SellerOnboardingGateDialog> self = this;
    // With this as context the timer dies with the dialog. The visibility check covers a dialog
    // hidden during the pause (2000 ms by default): saved() is then not emitted.
    QTimer::singleShot(m_savedPauseMs, this, [self] {
        if (self && self->isVisible())
            emit self->saved();
    });
}

void SellerOnboardingGateDialog::paintEvent(QPaintEvent*) { paintSellerDialogPanel(this, 16); }

// The address editor takes the width its row offers.
bool SellerOnboardingGateDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_addressRow || event->type() != QEvent::Resize)
        return QWidget::eventFilter(watched, event);
    const double factor = UiScale::of(this);
    const int rowWidth = m_addressRow->width();
    // The row is measured in real pixels and the editor's width is in unscaled units, so the
    // column is divided by the scale: 600 pixels at factor 1.5 give 400. The lower bound of 0.01
    // prevents a division by zero.
    const double wanted = std::floor(SettingsFormRow::columnWidths(rowWidth, 0).second / std::max(factor, 0.01));
    AddressInputInputs in = m_address->inputs();
    // A row without width is skipped, and so is a change of less than one unit. Without that
    // tolerance, a resize caused by the new width could keep coming back here.
    if (rowWidth > 0 && !(in.width && std::abs(*in.width - wanted) < 1)) {
        in.width = wanted;
        m_address->setInputs(std::move(in));
    }
    // False lets the row go on to handle its own resize.
    return false;
}

} // namespace ferrolyn
