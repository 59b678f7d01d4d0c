#include "features/app_update/app_update_log.h"

Q_LOGGING_CATEGORY(lcAppUpdate, "ferrolyn.update")
