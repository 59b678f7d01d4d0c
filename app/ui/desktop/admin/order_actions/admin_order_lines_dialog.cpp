/*
 * Builds a modal card that lists order lines, lets the user choose some of them and, if asked,
 * enter an amount for each, then hands the choice back to a coroutine. The constructor lays out
 * the widgets once; after that the per-row chosen flags in m_rows are the state, and refresh()
 * derives the boxes, fields, messages and the Yes handler from them. Clicks go through setChosen()
 * or toggleAll() and typing through onAmountEdited(), and all three end in refresh().
 * showAdminOrderLinesDialog() opens the dialog, waits for it to finish and reads choice() if Yes
 * was the answer.
 */
#include "ui/desktop/admin/order_actions/admin_order_lines_dialog.h"

#include "core/theme/app_tokens.h"
#include "features/admin/order_actions/admin_order_actions_models.h"
#include "ui/responsive/ui_scale.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ferrolyn {

namespace admin_order_lines_dialog_detail {

// Column widths before scaling. With amounts, these four take 36 + 48 + 210 + 120 = 414, so of the
// default spec width of 620 at most 206 is left for the tool's own cells, margins and gaps.
constexpr double kBoxWidth = 36;
constexpr double kLineWidth = 48;
constexpr double kDescriptionWidth = 210;
constexpr double kAmountWidth = 120;

// Header and rows both build their cells here with the same widths, which keeps the columns
// aligned although each row is a separate layout. The parent owns the label.
QLabel* cellLabel(const QString& text, double width, double f, const QString& style, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFixedWidth(scaledPx(width, f));
    l->setStyleSheet(style);
    l->setWordWrap(true);
    return l;
}

} // namespace admin_order_lines_dialog_detail

namespace aoa_lines = admin_order_lines_dialog_detail;

// The base class is initialised before the members, so spec.width and spec.title are read before
// spec is moved into m_spec. A null context is allowed and gives scale 1.
AdminOrderLinesDialog::AdminOrderLinesDialog(QWidget* context, AdminOrderLinesDialogSpec spec,
                                             std::vector<AdminOrderLinesDialogLine> lines)
    : AdminDialogCard(context, spec.width, spec.title), m_spec(std::move(spec)), m_lines(std::move(lines))
{
    setObjectName(QStringLiteral("adminOrderLinesDialog"));
    const AppTokens& t = AppTokens::dark();
    const double f = context ? UiScale::of(context) : 1;
    const bool single = m_lines.size() == 1;
    const QString muted = QStringLiteral("color:%1;font-size:%2px;").arg(t.textMuted.name()).arg(scaledPx(12, f));
    const QString normal = QStringLiteral("color:%1;font-size:%2px;").arg(t.textPrimary.name()).arg(scaledPx(13, f));
    const QString header = QStringLiteral("color:%1;font-size:%2px;font-weight:600;").arg(t.textMuted.name()).arg(scaledPx(12, f));

    auto* po = new QLabel(QStringLiteral("PO ") + m_spec.poNumber, card());
    po->setStyleSheet(muted);
    body()->addWidget(po);

    m_instruction = new QLabel(single ? m_spec.singleInstruction : m_spec.manyInstruction, card());
    m_instruction->setObjectName(QStringLiteral("orderLinesInstruction"));
    m_instruction->setStyleSheet(normal);
    body()->addWidget(m_instruction);

    auto* warning = new QWidget(card());
    warning->setObjectName(QStringLiteral("orderLinesWarning"));
    warning->setAttribute(Qt::WA_StyledBackground);
    // The object name in the selector keeps the border and background on this box; without it the
    // icon and text labels inside would inherit them.
    warning->setStyleSheet(QStringLiteral("#orderLinesWarning{background:%1;border:1px solid %2;border-radius:%3px;}")
                               .arg(lerpColor(t.panel, t.warning, 0.12).name(), t.warning.name())
                               .arg(scaledPx(8, f)));
    auto* warnRow = new QHBoxLayout(warning);
    warnRow->setContentsMargins(scaledPx(12, f), scaledPx(10, f), scaledPx(12, f), scaledPx(10, f));
    auto* icon = new QLabel(QStringLiteral("\u26A0"), warning);
    icon->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;").arg(t.warning.name()).arg(scaledPx(18, f)));
    icon->setAlignment(Qt::AlignTop);
    warnRow->addWidget(icon);
    auto* warnText = new QLabel(m_spec.warning, warning);
    warnText->setWordWrap(true);
    warnText->setStyleSheet(normal);
    warnRow->addWidget(warnText, 1);
    body()->addWidget(warning);

    // Header.
    auto* head = new QHBoxLayout();
    head->setSpacing(scaledPx(2, f));
    // The slot is added even when there is no box, so the later columns start at the same place as
    // in the rows.
    auto* boxSlot = new QWidget(card());
    boxSlot->setFixedWidth(scaledPx(aoa_lines::kBoxWidth, f));
    auto* boxSlotLayout = new QHBoxLayout(boxSlot);
    boxSlotLayout->setContentsMargins(0, 0, 0, 0);
    if (!single) {
        m_all = new QCheckBox(boxSlot);
        m_all->setObjectName(QStringLiteral("orderLinesSelectAll"));
        boxSlotLayout->addWidget(m_all);
        connect(m_all, &QCheckBox::clicked, this, [this](bool on) { toggleAll(on); });
    }
    head->addWidget(boxSlot);
    head->addWidget(aoa_lines::cellLabel(QStringLiteral("PO Line"), aoa_lines::kLineWidth, f, header, card()));
    head->addWidget(aoa_lines::cellLabel(QStringLiteral("Description"), aoa_lines::kDescriptionWidth, f, header, card()));
    // cellWidths needs an entry for every header: at() throws if it is shorter than cellHeaders.
    for (int c = 0; c < m_spec.cellHeaders.size(); ++c)
        head->addWidget(aoa_lines::cellLabel(m_spec.cellHeaders[c], m_spec.cellWidths.at(std::size_t(c)), f, header, card()));
    if (m_spec.amounts)
        head->addWidget(aoa_lines::cellLabel(QStringLiteral("Amount Paying"), aoa_lines::kAmountWidth, f, header, card()));
    head->addStretch(1);
    body()->addLayout(head);

    // Rows.
    auto* scroll = new QScrollArea(card());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto* rowsHost = new QWidget(scroll);
    rowsHost->setObjectName(QStringLiteral("orderLinesRows"));
    rowsHost->setStyleSheet(QStringLiteral("#orderLinesRows{background:transparent;}"));
    auto* rows = new QVBoxLayout(rowsHost);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(scaledPx(6, f));
    // Sized before the loop because each row stores its widget pointers by index. Pointers that
    // stay null (box for a single line, amount and problem without amounts) are how the other
    // methods know a row lacks that part.
    m_rows.resize(m_lines.size());
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const auto& line = m_lines[std::size_t(i)];
        auto* row = new QHBoxLayout();
        row->setSpacing(scaledPx(2, f));
        auto* slot = new QWidget(rowsHost);
        slot->setFixedWidth(scaledPx(aoa_lines::kBoxWidth, f));
        auto* slotLayout = new QHBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        if (!single) {
            auto* box = new QCheckBox(slot);
            box->setObjectName(QStringLiteral("orderLineBox%1").arg(i));
            slotLayout->addWidget(box);
            // clicked is emitted for user clicks but not for setChecked(), so refresh() can set
            // the boxes without calling back into setChosen().
            connect(box, &QCheckBox::clicked, this, [this, i](bool on) { setChosen(i, on); });
            m_rows[std::size_t(i)].box = box;
        }
        row->addWidget(slot, 0, Qt::AlignTop);
        row->addWidget(aoa_lines::cellLabel(QString::number(line.poLine), aoa_lines::kLineWidth, f, normal, rowsHost), 0, Qt::AlignTop);
        const AdminLineDescription description = splitAdminLineDescription(line.description);
        auto* descBox = new QWidget(rowsHost);
        descBox->setFixedWidth(scaledPx(aoa_lines::kDescriptionWidth, f));
        auto* descLayout = new QVBoxLayout(descBox);
        descLayout->setContentsMargins(0, 0, 0, 0);
        descLayout->setSpacing(scaledPx(2, f));
        auto* heading = new QLabel(description.heading, descBox);
        heading->setWordWrap(true);
        heading->setStyleSheet(normal + QStringLiteral("font-weight:600;"));
        descLayout->addWidget(heading);
        for (const QString& detail : description.details) {
            auto* l = new QLabel(detail, descBox);
            l->setWordWrap(true);
            l->setStyleSheet(muted);
            descLayout->addWidget(l);
        }
        row->addWidget(descBox, 0, Qt::AlignTop);
        // A line may carry fewer cells than there are headers: value() yields an empty string for
        // a missing one, so the column stays blank.
        for (int c = 0; c < m_spec.cellHeaders.size(); ++c)
            row->addWidget(aoa_lines::cellLabel(line.cells.value(c), m_spec.cellWidths.at(std::size_t(c)), f, normal, rowsHost),
                           0, Qt::AlignTop);
        if (m_spec.amounts) {
            auto* amountBox = new QWidget(rowsHost);
            amountBox->setFixedWidth(scaledPx(aoa_lines::kAmountWidth, f));
            auto* amountLayout = new QVBoxLayout(amountBox);
            amountLayout->setContentsMargins(0, 0, 0, 0);
            amountLayout->setSpacing(scaledPx(2, f));
            auto* edit = new QLineEdit(amountBox);
            edit->setObjectName(QStringLiteral("orderLineAmount%1").arg(i));
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            // Each arg() call fills the lowest-numbered markers still open, so the order of the
            // calls matters: three colours for %1 to %3, the sizes for %4 to %6, then the two
            // disabled colours for %7 and %8.
            edit->setStyleSheet(QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:%4px;"
                                               "padding:%5px;font-size:%6px;}QLineEdit:disabled{color:%7;background:%8;}")
                                    .arg(t.inputFill.name(), t.textPrimary.name(), t.border.name())
                                    .arg(scaledPx(6, f))
                                    .arg(scaledPx(4, f))
                                    .arg(scaledPx(13, f))
                                    .arg(t.textMuted.name(), lerpColor(t.inputFill, t.panel, 0.6).name()));
            // textChanged also fires for setText() and clear() made in code, which is why those
            // calls are wrapped in m_refreshing.
            connect(edit, &QLineEdit::textChanged, this, [this, i](const QString& text) { onAmountEdited(i, text); });
            amountLayout->addWidget(edit);
            auto* problem = new QLabel(amountBox);
            problem->setObjectName(QStringLiteral("orderLineAmountProblem%1").arg(i));
            problem->setWordWrap(true);
            problem->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;").arg(t.danger.name()).arg(scaledPx(11, f)));
            problem->hide();
            amountLayout->addWidget(problem);
            m_rows[std::size_t(i)].amount = edit;
            m_rows[std::size_t(i)].problem = problem;
            row->addWidget(amountBox, 0, Qt::AlignTop);
        }
        row->addStretch(1);
        rows->addLayout(row);
    }
    rows->addStretch(1);
    scroll->setWidget(rowsHost);
    rowsHost->adjustSize();
    scroll->setMaximumHeight(scaledPx(280, f));
    // The list is as tall as its rows up to 280 scaled units and scrolls beyond that. At scale 1,
    // rows of 150 get a minimum of 150, while rows of 500 get 280.
    scroll->setMinimumHeight(std::min(rowsHost->sizeHint().height(), scaledPx(280, f)));
    body()->addWidget(scroll);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_yes = new AdminDialogButton(QStringLiteral("Yes"), true, {}, card());
    m_no = new AdminDialogButton(QStringLiteral("No"), false, [this] { reject(); }, card());
    buttons->addWidget(m_yes);
    buttons->addWidget(m_no);
    body()->addLayout(buttons);
    // The card is as tall as its content, not as the window.
    for (QLabel* label : card()->findChildren<QLabel*>())
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Measured last, when everything is in the body and the size policies are set. The height is
    // then fixed, so an amount message that appears later takes its room inside the scroll area.
    card()->setFixedHeight(body()->totalHeightForWidth(card()->width()));

    // Must come after the buttons exist, since setChosen() runs refresh(), which uses m_yes.
    if (single)
        setChosen(0, true);
    refresh();
}

QString AdminOrderLinesDialog::instruction() const
{
    return m_instruction->text();
}

// Choosing a row writes its due amount into the field and unchoosing empties it, so typed text
// does not survive. With "125.00" due, typing "50.00", unticking and ticking again brings back
// "125.00".
void AdminOrderLinesDialog::setChosen(int i, bool on)
{
    Row& row = m_rows[std::size_t(i)];
    row.chosen = on;
    if (row.amount) {
        // The flag makes onAmountEdited() skip its input check, so the prefill is kept as given.
        m_refreshing = true;
        row.amount->setText(on ? m_lines[std::size_t(i)].dueAmount : QString());
        m_refreshing = false;
    }
    // Still needed after setText(), which emits nothing when the text is unchanged, and for rows
    // without an amount field.
    refresh();
}

// Each setChosen() call refreshes and may change the select-all box midway; the loop is unaffected
// because it uses its own copy of the state. Rows already chosen also get their due amount back.
void AdminOrderLinesDialog::toggleAll(bool on)
{
    for (int i = 0; i < int(m_rows.size()); ++i)
        setChosen(i, on);
}

void AdminOrderLinesDialog::onAmountEdited(int i, const QString& text)
{
    if (m_refreshing) {
        refresh();
        return;
    }
    // Only digits with one point; anything else empties the field, as does a lone point.
    if (!adminAmountInputAllowed(text) || text.trimmed() == QLatin1String(".")) {
        // clear() re-enters this method with empty text, and the flag sends that call down the
        // early return above.
        m_refreshing = true;
        m_rows[std::size_t(i)].amount->clear();
        m_refreshing = false;
    }
    refresh();
}

// One chosen row with an amount problem blocks the whole dialog; amounts of unchosen rows are
// ignored. With nothing chosen the result is false.
bool AdminOrderLinesDialog::canSubmit() const
{
    bool any = false;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const Row& row = m_rows[std::size_t(i)];
        if (!row.chosen)
            continue;
        any = true;
        if (row.amount && !achAmountProblem(row.amount->text(), m_lines[std::size_t(i)].dueAmount).isEmpty())
            return false;
    }
    return any;
}

// Indexes refer to the lines passed to the constructor: with rows 0 and 2 of three chosen, the
// result holds 0 and 2. The amount is empty when the dialog has no amount column.
std::vector<AdminOrderLinesChoice> AdminOrderLinesDialog::choice() const
{
    std::vector<AdminOrderLinesChoice> out;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const Row& row = m_rows[std::size_t(i)];
        if (row.chosen)
            out.push_back({i, row.amount ? row.amount->text().trimmed() : QString()});
    }
    return out;
}

// Safe to run repeatedly, as it changes no chosen flag and no amount text.
void AdminOrderLinesDialog::refresh()
{
    int chosen = 0;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        Row& row = m_rows[std::size_t(i)];
        chosen += row.chosen ? 1 : 0;
        if (row.box)
            row.box->setChecked(row.chosen);
        if (row.amount) {
            row.amount->setEnabled(row.chosen);
            const QString text = row.amount->text();
            // An empty field shows no message while the user is still typing, but canSubmit() does
            // check the empty text of a chosen row.
            const QString problem = row.chosen && !text.trimmed().isEmpty()
                                        ? achAmountProblem(text, m_lines[std::size_t(i)].dueAmount)
                                        : QString();
            row.problem->setText(problem);
            row.problem->setVisible(!problem.isEmpty());
        }
    }
    // Ticked when every row is chosen: with 2 of 3 it compares 2 to 3 and clears the box.
    if (m_all)
        m_all->setChecked(chosen == int(m_rows.size()));
    // The handler is replaced on each refresh, and an empty one leaves Yes with nothing to run.
    // The guarded pointer covers a press that arrives after the dialog is gone.
    QPointer<AdminOrderLinesDialog> self(this);
    m_yes->setOnPressed(canSubmit() ? std::function<void()>([self] {
        if (self)
            self->answerWith(0);
    })
                                    : std::function<void()>());
}

// Spec and lines are taken by value, so the coroutine does not depend on the caller's objects
// while suspended.
QCoro::Task<std::optional<std::vector<AdminOrderLinesChoice>>> showAdminOrderLinesDialog(
    QWidget* context, AdminOrderLinesDialogSpec spec, std::vector<AdminOrderLinesDialogLine> lines)
{
    QPointer<AdminOrderLinesDialog> dialog = new AdminOrderLinesDialog(context, std::move(spec), std::move(lines));
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    // The guarded pointer is null if the dialog was destroyed during the wait; that counts as no
    // choice.
    if (!dialog)
        co_return std::nullopt;
    std::optional<std::vector<AdminOrderLinesChoice>> out;
    // 0 is the answer given by the Yes handler, which is installed only while canSubmit() holds,
    // so a returned list has at least one entry.
    if (dialog->answer() == 0)
        out = dialog->choice();
    // Deferred deletion, since the coroutine may be resumed from within the dialog's own finished
    // signal.
    dialog->deleteLater();
    co_return out;
}

} // namespace ferrolyn
