#pragma once

// Link texts (mail/preview-order/PO-1, /order-management, home) and the router
// locations they stand for. Only this resolver turns a link text into a
// location: a fixed table plus five modules that take a reference, which is
// always percent-encoded, so a link can only reach the screens listed here.

#include <QString>

#include <optional>
#include <utility>

namespace ferrolyn {

// "/mail/<prefix>/" + the trimmed reference encoded as a URI component.
QString mailOrderManagement(const QString& reference);
QString mailPreviewOrder(const QString& reference);
QString mailClaimOrder(const QString& reference);
QString mailVideoLibrary(const QString& reference);

// The location of a link text, or none.
std::optional<QString> resolveDeepLink(const QString& link);

// (reference, module), both with their case kept, when the link text (after one
// leading "/" and one leading "mail/") has a non-empty part after its first "/".
std::optional<std::pair<QString, QString>> splitModuleLink(const QString& link);

// The link text of a notification's route and reference id.
std::optional<QString> combineRouteAndReferenceId(const std::optional<QString>& route,
                                                  const std::optional<QString>& referenceId);

// The link text of an e-mail app link's "a" code and "r" reference.
QString appLinkText(const std::optional<QString>& code, const std::optional<QString>& reference);


// A link for a log line: control and format characters (line breaks, escapes,
// bidirectional overrides) are written as \xNN or \uNNNN.
QString loggableLink(const QString& link);

} // namespace ferrolyn
