/*
 * Defines the logging category that the realtime code writes to.
 */
#include "core/realtime/realtime_log.h"

Q_LOGGING_CATEGORY(lcRealtime, "ferrolyn.realtime")
