/*
 * Keeps one process-wide count that bump() raises and announces through changed().
 */
#include "core/router/popup_route_observer.h"

namespace ferrolyn {

RoutePushTick& RoutePushTick::instance()
{
    static RoutePushTick tick;
    return tick;
}

void RoutePushTick::bump()
{
    ++m_value;
    emit changed(m_value);
}

} // namespace ferrolyn
