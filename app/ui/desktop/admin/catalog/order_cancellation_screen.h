/*
 * Declares a page widget with two line edits, an error label for each, one further error label and
 * a submit button, all reachable through const getters that hand out plain pointers. loaded()
 * returns a reference to an optional, so a caller must test it before reading a value, and must
 * not keep the reference longer than the widget lives.
 */
#pragma once

// The order-cancellation setting page: reminder hours and cancellation hours,
// checked on "Submit", confirmed, and saved with the revision they were read at.

#include "features/admin/catalog/order_cancellation_settings.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace ferrolyn {

class AdminDialogButton;
class ScreenRegistry;

class OrderCancellationScreen : public QWidget {
    Q_OBJECT
public:
    explicit OrderCancellationScreen(const OrderCancellationSettingsService& service, QWidget* parent = nullptr);

    QLineEdit* hoursField() const { return m_hours; }
    QLineEdit* reminderField() const { return m_reminder; }
    AdminDialogButton* submitButton() const { return m_submit; }
    QLabel* hoursError() const { return m_hoursError; }
    QLabel* reminderError() const { return m_reminderError; }
    QLabel* emptyError() const { return m_emptyError; }
    const std::optional<OrderCancellationSettings>& loaded() const { return m_loaded; }

private:
    void load(bool seed);
    void render();
    void submit();
    bool hoursValid() const;
    bool reminderValid() const;
    bool anyField() const;

    // Held by reference, not copied, so the service passed to the constructor must outlive this
    // widget.
    const OrderCancellationSettingsService& m_service;
    QStackedWidget* m_stack;
    QLineEdit* m_hours;
    QLineEdit* m_reminder;
    QLabel* m_hoursError;
    QLabel* m_reminderError;
    QLabel* m_emptyError;
    AdminDialogButton* m_submit;
    std::optional<OrderCancellationSettings> m_loaded;
    bool m_submitted = false;
    bool m_saving = false;
    int m_generation = 0;
};

// "admin-setting-order-cancellation" inside the admin shell.
void registerOrderCancellationScreen(ScreenRegistry& screens);

} // namespace ferrolyn
