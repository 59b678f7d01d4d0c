#pragma once

// Entry of the app library: the runner resolves ferrolyn_app_create at run
// time (see core/platform/app_engine.h for the contract).

#include "core/platform/app_engine.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT ferrolyn::platform::AppEngine* ferrolyn_app_create(int abiVersion,
                                                                           const QStringList* arguments);
