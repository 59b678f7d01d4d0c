#pragma once

// The desktop look of the app dialog: a rounded dark surface centred over a
// blurred, dimmed copy of the window, with the actions as pills.

#include "core/common/app_dialog.h"
#include "core/utils/clock.h"
#include "ui/responsive/ui_scale.h"

#include <QAbstractButton>
#include <QDialog>
#include <QImage>

class QLabel;

namespace ferrolyn {

// A button label: the first word (bold) over the rest (regular), both upper case.
struct DialogButtonLabel {
    QString first;
    QString rest; // empty: one line
    bool operator==(const DialogButtonLabel&) const = default;
};
DialogButtonLabel splitDialogButtonLabel(const QString& label);

// Fill of button `index`: the status colour for the first, dark grey for the others.
QColor dialogButtonColor(AppDialogStatus status, int index);
// Label colour of button `index`: black on the first, white on the others.
QColor dialogButtonLabelColor(int index);

inline constexpr QRgb kAppDialogBarrier = 0x3B000000;
inline constexpr double kAppDialogBackdropSigma = 3.5;

class AppDialogButton : public QAbstractButton {
    Q_OBJECT
public:
    AppDialogButton(const QString& label, const QColor& background, const QColor& labelColor, QWidget* parent);
    const DialogButtonLabel& label() const { return m_label; }
    const QColor& background() const { return m_background; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyScale();
    DialogButtonLabel m_label;
    QColor m_background;
    QColor m_labelColor;
    ScaleBinding* m_scale;
};

// The modal dialog window over `opener`'s top-level window; it takes the scale
// in force at `opener`. Emits `chosen` once with the action index, or -1 when
// it closes without a choice.
class AppDialogView : public QDialog {
    Q_OBJECT
public:
    AppDialogView(QWidget* opener, AppDialogContent content, Scheduler& scheduler);
    ~AppDialogView() override;

    const AppDialogContent& content() const { return m_content; }
    QList<AppDialogButton*> buttons() const { return m_buttons; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    QWidget* surface() const { return m_surface; }

    // Closes with action `index`.
    void choose(int index);
    // Closes without a choice.
    void dismiss();

signals:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyScale();
    void layoutSurface();
    void finish(int index);

    AppDialogContent m_content;
    QPointer<QWidget> m_window;
    QImage m_backdrop; // blurred when the dialog opens
    QWidget* m_surface = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_buttonColumn = nullptr;
    QList<AppDialogButton*> m_buttons;
    ScaleBinding* m_scale = nullptr;
    TimerHandle m_autoDismiss;
    bool m_finished = false;
};

// The builder that start-up puts into the slot (`setAppDialogBuilder`).
AppDialogBuilder desktopAppDialogBuilder(Scheduler& scheduler = Scheduler::system());

} // namespace ferrolyn
