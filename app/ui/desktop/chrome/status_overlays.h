#pragma once

// Chrome layers that tell the user about the whole app: the "CONNECTION
// LOST" and maintenance cards, the blocking global loader and the
// impersonation banner. Each layer wraps a child and draws its card over it,
// from the header's lower edge down, so the header stays usable.

#include "core/network/connectivity_signals.h"
#include "ui/responsive/ui_scale.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

class CircularSpinner;

struct StatusCardInputs {
    std::optional<QString> title;
    enum class Picture { noSignal, maintenance } picture = Picture::noSignal;
    QString heading;
    QString message;
    QString buttonLabel;
    std::function<void()> onButton;
    bool busy = false;
};

// The full-area surface with its centred 560 x 563 card.
class StatusCard : public QWidget {
    Q_OBJECT
public:
    explicit StatusCard(QWidget* parent = nullptr);
    void setInputs(StatusCardInputs inputs);
    const StatusCardInputs& inputs() const { return m_in; }
    QWidget* button() const { return m_button; }
    QRect cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void relayout();
    StatusCardInputs m_in;
    QWidget* m_button;
    CircularSpinner* m_spinner;
    ScaleBinding* m_scale;
};

// Holds a child filling it and, while `layerShown`, one layer above it from
// the header height down (or from the top, when `belowHeader` is false).
class ChromeLayer : public QWidget {
    Q_OBJECT
public:
    ChromeLayer(QWidget* child, QWidget* layer, QWidget* parent = nullptr);
    QWidget* child() const { return m_child; }
    QWidget* layer() const { return m_layer; }
    void setLayerShown(bool shown);
    bool layerShown() const { return m_shown; }
    QRect layerRect() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    QPointer<QWidget> m_child;
    QWidget* m_layer;
    bool m_shown = false;
};

// The title of the no-internet card: the boot report's client name, trimmed
// and upper case, when not blank; else the applied configuration's display
// name upper case; else none.
std::optional<QString> noInternetCardTitle(const std::optional<QString>& clientName);
// With the device online the card says the backend cannot be reached, not
// that the user's internet went down.
StatusCardInputs noInternetCardInputs(const std::optional<QString>& clientName, NoInternetAction action,
                                      bool deviceOnline, std::function<void()> onButton);
StatusCardInputs maintenanceCardInputs(const std::optional<QString>& title, const std::optional<QString>& message,
                                       bool checking, std::function<void()> onRecheck);

// "IMPERSONATED USER -  " + e-mail (+ " (TnC not accepted)").
QString impersonationBannerText(const QString& email, bool needsTnc);

class ImpersonationBanner : public QWidget {
    Q_OBJECT
public:
    explicit ImpersonationBanner(QWidget* parent = nullptr);
    // None: no impersonation; the banner takes no space.
    void setState(std::optional<QString> email, bool needsTnc, std::function<void()> onExit);
    QString text() const { return m_text; }
    QWidget* exitButton() const { return m_exit; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_text;
    QWidget* m_exit;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
