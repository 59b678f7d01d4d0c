/*
 * Defines the log category to which the removal code writes.
 */
#include "features/legacy_app_removal/legacy_removal_log.h"

Q_LOGGING_CATEGORY(lcLegacyRemoval, "ferrolyn.legacy_removal")
