#pragma once

// Terms documents as the app shows and copies them: plain text for the
// clipboard, and a cleaned document for QTextDocument in which only a small
// set of elements survives, every attribute is dropped and the terms' class
// styles are written inline. Nothing in the result refers to anything remote.

#include <QString>
#include <QTextDocument>

namespace ferrolyn {

// The document's text: blocks on their own lines, list items numbered or
// bulleted, runs of blank lines cut to one, script and style left out.
QString tncPlainText(const QString& html);

// The inline CSS of an element by its classes (the first known class wins)
// and, for a span without one, its parent's classes; empty for none.
QString tncClassStyle(const QString& tag, const QStringList& classes, const QStringList& parentClasses);

// The document cleaned for display (see above): body content only.
QString tncDisplayHtml(const QString& html);

// A text document that never loads a resource (images, style sheets).
class OfflineTextDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

} // namespace ferrolyn
