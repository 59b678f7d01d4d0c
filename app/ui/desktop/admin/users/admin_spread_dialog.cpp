/*
 * Builds the spread form, puts it in a dialog and turns what the user does there into a callback
 * with an outcome, or with none on cancel. The values live in m_editor: widget handlers write to
 * it, then refresh() derives the helper texts, button marks and Submit state from it. submit()
 * asks for a confirmation, awaits the caller's update and hands the outcome to m_done, which
 * closes the dialog before telling the caller. Two further functions wrap this, one turning rates
 * into percents beforehand and one showing a result message afterwards. Widgets are held through
 * QPointer across the waits, since they may be gone when a wait ends.
 */
#include "ui/desktop/admin/users/admin_spread_dialog.h"

#include "core/async/async.h"
#include "core/theme/app_tokens.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/desktop/admin/users/admin_user_actions.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferrolyn {

namespace admin_spread_dialog_detail {

// Runs the text of an edit through adminSpreadFilterText and puts the caret at the end, even when
// the edit was made in the middle.
class SpreadPercentFormatter final : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue&, const TextEditingValue& next) const override
    {
        return TextEditingValue::caretAtEnd(adminSpreadFilterText(next.text));
    }
};

} // namespace admin_spread_dialog_detail

using namespace admin_spread_dialog_detail;

// The options are copied into m_editor, not moved, so the body can still read them. Handlers
// connected here use members that are set further down, which works because they run on later
// input; refresh() uses the helpers, rows and buttons at once and so has to come last.
AdminSpreadForm::AdminSpreadForm(AdminSpreadDialogOptions options, AdminSpreadSubmit submit, QWidget* parent)
    : QWidget(parent),
      m_editor(options.initialApplied, options.initialBuyerPercent, options.initialSellerPercent, options.initialOverridden,
               options.defaults),
      m_submit(std::move(submit))
{
    setObjectName(QStringLiteral("adminSpreadForm"));
    const AppTokens& t = AppTokens::dark();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* note = new QLabel(QStringLiteral("Note: In all cases, the spread is based on the NEUTRAL price."), this);
    note->setStyleSheet(QStringLiteral("color:red;font-weight:700;"));
    note->setWordWrap(true);
    layout->addWidget(note);
    // The label is rich text, so both strings are escaped to keep a "<" in a name from being read
    // as markup. The three-argument arg() replaces in one pass, so a "%1" inside a name stays as
    // it is.
    if (options.subjectLabel) {
        auto* subject = new QLabel(QStringLiteral("<span style=\"color:%1\">%2</span> <b>%3</b>")
                                       .arg(t.textMuted.name(), options.subjectLabel->toHtmlEscaped(),
                                            options.subjectValue.value_or(QString()).toHtmlEscaped()),
                                   this);
        layout->addWidget(subject);
    }
    m_applied = new QCheckBox(QStringLiteral("Is Spread Applied:"), this);
    m_applied->setObjectName(QStringLiteral("spreadApplied"));
    m_applied->setLayoutDirection(Qt::RightToLeft);
    // Set before the connect: the handler below writes to m_buyer and m_seller, which are still
    // null here.
    m_applied->setChecked(m_editor.applied());
    connect(m_applied, &QCheckBox::toggled, this, [this](bool on) {
        // A true result means the percentages have to be shown again from the editor; otherwise
        // the typed text is left alone.
        if (m_editor.setApplied(on)) {
            m_buyer->setText(adminSpreadFmtPct(m_editor.buyerValue()));
            m_seller->setText(adminSpreadFmtPct(m_editor.sellerValue()));
        }
        refresh();
    });
    layout->addWidget(m_applied);
    // Builds one side and stores its controller, helper and row in the members for that side. The
    // handlers inside capture by value because the locals of this lambda are gone when they run.
    const auto sideRow = [this, layout, &t](bool buyer) {
        const QString side = buyer ? QStringLiteral("Buyer") : QStringLiteral("Seller");
        auto* title = new QLabel(side, this);
        title->setStyleSheet(QStringLiteral("font-weight:700;"));
        layout->addWidget(title);
        auto* helper = new QLabel(this);
        helper->setStyleSheet(QStringLiteral("color:%1;").arg(t.textMuted.name()));
        helper->setWordWrap(true);
        layout->addWidget(helper);
        auto* row = new QWidget(this);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(QStringLiteral("Spread (%) :"), row));
        // The controller gets its text before valueChanged is connected, so the initial percentage
        // is not fed back to the editor as typing.
        auto* text = new TextController(adminSpreadFmtPct(buyer ? m_editor.buyerValue() : m_editor.sellerValue()), this);
        FormInputOptions o;
        o.keyboardType = KeyboardKind::Decimal;
        o.textAlign = Qt::AlignCenter;
        o.inputFormatters.push_back(std::make_shared<SpreadPercentFormatter>());
        auto* field = new FormInputField(text, new FocusHandle(row), o, row);
        // The row shares the card's width with its label and the +/- toggle.
        field->setMinimumWidth(60);
        h->addWidget(field, 1);
        connect(text, &TextController::valueChanged, this, [this, buyer, text] {
            if (buyer)
                m_editor.typeBuyer(text->text());
            else
                m_editor.typeSeller(text->text());
            refresh();
        });
        auto* plus = new QPushButton(QStringLiteral("+"), row);
        plus->setObjectName(buyer ? QStringLiteral("buyerPlus") : QStringLiteral("sellerPlus"));
        auto* minus = new QPushButton(QStringLiteral("\u2212"), row);
        minus->setObjectName(buyer ? QStringLiteral("buyerMinus") : QStringLiteral("sellerMinus"));
        for (auto* b : {plus, minus}) {
            // A click flips a checkable button by itself, so pressing an already marked "+" would
            // unmark it. The refresh() at the end of setMarkedUp() sets both marks again from the
            // editor.
            b->setCheckable(true);
            b->setFixedSize(28, 22);
        }
        connect(plus, &QPushButton::clicked, this, [this, buyer] { setMarkedUp(buyer, true); });
        connect(minus, &QPushButton::clicked, this, [this, buyer] { setMarkedUp(buyer, false); });
        auto* toggle = new QVBoxLayout;
        toggle->setSpacing(2);
        toggle->addWidget(plus);
        toggle->addWidget(minus);
        h->addLayout(toggle);
        layout->addWidget(row);
        (buyer ? m_buyer : m_seller) = text;
        (buyer ? m_buyerHelper : m_sellerHelper) = helper;
        (buyer ? m_buyerRow : m_sellerRow) = row;
    };
    sideRow(true);
    sideRow(false);
    if (options.showOverridden) {
        auto* overridden = new QCheckBox(QStringLiteral("Is Spread Overriden"), this);
        // Also set before its connect, so that opening the form does not bring up the note.
        overridden->setChecked(m_editor.overridden());
        connect(overridden, &QCheckBox::toggled, this, [this](bool on) {
            m_editor.setOverridden(on);
            refresh();
            if (!on) {
                const QPointer<AdminSpreadForm> self(this);
                launch(QStringLiteral("[ADMIN] spread override note"), [self]() -> QCoro::Task<void> {
                    // The note has one answer and its result is not read; the editor already holds
                    // the change when it appears.
                    const std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Ok"), true}};
                    co_await showAdminDialog<bool>(self, answers,
                                                   QStringLiteral("When you deselect this checkbox, any user-specific discounts will be ignored, and discounts applicable at the company OR cohort levels will be applied to the user instead."));
                });
            }
        });
        layout->addWidget(overridden);
    }
    // Both handlers start empty: refresh() installs the one for Submit, and
    // openAdminSpreadDialog() the one for Cancel.
    m_buttons = new AdminFormDialogButtons(QStringLiteral("Submit"), {}, {}, this);
    layout->addWidget(m_buttons);
    refresh();
}

void AdminSpreadForm::setMarkedUp(bool buyer, bool up)
{
    // The direction can't change while the spread is off, also when this is called from outside
    // the form.
    if (!m_editor.applied())
        return;
    if (buyer)
        m_editor.setBuyerMarkedUp(up);
    else
        m_editor.setSellerMarkedUp(up);
    refresh();
}

// Brings the widgets in line with m_editor and m_submitting; call it after changing either.
// setChecked() does not emit clicked, so the marks set here don't come back through setMarkedUp().
void AdminSpreadForm::refresh()
{
    m_buyerHelper->setText(AdminSpreadEditor::helper(QStringLiteral("Buyer"), m_editor.buyerMarkedUp(), m_editor.buyerValue()));
    m_sellerHelper->setText(AdminSpreadEditor::helper(QStringLiteral("Seller"), m_editor.sellerMarkedUp(), m_editor.sellerValue()));
    for (QWidget* row : {m_buyerRow, m_sellerRow})
        row->setEnabled(m_editor.applied());
    const auto mark = [this](const char* name, bool on) {
        // The buttons are found by the object names given in the constructor, so a renamed button
        // would silently lose its mark.
        if (auto* b = findChild<QPushButton*>(QLatin1String(name)))
            b->setChecked(on);
    };
    mark("buyerPlus", m_editor.buyerMarkedUp());
    mark("buyerMinus", !m_editor.buyerMarkedUp());
    mark("sellerPlus", m_editor.sellerMarkedUp());
    mark("sellerMinus", !m_editor.sellerMarkedUp());
    // Submit needs a change to send and no update under way. Otherwise its handler is removed as
    // well as the button disabled.
    const bool ok = m_editor.dirty() && !m_submitting;
    m_buttons->submitButton()->setOnPressed(ok ? std::function<void()>([this] { submit(); }) : std::function<void()>{});
    m_buttons->submitButton()->setEnabled(ok);
}

// m_submitting is raised after a "Yes", so a "No" leaves the form ready for more edits. Without
// summary lines the message stays empty and the warnings are not asked for.
void AdminSpreadForm::submit()
{
    if (m_submitting)
        return;
    QString message;
    const QStringList summary = m_editor.summaryLines();
    if (!summary.isEmpty()) {
        message = QStringLiteral("The spread has been updated:\n") + summary.join(QLatin1Char('\n'));
        const QStringList warnings = m_editor.warningLines();
        if (!warnings.isEmpty())
            message += QStringLiteral("\n\n\u26A0 ") + warnings.join(QStringLiteral("\n\u26A0 "));
    }
    const QPointer<AdminSpreadForm> self(this);
    launch(QStringLiteral("[ADMIN] spread submit"), [self, message]() -> QCoro::Task<void> {
        const std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
        const std::optional<bool> yes = co_await showAdminDialog<bool>(self, answers, message, QStringLiteral("Do you want to proceed?"));
        // The form may have been destroyed while the question was open, so it is checked before
        // use. A question closed without an answer counts as "No".
        if (!self || !yes.value_or(false))
            co_return;
        // Nothing lowers the flag again: success and failure both go to m_done, which ends the
        // dialog.
        self->m_submitting = true;
        self->refresh();
        // Local copies keep the editor values and the submit function alive if the form goes away
        // during the update; a lambda coroutine reads its captures from the function object while
        // it runs.
        const AdminSpreadEditor editor = self->m_editor;
        const AdminSpreadSubmit submit = self->m_submit;
        std::optional<AdminUserActionOutcome> outcome;
        try {
            outcome = co_await submit(editor.applied(), editor.buyerWire(), editor.newSellerDisp(), editor.overridden());
        } catch (...) {
            // An exception becomes an ordinary error outcome, so m_done is told about failures in
            // the same way as refusals.
            outcome = AdminUserActionError{adminFailureMessage(std::current_exception())};
        }
        if (self && self->m_done)
            self->m_done(outcome);
    });
}

void openAdminSpreadDialog(QWidget* context, AdminSpreadDialogOptions options, AdminSpreadSubmit submit,
                           std::function<void(std::optional<AdminUserActionOutcome>)> done)
{
    // Read before the options are moved into the form.
    const QString title = options.title;
    auto* form = new AdminSpreadForm(std::move(options), std::move(submit));
    auto* dialog = new AdminFormDialog(context, title, 420, form);
    dialog->setObjectName(QStringLiteral("adminSpreadDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<AdminFormDialog> dialogPtr(dialog);
    // Shared by the two handlers below so that an outcome and a cancel are not both reported. It
    // has to be set before finishWith(), which may itself end in rejected.
    auto delivered = std::make_shared<bool>(false);
    form->buttons()->cancelButton()->setOnPressed([dialogPtr] {
        if (dialogPtr)
            dialogPtr->finishWith(false);
    });
    form->setOnDone([dialogPtr, done, delivered](std::optional<AdminUserActionOutcome> outcome) {
        *delivered = true;
        if (dialogPtr)
            dialogPtr->finishWith(true);
        if (done)
            done(std::move(outcome));
    });
    // Covers a dialog dismissed without an outcome, with Escape for example.
    QObject::connect(dialog, &QDialog::rejected, dialog, [done, delivered] {
        if (!*delivered && done)
            done(std::nullopt);
    });
    dialog->open();
}

QCoro::Task<void> openAdminRatesSpread(QWidget* context, AdminCompaniesService service, AdminRatesSpread spread,
                                       AdminSpreadSubmit submit, std::function<void()> reload)
{
    // Taken before the first co_await, because the context may be destroyed while the defaults
    // load.
    QPointer<QWidget> self(context);
    std::optional<AdminSpreadDefaults> defaults;
    try {
        defaults = co_await service.getSpreadDefaults();
    } catch (...) {
        // No defaults, no editor.
    }
    if (!self || !defaults)
        co_return;
    AdminSpreadDialogOptions options;
    options.defaults = *defaults;
    options.title = spread.title;
    // The default rate of 1 is exact in a double, so a plain comparison tells "no spread" from the
    // rest.
    options.initialApplied = spread.buyerRate != 1 || spread.sellerRate != 1;
    // The two sides mirror each other: a buyer rate of 0.95 gives about 5 percent, and a seller
    // rate of 1.03 gives about 3. Rates on the other side of 1 give negative percentages.
    options.initialBuyerPercent = (1 - spread.buyerRate) * 100;
    options.initialSellerPercent = (spread.sellerRate - 1) * 100;
    options.subjectLabel = spread.subjectLabel;
    options.subjectValue = spread.subjectValue;
    options.showOverridden = false;
    openAdminSpreadEditor(self, options, std::move(submit), spread.updatedTitle, std::move(reload));
}

void openAdminSpreadEditor(QWidget* context, AdminSpreadDialogOptions options, AdminSpreadSubmit submit,
                           QString updatedTitle, std::function<void()> closed)
{
    QPointer<QWidget> self(context);
    openAdminSpreadDialog(context, std::move(options), std::move(submit),
                          [self, closed, updatedTitle](std::optional<AdminUserActionOutcome> outcome) {
                              if (!self)
                                  return;
                              // Runs before the outcome is looked at, so a cancelled editor
                              // triggers it too.
                              if (closed)
                                  closed();
                              if (!outcome)
                                  return;
                              const AdminActionResult result =
                                  adminUserActionResult(*outcome, updatedTitle, QStringLiteral("Could Not Update Spread"));
                              launch(QStringLiteral("[ADMIN] spread result"), [self, result]() -> QCoro::Task<void> {
                                  // Checked again because `closed` has run since the first check
                                  // and may have destroyed the context.
                                  if (self)
                                      co_await showAdminMessage(self, result);
                              });
                          });
}

} // namespace ferrolyn
