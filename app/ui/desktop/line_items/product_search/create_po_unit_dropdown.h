#pragma once

// The compact unit picker of an order line: the unit upper-cased with a small
// triangle; its menu of the allowed units opens under it on a click and on
// Arrow Down / Up, Enter or Space (not on focus gain); arrows move the highlight,
// Enter or Space choose, Escape, a click outside and focus loss close it.
// Tab is left to the focus chain. The focus policy follows `enabled` and
// `skipTraversal` (click focus only) when either changes; a policy set from
// outside in between is kept.

#include "ui/responsive/ui_scale.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace ferrolyn {

class CloseOverlayOnRouteCovered;
class OptionsMenuStandard;
class OverlayEntry;

class CreatePoUnitDropdown : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString value;
        QStringList options;
        QString semanticLabel;
        bool enabled = true;
        bool skipTraversal = false;
    };
    explicit CreatePoUnitDropdown(Inputs inputs, QWidget* parent = nullptr);
    ~CreatePoUnitDropdown() override;

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_in; }
    QString value() const { return m_in.value; }
    bool interactive() const { return m_in.enabled; }
    bool skipTraversal() const { return m_in.skipTraversal; }

    bool isOpen() const;
    OptionsMenuStandard* menu() const;
    std::optional<QString> highlighted() const { return m_highlighted; }
    QSize sizeHint() const override;

signals:
    // A unit was chosen (also the current one).
    void unitChosen(const QString& unit);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void open();
    void close();
    void toggle();
    void choose(const QString& unit);
    void moveHighlight(bool down);
    void syncMenu();
    void placeMenu();
    void applyInteractive();

    Inputs m_in;
    std::optional<QString> m_highlighted;
    QPointer<OverlayEntry> m_entry;
    OptionsMenuStandard* m_menu = nullptr;
    CloseOverlayOnRouteCovered* m_routeClose;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
