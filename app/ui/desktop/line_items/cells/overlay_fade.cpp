/*
 * Fades a widget in by animating the opacity of a temporary graphics effect, which is removed at
 * the end.
 */
#include "ui/desktop/line_items/cells/overlay_fade.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QVariantAnimation>

namespace ferrolyn {

void fadeInLayer(QWidget* content, int ms)
{
    if (!content)
        return;
    auto* effect = new QGraphicsOpacityEffect(content);
    effect->setOpacity(0);
    content->setGraphicsEffect(effect);
    auto* anim = new QVariantAnimation(content);
    anim->setDuration(ms);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    // The widget deletes this effect when another one is set on it, so the running animation needs
    // a pointer that turns null.
    QPointer<QGraphicsOpacityEffect> guard = effect;
    QObject::connect(anim, &QVariantAnimation::valueChanged, content, [guard](const QVariant& v) {
        if (guard)
            guard->setOpacity(v.toDouble());
    });
    QObject::connect(anim, &QVariantAnimation::finished, content, [content, guard] {
        // The comparison keeps an older fade from removing an effect installed after it.
        if (guard && content->graphicsEffect() == guard)
            content->setGraphicsEffect(nullptr); // deletes the effect
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace ferrolyn
