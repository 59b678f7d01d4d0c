#pragma once

// Input parts of the admin forms. `AdminDropdownField` is a select field with
// its own menu: it shows the caller's value (or the hint), opens a menu of the
// options below itself, and reports a pick through `onChanged` without
// changing its own value; the caller sets the new value.

#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QListWidget;

namespace ferrolyn {

class ScaleBinding;

struct AdminDropdownOptions {
    std::optional<QString> value;
    QStringList options;
    bool hasError = false;
    std::function<void(const QString&)> onChanged;
    QString hint;
    bool compact = false;
    bool outlined = true;
    std::optional<double> menuMinWidth; // base units
};

class AdminDropdownField : public QWidget {
    Q_OBJECT
public:
    explicit AdminDropdownField(AdminDropdownOptions options, QWidget* parent = nullptr);
    ~AdminDropdownField() override;

    void setValue(const std::optional<QString>& value);
    void setOptions(const QStringList& options);
    void setHasError(bool hasError);
    const QStringList& options() const { return m_options.options; }

    bool isOpen() const { return m_menu && m_menu->isVisible(); }
    // The text shown: the value when present and not empty, else the hint.
    QString shownText() const;
    bool showsHint() const;
    // The open menu (null while closed).
    QFrame* menu() const { return isOpen() ? m_menu.data() : nullptr; }
    QListWidget* menuList() const;

    void openMenu();
    void closeMenu();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pick(int row);

    AdminDropdownOptions m_options;
    QPointer<QFrame> m_menu;
    ScaleBinding* m_scale = nullptr;
};

} // namespace ferrolyn
