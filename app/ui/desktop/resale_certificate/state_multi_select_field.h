#pragma once

// The state-code picker of the resale certificate dialogs: a 40-unit box with
// the chosen codes ("TX, OK") or "SELECT FROM DROPDOWN"; a click (or Enter,
// Space) opens the multiple-choice state menu laid over the box, whose text
// is kept across openings; every change of that text reports its two-letter
// codes.

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace ferrolyn {

class OverlayEntry;
class ScaleBinding;
class StateSelectionMenu;

// The menu text's codes: split at ",", trimmed and upper-cased, only tokens
// of exactly two characters, in their order.
QStringList stateCodesFromMenuText(const QString& text);

struct StateMultiSelectFieldInputs {
    QStringList selected;
    std::function<void(const QStringList&)> onChanged;
    QStringList options;
};

class StateMultiSelectField : public QWidget {
    Q_OBJECT
public:
    explicit StateMultiSelectField(StateMultiSelectFieldInputs inputs, QWidget* parent = nullptr);
    ~StateMultiSelectField() override;

    // A new selection or offer; the menu text stays as typed.
    void setInputs(StateMultiSelectFieldInputs inputs);
    const StateMultiSelectFieldInputs& inputs() const { return m_in; }
    QString menuText() const { return m_menuText; }
    QString shownText() const;

    bool isMenuOpen() const { return bool(m_entry); }
    StateSelectionMenu* menu() const;
    void openMenu();
    void closeMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeMenu();
    double horizontalShift() const;
    void refreshAccessible();

    StateMultiSelectFieldInputs m_in;
    QString m_menuText;
    OverlayEntry* m_entry = nullptr;
    ScaleBinding* m_scale = nullptr;
};

} // namespace ferrolyn
