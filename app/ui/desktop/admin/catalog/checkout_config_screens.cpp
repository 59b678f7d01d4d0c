/*
 * Holds the common base of the checkout configuration pages and two of those pages, one for single
 * settings and one for the tolerance table. CheckoutConfigPage owns the loading, failed and form
 * views: load() fetches the configuration and calls the page's fill() when it has changed, and
 * save() sends a change, reports back, reloads and shows the outcome. The pages keep their edits
 * in widgets and a dirty flag, check them before sending, and redraw their own Save button
 * whenever the saving state changes. The cell helpers are shared by the table pages.
 */
#include "ui/desktop/admin/catalog/checkout_config_screens.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_field.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/router/screen_registry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ferrolyn {

namespace checkout_screens_detail {

// Replaces the whole style of an input, so each call has to carry every property; only the border
// colour depends on the error.
QString inputStyle(bool error)
{
    const AppTokens& t = AppTokens::dark();
    return QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:8px;padding:8px;font-size:14px;}")
        .arg(t.inputFill.name(), t.textPrimary.name(), (error ? t.danger : t.border).name());
}

QString plain(double value)
{
    // Whole values go through qint64 because the 'g' format may choose an exponent for large round
    // numbers. 1000.0 gives 1000 and 30.5 gives 30.5. The 1e15 limit keeps the cast well within
    // range.
    return value == std::floor(value) && std::fabs(value) < 1e15 ? QString::number(qint64(value))
                                                                : QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A money or count field: "1,000" and "1,000.50" read; blank, text and negatives refused.
struct ReadNumber {
    // Empty both for a blank field and for a refused one; `blank` tells the two apart, so
    // validate() can choose between a required and an invalid message.
    std::optional<double> value;
    bool blank = false;
};

ReadNumber readNumber(const QString& text)
{
    // Commas are dropped wherever they stand, without a check of the grouping, so 1,0,0 reads as
    // 100. A text of only commas and spaces counts as blank.
    const QString cleaned = QString(text).remove(QLatin1Char(',')).trimmed();
    if (cleaned.isEmpty())
        return {std::nullopt, true};
    bool ok = false;
    const double v = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0)
        return {};
    return {v, false};
}

// The entries run from 00 to 23, always with two digits. The list is built on the first call and
// shared afterwards.
const QStringList& hours()
{
    static const QStringList list = [] {
        QStringList out;
        for (int h = 0; h < 24; ++h)
            out << QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
        return out;
    }();
    return list;
}

// The outcome is taken by value so that it lives in the coroutine while the message is on screen.
// The task ends when tellAdmin() does.
QCoro::Task<void> showOutcome(QWidget* context, CheckoutConfigSaveOutcome outcome)
{
    const bool ok = std::holds_alternative<CheckoutConfigSaveSuccess>(outcome);
    const QString message = ok ? std::get<CheckoutConfigSaveSuccess>(outcome).message : std::get<CheckoutConfigSaveError>(outcome).message;
    const QString title = ok ? QString::fromLatin1("Configuration Saved") : QString::fromLatin1("Could Not Save");
    co_await tellAdmin(context, message, title);
}

// The order fixes the input columns from left to right, and the same words are the keys searched
// for in the validator's error maps.
const QStringList kToleranceKeys = {QStringLiteral("min"), QStringLiteral("max"), QStringLiteral("tolerance")};

} // namespace checkout_screens_detail

using namespace checkout_screens_detail;

// Adds an input with a hidden error label beneath it as one stretching column of the row. `edited`
// must hold a function, since it is called without a check.
ConfigCellWidgets addConfigCell(QBoxLayout* line, QWidget* parent, std::function<void()> edited)
{
    const AppTokens& t = AppTokens::dark();
    auto* column = new QVBoxLayout;
    ConfigCellWidgets cell;
    cell.edit = new QLineEdit(parent);
    cell.edit->setStyleSheet(inputStyle(false));
    cell.error = configPageLabel(QString(), t.danger, parent, 11);
    cell.error->hide();
    column->addWidget(cell.edit);
    column->addWidget(cell.error);
    // Takes up the spare height, so an input stays at the top of its row when a neighbouring cell
    // shows an error and grows taller.
    column->addStretch();
    line->addLayout(column, 1);
    // textEdited fires for typing but not for setText(), so filling a form does not count as an
    // edit. With `parent` as the context, the connection ends when the row widget is destroyed.
    QObject::connect(cell.edit, &QLineEdit::textEdited, parent, [edited = std::move(edited)] { edited(); });
    return cell;
}

// An empty message clears the error: the label hides, the border goes back to normal and the
// tooltip disappears.
void showConfigCellError(const ConfigCellWidgets& cell, const QString& message)
{
    cell.error->setText(message);
    cell.error->setVisible(!message.isEmpty());
    cell.edit->setStyleSheet(inputStyle(!message.isEmpty()));
    cell.edit->setToolTip(message);
}

// color.name() yields only red, green and blue, so any transparency in the given colour is lost.
QLabel* configPageLabel(const QString& text, const QColor& color, QWidget* parent, int px, bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;%3").arg(color.name()).arg(px).arg(bold ? "font-weight:600;" : ""));
    return label;
}

// Builds the frame only and does not load. load() leads to the virtual fill(), which a derived
// page can answer only once its own widgets exist, so each page calls load() at the end of its own
// constructor.
CheckoutConfigPage::CheckoutConfigPage(const AdminService& service, const QString& title, const QString& description,
                                       QWidget* parent)
    : QWidget(parent), m_service(service)
{
    const AppTokens& t = AppTokens::dark();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(10);
    layout->addWidget(new AdminPageTitle(title, this));
    if (!description.isEmpty())
        layout->addWidget(configPageLabel(description, t.textMuted, this, 12));
    m_stack = new QStackedWidget(this);
    // The order of insertion matters, because load() selects the views by number: 0 is loading, 1
    // is the failure text and 2 is the form.
    m_stack->addWidget(configPageLabel(QStringLiteral("Loading..."), t.textMuted, m_stack));
    auto* failed = configPageLabel(QStringLiteral("Could not load the checkout configuration."), t.textMuted, m_stack, 14);
    failed->setObjectName(QStringLiteral("checkoutConfigLoadError"));
    failed->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(failed);
    auto* scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("checkoutConfigCard"));
    // The selector names the card's object name, so the background and border do not spread to the
    // widgets inside it.
    m_body->setStyleSheet(QStringLiteral("#checkoutConfigCard{background:%1;border:1px solid %2;border-radius:12px;}")
                              .arg(t.surface.name(), t.border.name()));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(20, 20, 20, 20);
    m_bodyLayout->setSpacing(14);
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(m_body);
    // Keeps the card at its own height at the top of the scroll area instead of stretching it to
    // fill the window.
    holderLayout->addStretch(1);
    scroll->setWidget(holder);
    m_stack->addWidget(scroll);
    layout->addWidget(m_stack, 1);
}

// May be called again at any time. Each call outdates the ones before it, and an answer that comes
// after the page is destroyed is dropped.
void CheckoutConfigPage::load()
{
    const int generation = ++m_generation;
    // Later loads leave the current view in place, so the form does not flicker to the loading
    // text after a save.
    if (!m_loaded)
        m_stack->setCurrentIndex(0);
    QPointer<CheckoutConfigPage> self(this);
    const AdminService* service = &m_service;
    launch(QStringLiteral("[ADMIN] checkout config"), [self, service, generation]() -> QCoro::Task<void> {
        std::optional<AdminConsoleCheckoutConfig> config;
        try {
            // Any exception leaves `config` empty, and the empty value is what marks the failure
            // further down.
            config = co_await AdminCatalogService(*service).getCheckoutConfig();
        } catch (...) {
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (!config) {
            // The failure text also replaces a form that was already filled, but m_loaded and the
            // form's widgets are kept. A later load that brings the same configuration shows the
            // form again with its edits.
            self->m_stack->setCurrentIndex(1);
            co_return;
        }
        // An unchanged configuration does not reach fill(), so values typed before a failed save
        // survive the reload that follows it.
        const bool changed = !self->m_loaded || !(*self->m_loaded == *config);
        // Stored before fill() runs, so the version sent with the next save belongs to the values
        // on display.
        self->m_loaded = config;
        self->m_stack->setCurrentIndex(2);
        if (changed)
            self->fill(*config);
    });
}

// Locks the form and records the state, but does not redraw the Save button. The derived page has
// to do that itself after calling this.
void CheckoutConfigPage::setSaving(bool saving)
{
    m_saving = saving;
    m_body->setEnabled(!saving);
}

void CheckoutConfigPage::save(AdminCheckoutConfigChange change, std::function<void(bool ok)> done)
{
    // Sends the version the form was loaded from along with the change. Without a loaded
    // configuration the field stays as the caller left it.
    if (m_loaded)
        change.baseVersion = m_loaded->version;
    setSaving(true);
    QPointer<CheckoutConfigPage> self(this);
    const AdminService* service = &m_service;
    launch(QStringLiteral("[ADMIN] checkout config save"), [self, service, change, done]() -> QCoro::Task<void> {
        // Starts as an error, so only an answer from the service can turn it into a success.
        CheckoutConfigSaveOutcome outcome = CheckoutConfigSaveError{QString()};
        try {
            outcome = co_await AdminCatalogService(*service).saveCheckoutConfig(change);
        } catch (const std::exception& e) {
            outcome = CheckoutConfigSaveError{QString::fromUtf8("The configuration could not be saved. ") + QString::fromUtf8(e.what())};
        }
        if (!self)
            co_return;
        // The saving state ends before `done` runs, because the callback redraws the Save button
        // from it.
        self->setSaving(false);
        done(std::holds_alternative<CheckoutConfigSaveSuccess>(outcome));
        // Started before the message is shown, so the reload does not wait for the admin to close
        // it.
        self->load();
        co_await showOutcome(self, outcome);
    });
}

CheckoutConfigScreen::CheckoutConfigScreen(const AdminService& service, QWidget* parent)
    : CheckoutConfigPage(service, QStringLiteral("Checkout Configuration"), QString(), parent)
{
    setObjectName(QStringLiteral("checkoutConfigScreen"));
    const AppTokens& t = AppTokens::dark();
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(6);
    // Each field takes three grid rows: label, control and error. Field row 1 therefore occupies
    // grid rows 3, 4 and 5. The error label is stored under `key`, which has to be one that
    // validate() uses.
    const auto field = [&](int row, int column, const QString& label, QWidget* control, const QString& key) {
        grid->addWidget(configPageLabel(label, t.textMuted, this, 13, true), row * 3, column);
        grid->addWidget(control, row * 3 + 1, column);
        auto* error = configPageLabel(QString(), t.danger, this, 12);
        error->setObjectName(QStringLiteral("checkoutError_") + key);
        error->hide();
        m_errorLabels[key] = error;
        grid->addWidget(error, row * 3 + 2, column);
    };
    m_min = new QLineEdit(this);
    m_min->setObjectName(QStringLiteral("minimumOrderValue"));
    m_min->setPlaceholderText(QStringLiteral("e.g. 1,000"));
    m_fee = new QLineEdit(this);
    m_fee->setObjectName(QStringLiteral("brokenBundleFee"));
    m_fee->setPlaceholderText(QStringLiteral("e.g. 30"));
    connect(m_min, &QLineEdit::textEdited, this, [this] { markDirty(QStringLiteral("min")); });
    connect(m_fee, &QLineEdit::textEdited, this, [this] { markDirty(QStringLiteral("fee")); });
    AdminDropdownOptions unit;
    unit.options = {QStringLiteral("pounds"), QStringLiteral("dollar")};
    unit.hint = QStringLiteral("Select unit");
    unit.onChanged = [this](const QString& v) { chooseUnit(v); };
    m_unitBox = new AdminDropdownField(unit, this);
    AdminDropdownOptions hour;
    hour.options = hours();
    hour.hint = QStringLiteral("HH");
    hour.onChanged = [this](const QString& v) { chooseHour(v); };
    m_hourBox = new AdminDropdownField(hour, this);
    AdminDropdownOptions minute;
    minute.options = admin_checkout::cutoffMinutes();
    minute.hint = QStringLiteral("MM");
    minute.onChanged = [this](const QString& v) { chooseMinute(v); };
    m_minuteBox = new AdminDropdownField(minute, this);
    auto* cutoff = new QWidget(this);
    auto* cutoffRow = new QHBoxLayout(cutoff);
    cutoffRow->setContentsMargins(0, 0, 0, 0);
    cutoffRow->addWidget(m_hourBox, 1);
    cutoffRow->addWidget(configPageLabel(QStringLiteral(":"), t.textPrimary, cutoff, 16, true));
    cutoffRow->addWidget(m_minuteBox, 1);
    field(0, 0, QStringLiteral("Minimum Order Value Checkout"), m_min, QStringLiteral("min"));
    field(0, 1, QStringLiteral("Pricing Bracket Order Unit"), m_unitBox, QStringLiteral("unit"));
    field(1, 0, QStringLiteral("Broken Bundle Fee"), m_fee, QStringLiteral("fee"));
    // Hour and minute share this one error label under the key of the hour; render() puts the
    // minute's message there when the hour has none.
    field(1, 1, QStringLiteral("Checkout Cutoff Time"), cutoff, QStringLiteral("hour"));
    bodyLayout()->addLayout(grid);
    m_save = new AdminDialogButton(QStringLiteral("Save"), true, {}, this);
    m_save->setObjectName(QStringLiteral("checkoutConfigSave"));
    bodyLayout()->addWidget(m_save, 0, Qt::AlignRight);
    // Gives the widgets their first state, with Save inactive as nothing has been edited. It needs
    // every control above to exist.
    render();
    load();
}

void CheckoutConfigScreen::fill(const AdminConsoleCheckoutConfig& config)
{
    m_min->setText(plain(config.minimumOrderValueCheckout));
    m_fee->setText(plain(config.brokenBundleFee));
    m_unit = config.pricingBracketOrderUnit;
    // A stored time that cannot be split leaves both boxes unset, and validate() then asks for an
    // hour and minutes before the next save.
    const auto cutoff = admin_checkout::splitCutoffTime(config.checkoutCutoffTime);
    m_hour = cutoff ? std::optional<QString>(cutoff->first) : std::nullopt;
    m_minute = cutoff ? std::optional<QString>(cutoff->second) : std::nullopt;
    // Cleared before render(), which would otherwise leave Save active for values that were just
    // loaded.
    m_dirty = false;
    render();
}

void CheckoutConfigScreen::chooseUnit(const QString& unit)
{
    m_unit = unit;
    markDirty(QStringLiteral("unit"));
}

void CheckoutConfigScreen::chooseHour(const QString& hour)
{
    m_hour = hour;
    markDirty(QStringLiteral("hour"));
}

void CheckoutConfigScreen::chooseMinute(const QString& minute)
{
    m_minute = minute;
    markDirty(QStringLiteral("minute"));
}

// An empty string means that the field has no error.
QString CheckoutConfigScreen::errorOf(const QString& key) const
{
    const auto it = m_errors.find(key);
    return it == m_errors.end() ? QString() : it->second;
}

// Removes only the message of the field that was touched. The others stay until they are edited
// too or validate() runs again.
void CheckoutConfigScreen::markDirty(const QString& key)
{
    m_dirty = true;
    m_errors.erase(key);
    render();
}

// Checks every field without stopping at the first problem, so all messages appear together. An
// empty minimum gives the required message, while abc or -5 gives the numeric one.
bool CheckoutConfigScreen::validate()
{
    m_errors.clear();
    const auto number = [this](const QLineEdit* field, const QString& key, const QString& required) {
        const ReadNumber read = readNumber(field->text());
        if (read.blank)
            m_errors[key] = required;
        else if (!read.value)
            m_errors[key] = QStringLiteral("Please enter a valid numeric value");
    };
    number(m_min, QStringLiteral("min"), QStringLiteral("Minimum Order Value Checkout is required"));
    number(m_fee, QStringLiteral("fee"), QStringLiteral("Broken Bundle Fee is required"));
    if (!m_unit || m_unit->isEmpty())
        m_errors[QStringLiteral("unit")] = QStringLiteral("Pricing Bracket Order Unit is required");
    if (!m_hour)
        m_errors[QStringLiteral("hour")] = QStringLiteral("Hour is required");
    if (!m_minute)
        m_errors[QStringLiteral("minute")] = QStringLiteral("Minutes are required");
    render();
    return m_errors.empty();
}

void CheckoutConfigScreen::submit()
{
    // validate() returning true guarantees that the hour and the minute are set, which the
    // dereferences below depend on. The saving test blocks a second submission.
    if (saving() || !validate())
        return;
    AdminCheckoutConfigChange change;
    change.minimumOrderValueCheckout = readNumber(m_min->text()).value;
    change.brokenBundleFee = readNumber(m_fee->text()).value;
    change.pricingBracketOrderUnit = m_unit;
    change.checkoutCutoffTime = admin_checkout::joinCutoffTime(*m_hour, *m_minute);
    QPointer<CheckoutConfigScreen> self(this);
    // Set before render(), so that the button changes to its saving text and loses its handler at
    // once.
    setSaving(true);
    render();
    save(change, [self](bool ok) {
        if (!self)
            return;
        // After a failure the flag stays set, so Save comes back and the admin can try again.
        if (ok)
            self->m_dirty = false;
        self->render();
    });
}

// Draws errors, chosen values and the Save button from the members. It changes none of them, so it
// can follow any change of state.
void CheckoutConfigScreen::render()
{
    m_min->setStyleSheet(inputStyle(m_errors.count(QStringLiteral("min"))));
    m_fee->setStyleSheet(inputStyle(m_errors.count(QStringLiteral("fee"))));
    m_unitBox->setValue(m_unit);
    m_unitBox->setHasError(m_errors.count(QStringLiteral("unit")));
    m_hourBox->setValue(m_hour);
    m_hourBox->setHasError(m_errors.count(QStringLiteral("hour")));
    m_minuteBox->setValue(m_minute);
    m_minuteBox->setHasError(m_errors.count(QStringLiteral("minute")));
    for (auto& [key, label] : m_errorLabels) {
        QString text = errorOf(key);
        // With both parts of the time missing, the hour's message shows first; once an hour is
        // chosen, the minute's message takes its place.
        if (key == QLatin1String("hour") && text.isEmpty())
            text = errorOf(QStringLiteral("minute"));
        label->setText(text);
        label->setVisible(!text.isEmpty());
    }
    const bool canSave = m_dirty && !saving();
    m_save->setText(saving() ? QStringLiteral("Saving\u2026") : QStringLiteral("Save"));
    // An inactive button is given an empty handler as well as being disabled, so it has nothing to
    // call.
    m_save->setOnPressed(canSave ? std::function<void()>([this] { submit(); }) : std::function<void()>());
    m_save->setEnabled(canSave);
}

ToleranceConfigScreen::ToleranceConfigScreen(const AdminService& service, QWidget* parent)
    : CheckoutConfigPage(service, QStringLiteral("Tolerance Configuration"),
                         QStringLiteral("Each row must start exactly one piece above the previous row's maximum \u2014 gaps "
                                        "and overlaps are both rejected."),
                         parent)
{
    setObjectName(QStringLiteral("toleranceConfigScreen"));
    const AppTokens& t = AppTokens::dark();
    auto* header = new QHBoxLayout;
    // A width of 0 gives a stretching column like those from addConfigCell(). The widths 48 and 90
    // have to equal those used in addRow().
    const auto head = [&](const QString& label, int width) {
        auto* l = configPageLabel(label, t.textMuted, this, 12, true);
        if (width > 0)
            l->setFixedWidth(width);
        header->addWidget(l, width > 0 ? 0 : 1);
    };
    head(QStringLiteral("Id"), 48);
    head(QStringLiteral("Min PCS per Bundle"), 0);
    head(QStringLiteral("Max PCS per Bundle"), 0);
    head(QStringLiteral("Config PCS Tolerance"), 0);
    head(QStringLiteral("Actions"), 90);
    bodyLayout()->addLayout(header);
    m_table = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(m_table);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(8);
    bodyLayout()->addWidget(m_table);
    m_actions = new ConfigTableActions([this] { addRow(); }, {}, false, this);
    bodyLayout()->addWidget(m_actions);
    load();
}

// An index outside the table or an unknown key throws std::out_of_range, as both lookups use at().
QLineEdit* ToleranceConfigScreen::cell(int row, const QString& key) const
{
    return m_rows.at(size_t(row)).cells.at(key);
}

QLabel* ToleranceConfigScreen::cellError(int row, const QString& key) const
{
    return m_rows.at(size_t(row)).errors.at(key);
}

// Serves both the Add action and fill(). It marks the page as changed and validates every time, so
// fill() has to reset the flag when it has finished.
void ToleranceConfigScreen::addRow()
{
    const AppTokens& t = AppTokens::dark();
    Row row;
    row.line = new QWidget(m_table);
    auto* line = new QHBoxLayout(row.line);
    line->setContentsMargins(0, 0, 0, 0);
    // Must be the first label created in the line, because relabel() finds it as the first QLabel
    // child. An error label made earlier would receive the row number instead.
    auto* id = configPageLabel(QString(), t.textMuted, row.line, 12);
    id->setFixedWidth(48);
    id->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    line->addWidget(id, 0, Qt::AlignTop);
    for (const QString& key : kToleranceKeys) {
        const ConfigCellWidgets cell = addConfigCell(line, row.line, [this] {
            m_dirty = true;
            revalidate();
        });
        row.cells[key] = cell.edit;
        row.errors[key] = cell.error;
    }
    QWidget* lineWidget = row.line;
    // Holds the line widget and not the index, since an index goes stale as soon as a row above is
    // deleted.
    auto* remove = new AdminRowActionButton(QStringLiteral("Delete"), [this, lineWidget] {
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].line == lineWidget) {
                deleteRow(int(i));
                return;
            }
        }
    }, QStringLiteral("Delete row"), row.line);
    remove->setFixedWidth(90);
    line->addWidget(remove, 0, Qt::AlignTop);
    m_rowsLayout->addWidget(row.line);
    m_rows.push_back(std::move(row));
    m_dirty = true;
    relabel();
    revalidate();
}

void ToleranceConfigScreen::deleteRow(int row)
{
    if (m_rows.size() <= 1 || row < 0 || row >= int(m_rows.size()))
        return; // the table keeps at least one row
    // Destruction is put off because the Delete button being clicked may sit inside this line.
    m_rows[size_t(row)].line->deleteLater();
    m_rows.erase(m_rows.begin() + row);
    m_dirty = true;
    relabel();
    revalidate();
}

// Numbers the rows by position from 1, so deleting the second of three leaves 1 and 2.
void ToleranceConfigScreen::relabel()
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (auto* id = m_rows[i].line->findChild<QLabel*>())
            id->setText(QString::number(i + 1));
    }
}

// One draft per row in table order, so the index of a draft or of its errors is also the index of
// the row.
std::vector<admin_checkout::ToleranceDraft> ToleranceConfigScreen::drafts() const
{
    std::vector<admin_checkout::ToleranceDraft> out;
    for (const Row& r : m_rows)
        out.push_back({admin_checkout::parseIntCell(r.cells.at(QStringLiteral("min"))->text()),
                       admin_checkout::parseIntCell(r.cells.at(QStringLiteral("max"))->text()),
                       admin_checkout::parseIntCell(r.cells.at(QStringLiteral("tolerance"))->text())});
    return out;
}

// Runs on every edit and after each change of rows or saving state. It shows the cell errors and
// decides whether Save can be pressed.
void ToleranceConfigScreen::revalidate()
{
    const auto all = drafts();
    const auto errors = admin_checkout::validateToleranceRows(all);
    bool complete = true;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        for (const QString& key : kToleranceKeys) {
            const auto it = errors[i].find(key);
            showConfigCellError({m_rows[i].cells[key], m_rows[i].errors[key]}, it == errors[i].end() ? QString() : it->second);
        }
        // Tracked apart from the validator's errors: one cell that gives no number keeps Save off,
        // whether or not an error is listed for it.
        complete = complete && all[i].min.value && all[i].max.value && all[i].tolerance.value;
    }
    const bool canSave = m_dirty && !saving() && complete && !admin_checkout::hasAnyRowError(errors);
    m_actions->saveButton()->setText(saving() ? QStringLiteral("Saving\u2026") : QStringLiteral("Save"));
    m_actions->saveButton()->setOnPressed(canSave ? std::function<void()>([this] { submit(); }) : std::function<void()>());
    m_actions->saveButton()->setEnabled(canSave);
}

// Rebuilds the table from scratch, which discards unsaved rows. load() calls it only when the
// configuration differs from the last one.
void ToleranceConfigScreen::fill(const AdminConsoleCheckoutConfig& config)
{
    for (Row& r : m_rows)
        r.line->deleteLater();
    m_rows.clear();
    for (const BundleBreakingTolerance& t : config.bundleBreakingTolerance) {
        addRow();
        // setText() triggers no validation, so the checks made inside addRow() see empty cells.
        // The revalidate() at the end is the one that judges the filled table.
        m_rows.back().cells[QStringLiteral("min")]->setText(plain(t.minPiecesPerBundle));
        m_rows.back().cells[QStringLiteral("max")]->setText(plain(t.maxPiecesPerBundle));
        m_rows.back().cells[QStringLiteral("tolerance")]->setText(plain(t.piecesTolerance));
    }
    if (m_rows.empty())
        addRow();
    // Undoes the flag that each addRow() above has set.
    m_dirty = false;
    revalidate();
}

// Reached through the handler that revalidate() installs only when every cell holds a number; the
// dereferences below rely on that.
void ToleranceConfigScreen::submit()
{
    const auto all = drafts();
    if (admin_checkout::hasAnyRowError(admin_checkout::validateToleranceRows(all)))
        return;
    std::vector<BundleBreakingTolerance> rows;
    for (const auto& d : all)
        rows.push_back({double(*d.min.value), double(*d.max.value), double(*d.tolerance.value)});
    AdminCheckoutConfigChange change;
    change.bundleBreakingTolerance = rows;
    QPointer<ToleranceConfigScreen> self(this);
    setSaving(true);
    revalidate();
    // save() has already ended the saving state when this runs, so revalidate() restores the
    // button's text. m_dirty survives a failure and keeps Save available.
    save(change, [self](bool ok) {
        if (!self)
            return;
        if (ok)
            self->m_dirty = false;
        self->revalidate();
    });
}

void registerCheckoutConfigScreens(ScreenRegistry& screens)
{
    const auto page = [&screens](const QString& route, std::function<QWidget*(const AdminService&)> build) {
        // The factory is called after this function has returned, so it keeps its own copy of
        // `build`; `screens` is used only during registration.
        screens.registerScreen(route, [build](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
            return adminShellPage(match, context, build(context.container->read(adminServiceProvider)));
        });
    };
    page(QStringLiteral("admin-order-checkout-config-checkout"),
         [](const AdminService& s) -> QWidget* { return new CheckoutConfigScreen(s); });
    page(QStringLiteral("admin-order-checkout-config-tolerance"),
         [](const AdminService& s) -> QWidget* { return new ToleranceConfigScreen(s); });
}

} // namespace ferrolyn
