/*
 * Lays out and paints the buttons and switches of the user rows, and builds the forms for
 * resetting a password and editing a user. The delegates fetch the row, let the base delegate
 * paint the cell, then draw at the rectangles given by the layout functions. Both forms submit
 * alike: check the input, set m_busy, await the caller's function, store m_outcome and emit
 * finished(true), while Cancel emits finished(false). A receiver therefore reads outcome() after
 * the signal, and the result functions turn it into a title and message.
 */
#include "ui/desktop/admin/users/admin_user_actions.h"

#include "core/async/async.h"
#include "features/admin/users/pre_approved_import.h"
#include "core/theme/app_tokens.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_field.h"
#include "ui/desktop/chrome/chrome_paint.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QCheckBox>
#include <QIcon>
#include <QPixmap>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ferrolyn {

namespace admin_user_actions_detail {

// Sizes in logical pixels. The switch width and gap also decide how far the buttons stay from the
// right edge in adminUserActionRects().
constexpr int kButtonHeight = 26;
constexpr int kSwitchWidth = 36;
constexpr int kSwitchHeight = 20;
constexpr int kGap = 8;

// The password eye from the bundled pictures, open or struck out.
QIcon eyeIcon(bool masked)
{
    QIcon icon;
    // One pixmap per density, 20 and 40 device pixels wide, so the icon stays sharp on
    // high-density screens. With the ratio set before painting, the same 20 by 20 rectangle fills
    // both.
    for (const qreal dpr : {1.0, 2.0}) {
        QPixmap pixmap(QSize(20, 20) * dpr);
        pixmap.setDevicePixelRatio(dpr);
        // A new QPixmap has undefined contents, so it is cleared before the picture is drawn over
        // it.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        drawSvg(p, masked ? QStringLiteral("assets/auth/icon-eye-hide.svg") : QStringLiteral("assets/auth/icon-eye-show.svg"),
                QRectF(0, 0, 20, 20));
        // The painter has to let go of the pixmap before the icon takes it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color:%1;").arg(AppTokens::dark().textMuted.name()));
    return label;
}

} // namespace admin_user_actions_detail

using namespace admin_user_actions_detail;

bool adminUserRowHasSpread(const AdminUserListItem& row)
{
    return row.type == AdminUserType::Buyer;
}

// Places the buttons from the last label to the first, because the right edge is the fixed one;
// the result keeps the order of the labels. The left edge of the cell is not consulted, so the
// column must be wide enough for the texts. No labels give an empty vector.
std::vector<QRect> adminRowButtonRects(const QRect& cell, const QStringList& labels, const QFontMetrics& metrics,
                                       int rightInset)
{
    std::vector<QRect> out(std::size_t(labels.size()));
    int right = cell.right() - rightInset;
    const int midY = cell.center().y();
    for (qsizetype i = labels.size() - 1; i >= 0; --i) {
        // The text is centred when painted, so the extra 20 leaves 10 pixels on either side. With
        // `right` at 291 and a text 30 wide, the button is 50 wide and starts at 241, and the next
        // one to the left ends at 233.
        const int w = metrics.horizontalAdvance(labels[i]) + 20;
        out[std::size_t(i)] = QRect(right - w, midY - kButtonHeight / 2, w, kButtonHeight);
        right -= w + kGap;
    }
    return out;
}

void paintAdminRowButton(QPainter* p, const QRect& rect, const QString& label, bool primary)
{
    const AppTokens& t = AppTokens::dark();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(primary ? QBrush(t.accent) : QBrush(Qt::NoBrush));
    p->setPen(QPen(primary ? t.accent : t.border, 1));
    // The half-pixel inset puts the 1-pixel outline on pixel centres, which keeps it crisp under
    // antialiasing and inside the rectangle.
    p->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p->setPen(primary ? QColor(0, 0, 0) : t.textPrimary);
    p->drawText(rect, Qt::AlignCenter, label);
    p->restore();
}

// `labels` and `actions` grow in step, since the loop below pairs them with the rectangles by
// index. An action added to one list has to be added to the other at the same place.
std::vector<AdminUserActionRect> adminUserActionRects(const QRect& cell, bool spread, const QFontMetrics& metrics)
{
    QStringList labels{QStringLiteral("Edit")};
    std::vector<AdminUserRowAction> actions{AdminUserRowAction::Edit};
    if (spread) {
        labels << QStringLiteral("Spread");
        actions.push_back(AdminUserRowAction::Spread);
    }
    labels << QStringLiteral("Reset Password");
    actions.push_back(AdminUserRowAction::ResetPassword);
    const int midY = cell.center().y();
    const QRect switchRect(cell.right() - kGap - kSwitchWidth, midY - kSwitchHeight / 2, kSwitchWidth, kSwitchHeight);
    // The inset is 8 + 36 + 8 = 52, the room taken by the switch and its gaps. In a cell whose
    // right() is 299 the switch starts at 255 and the last button stops short of 247, leaving 8
    // pixels between them.
    const std::vector<QRect> rects = adminRowButtonRects(cell, labels, metrics, kGap + kSwitchWidth + kGap);
    std::vector<AdminUserActionRect> out;
    for (std::size_t i = 0; i < rects.size(); ++i)
        out.push_back({actions[i], rects[i], labels[qsizetype(i)]});
    // The switch comes last and has no label; painting tells it apart by its action.
    out.push_back({AdminUserRowAction::Active, switchRect, QString()});
    return out;
}

bool adminUserRowHasTaxExempt(const AdminUserListItem& row)
{
    return row.type == AdminUserType::Buyer;
}

QRect adminUserTaxExemptRect(const QRect& cell)
{
    const QPoint c = cell.center();
    return QRect(c.x() - kSwitchWidth / 2, c.y() - kSwitchHeight / 2, kSwitchWidth, kSwitchHeight);
}

void paintAdminRowSwitch(QPainter* p, const QRect& rect, bool on)
{
    const AppTokens& t = AppTokens::dark();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(on ? t.accent : t.inputFill);
    p->drawRoundedRect(rect, rect.height() / 2.0, rect.height() / 2.0);
    // The knob is 4 pixels smaller than the track is high. For a 36 by 20 track at x = 0 it is 16
    // wide and starts at 2 when off and at 17 when on, as right() is 35.
    const int d = rect.height() - 4;
    const int x = on ? rect.right() - d - 2 : rect.left() + 2;
    p->setBrush(on ? QColor(0, 0, 0) : t.textMuted);
    p->drawEllipse(QRect(x, rect.top() + 2, d, d));
    p->restore();
}

// Without a row nothing is painted, not even the background. The base delegate goes first because
// it would otherwise cover the switch; it is held weakly and skipped once destroyed.
void AdminUserTaxExemptDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AdminUserListItem* row = m_rowOf(index.row());
    if (!row)
        return;
    if (m_base)
        m_base->paint(p, option, index);
    if (adminUserRowHasTaxExempt(*row))
        paintAdminRowSwitch(p, adminUserTaxExemptRect(option.rect), row->isSalesTaxExempt);
}

void AdminUserActionsDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AdminUserListItem* row = m_rowOf(index.row());
    if (!row)
        return;
    if (m_base)
        m_base->paint(p, option, index);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The button widths come from option.fontMetrics, so the labels must be drawn in the same font
    // to fit them.
    p->setFont(option.font);
    // The rectangles are worked out anew on each paint, so they follow column resizes and the type
    // of the row.
    for (const AdminUserActionRect& a : adminUserActionRects(option.rect, adminUserRowHasSpread(*row), option.fontMetrics)) {
        if (a.action == AdminUserRowAction::Active) {
            paintAdminRowSwitch(p, a.rect, row->isActive);
            continue;
        }
        paintAdminRowButton(p, a.rect, a.label, false);
    }
    p->restore();
}

// ---- Reset password ------------------------------------------------------------

FormInputField* adminPasswordField(TextController* text, FocusHandle* focus, std::function<void(const QString&)> onChanged,
                                   QWidget* parent)
{
    FormInputField::Options options;
    options.hint = QStringLiteral("Min. 6 characters");
    options.obscure = true;
    options.onChanged = std::move(onChanged);
    auto* eye = new QToolButton;
    eye->setObjectName(QStringLiteral("adminPasswordEye"));
    eye->setCursor(Qt::PointingHandCursor);
    eye->setAutoRaise(true);
    eye->setStyleSheet(QStringLiteral("QToolButton{border:none;background:transparent;}"));
    eye->setIconSize(QSize(20, 20));
    // Struck out while the password is masked.
    eye->setIcon(eyeIcon(true));
    options.trailing = eye;
    auto* field = new FormInputField(text, focus, std::move(options), parent);
    QObject::connect(eye, &QToolButton::clicked, field, [field, eye] {
        // The echo mode of the editor is the state; there is no separate flag. From Password,
        // `mask` becomes false, the text is shown in clear and the open eye replaces the
        // struck-out one.
        const bool mask = field->editor()->echoMode() != QLineEdit::Password;
        field->editor()->setEchoMode(mask ? QLineEdit::Password : QLineEdit::Normal);
        eye->setIcon(eyeIcon(mask));
    });
    return field;
}

AdminResetPasswordForm::AdminResetPasswordForm(Submit submit, QWidget* parent) : QWidget(parent), m_submit(std::move(submit))
{
    setObjectName(QStringLiteral("adminResetPasswordForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    m_text = new TextController(this);
    m_focus = new FocusHandle(this);
    // refresh() uses m_field and m_buttons, so the change callback may run only once the
    // constructor has set both.
    m_field = adminPasswordField(m_text, m_focus, [this](const QString&) { refresh(); }, this);
    layout->addWidget(m_field);
    // `this->` is needed because the constructor parameter `submit` hides the method of that name.
    m_buttons = new AdminFormDialogButtons(QStringLiteral("Submit"), [this] { this->submit(); }, [this] { emit finished(false); }, this);
    layout->addWidget(m_buttons);
    refresh();
}

AdminDialogButton* AdminResetPasswordForm::submitButton() const
{
    return m_buttons->submitButton();
}

void AdminResetPasswordForm::refresh()
{
    const int n = int(m_text->text().size());
    // An empty field is not marked as an error, though Submit stays off for it. Three characters
    // mark the field, and six clear the mark and release Submit.
    m_field->setHasError(n >= 1 && n <= 5);
    // The busy state also serves to hold back a password that is too short, so it doesn't always
    // mean that a reset is running.
    m_buttons->setBusy(m_busy || n < 6, QStringLiteral("Submit"));
}

void AdminResetPasswordForm::submit()
{
    // Repeats the conditions of refresh(), so a call that doesn't depend on the button state is
    // held to them as well. The length counts UTF-16 units and includes spaces, as nothing is
    // trimmed.
    if (m_busy || m_text->text().size() < 6)
        return;
    m_busy = true;
    refresh();
    QPointer<AdminResetPasswordForm> self(this);
    const QString password = m_text->text();
    // The coroutine works on copies of the function and the password, so it can finish after the
    // form is gone.
    auto run = m_submit;
    launch(QStringLiteral("[ADMIN] reset password"), [self, run, password]() -> QCoro::Task<void> {
        std::optional<AdminResetPasswordOutcome> outcome;
        std::exception_ptr failure;
        try {
            outcome = co_await run(password);
        } catch (...) {
            failure = std::current_exception();
        }
        // With the form destroyed there is nowhere to store the outcome and nobody to signal.
        if (!self)
            co_return;
        // A failure that is not a refusal still ends the busy state with its message.
        self->m_outcome = failure ? AdminResetPasswordOutcome(AdminResetPasswordError{adminFailureMessage(failure)}) : *outcome;
        // Emitted after m_outcome is stored, because receivers read it from outcome(). m_busy
        // stays set, so one form carries out one reset.
        emit self->finished(true);
    });
}

// An outcome that isn't a success is taken to be the error; std::get would throw on a further
// alternative.
AdminActionResult adminResetPasswordResult(const AdminResetPasswordOutcome& outcome)
{
    if (std::holds_alternative<AdminResetPasswordSuccess>(outcome))
        return {true, QStringLiteral("Password Reset"), QStringLiteral("Password reset successful. The user has been logged out.")};
    return {false, QStringLiteral("Could Not Reset Password"), std::get<AdminResetPasswordError>(outcome).message};
}

// The caller supplies the titles, while the message comes from the outcome in both cases.
AdminActionResult adminUserActionResult(const AdminUserActionOutcome& outcome, const QString& success, const QString& failure)
{
    if (const auto* ok = std::get_if<AdminUserActionSuccess>(&outcome))
        return {true, success, ok->message};
    return {false, failure, std::get<AdminUserActionError>(outcome).message};
}

// ---- Edit ----------------------------------------------------------------------

AdminUserEditForm::AdminUserEditForm(const AdminUserListItem& row, QStringList companyNames, QStringList onboardSources,
                                     bool externalApi, Submit submit, QWidget* parent)
    : QWidget(parent), m_submit(std::move(submit)), m_companyValue(row.companyName)
{
    setObjectName(QStringLiteral("adminUserEditForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const auto readOnly = [this, layout](const QString& label, const QString& text) {
        layout->addWidget(fieldLabel(label, this));
        auto* box = new QLabel(text, this);
        box->setMinimumHeight(40);
        box->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:8px;padding:0 12px;")
                               .arg(AppTokens::dark().textPrimary.name(), AppTokens::dark().inputFill.name()));
        layout->addWidget(box);
    };
    // Trimming removes the joining space when the first or last name is empty.
    readOnly(QStringLiteral("Name"), (row.firstName + QLatin1Char(' ') + row.lastName).trimmed());
    readOnly(QStringLiteral("Email"), row.email);
    readOnly(QStringLiteral("Type"), adminUserTypeWire(row.type));
    m_entityText = new TextController(row.clientCompany, this);
    // The row's company first, then the environment's companies.
    QStringList companies;
    // Empty names and repeats are dropped. A row with company B and the names A, B and "" offers
    // B, then A, so the current company can be picked even when the list lacks it.
    for (const QString& name : QStringList{row.companyName} + companyNames)
        if (!name.isEmpty() && !companies.contains(name))
            companies << name;
    AdminDropdownOptions companyOptions;
    companyOptions.value = row.companyName.isEmpty() ? std::nullopt : std::optional<QString>(row.companyName);
    companyOptions.options = companies;
    companyOptions.hint = QStringLiteral("Choose One");
    // values() reads m_companyValue and not the dropdown, so the two are set together. The emptied
    // entity then keeps valid() false until a new one is typed.
    companyOptions.onChanged = [this](const QString& picked) {
        // A new company empties the entity.
        m_companyValue = picked;
        m_company->setValue(picked);
        m_entityText->clear();
    };
    layout->addWidget(fieldLabel(QStringLiteral("Main Company"), this));
    m_company = new AdminDropdownField(companyOptions, this);
    layout->addWidget(m_company);
    FormInputField::Options entityOptions;
    entityOptions.hint = QStringLiteral("Company Entity/Location");
    layout->addWidget(fieldLabel(QStringLiteral("Company Entity/Location"), this));
    m_entity = new FormInputField(m_entityText, new FocusHandle(this), std::move(entityOptions), this);
    layout->addWidget(m_entity);
    layout->addWidget(fieldLabel(QStringLiteral("Onboard Source"), this));
    QStringList sources;
    if (!row.onboardSource.isEmpty())
        sources << row.onboardSource;
    for (const QString& s : onboardSources) {
        if (!s.isEmpty() && !sources.contains(s))
            sources << s;
    }
    // A row without a source leaves this unset, which valid() refuses until one is picked.
    if (!row.onboardSource.isEmpty())
        m_sourceValue = row.onboardSource;
    AdminDropdownOptions sourceOptions;
    sourceOptions.value = m_sourceValue;
    sourceOptions.options = sources;
    sourceOptions.hint = QStringLiteral("Choose One");
    sourceOptions.onChanged = [this](const QString& picked) {
        m_sourceValue = picked;
        m_source->setValue(picked);
    };
    m_source = new AdminDropdownField(sourceOptions, this);
    layout->addWidget(m_source);
    // Without the external API m_external stays null, and values() reports the flag as false.
    if (externalApi) {
        m_external = new QCheckBox(QStringLiteral("External API Company Admin"), this);
        m_external->setChecked(row.isExternalApiCompanyAdmin);
        layout->addWidget(m_external);
    }
    m_buttons = new AdminFormDialogButtons(QStringLiteral("Submit"), [this] { this->submit(); }, [this] { emit finished(false); }, this);
    layout->addSpacing(8);
    layout->addWidget(m_buttons);
}

AdminDialogButton* AdminUserEditForm::submitButton() const
{
    return m_buttons->submitButton();
}

// Company and entity are trimmed here, so valid() judges the same text that submit() sends.
AdminUserEdit AdminUserEditForm::values() const
{
    AdminUserEdit edit;
    edit.companyName = m_companyValue.trimmed();
    edit.clientCompany = m_entityText->text().trimmed();
    edit.onboardSource = m_sourceValue.value_or(QString());
    edit.isExternalApiCompanyAdmin = m_external && m_external->isChecked();
    return edit;
}

bool AdminUserEditForm::valid() const
{
    const AdminUserEdit v = values();
    return !v.companyName.isEmpty() && !adminHasAngleBrackets(v.companyName) && !v.clientCompany.isEmpty() && !adminHasAngleBrackets(v.clientCompany)
           && m_sourceValue.has_value();
}

// Submit can be pressed on an incomplete form, and the press is what marks the empty fields. The
// marks are set anew each time, so a field filled in since loses its mark on the next press.
// valid() also refuses angle brackets in the company and the entity.
void AdminUserEditForm::submit()
{
    if (m_busy)
        return;
    m_attempted = true;
    m_company->setHasError(m_companyValue.trimmed().isEmpty());
    m_entity->setHasError(m_entityText->text().trimmed().isEmpty());
    m_source->setHasError(!m_sourceValue);
    if (!valid())
        return;
    m_busy = true;
    m_buttons->setBusy(true, QStringLiteral("Submit"));
    QPointer<AdminUserEditForm> self(this);
    auto run = m_submit;
    // Taken before the launch, so typing during the update doesn't alter what is sent.
    const AdminUserEdit edit = values();
    launch(QStringLiteral("[ADMIN] edit user"), [self, run, edit]() -> QCoro::Task<void> {
        std::optional<AdminUserActionOutcome> outcome;
        std::exception_ptr failure;
        try {
            outcome = co_await run(edit);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        // An exception is stored as an error outcome, so the receiver has a message to show in
        // that case too.
        self->m_outcome = failure ? AdminUserActionOutcome(AdminUserActionError{adminFailureMessage(failure)}) : *outcome;
        emit self->finished(true);
    });
}

} // namespace ferrolyn
