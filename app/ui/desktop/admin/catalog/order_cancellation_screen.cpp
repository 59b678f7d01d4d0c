/*
 * Edits the two order-cancellation settings, reminder and hours, on a page that loads them, checks
 * the input and saves after a confirmation. The constructor starts a load that fills the fields;
 * submit validates, asks, saves and on success loads again. render() derives the error labels,
 * borders and button state from the texts and the m_submitted and m_saving flags, so code that
 * changes a flag calls it afterwards. Loads and saves are coroutines that check a QPointer after
 * each wait before touching the screen.
 */
#include "ui/desktop/admin/catalog/order_cancellation_screen.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/router/screen_registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ferrolyn {

namespace order_cancellation_screen_detail {

// The error state changes only the border colour, so a field keeps its size when it turns invalid.
QString fieldStyle(bool error)
{
    const AppTokens& t = AppTokens::dark();
    return QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:8px;padding:8px;font-size:14px;}")
        .arg(t.inputFill.name(), t.textPrimary.name(), (error ? t.danger : t.border).name());
}

QLabel* caption(const QString& text, const QColor& color, QWidget* parent, int px)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;").arg(color.name()).arg(px));
    return label;
}

bool matchesWhole(const QRegularExpression& pattern, const QString& text)
{
    return pattern.match(text).hasMatch();
}

} // namespace order_cancellation_screen_detail

using namespace order_cancellation_screen_detail;

OrderCancellationScreen::OrderCancellationScreen(const OrderCancellationSettingsService& service, QWidget* parent)
    : QWidget(parent), m_service(service)
{
    setObjectName(QStringLiteral("orderCancellationScreen"));
    const AppTokens& t = AppTokens::dark();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    layout->addWidget(new AdminPageTitle(QStringLiteral("Order Cancellation"), this));
    m_stack = new QStackedWidget(this);
    // Page order matters to load(): 0 loading, 1 failed, 2 the card with the fields.
    m_stack->addWidget(caption(QStringLiteral("Loading..."), t.textMuted, m_stack, 14));
    m_stack->addWidget(caption(QStringLiteral("Could not load order-cancellation settings."), t.textMuted, m_stack, 14));
    auto* card = new QFrame(m_stack);
    card->setObjectName(QStringLiteral("orderCancellationCard"));
    card->setStyleSheet(QStringLiteral("#orderCancellationCard{background:%1;border:1px solid %2;border-radius:12px;}")
                            .arg(t.surface.name(), t.border.name()));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(20, 20, 20, 20);
    auto* fields = new QHBoxLayout;
    fields->setSpacing(20);
    // Builds one labelled column and hands the editor and its error label back through the
    // reference parameters, which are the members. Both columns must exist before render() runs,
    // as it dereferences all four pointers.
    const auto field = [&](const QString& label, const QString& hint, QLineEdit*& edit, QLabel*& error) {
        auto* column = new QVBoxLayout;
        column->addWidget(caption(label, t.textMuted, card, 13));
        edit = new QLineEdit(card);
        edit->setPlaceholderText(hint);
        column->addWidget(edit);
        error = caption(QString(), t.danger, card, 12);
        error->hide();
        column->addWidget(error);
        column->addStretch();
        fields->addLayout(column, 1);
    };
    field(QStringLiteral("Order Cancellation Reminder"), QStringLiteral("e.g. 24,48"), m_reminder, m_reminderError);
    field(QStringLiteral("Order Cancellation Hours"), QStringLiteral("e.g. 48"), m_hours, m_hoursError);
    cardLayout->addLayout(fields);
    m_emptyError = caption(QStringLiteral("Please fill in at least one field."), t.danger, card, 12);
    m_emptyError->hide();
    cardLayout->addWidget(m_emptyError);
    m_submit = new AdminDialogButton(QStringLiteral("Submit"), true, [this] { submit(); }, card);
    cardLayout->addWidget(m_submit, 0, Qt::AlignRight);
    m_stack->addWidget(card);
    layout->addWidget(m_stack);
    layout->addStretch(1);
    // Sets the initial styles with m_submitted still false, so no error shows before the first
    // press of Submit.
    render();
    load(true);
}

// An empty field counts as valid, because either setting may be left out; anyField covers the case
// where both are empty. Spaces at the ends are ignored here and also removed before saving.
bool OrderCancellationScreen::hoursValid() const
{
    const QString text = m_hours->text().trimmed();
    return text.isEmpty() || matchesWhole(orderCancellationHoursPattern(), text);
}

bool OrderCancellationScreen::reminderValid() const
{
    const QString text = m_reminder->text().trimmed();
    return text.isEmpty() || matchesWhole(orderCancellationReminderPattern(), text);
}

bool OrderCancellationScreen::anyField() const
{
    return !m_hours->text().trimmed().isEmpty() || !m_reminder->text().trimmed().isEmpty();
}

// Fetches the settings and shows the card. With seed set, the fetched values replace whatever is
// in the fields; without it only m_loaded is updated.
void OrderCancellationScreen::load(bool seed)
{
    // Each load takes a new number, so when two overlap only the latest may change the screen.
    const int generation = ++m_generation;
    QPointer<OrderCancellationScreen> self(this);
    const OrderCancellationSettingsService* service = &m_service;
    launch(QStringLiteral("[ADMIN] order cancellation settings"), [self, service, generation, seed]() -> QCoro::Task<void> {
        // Stays empty when the request throws, and that emptiness is what selects the failed page
        // below.
        std::optional<OrderCancellationSettings> settings;
        try {
            settings = co_await service->getSettings();
        } catch (...) {
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (!settings) {
            self->m_stack->setCurrentIndex(1);
            co_return;
        }
        // Kept for its version, which submit sends along with the next save.
        self->m_loaded = settings;
        if (seed) {
            self->m_hours->setText(settings->orderCancellationHours);
            self->m_reminder->setText(settings->orderCancellationReminder);
        }
        self->m_stack->setCurrentIndex(2);
        self->render();
    });
}

// Can be called at any time and gives the same result for the same state. Errors are held back
// until m_submitted is set, so a user is not corrected before trying to submit.
void OrderCancellationScreen::render()
{
    const bool showHours = m_submitted && !hoursValid();
    const bool showReminder = m_submitted && !reminderValid();
    m_hours->setStyleSheet(fieldStyle(showHours));
    m_reminder->setStyleSheet(fieldStyle(showReminder));
    m_hoursError->setText(showHours ? QStringLiteral("Must be a whole number greater than 0") : QString());
    m_hoursError->setVisible(showHours);
    m_reminderError->setText(showReminder ? QStringLiteral("Must be numbers separated by commas, e.g. 24,48") : QString());
    m_reminderError->setVisible(showReminder);
    // With both fields blank each one is valid by itself, so this is the only message shown.
    m_emptyError->setVisible(m_submitted && !anyField());
    m_submit->setEnabled(!m_saving);
    // While a save runs the button gets an empty handler in addition to being disabled.
    m_submit->setOnPressed(m_saving ? std::function<void()>() : std::function<void()>([this] { submit(); }));
}

void OrderCancellationScreen::submit()
{
    // Set before the checks, so the render that follows can reveal the errors that make submit
    // stop.
    m_submitted = true;
    render();
    if (m_saving || !hoursValid() || !reminderValid() || !anyField())
        return;
    // The texts are read before the confirmation opens, so the values sent are the ones that were
    // validated.
    const QString hoursText = m_hours->text().trimmed();
    const QString reminderText = m_reminder->text().trimmed();
    // A blank field is passed as no value rather than as an empty string: " 48 " becomes "48", and
    // "   " becomes nullopt.
    const std::optional<QString> hours = hoursText.isEmpty() ? std::nullopt : std::optional<QString>(hoursText);
    const std::optional<QString> reminder = reminderText.isEmpty() ? std::nullopt : std::optional<QString>(reminderText);
    const std::optional<qint64> version = m_loaded ? m_loaded->version : std::nullopt;
    QPointer<OrderCancellationScreen> self(this);
    const OrderCancellationSettingsService* service = &m_service;
    launch(QStringLiteral("[ADMIN] order cancellation save"), [self, service, hours, reminder, version]() -> QCoro::Task<void> {
        const bool yes = co_await confirmAdminContinue(self);
        // The dialog may stay open for long, so the screen can be gone by the time it is answered.
        // Declining changes nothing, and m_saving has not been set yet.
        if (!self || !yes)
            co_return;
        self->m_saving = true;
        self->render();
        // Starts as a failure, so only a result returned by save can report success.
        OrderCancellationSettingsResult result = OrderCancellationSettingsFailure{QString()};
        try {
            result = co_await service->save(hours, reminder, version);
        } catch (const std::exception& e) {
            result = OrderCancellationSettingsFailure{QString::fromUtf8("The settings could not be saved. ") + QString::fromUtf8(e.what())};
        }
        if (!self)
            co_return;
        self->m_saving = false;
        const bool saved = std::holds_alternative<OrderCancellationSettingsSaved>(result);
        if (saved) {
            // Clears the submitted state so that the stored values appear without errors. The
            // reload also brings the version that the next save has to send; after a failure, the
            // typed text and the old version stay.
            self->m_submitted = false;
            self->load(true);
        }
        self->render();
        // std::get throws for the wrong alternative, so the failure message is read only when the
        // result is not the saved one.
        const QString message = saved ? QString::fromUtf8("Order cancellation settings have been saved.")
                                      : std::get<OrderCancellationSettingsFailure>(result).message;
        const QString title = saved ? QString::fromUtf8("Order Cancellation") : QString::fromUtf8("Could Not Save");
        // Last step, after the button has been enabled again; nothing touches the screen once this
        // message is closed.
        co_await tellAdmin(self, message, title);
    });
}

void registerOrderCancellationScreen(ScreenRegistry& screens)
{
    // The factory runs for each page built. The screen keeps a reference to the service read from
    // the container, so that service must live at least as long as the screen.
    screens.registerScreen(QStringLiteral("admin-setting-order-cancellation"),
                           [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               return adminShellPage(match, context,
                                                     new OrderCancellationScreen(context.container->read(orderCancellationSettingsServiceProvider)));
                           });
}

} // namespace ferrolyn
