#pragma once

// The dark rounded card of the login dialog and the change-password view, with
// its blurred violet glow, and the small version line of the settings screens.

#include "core/providers/provider.h"
#include "ui/responsive/ui_scale.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace ferrolyn {

class AppVersionLabelNotifier;

// The glow oval of `size` blurred with `sigma`, with a 3-sigma margin all round.
QImage authGlowImage(const QSizeF& size, double sigma);
// Draws an image from `authGlowImage` for the oval at `box`, at `opacity`.
void drawAuthGlowImage(QPainter& painter, const QRectF& box, const QImage& glow, double sigma, double opacity);
// Paints the glow oval into `box` at `opacity`, blurred with `sigma`.
void paintAuthGlowEllipse(QPainter& painter, const QRectF& box, double sigma, double opacity);

// The part of the blurred glow for `box` that lies right of and below `from`,
// and where to draw it: drawn there it gives the same pixels as the whole
// image does in that area.
struct AuthGlowPart {
    QImage image;
    QPointF at;
};
AuthGlowPart authGlowPartFrom(const QRectF& box, double sigma, QPointF from);

class AuthSurfaceCard : public QWidget {
    Q_OBJECT
public:
    // `height` none: as tall as the content.
    AuthSurfaceCard(QWidget* content, double width = 560, std::optional<double> height = std::nullopt,
                    QWidget* parent = nullptr);
    QWidget* content() const { return m_content; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void relayout();
    QWidget* m_content;
    double m_width;
    std::optional<double> m_height;
    ScaleBinding* m_scale;
    AuthGlowPart m_glow; // blurred at m_glowSigma
    double m_glowSigma = 0;
};

// Shows nothing (zero size) until the version label is known.
class AppVersionLabel : public QWidget {
    Q_OBJECT
public:
    explicit AppVersionLabel(ProviderContainer& container, QWidget* parent = nullptr);
    std::optional<QString> text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void apply(const std::optional<QString>& text);
    ProviderSubscription<AppVersionLabelNotifier> m_sub;
    ListenerHandle m_listener;
    std::optional<QString> m_text;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
