#pragma once

// A settings field that opens a list of choices under itself: a 40-unit box
// showing the chosen label (or a grey placeholder) with a small down
// triangle; a click, Enter, Space or Down opens the frosted menu in the
// window's overlay, arrows move its highlight, Enter picks, Escape or a click
// outside closes without a change. Used by the company type and the
// receiving-hours fields.

#include "ui/desktop/common/options_menu_standard.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn {

class CloseOverlayOnRouteCovered;
class OverlayEntry;
class ScaleBinding;

struct SettingsMenuFieldInputs {
    std::vector<MenuOption> options;
    std::optional<QVariant> value;
    QString placeholder = QStringLiteral("Select");
    // "Company type, " + the label or "not selected".
    QString accessiblePrefix;
    bool hasError = false;
    // Centred text in a narrow box (the hour fields) instead of left-aligned.
    bool centred = false;
    double height = 40;
    double radius = 12;
    std::function<void(const QVariant&)> onSelected;
    std::function<void(bool open)> onOpenChanged;
};

class SettingsMenuField : public QWidget {
    Q_OBJECT
public:
    explicit SettingsMenuField(SettingsMenuFieldInputs inputs, QWidget* parent = nullptr);
    ~SettingsMenuField() override;

    void setInputs(SettingsMenuFieldInputs inputs);
    const SettingsMenuFieldInputs& inputs() const { return m_in; }
    void setValue(std::optional<QVariant> value);
    void setHasError(bool hasError);

    // The label shown in the box ("Select" when none is chosen).
    QString shownLabel() const;
    bool isMenuOpen() const { return bool(m_entry); }
    OptionsMenuStandard* menu() const { return m_menu; }
    std::optional<QVariant> highlighted() const { return m_highlight; }
    void openMenu();
    void closeMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void placeMenu();
    void refreshMenu();
    void choose(const QVariant& value);
    void refreshAccessible();

    SettingsMenuFieldInputs m_in;
    std::optional<QVariant> m_highlight;
    std::unique_ptr<OverlayEntry> m_entry;
    QPointer<OptionsMenuStandard> m_menu;
    CloseOverlayOnRouteCovered* m_routeWatch = nullptr;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
