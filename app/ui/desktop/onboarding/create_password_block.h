#pragma once

// The sign-up's password pair: two masked fields whose characters are drawn
// as dots (coloured against the other field while it is not being typed
// in), an eye toggle each, and the live rules between them while either
// field has focus. The caller owns the controller.

#include "features/onboarding/create_password_controller.h"
#include "ui/responsive/ui_scale.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <vector>

class QLineEdit;

namespace ferrolyn {

// The colour of each dot of `own` against `comparison` (white without compare,
// green where equal, red where not, dim beyond the comparison's length).
std::vector<QColor> passwordDotColors(const QString& own, const QString& comparison, bool compare);

class PasswordBand : public QWidget {
    Q_OBJECT
public:
    PasswordBand(bool confirm, QWidget* parent);
    QLineEdit* editor() const { return m_editor; }
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    // The other band's text for the dot colours.
    void setComparison(const QString& other) { m_comparison = other; update(); }
    void setActive(bool active) { m_active = active; update(); }
    bool dotsShown() const;
    bool eyeShown() const;
    std::vector<QColor> dotColors() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLook();
    QRect eyeRect() const;

    bool m_confirm;
    bool m_shown = false;
    bool m_active = false;
    QString m_comparison;
    QLineEdit* m_editor;
    ScaleBinding* m_scale;
};

class CreatePasswordBlock : public QWidget {
    Q_OBJECT
public:
    explicit CreatePasswordBlock(CreatePasswordController* controller, QWidget* parent = nullptr);

    PasswordBand* passwordBand() const { return m_password; }
    PasswordBand* confirmBand() const { return m_confirm; }
    bool active() const;
    // "8 Characters Min", "1 Uppercase", "1 non-Letter" with whether each is met.
    std::vector<std::pair<QString, bool>> rules() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void relayout();

    QPointer<CreatePasswordController> m_controller;
    PasswordBand* m_password;
    PasswordBand* m_confirm;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
