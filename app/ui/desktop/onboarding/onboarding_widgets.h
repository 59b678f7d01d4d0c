#pragma once

// The pieces the sign-up and terms pages share: the page frame (reduced
// header over a centred scrolling column), the accent action button, the
// text link and the Back control.

#include "core/config/client_config.h"
#include "ui/responsive/ui_scale.h"

#include <QWidget>

class QPainter;

#include <functional>
#include <optional>

namespace ferrolyn {

class AppHeader;
class CircularSpinner;
class ProviderContainer;

// The environment badge text ("Dev", ...); none in production.
std::optional<QString> onboardingEnvLabel(AppEnv env);

// Fills `page` with the reduced header and a scroll area centring `column`.
class OnboardingPageFrame : public QWidget {
    Q_OBJECT
public:
    OnboardingPageFrame(ProviderContainer& container, const QString& name, QWidget* column, QWidget* parent = nullptr);
    AppHeader* header() const { return m_header; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    AppHeader* m_header;
};

// The 194 x 52 accent button ("NEXT", "AGREE", "LOGIN"); a spinner while busy.
class OnboardingActionButton : public QWidget {
    Q_OBJECT
public:
    OnboardingActionButton(const QString& label, QSize baseSize, QWidget* parent = nullptr);
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    void setActive(bool active);
    void setBusy(bool busy);
    bool isActive() const { return m_active; }
    bool isBusy() const { return m_busy; }
    QString label() const { return m_label; }
    double opacity() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    QString m_label;
    QSize m_base;
    bool m_active = false;
    bool m_busy = false;
    bool m_hovered = false;
    bool m_pressed = false;
    std::function<void()> m_action;
    CircularSpinner* m_spinner;
    ScaleBinding* m_scale;
};

// "<prefix><link>": the link part white and underlined while hovered.
class OnboardingTextLink : public QWidget {
    Q_OBJECT
public:
    OnboardingTextLink(const QString& prefix, const QString& link, QWidget* parent = nullptr);
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    QString text() const { return m_prefix + m_link; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_prefix;
    QString m_link;
    bool m_hovered = false;
    std::function<void()> m_action;
    ScaleBinding* m_scale;
};

// A glyph in a 28 px faint square and a word: "Back" (chevron) or "Disagree" (cross).
class OnboardingIconTextButton : public QWidget {
    Q_OBJECT
public:
    enum class Glyph { chevronLeft, cross };
    OnboardingIconTextButton(Glyph glyph, const QString& text, QWidget* parent = nullptr);
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Glyph m_glyph;
    QString m_text;
    bool m_hovered = false;
    std::function<void()> m_action;
    ScaleBinding* m_scale;
};

// The pages' dark card with its faint outline.
void paintOnboardingCard(QPainter& painter, const QRect& rect, double radius);

// The display face of these pages' titles.
TextStyle onboardingTitleStyle(double size);

} // namespace ferrolyn
