/*
 * Lets an admin edit the weight brackets that multiply the broken-bundle fee. The page base loads
 * the configuration and calls fill(), which turns each bracket into a row of text fields. Every
 * edit, added row or deleted row sets m_dirty and runs revalidate(), which reads all cells through
 * drafts(), shows errors and fee values, and arms or disarms Save. submit() reads the cells again,
 * sends the matrix through the base's save() and, after a success, starts a refresh of the
 * reference data. The text fields are the only store of unsaved values.
 */
#include "ui/desktop/admin/catalog/bundle_multiplier_screen.h"

#include "core/async/async.h"
#include "core/theme/app_tokens.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/router/screen_registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace ferrolyn {

namespace bundle_multiplier_screen_detail {

// These keys name the cells of a row and are also looked up in the error maps of
// validateMultiplierRows(), so their spelling has to match the validator's.
const QString kMinWeight = QStringLiteral("min_weight");
const QString kMaxWeight = QStringLiteral("max_weight");
const QString kMultiplier = QStringLiteral("multiplier");
// The order here is the order of the input columns from left to right and must follow the headings
// set up in the constructor.
const QStringList kMultiplierKeys = {kMinWeight, kMaxWeight, kMultiplier};

QString wholeText(double value)
{
    // Rounded to a whole number because drafts() reads the weight cells back with parseIntCell().
    return QString::number(roundHalfAway(value));
}

// A stored multiplier as typed back: 1.5 stays 1.5, 2 shows 2.
QString multiplierText(double value)
{
    // Writes the fewest digits that read back as the same double, so filling a cell and saving it
    // untouched does not change the multiplier: 0.1 gives 0.1, not 0.10000000000000001.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace bundle_multiplier_screen_detail

using namespace bundle_multiplier_screen_detail;

QString bundleMultiplierMoney(double x)
{
    // Infinity and NaN have no cents to round, so they show as 0.
    if (!std::isfinite(x))
        return QStringLiteral("0");
    // All later steps work on whole cents, so the rounding happens once. An amount of -0.001
    // becomes 0 cents and therefore shows as 0 without a minus sign.
    const qint64 cents = std::llround(x * 100);
    const bool negative = cents < 0;
    const quint64 magnitude = quint64(negative ? -cents : cents);
    // Commas go in from the right, so the positions still to come do not shift. For 1234567.05 the
    // whole part is 1234567; the comma at 4 gives 1234,567, the one at 1 gives 1,234,567, and the
    // 5 cents left are padded to .05.
    QString whole = QString::number(magnitude / 100);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    QString out = (negative ? QStringLiteral("-") : QString()) + whole;
    if (const quint64 rest = magnitude % 100; rest != 0)
        out += QStringLiteral(".%1").arg(rest, 2, 10, QLatin1Char('0'));
    return out;
}

BundleMultiplierConfigScreen::BundleMultiplierConfigScreen(const AdminService& service,
                                                           std::function<QCoro::Task<void>()> refreshReferenceData,
                                                           QWidget* parent)
    : CheckoutConfigPage(service, QStringLiteral("Bundle Multiplier Configuration"),
                         QStringLiteral("Weight brackets must be contiguous. Value is the broken-bundle fee multiplied by "
                                        "the bracket multiplier. Leave the last bracket's max weight empty to keep it open."),
                         parent),
      m_refreshReferenceData(std::move(refreshReferenceData))
{
    setObjectName(QStringLiteral("bundleMultiplierConfigScreen"));
    const AppTokens& t = AppTokens::dark();
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    // A width of 0 makes a stretching column. The fixed widths 48, 140 and 90 and the spacing of
    // 10 are repeated in the rows, and changing them in one place only would put headings and
    // cells out of line.
    const auto head = [&](const QString& label, int width) {
        auto* l = configPageLabel(label, t.textMuted, this, 12, true);
        if (width > 0)
            l->setFixedWidth(width);
        header->addWidget(l, width > 0 ? 0 : 1, Qt::AlignTop);
        return l;
    };
    head(QStringLiteral("Id"), 48);
    head(QStringLiteral("Min weight"), 0);
    head(QStringLiteral("Max weight"), 0);
    head(QStringLiteral("Breaking bundle multiplier"), 0);
    auto* valueHead = new QWidget(this);
    valueHead->setFixedWidth(140);
    auto* valueLayout = new QVBoxLayout(valueHead);
    valueLayout->setContentsMargins(0, 0, 0, 0);
    valueLayout->setSpacing(2);
    valueLayout->addWidget(configPageLabel(QStringLiteral("Value"), t.textMuted, valueHead, 12, true));
    m_feeLabel = configPageLabel(QString(), t.textMuted, valueHead, 11);
    m_feeLabel->setObjectName(QStringLiteral("bundleMultiplierFee"));
    valueLayout->addWidget(m_feeLabel);
    header->addWidget(valueHead, 0, Qt::AlignTop);
    head(QStringLiteral("Actions"), 90);
    bodyLayout()->addLayout(header);
    m_table = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(m_table);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(8);
    bodyLayout()->addWidget(m_table);
    m_actions = new ConfigTableActions([this] { addRow(); }, {}, false, this);
    bodyLayout()->addWidget(m_actions);
    // The fee is still 0 at this point; fill() replaces the text once the configuration has
    // arrived.
    m_feeLabel->setText(QStringLiteral("Bundle fee: ") + bundleMultiplierMoney(m_fee));
    // Comes last because the answer ends in fill(), which needs the fee label, the row layout and
    // the action buttons to exist.
    load();
}

// Row and key are both looked up with at(), so an index outside the table, a negative one
// included, or an unknown key throws std::out_of_range.
QLineEdit* BundleMultiplierConfigScreen::cell(int row, const QString& key) const
{
    return m_rows.at(std::size_t(row)).cells.at(key);
}

QLabel* BundleMultiplierConfigScreen::cellError(int row, const QString& key) const
{
    return m_rows.at(std::size_t(row)).errors.at(key);
}

QString BundleMultiplierConfigScreen::valueText(int row) const
{
    return m_rows.at(std::size_t(row)).value->text();
}

QString BundleMultiplierConfigScreen::feeLabelText() const
{
    return m_feeLabel->text();
}

bool BundleMultiplierConfigScreen::deleteEnabled(int row) const
{
    return m_rows.at(std::size_t(row)).remove->isActive();
}

// Adds an empty row without touching m_dirty or checking anything, so fill() can add several in a
// loop. The caller has to run revalidate() afterwards, which sets the position number and the
// final state of the Delete button.
void BundleMultiplierConfigScreen::appendRow(qint64 bracket)
{
    const AppTokens& t = AppTokens::dark();
    Row row;
    row.bracket = bracket;
    row.line = new QWidget(m_table);
    auto* line = new QHBoxLayout(row.line);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    row.position = configPageLabel(QString(), t.textMuted, row.line, 12);
    row.position->setFixedWidth(48);
    line->addWidget(row.position, 0, Qt::AlignTop);
    for (const QString& key : kMultiplierKeys) {
        const ConfigCellWidgets cell = addConfigCell(line, row.line, [this] {
            m_dirty = true;
            revalidate();
        });
        cell.edit->setObjectName(QStringLiteral("multiplierCell_") + key);
        row.cells[key] = cell.edit;
        row.errors[key] = cell.error;
    }
    // The dash stands until revalidate() finds a multiplier it can read.
    row.value = configPageLabel(QStringLiteral("\u2014"), t.textPrimary, row.line, 13);
    row.value->setFixedWidth(140);
    // Level with the text of the inputs beside them.
    const int inputHeight = row.cells[kMinWeight]->sizeHint().height();
    for (QLabel* label : {row.position, row.value}) {
        label->setMinimumHeight(inputHeight);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    line->addWidget(row.value, 0, Qt::AlignTop);
    // The row is still a local here and is moved into m_rows below. That works because the
    // button's handler keeps the line widget's pointer and not a reference to the row.
    replaceDeleteButton(row, false);
    m_rowsLayout->addWidget(row.line);
    m_rows.push_back(std::move(row));
}

// Puts a new Delete button into the row, with or without an action, in place of the present one.
// The first call for a row has nothing to replace and appends the button to the line.
void BundleMultiplierConfigScreen::replaceDeleteButton(Row& row, bool enabled)
{
    QWidget* lineWidget = row.line;
    std::function<void()> onTap;
    if (enabled)
        onTap = [this, lineWidget] {
            // The row is looked up by its widget at the time of the click, since indexes shift:
            // after row 1 of 0, 1, 2 is deleted, the former row 2 answers to index 1.
            for (std::size_t k = 0; k < m_rows.size(); ++k) {
                if (m_rows[k].line == lineWidget) {
                    deleteRow(int(k));
                    return;
                }
            }
        };
    auto* button = new AdminRowActionButton(QStringLiteral("Delete"), std::move(onTap),
                                            enabled ? QStringLiteral("Delete row") : QStringLiteral("The table must keep at least one row"),
                                            row.line);
    button->setObjectName(QStringLiteral("multiplierDelete"));
    button->setFixedWidth(90);
    if (row.remove) {
        delete row.line->layout()->replaceWidget(row.remove, button); // the old item is ours
        // replaceWidget() takes the old button out of the layout but does not destroy it, so it is
        // disposed of separately, once control is back in the event loop.
        row.remove->deleteLater();
    } else {
        static_cast<QHBoxLayout*>(row.line->layout())->addWidget(button, 0, Qt::AlignTop);
    }
    row.remove = button;
}

void BundleMultiplierConfigScreen::addRow()
{
    // The new number is one above the highest in use, so gaps are not filled: 1, 2, 5 gives 6. An
    // empty table gives 1.
    qint64 next = 1;
    for (const Row& r : m_rows)
        next = std::max(next, r.bracket + 1);
    appendRow(next);
    m_dirty = true;
    revalidate();
}

void BundleMultiplierConfigScreen::deleteRow(int row)
{
    if (m_rows.size() <= 1 || row < 0 || row >= int(m_rows.size()))
        return; // the table keeps at least one row
    // The click that leads here may come from a button inside this very line, so the widget is
    // destroyed later and not at once. It has to happen before erase(), which drops the pointer to
    // it.
    m_rows[std::size_t(row)].line->deleteLater();
    m_rows.erase(m_rows.begin() + row);
    m_dirty = true;
    revalidate();
}

// Parses the current cell texts into one draft per row, in table order. Both revalidate() and
// submit() rely on that order to match results to rows.
std::vector<admin_checkout::MultiplierDraft> BundleMultiplierConfigScreen::drafts() const
{
    std::vector<admin_checkout::MultiplierDraft> out;
    for (const Row& r : m_rows)
        out.push_back({r.bracket, admin_checkout::parseIntCell(r.cells.at(kMinWeight)->text()),
                       admin_checkout::parseIntCell(r.cells.at(kMaxWeight)->text()),
                       admin_checkout::parseDecimalCell(r.cells.at(kMultiplier)->text())});
    return out;
}

// Brings everything that depends on the cells up to date. It has to run after each change to the
// rows, the fee, m_dirty or the saving state, because nothing else updates the Save button.
void BundleMultiplierConfigScreen::revalidate()
{
    const auto all = drafts();
    const auto errors = admin_checkout::validateMultiplierRows(all);
    const bool canDelete = m_rows.size() > 1;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        row.position->setText(QString::number(i + 1));
        for (const QString& key : kMultiplierKeys) {
            const auto it = errors[i].find(key);
            showConfigCellError({row.cells[key], row.errors[key]}, it == errors[i].end() ? QString() : it->second);
        }
        // With a fee of 30 and a multiplier of 1.5 the cell shows 45; a multiplier that cannot be
        // read shows the dash.
        row.value->setText(all[i].multiplier.value ? bundleMultiplierMoney(m_fee * *all[i].multiplier.value)
                                                   : QStringLiteral("\u2014"));
        // The button is swapped only when the table goes from one row to several or back, not on
        // every keystroke.
        if (row.remove->isActive() != canDelete)
            replaceDeleteButton(row, canDelete);
    }
    // Every bracket needs its minimum and multiplier; only the last may leave its maximum empty.
    const bool complete = !m_rows.empty() && !admin_checkout::hasAnyRowError(errors);
    // Save needs an unsaved change, no save under way and a table without errors. Otherwise the
    // button also loses its handler.
    const bool canSave = m_dirty && !saving() && complete;
    m_actions->saveButton()->setText(saving() ? QStringLiteral("Saving\u2026") : QStringLiteral("Save"));
    m_actions->saveButton()->setOnPressed(canSave ? std::function<void()>([this] { submit(); }) : std::function<void()>());
    m_actions->saveButton()->setEnabled(canSave);
}

void BundleMultiplierConfigScreen::fill(const AdminConsoleCheckoutConfig& config)
{
    m_fee = config.brokenBundleFee;
    m_feeLabel->setText(QStringLiteral("Bundle fee: ") + bundleMultiplierMoney(m_fee));
    // When the brackets equal those of the last fill, the rows and any unsaved edits in them stay
    // and only the values are worked out again: a fee going from 30 to 35 turns 45 into 52.50 for
    // the multiplier 1.5.
    if (m_filledFrom && *m_filledFrom == config.breakingBundleMultiplierMatrix) {
        revalidate(); // the fee may have changed
        return;
    }
    m_filledFrom = config.breakingBundleMultiplierMatrix;
    for (Row& r : m_rows)
        r.line->deleteLater();
    m_rows.clear();
    for (const BreakingBundleMultiplierBracket& b : config.breakingBundleMultiplierMatrix) {
        appendRow(b.bracket);
        Row& row = m_rows.back();
        // setText() does not emit textEdited, so filling the cells neither marks the page as
        // changed nor validates half-filled rows.
        row.cells[kMinWeight]->setText(wholeText(b.minWeight));
        row.cells[kMaxWeight]->setText(b.maxWeight ? wholeText(*b.maxWeight) : QString());
        row.cells[kMultiplier]->setText(multiplierText(b.multiplier));
    }
    // A configuration without brackets still gets one empty row, because the table is never left
    // without one.
    if (m_rows.empty())
        appendRow(1);
    // Cleared before revalidate(), which decides from it whether Save is active.
    m_dirty = false;
    revalidate();
}

void BundleMultiplierConfigScreen::submit()
{
    const auto all = drafts();
    // The loop below dereferences the minimum weight and the multiplier unchecked and relies on
    // the validator having refused rows that lack them. The maximum is optional and is tested
    // there.
    if (m_rows.empty() || admin_checkout::hasAnyRowError(admin_checkout::validateMultiplierRows(all)))
        return;
    std::vector<BreakingBundleMultiplierBracket> rows;
    for (const auto& d : all) {
        BreakingBundleMultiplierBracket b;
        b.bracket = int(d.bracket);
        b.minWeight = double(*d.minWeight.value);
        if (d.maxWeight.value)
            b.maxWeight = double(*d.maxWeight.value);
        b.multiplier = *d.multiplier.value;
        rows.push_back(b);
    }
    // Only the matrix is set in the change; the other settings are left out of it.
    AdminCheckoutConfigChange change;
    change.breakingBundleMultiplierMatrix = rows;
    QPointer<BundleMultiplierConfigScreen> self(this);
    const auto refresh = m_refreshReferenceData;
    // Has to precede revalidate(), so that the button already reads as saving and cannot be
    // pressed again.
    setSaving(true);
    revalidate();
    // By the time this callback runs, save() has ended the saving state, so revalidate() can
    // enable the button again. After a failure m_dirty is still set and the same values can be
    // sent once more.
    save(change, [self, refresh](bool ok) {
        if (!self)
            return;
        if (ok) {
            self->m_dirty = false;
            // The app's own brackets follow the saved matrix.
            if (refresh)
                launch(QStringLiteral("[BundleMultiplier] reference-data refresh"), [refresh]() -> QCoro::Task<void> {
                    // The matrix is stored by now, so an exception from the refresh is only logged
                    // and does not change the outcome of the save.
                    try {
                        co_await refresh();
                    } catch (const std::exception& e) {
                        qDebug("[BundleMultiplier] reference-data refresh failed: %s", e.what());
                    }
                });
        }
        self->revalidate();
    });
}

void registerBundleMultiplierScreen(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-order-checkout-config-bundle"),
                           [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               // The refresh may run long after the screen was built, so the
                               // container is held through a guarded pointer. If it is gone, the
                               // function returns a task that finishes without doing anything.
                               QPointer<ProviderContainer> container(context.container);
                               auto refresh = [container]() -> QCoro::Task<void> {
                                   if (!container)
                                       return []() -> QCoro::Task<void> { co_return; }();
                                   return container->read(referenceDataProvider).fetch();
                               };
                               return adminShellPage(match, context,
                                                     new BundleMultiplierConfigScreen(
                                                         context.container->read(adminServiceProvider), refresh));
                           });
}

} // namespace ferrolyn
