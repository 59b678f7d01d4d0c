#pragma once

// The row actions of the users grid ("Edit", "Spread" for buyers, "Reset
// Password" and the active switch), painted in the grid's last column and
// hit-tested from the same layout, and the dialogs they open.

#include "features/admin/frame/admin_service.h"

#include <QCoroTask>
#include <QPointer>
#include <QRect>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;

namespace ferrolyn {

class AdminDialogButton;
class AdminDropdownField;
class AdminFormDialogButtons;
class FocusHandle;
class FormInputField;
class TextController;

enum class AdminUserRowAction { Edit, Spread, ResetPassword, Active };

struct AdminUserActionRect {
    AdminUserRowAction action;
    QRect rect;
    QString label;
};
// Right-aligned in `cell`: the buttons, then the switch. "Spread" only with `spread`.
std::vector<AdminUserActionRect> adminUserActionRects(const QRect& cell, bool spread, const QFontMetrics& metrics);

// Small row buttons right-aligned in `cell` with 8 px between them, in order.
std::vector<QRect> adminRowButtonRects(const QRect& cell, const QStringList& labels, const QFontMetrics& metrics,
                                       int rightInset = 8);
// A row button: outlined, or filled with the accent and a black label when primary.
void paintAdminRowButton(QPainter* p, const QRect& rect, const QString& label, bool primary);

// Whether the row offers "Spread" (buyers).
bool adminUserRowHasSpread(const AdminUserListItem& row);

// Whether the row shows the tax-exemption switch (buyers).
bool adminUserRowHasTaxExempt(const AdminUserListItem& row);
// The tax-exemption switch, centred in its cell.
QRect adminUserTaxExemptRect(const QRect& cell);
// The row switch (on: accent track, knob at the right).
void paintAdminRowSwitch(QPainter* p, const QRect& rect, bool on);

// Paints the tax-exemption switch of buyer rows; other rows show an empty cell.
class AdminUserTaxExemptDelegate : public QStyledItemDelegate {
public:
    using RowOf = std::function<const AdminUserListItem*(int row)>;
    AdminUserTaxExemptDelegate(RowOf rowOf, QAbstractItemDelegate* base, QObject* parent)
        : QStyledItemDelegate(parent), m_rowOf(std::move(rowOf)), m_base(base)
    {
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    RowOf m_rowOf;
    QPointer<QAbstractItemDelegate> m_base;
};

// Paints the actions of the row the cell reader gives.
class AdminUserActionsDelegate : public QStyledItemDelegate {
public:
    using RowOf = std::function<const AdminUserListItem*(int row)>;
    // `base` paints the cell's row background first (the grid's own delegate).
    AdminUserActionsDelegate(RowOf rowOf, QAbstractItemDelegate* base, QObject* parent)
        : QStyledItemDelegate(parent), m_rowOf(std::move(rowOf)), m_base(base)
    {
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    RowOf m_rowOf;
    QPointer<QAbstractItemDelegate> m_base;
};

// A password field: masked, hint "Min. 6 characters", with the eye that shows or masks it.
FormInputField* adminPasswordField(TextController* text, FocusHandle* focus, std::function<void(const QString&)> onChanged,
                                   QWidget* parent);

// The reset-password form: one masked field, Submit from 6 characters (as
// typed), busy from the press until the reset ends.
class AdminResetPasswordForm : public QWidget {
    Q_OBJECT
public:
    using Submit = std::function<QCoro::Task<AdminResetPasswordOutcome>(QString password)>;
    explicit AdminResetPasswordForm(Submit submit, QWidget* parent = nullptr);

    FormInputField* field() const { return m_field; }
    AdminDialogButton* submitButton() const;
    const std::optional<AdminResetPasswordOutcome>& outcome() const { return m_outcome; }

signals:
    void finished(bool withOutcome);

private:
    void refresh();
    void submit();

    Submit m_submit;
    TextController* m_text;
    FocusHandle* m_focus;
    FormInputField* m_field;
    AdminFormDialogButtons* m_buttons;
    bool m_busy = false;
    std::optional<AdminResetPasswordOutcome> m_outcome;
};

// The edit form of one user: company (one of `companyNames`, or the row's
// own), entity, onboard source and, with the external API, the company-admin
// flag. Submit is busy until the edit ends.
class AdminUserEditForm : public QWidget {
    Q_OBJECT
public:
    using Submit = std::function<QCoro::Task<AdminUserActionOutcome>(AdminUserEdit edit)>;
    AdminUserEditForm(const AdminUserListItem& row, QStringList companyNames, QStringList onboardSources, bool externalApi,
                      Submit submit, QWidget* parent = nullptr);

    AdminDropdownField* companyField() const { return m_company; }
    FormInputField* entityField() const { return m_entity; }
    AdminDropdownField* sourceField() const { return m_source; }
    AdminDialogButton* submitButton() const;
    const std::optional<AdminUserActionOutcome>& outcome() const { return m_outcome; }
    AdminUserEdit values() const;
    bool valid() const;

signals:
    void finished(bool withOutcome);

private:
    void submit();

    Submit m_submit;
    QString m_companyValue;
    TextController* m_entityText;
    AdminDropdownField* m_company;
    FormInputField* m_entity;
    AdminDropdownField* m_source;
    QCheckBox* m_external = nullptr;
    std::optional<QString> m_sourceValue;
    AdminFormDialogButtons* m_buttons;
    bool m_attempted = false;
    bool m_busy = false;
    std::optional<AdminUserActionOutcome> m_outcome;
};

// "Password reset successful. The user has been logged out." and the others.
AdminActionResult adminResetPasswordResult(const AdminResetPasswordOutcome& outcome);
AdminActionResult adminUserActionResult(const AdminUserActionOutcome& outcome, const QString& success,
                                        const QString& failure);

} // namespace ferrolyn
