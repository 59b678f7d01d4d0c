#pragma once

// Cleans rich text written by the user before it goes out as mail content:
// scripts, style blocks, frames and embedded objects are dropped with their
// content, event attributes (on*) are dropped, and links or sources with a
// script or data scheme are removed. The rest is parsed (gumbo) and written
// back as well-formed HTML: the body's content only, no document wrapper.

#include <QString>

namespace ferrolyn {

QString sanitizeEmailHtml(const QString& html);

} // namespace ferrolyn
