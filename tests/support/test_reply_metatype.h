#pragma once

// A loopback server's canned reply as Qt Test data, declared once for the
// test files that share a translation unit.

#include "support/loopback_http_server.h"

#include <QMetaType>

Q_DECLARE_METATYPE(ferrolyn::test::TestReply)
