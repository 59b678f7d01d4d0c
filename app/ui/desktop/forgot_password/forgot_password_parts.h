#pragma once

// The small pieces of the forgot-password card: its button, links, help
// text, title, glow, wordmark and surface.

#include "ui/responsive/ui_scale.h"

#include <QImage>
#include <QLabel>
#include <QWidget>

#include <functional>

namespace ferrolyn::forgot_password_detail {

// The 50-high bar with the label in upper case; disabled it is faint and takes no click.
class PrimaryButton final : public QWidget {
    Q_OBJECT
public:
    PrimaryButton(const QString& label, bool glowsWhileDisabled, QWidget* parent);
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    void setActive(bool active);
    bool active() const { return isEnabled(); }
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString m_label;
    bool m_glows;
    QImage m_glowLayer; // the disabled look's glows, for the current size
    std::function<void()> m_action;
    ScaleBinding* m_scale;
};

// One line of 14 px green text; a tap runs the action while enabled.
class LinkButton final : public QLabel {
    Q_OBJECT
public:
    LinkButton(const QString& label, bool dimWhileDisabled, QWidget* parent);
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    void setLabel(const QString& label);
    void setActive(bool active);
    bool active() const { return m_active; }
    QString label() const { return m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    QString m_label;
    bool m_dim;
    bool m_active = true;
    std::function<void()> m_action;
    ScaleBinding* m_scale;
};

// "LOGIN HELP" over a centred paragraph.
class HelpBlock final : public QWidget {
    Q_OBJECT
public:
    HelpBlock(const QString& text, double lineHeight, double letterSpacing, QWidget* parent);
    QString text() const;

private:
    void apply();
    QLabel* m_heading;
    QLabel* m_text;
    double m_lineHeight;
    double m_letterSpacing;
    ScaleBinding* m_scale;
};

// The card: rounded surface, the violet glow reaching in from above its
// top-left corner, and the tenant's wordmark; the step fills it.
class CardFrame final : public QWidget {
    Q_OBJECT
public:
    CardFrame(const QString& wordmark, QWidget* parent);
    void setStep(QWidget* step);
    QWidget* step() const { return m_step; }
    QLabel* wordmark() const { return m_wordmark; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    QLabel* m_wordmark;
    QWidget* m_step = nullptr;
    QImage m_surface; // the surface with its glow, for the current size
    ScaleBinding* m_scale;
};

TextStyle syncopateBold(double size, double letterSpacing = 0);
TextStyle interText(double size, int weight = 400, double lineHeight = 0, double letterSpacing = 0);

} // namespace ferrolyn::forgot_password_detail
