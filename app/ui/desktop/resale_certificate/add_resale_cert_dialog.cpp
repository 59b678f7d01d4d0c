/*
 * Collects a certificate file, states and expiry, then uploads them for an order (m_mode is set)
 * or for the settings (m_mode is empty). The form's state sits in m_values, m_errors and a few
 * flags; setters change it and call refresh(), which writes it back to the widgets. submit()
 * validates, locks the form and starts submitBody(), which awaits the ports. The dialog's
 * coroutines hold a copy of m_alive and check it before touching members again after a wait. The
 * show functions put the dialog on a layer and wait for closed(), so a record must be sent by
 * recordReady() first.
 */
#include "ui/desktop/resale_certificate/add_resale_cert_dialog.h"

#include "features/auth_onboarding/reference_data_notifier.h"
#include "ui/desktop/common/us_states.h"
#include "ui/desktop/resale_certificate/state_multi_select_field.h"

#include "ui/desktop/settings_form/settings_dialog_layer.h"
#include "ui/desktop/settings_form/settings_dialogs.h"

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "ui/desktop/common/expiration_date_field.h"
#include "ui/desktop/common/file_upload_input.h"
#include "ui/desktop/common/options_menu_standard.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/painted_accessible.h"

#include <QComboBox>
#include <QCoroSignal>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QRegularExpression>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ferrolyn {

namespace add_resale_cert_detail {

const char* const kErrorStyle = "color: #FF6B6B;";

TextStyle dialogText(double size, int weight)
{
    TextStyle s;
    s.pixelSize = size;
    s.weight = weight;
    return s;
}

QPushButton* pillButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgba(255,255,255,0.85); color: #111; border: none; border-radius: 16px;"
        " padding: 8px 22px; font-weight: 600; }"
        "QPushButton:disabled { background: rgba(255,255,255,0.25); color: rgba(0,0,0,0.45); }"));
    return b;
}

// "NEVER EXPIRES": a check box glyph and its text; a click always flips it.
class NeverExpiresBox : public QWidget {
public:
    explicit NeverExpiresBox(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("resale.modal.neverExpires"));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Never Expires"));
        AccessibleDescription a11y;
        a11y.role = QAccessible::CheckBox;
        a11y.value = [this] { return checked ? QStringLiteral("checked") : QStringLiteral("unchecked"); };
        describeAccessible(this, std::move(a11y));
        setMinimumSize(130, 24);
    }
    bool checked = false;
    // Gets the wanted new value. The box does not change `checked` itself; the owner sets it and
    // repaints, so a missing handler leaves the tick as it is.
    std::function<void(bool)> onChanged;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double f = UiScale::of(this);
        // At scale 1 and height 24 the box starts at y = (24 - 16) / 2 = 4. The tick's points
        // below are given in the same 16-unit box, so they scale with it.
        const QRectF box(0.5, (height() - 16 * f) / 2, 16 * f, 16 * f);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(checked ? QColor(0x2F, 0x7B, 0xFF) : Qt::transparent);
        p.drawRoundedRect(box, 3, 3);
        if (checked) {
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF{box.topLeft() + QPointF(3.5 * f, 8 * f), box.topLeft() + QPointF(7 * f, 11.5 * f),
                                     box.topLeft() + QPointF(12.5 * f, 4.5 * f)});
        }
        p.setFont(scaledFont(dialogText(12, 600), f));
        p.setPen(Qt::white);
        p.drawText(QRectF(box.right() + 8 * f, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("NEVER EXPIRES"));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Counts only a left release inside the widget, so dragging off before letting go cancels
        // the click.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onChanged)
            onChanged(!checked);
    }
};


} // namespace add_resale_cert_detail

using namespace add_resale_cert_detail;

// --- expiration row -----------------------------------------------------------

ExpirationField::ExpirationField(Inputs inputs, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_date = new ExpirationDateField(ExpirationDateFieldInputs{}, this);
    m_date->setObjectName(QStringLiteral("resale.modal.expiration"));
    auto* box = new NeverExpiresBox(this);
    m_box = box;
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(m_date, 1);
    row->addSpacing(12);
    row->addWidget(box);
    setInputs(std::move(inputs));
}

void ExpirationField::setInputs(Inputs inputs)
{
    m_in = std::move(inputs);
    ExpirationDateFieldInputs d;
    d.value = m_in.text;
    d.onChanged = m_in.onChanged;
    d.enabled = m_in.enabled;
    d.hasError = m_in.hasError;
    d.hintText = QStringLiteral("MM/DD/YYYY");
    m_date->setInputs(std::move(d));
    auto* box = static_cast<NeverExpiresBox*>(m_box);
    box->checked = m_in.neverExpires;
    box->onChanged = m_in.onNeverExpiresChanged;
    box->update();
}

// --- dialog ----------------------------------------------------------------------

AddResaleCertDialog::AddResaleCertDialog(ProviderContainer& container, PoMode mode, QWidget* parent)
    : QWidget(parent), m_container(&container), m_mode(mode)
{
    // m_mode is already set here; build() ends in refresh(), which reads it.
    build();
}

// The settings' form: with m_mode left empty, validation skips the apply choice, submitting only
// uploads and returns the record, and cancelling works even while an upload runs.
AddResaleCertDialog::AddResaleCertDialog(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(&container)
{
    build();
    setObjectName(QStringLiteral("resale.modal"));
    m_fileInput->setObjectName(QStringLiteral("resale.modal.upload"));
    m_statesField->setObjectName(QStringLiteral("resale.modal.state"));
    m_submit->setObjectName(QStringLiteral("resale.modal.submit"));
    m_cancel->setObjectName(QStringLiteral("resale.modal.cancel"));
    // build() makes the apply row for both forms, and this one hides it because the choice
    // concerns an order.
    for (QWidget* w : {static_cast<QWidget*>(m_applyLabel), m_apply, static_cast<QWidget*>(m_applyError)})
        w->hide();
}

// Creates both pages once; later changes go through refresh(), called at the end when all the
// widgets it writes to exist.
void AddResaleCertDialog::build()
{
    setObjectName(QStringLiteral("addResaleCertDialog"));
    // A QWidget subclass paints its style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // By property, not by name: the settings' form carries its own key.
    setProperty("resaleCertBox", true);
    setStyleSheet(QStringLiteral("[resaleCertBox=\"true\"] { background: #17191E; border-radius: 14px; }"
                                 "QLabel { color: white; }"));
    m_stack = new QStackedLayout(this);

    // Form body.
    m_form = new QWidget(this);
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(28, 24, 28, 24);
    form->setSpacing(14);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("ADD NEW CERTIFICATE"), m_form);
    title->setFont(scaledFont([] {
        TextStyle s;
        s.family = QStringLiteral("Syncopate");
        s.pixelSize = 18;
        s.weight = 700;
        return s;
    }(), 1));
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel  \u2715"), m_form);
    cancelButton->setObjectName(QStringLiteral("resaleCertCancel"));
    cancelButton->setFlat(true);
    cancelButton->setCursor(Qt::PointingHandCursor);
    cancelButton->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; background: transparent; }"
                                         "QPushButton:disabled { color: rgba(255,255,255,0.35); }"));
    connect(cancelButton, &QPushButton::clicked, this, [this] { this->cancel(); });
    m_cancel = cancelButton;
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(cancelButton);
    form->addLayout(header);

    m_fields = new QWidget(m_form);
    auto* grid = new QGridLayout(m_fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(4);
    // Each field takes two grid rows, the control in row * 2 and its error below, so row 3 uses
    // grid rows 6 and 7. The error label is handed back through the reference for showError in
    // refresh().
    const auto addRow = [&](int row, const QString& label, QWidget* control, QLabel*& error) {
        auto* l = new QLabel(label.toUpper(), m_fields);
        if (row == 3)
            m_applyLabel = l;
        l->setFont(scaledFont(dialogText(12, 600), 1));
        grid->addWidget(l, row * 2, 0, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(control, row * 2, 1);
        error = new QLabel(m_fields);
        error->setStyleSheet(QString::fromLatin1(kErrorStyle));
        error->setWordWrap(true);
        error->hide();
        grid->addWidget(error, row * 2 + 1, 1);
    };

    FileUploadInput::Inputs fileInputs;
    fileInputs.width = 365;
    fileInputs.semanticLabel = QStringLiteral("Upload resale certificate");
    m_fileInput = new FileUploadInput(fileInputs, m_fields);
    m_fileInput->setObjectName(QStringLiteral("resaleCertFile"));
    addRow(0, QStringLiteral("Resale Certificate"), m_fileInput, m_fileError);

    StateMultiSelectFieldInputs stateInputs;
    stateInputs.selected = m_values.states;
    stateInputs.options = offeredStateCodes();
    stateInputs.onChanged = [this](const QStringList& codes) { setStates(codes); };
    auto* states = new StateMultiSelectField(stateInputs, m_fields);
    states->setObjectName(QStringLiteral("resaleCertStates"));
    m_statesField = states;
    addRow(1, QStringLiteral("State"), states, m_statesError);

    m_expiration = new ExpirationField({}, m_fields);
    addRow(2, QStringLiteral("Expiration"), m_expiration, m_expirationError);

    auto* apply = new QComboBox(m_fields);
    apply->setObjectName(QStringLiteral("resaleCertApply"));
    apply->setPlaceholderText(QStringLiteral("SELECT FROM DROPDOWN"));
    apply->addItem(resaleCertApplyOptionLabel(ResaleCertApplyOption::AllFutureOrders));
    apply->addItem(resaleCertApplyOptionLabel(ResaleCertApplyOption::ThisOrderOnly));
    // Nothing is preselected; refresh() maps an empty applyOption to the same -1.
    apply->setCurrentIndex(-1);
    // activated fires on a user's choice only, so refresh() setting the index does not come back
    // here. The index follows the order of addItem: 0 is all future orders, 1 this order only.
    connect(apply, &QComboBox::activated, this, [this](int index) {
        setApplyOption(index == 0 ? ResaleCertApplyOption::AllFutureOrders : ResaleCertApplyOption::ThisOrderOnly);
    });
    apply->setStyleSheet(QStringLiteral("QComboBox { background: #23262D; color: white; border: 1px solid #3A3D45;"
                                        " border-radius: 8px; padding: 8px; }"));
    m_apply = apply;
    addRow(3, QStringLiteral("How to Apply Cert"), apply, m_applyError);
    grid->setColumnStretch(1, 1);
    form->addWidget(m_fields);

    m_formError = new QLabel(m_form);
    m_formError->setObjectName(QStringLiteral("resaleCertFormError"));
    m_formError->setStyleSheet(QString::fromLatin1(kErrorStyle));
    m_formError->setWordWrap(true);
    m_formError->hide();
    form->addWidget(m_formError);
    form->addStretch(1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_saving = new QLabel(QStringLiteral("Saving..."), m_form);
    m_saving->hide();
    bottom->addWidget(m_saving);
    auto* submit = pillButton(QStringLiteral("Submit"), m_form);
    submit->setObjectName(QStringLiteral("resaleCertSubmit"));
    connect(submit, &QPushButton::clicked, this, [this] { this->submit(); });
    m_submit = submit;
    bottom->addWidget(submit);
    form->addLayout(bottom);
    // Page 0 of the stack; the success page is added after it as page 1, and refresh() picks by
    // these numbers.
    m_stack->addWidget(m_form);

    // Success body.
    auto* success = new QWidget(this);
    auto* sl = new QVBoxLayout(success);
    sl->setContentsMargins(28, 24, 28, 24);
    sl->setSpacing(16);
    auto* successTitle = new QLabel(QStringLiteral("SUCCESSFUL UPLOAD"), success);
    successTitle->setFont(title->font());
    sl->addWidget(successTitle);
    m_successText = new QLabel(success);
    m_successText->setWordWrap(true);
    sl->addWidget(m_successText);
    auto* gotItRow = new QHBoxLayout;
    gotItRow->addStretch(1);
    auto* gotIt = pillButton(QStringLiteral("Got It"), success);
    gotIt->setObjectName(QStringLiteral("resaleCertGotIt"));
    // cancel() lets this through because m_submitting is cleared and m_success set by the time the
    // page shows.
    connect(gotIt, &QPushButton::clicked, this, [this] { this->cancel(); });
    m_gotIt = gotIt;
    gotItRow->addWidget(gotIt);
    sl->addLayout(gotItRow);
    m_stack->addWidget(success);

    m_scale = new ScaleBinding(this, [this] { updateGeometry(); });
    refresh();
}

// Running coroutines share m_alive and may outlive the dialog; the false flag tells them not to
// touch it when they resume.
AddResaleCertDialog::~AddResaleCertDialog()
{
    *m_alive = false;
}

QStringList AddResaleCertDialog::offeredStateCodes() const
{
    QStringList codes;
    if (m_container)
        for (const StateRef& state : m_container->read(refStatesProvider).state())
            codes << state.code;
    // Until reference states are there, the built-in list is offered, so the field is not empty.
    return codes.isEmpty() ? usStateCodes() : codes;
}

void AddResaleCertDialog::setStates(QStringList codes)
{
    m_values.states = std::move(codes);
    // Only this field's error goes; the others stay until their own field changes or the next
    // submit validates again.
    m_errors.states.reset();
    refresh();
}

void AddResaleCertDialog::setApplyOption(ResaleCertApplyOption option)
{
    if (m_submitting)
        return;
    m_values.applyOption = option;
    m_errors.apply.reset();
    refresh();
}

void AddResaleCertDialog::setExpirationText(const QString& text)
{
    m_values.expirationText = text;
    m_errors.expiration.reset();
    refresh();
}

void AddResaleCertDialog::setNeverExpires(bool never)
{
    m_values.neverExpires = never;
    // The typed date is cleared in both directions, so unticking the box shows an empty date and
    // not the old one.
    m_values.expirationText.clear();
    m_errors.expiration.reset();
    refresh();
}

QCoro::Task<void> AddResaleCertDialog::pickFile()
{
    if (m_submitting || !m_container)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    // Copied, not referenced, since the provider's value may change while the picker is open.
    const ResaleCertPorts ports = m_container->read(resaleCertPortsProvider);
    std::optional<ResaleCertPickedFile> picked;
    try {
        picked = co_await ports.pickPdf();
    } catch (const std::exception&) {
        // The dialog may be closed while the picker is open, so the flag is checked on the failure
        // path too.
        if (*alive) {
            m_errors.file = QStringLiteral("The file could not be read.");
            refresh();
        }
        co_return;
    }
    if (!*alive || !picked)
        co_return;
    m_values.file = std::move(*picked);
    m_errors.file.reset();
    refresh();
}

void AddResaleCertDialog::submit()
{
    if (m_submitting || !m_container)
        return;
    const ResaleCertPorts& ports = m_container->read(resaleCertPortsProvider);
    // The form without an order is checked without the apply choice. Validation replaces all the
    // old errors, and the form message of the last attempt goes too.
    m_errors = m_mode ? validateResaleCertForm(m_values, ports.today())
                      : validateResaleCertFormWithoutApply(m_values, ports.today());
    m_formMessage.clear();
    if (!m_errors.ok()) {
        refresh();
        return;
    }
    // Set before the task starts, so a second click returns at the guard above and refresh() locks
    // the form first.
    m_submitting = true;
    refresh();
    launchDetached(QStringLiteral("resaleCert.submit"), submitBody());
}

// Two paths share the start: without a mode the file is only uploaded and the record handed out;
// with a mode the certificate is also submitted for the order and the outcome shown in the dialog.
QCoro::Task<void> AddResaleCertDialog::submitBody()
{
    const std::shared_ptr<bool> alive = m_alive;
    const ResaleCertPorts ports = m_container->read(resaleCertPortsProvider);
    if (!m_mode) {
        // The settings' form can be closed during the upload, so the task works on its own copy of
        // the values.
        const ResaleCertFormValues values = m_values;
        const std::optional<ResaleCertRecord> record = co_await uploadResaleCertificate(ports, values);
        // Cancelled meanwhile: the upload's result is dropped.
        if (!*alive)
            co_return;
        if (record) {
            // recordReady must come before closed: closed ends the wait in
            // presentResaleCertDialog, which then returns whatever was stored. Nothing of the
            // dialog is used after it.
            emit recordReady(*record);
            emit closed();
            co_return;
        }
        // No record means the upload failed; the form is unlocked with its values kept for another
        // try.
        m_submitting = false;
        refresh();
        if (ports.userId && ports.userId())
            co_await showSettingsError(this, kResaleCertUploadFailed);
        co_return;
    }
    const PoMode mode = *m_mode;
    const QString tenant = ports.tenantDisplayName ? ports.tenantDisplayName() : QString();
    const ResaleCertSubmitOutcome outcome = co_await submitResaleCertificate(ports, mode, m_values);
    // Closed meanwhile: the certificate is registered and attached all the same.
    if (!*alive)
        co_return;
    m_submitting = false;
    // A failed upload belongs to the file row; a failed registration or a changed order concerns
    // the whole form and goes to the message at its foot.
    switch (outcome.kind) {
    case ResaleCertSubmitOutcome::Kind::success:
        m_success = true;
        m_successText->setText(QStringLiteral("Your certificate and exemption have been applied to this order, pending ") +
                               tenant + QStringLiteral(" review and approval.\n\nIf for some reason your upload is not "
                                                       "approved, the sales tax will be reapplied to this order prior "
                                                       "to invoicing."));
        break;
    case ResaleCertSubmitOutcome::Kind::uploadFailed:
        m_errors.file = outcome.message;
        break;
    case ResaleCertSubmitOutcome::Kind::registrationFailed:
    case ResaleCertSubmitOutcome::Kind::orderChanged:
        m_formMessage = outcome.message;
        break;
    }
    refresh();
}

void AddResaleCertDialog::cancel()
{
    // The order's dialog waits for its registration; the settings' form can go at once.
    if (m_submitting && !m_success && m_mode)
        return;
    // Only signals; presentResaleCertDialog dismisses the layer when it sees it.
    emit closed();
}

// Writes the whole state to the widgets, so each setter can call it without knowing what its
// change affects. Calling it twice in a row gives the same picture.
void AddResaleCertDialog::refresh()
{
    m_stack->setCurrentIndex(m_success ? 1 : 0);
    FileUploadInput::Inputs fileInputs;
    fileInputs.width = 365;
    fileInputs.semanticLabel = QStringLiteral("Upload resale certificate");
    if (m_values.file)
        fileInputs.fileName = m_values.file->name;
    // Without the callbacks the file field has nothing to run, so the file cannot be swapped while
    // it is being sent.
    if (!m_submitting) {
        fileInputs.onTap = [this] { launchDetached(QStringLiteral("resaleCert.pick"), pickFile()); };
        fileInputs.onReplace = fileInputs.onTap;
    }
    m_fileInput->setInputs(std::move(fileInputs));

    ExpirationField::Inputs e;
    e.text = m_values.expirationText;
    e.enabled = !m_values.neverExpires;
    e.hasError = m_errors.expiration.has_value();
    e.onChanged = [this](const QString& text) { setExpirationText(text); };
    e.neverExpires = m_values.neverExpires;
    e.onNeverExpiresChanged = [this](bool never) { setNeverExpires(never); };
    m_expiration->setInputs(std::move(e));

    if (auto* states = qobject_cast<StateMultiSelectField*>(m_statesField)) {
        // Starts from the field's own inputs to keep the onChanged set in build(). The offered
        // states are read again, so a reference list that arrived after opening shows at the next
        // refresh.
        StateMultiSelectFieldInputs in = states->inputs();
        in.selected = m_values.states;
        in.options = offeredStateCodes();
        states->setInputs(std::move(in));
    }

    const auto showError = [](QLabel* label, const std::optional<QString>& text) {
        label->setVisible(text.has_value());
        label->setText(text.value_or(QString()));
    };
    showError(m_fileError, m_errors.file);
    showError(m_statesError, m_errors.states);
    showError(m_expirationError, m_errors.expiration);
    showError(m_applyError, m_errors.apply);
    showError(m_formError, m_formMessage.isEmpty() ? std::nullopt : std::optional<QString>(m_formMessage));

    auto* apply = static_cast<QComboBox*>(m_apply);
    // No choice gives -1, AllFutureOrders 0 and ThisOrderOnly 1, the inverse of the mapping in
    // build().
    const int index = !m_values.applyOption ? -1
                      : *m_values.applyOption == ResaleCertApplyOption::AllFutureOrders ? 0
                                                                                         : 1;
    if (apply->currentIndex() != index)
        apply->setCurrentIndex(index);
    m_apply->setEnabled(!m_submitting);
    m_statesField->setEnabled(!m_submitting);
    // Mouse input is blocked for the whole group, which also covers controls not disabled one by
    // one, such as the expiration row.
    m_fields->setAttribute(Qt::WA_TransparentForMouseEvents, m_submitting);
    // The widget owns its effect and deletes the old one here, so each submission gets a new one.
    m_fields->setGraphicsEffect(nullptr);
    if (m_submitting) {
        auto* effect = new QGraphicsOpacityEffect(m_fields);
        effect->setOpacity(0.55);
        m_fields->setGraphicsEffect(effect);
    }
    m_saving->setVisible(m_submitting);
    // Same rule as in cancel(): an order's dialog cannot be cancelled while it submits, the
    // settings' form can.
    m_cancel->setEnabled(!m_submitting || !m_mode);
    m_submit->setEnabled(!m_submitting && resaleCertCanAttemptSubmit(m_values));
}

// Puts the dialog `make` builds on a layer over `parent`'s window; the certificate it hands back, if any.
QCoro::Task<std::optional<ResaleCertRecord>> presentResaleCertDialog(QPointer<QWidget> parent, SettingsDialogLayerOptions options,
                                                                     std::function<AddResaleCertDialog*(QWidget* layer)> make)
{
    QWidget* window = parent ? parent->window() : nullptr;
    if (!window)
        co_return std::nullopt;
    auto* layer = new SettingsDialogLayer(window, std::move(options));
    layer->setObjectName(QStringLiteral("resaleCertDialogLayer"));
    // The layer hangs under the window, so it is told to take its scale from the widget that
    // opened it.
    UiScale::setScaleSource(layer, parent);
    QPointer<AddResaleCertDialog> dialog = make(layer);
    dialog->setMinimumWidth(715);
    // Shared because the slot belongs to the layer while the result is read by this coroutine; it
    // stays empty if the dialog closes without a record.
    auto result = std::make_shared<std::optional<ResaleCertRecord>>();
    QObject::connect(dialog, &AddResaleCertDialog::recordReady, layer, [result](const ResaleCertRecord& r) { *result = r; });
    layer->present(dialog);
    // The window can go away during the wait and take the layer with it, so the layer is dismissed
    // through a guarded pointer.
    QPointer<SettingsDialogLayer> guard(layer);
    co_await qCoro(dialog.data(), &AddResaleCertDialog::closed);
    if (guard)
        guard->dismiss();
    co_return *result;
}

QCoro::Task<void> showAddResaleCertDialog(ProviderContainer& container, QWidget* parent, PoMode mode)
{
    QWidget* window = parent ? parent->window() : nullptr;
    if (!window)
        co_return;
    // Declared before the options because onOutside refers to it; it is filled only when `make`
    // runs. The coroutine frame keeps it alive during the wait.
    QPointer<AddResaleCertDialog> dialog;
    SettingsDialogLayerOptions options;
    options.onOutside = [&dialog] {
        // Sends closed() directly and not through cancel(), so a click outside closes the dialog
        // even while it submits.
        if (dialog)
            emit dialog->closed();
    };
    const std::function<AddResaleCertDialog*(QWidget*)> make = [&](QWidget* layer) {
        return dialog = new AddResaleCertDialog(container, mode, layer);
    };
    const QPointer<QWidget> owner(parent);
    // Stays empty: submitBody() sends recordReady only for the form without a mode.
    const std::optional<ResaleCertRecord> none = co_await presentResaleCertDialog(owner, options, make);
    Q_UNUSED(none);
}

QCoro::Task<std::optional<ResaleCertRecord>> showSettingsResaleCertDialog(ProviderContainer& container, QWidget* parent)
{
    // A click outside does not close this one.
    const SettingsDialogLayerOptions options;
    const std::function<AddResaleCertDialog*(QWidget*)> make = [&container](QWidget* layer) {
        return new AddResaleCertDialog(container, layer);
    };
    const QPointer<QWidget> owner(parent);
    // Holds the uploaded record, or nothing when the form was closed without one.
    co_return co_await presentResaleCertDialog(owner, options, make);
}

} // namespace ferrolyn
