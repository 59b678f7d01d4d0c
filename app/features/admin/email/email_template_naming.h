#pragma once

// Naming rules of the e-mail template editor.

#include <QString>

namespace ferrolyn {

// The event key for a display name: "Order Shipped" gives "ORDER_SHIPPED";
// an empty result gives "NEW_TEMPLATE".
QString normalizeEmailTemplateEventName(const QString& name);
// "Welcome" gives "Welcome Copy", which gives "Welcome Copy 2".
QString nextEmailTemplateCopyName(const QString& name);

} // namespace ferrolyn
