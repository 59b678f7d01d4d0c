// The app's outside headers plus Qt Test, for every test executable.
#pragma once

#include "app_pch.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtTest>
