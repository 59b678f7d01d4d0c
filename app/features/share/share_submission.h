#pragma once

// What the share-by-e-mail window hands its caller on SEND, the three share
// modes, and the text-to-HTML conversions the callers send with.

#include "features/search_pricing/models/price_search_models.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ferrolyn {

enum class ShareEmailMode { pricing, quote, invite };

struct ShareSubmission {
    // Committed addresses in the order they were added, trimmed, in the case typed.
    QStringList recipients;
    // The message exactly as typed, without formatting.
    QString messageText;
    // The message as HTML; empty for an empty message.
    QString messageHtml;
    QList<ShareProduct> products;

    // `messageHtml` when not empty, else `plainTextToHtml(messageText)`.
    QString emailContent() const;

    // "&", "<" and ">" escaped (in that order); quotes and line breaks stay.
    static QString escapeHtmlText(const QString& text);
    // The first line bare, each further line in a <div>, an empty one as
    // <div><br></div>; empty for an empty text.
    static QString plainTextToHtml(const QString& text);

    bool operator==(const ShareSubmission&) const = default;
};

} // namespace ferrolyn
