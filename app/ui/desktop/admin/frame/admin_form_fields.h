#pragma once

// The admin forms' date field, autocompletes and purchase-order picker. Like
// `AdminDropdownField` they hold no business data: the caller passes the
// value, receives each change through a callback and sets the new value.

#include <QDate>
#include <QFrame>
#include <QListWidget>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QCalendarWidget;
class QStackedWidget;

namespace ferrolyn {

class AdminDialogButton;
class FocusHandle;
class FormInputField;
class LoadingSelectField;
class ScaleBinding;
class TextController;

// ---- Date field --------------------------------------------------------

// The text of the field: `format` of the date when it gives text, else
// month/day/full year without leading zeros ("3/7/2024"); empty without a date.
QString adminDateFieldText(const std::optional<QDate>& value, const std::function<QString(const QDate&)>& format);

// The picker's bounds: first = `firstDate` or 1 Jan 2000; last = `lastDate`
// or 1 Jan of the year five after `today`'s; initial = the value, else the
// first date given, else today, held inside the bounds.
struct AdminDatePickerRange {
    QDate first;
    QDate initial;
    QDate last;
    bool operator==(const AdminDatePickerRange&) const = default;
};
AdminDatePickerRange adminDatePickerRange(const std::optional<QDate>& value, const std::optional<QDate>& firstDate,
                                          const std::optional<QDate>& lastDate, const QDate& today);

struct AdminDateFieldOptions {
    std::optional<QDate> value;
    QString hint;
    std::optional<QDate> firstDate;
    std::optional<QDate> lastDate;
    std::function<bool(const QDate&)> selectableDayPredicate;
    std::function<void(const QDate&)> onChanged;
    bool compact = false;
    std::optional<double> height; // base units; 40 when absent
    std::function<QString(const QDate&)> format;
    // Today's date; the local date when empty.
    std::function<QDate()> today;
};

class AdminDatePickerField : public QWidget {
    Q_OBJECT
public:
    explicit AdminDatePickerField(AdminDateFieldOptions options, QWidget* parent = nullptr);
    ~AdminDatePickerField() override;

    void setValue(const std::optional<QDate>& value);
    const std::optional<QDate>& value() const { return m_options.value; }
    QString shownText() const;
    bool showsHint() const { return !m_options.value; }

    bool isOpen() const { return m_popup && m_popup->isVisible(); }
    QCalendarWidget* calendar() const;
    AdminDatePickerRange range() const;
    void openPicker();
    void closePicker();
    // A date chosen in the open picker: reported when selectable, then closed.
    void choose(const QDate& date);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AdminDateFieldOptions m_options;
    QPointer<QFrame> m_popup;
    ScaleBinding* m_scale = nullptr;
};

// ---- Autocompletes ------------------------------------------------------

// The options offered for `typed`: all when it is empty, else those whose
// lower-cased text contains the lower-cased typed text (not trimmed).
QStringList adminAutocompleteMatches(const QStringList& options, const QString& typed);

// The list of options shown below an input, in the input's window. It never
// takes the focus: the input keeps the keyboard.
class AdminOptionsPopup : public QObject {
    Q_OBJECT
public:
    AdminOptionsPopup(QWidget* anchor, std::function<void(const QString&)> onChosen);
    ~AdminOptionsPopup() override;

    void show(const QStringList& options);
    void hide();
    bool isShown() const;
    QListWidget* list() const { return m_list; }
    // Moves the highlight (Up/Down) and takes it (Enter); false when closed.
    bool handleKey(int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<QWidget> m_anchor;
    QPointer<QListWidget> m_list;
    std::function<void(const QString&)> m_onChosen;
};

// A searchable choice that accepts one of its options only: editing the text
// while a value is set withdraws it (`onSelected` with none).
struct AdminStrictAutocompleteOptions {
    QString hint;
    QStringList options;
    bool loading = false;
    std::function<void(const std::optional<QString>&)> onSelected;
    std::optional<QString> value;
    double width = 320; // base units
};

class AdminStrictAutocomplete : public QWidget {
    Q_OBJECT
public:
    explicit AdminStrictAutocomplete(AdminStrictAutocompleteOptions options, QWidget* parent = nullptr);
    ~AdminStrictAutocomplete() override;

    // A new value rebuilds the text from it (typed text is dropped).
    void setValue(const std::optional<QString>& value);
    void setOptions(const QStringList& options, bool loading);
    const std::optional<QString>& value() const { return m_options.value; }

    FormInputField* input() const { return m_input; }
    LoadingSelectField* loadingField() const { return m_loading; }
    AdminOptionsPopup* popup() const { return m_popup; }
    bool isLoading() const { return m_options.loading; }
    QString text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEdited(const QString& text);
    void showMatches();
    void applyLoading();

    AdminStrictAutocompleteOptions m_options;
    TextController* m_controller;
    FocusHandle* m_focus;
    QStackedWidget* m_stack;
    FormInputField* m_input;
    LoadingSelectField* m_loading;
    AdminOptionsPopup* m_popup;
    bool m_syncing = false;
};

// A company name: options from the companies, any typed text accepted.
struct AdminCompanyAutocompleteOptions {
    QStringList companies; // company names, in order
    bool hasError = false;
    std::function<void(const QString&)> onChanged;
    std::optional<QString> value; // the text at start only
};

class AdminCompanyAutocomplete : public QWidget {
    Q_OBJECT
public:
    explicit AdminCompanyAutocomplete(AdminCompanyAutocompleteOptions options, QWidget* parent = nullptr);
    ~AdminCompanyAutocomplete() override;

    void setCompanies(const QStringList& companies);
    void setHasError(bool hasError);
    FormInputField* input() const { return m_input; }
    AdminOptionsPopup* popup() const { return m_popup; }
    QString text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEdited(const QString& text);

    AdminCompanyAutocompleteOptions m_options;
    TextController* m_controller;
    FocusHandle* m_focus;
    FormInputField* m_input;
    AdminOptionsPopup* m_popup;
    bool m_syncing = false;
};

// A purchase-order choice with its submit button, enabled only with a
// choice, no submit running and the options loaded.
struct AdminPoPickerOptions {
    QString hint = QStringLiteral("Choose PO#");
    QStringList options;
    bool loading = false;
    bool submitting = false;
    QString submitLabel = QStringLiteral("Submit");
    std::function<void(const QString&)> onSubmit;
};

class AdminPoPickerForm : public QWidget {
    Q_OBJECT
public:
    explicit AdminPoPickerForm(AdminPoPickerOptions options, QWidget* parent = nullptr);

    // A list without the chosen number clears the choice.
    void setOptions(const QStringList& options, bool loading);
    void setSubmitting(bool submitting);
    const std::optional<QString>& choice() const { return m_choice; }
    AdminStrictAutocomplete* picker() const { return m_picker; }
    AdminDialogButton* submitButton() const { return m_submit; }

private:
    void choose(const std::optional<QString>& choice);
    void refreshButton();

    AdminPoPickerOptions m_options;
    std::optional<QString> m_choice;
    AdminStrictAutocomplete* m_picker;
    AdminDialogButton* m_submit;
};

} // namespace ferrolyn
