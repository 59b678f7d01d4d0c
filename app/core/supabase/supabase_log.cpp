/*
 * Defines the logging category for the realtime client's debug lines.
 */
#include "core/supabase/supabase_log.h"

Q_LOGGING_CATEGORY(lcSupabase, "ferrolyn.supabase")
