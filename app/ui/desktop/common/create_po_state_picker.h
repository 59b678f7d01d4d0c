#pragma once

// The order header's two-piece state picker: a trigger that takes up to two
// typed letters in place of the host's State field, and a wide grid of codes
// that fades the codes not starting with those letters. The host wires them.

#include "ui/responsive/ui_scale.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

class KitLineEdit;

struct StatePickerGridInputs {
    QString value;
    std::function<void(const QString&)> onSelected;
    std::optional<QStringList> states; // default: every state code
};

class CreatePoStatePickerGrid : public QWidget {
    Q_OBJECT
public:
    explicit CreatePoStatePickerGrid(StatePickerGridInputs inputs, QWidget* parent = nullptr);
    void setInputs(StatePickerGridInputs inputs);

    QStringList codes() const;
    QRect cellRect(int index) const;
    int hoveredIndex() const { return m_hovered; }
    bool cellFaded(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int indexAt(const QPoint& pos) const;
    void relayout();

    StatePickerGridInputs m_in;
    int m_hovered = -1;
    ScaleBinding* m_scale;
};

struct StateOpenTriggerInputs {
    double width = 77;
    TextController* controller = nullptr; // the host's
    FocusHandle* focusNode = nullptr;     // the host's
    std::function<void(const QString&)> onChanged;
    std::function<void()> onClose;
};

class CreatePoStateOpenTrigger : public QWidget {
    Q_OBJECT
public:
    explicit CreatePoStateOpenTrigger(StateOpenTriggerInputs inputs, QWidget* parent = nullptr);
    ~CreatePoStateOpenTrigger() override;

    KitLineEdit* entry() const { return m_entry; }
    QRect arrowRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void relayout();

    StateOpenTriggerInputs m_in;
    QPointer<FocusHandle> m_focus; // the host's; may go first
    KitLineEdit* m_entry;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
