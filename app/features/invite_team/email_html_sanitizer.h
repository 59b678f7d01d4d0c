#pragma once

// Cleans rich text written by the user before it goes out as mail content.
// An allow list: text formatting, paragraphs, lists, tables and links stay;
// scripts, style blocks, frames, forms and embedded objects go with their
// content; any other tag (images among them) goes and its text stays. Links
// keep only absolute http, https and mailto addresses; no tag keeps a style,
// class or event attribute. The rest is parsed (gumbo) and written back as
// well-formed HTML: the body's content only, no document wrapper, cleaned
// again until it reads back as written (markup that does not settle in a few
// rounds goes out as its text alone). The local
// backend cleans received invitations with the same function.

#include <QString>

namespace ferrolyn {

QString sanitizeEmailHtml(const QString& html);

} // namespace ferrolyn
