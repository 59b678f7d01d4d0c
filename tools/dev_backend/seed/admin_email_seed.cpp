/*
 * Builds the stored e-mail templates and the list of notification events for the console. Small
 * templates come from one shared HTML frame, one is a fixed text with loops and conditions, and a
 * large one is grown row by row until it reaches a wanted size. The template list then numbers and
 * dates them by position. Placeholders in double braces are plain text here; nothing in this code
 * fills them in.
 */
#include "seed/admin_email_seed.h"

#include "features/admin/email/email_template_editor.h"

#include <QStringList>

namespace ferrolyn::devbackend {

namespace admin_email_seed_detail {

// All three texts go into one `arg` call, which fills the markers in a single pass, so a percent
// marker inside an inserted text is not replaced in turn. The texts are inserted without HTML
// escaping, which also leaves their {{ }} placeholders as they are.
QString simpleTemplate(const QString& title, const QString& heading, const QString& text)
{
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<title>%1</title>\n<style type=\"text/css\">\n"
                          "body { margin: 0; background-color: #f4f4f4; }\n</style>\n</head>\n"
                          "<body>\n<table role=\"presentation\" width=\"100%\">\n  <tr>\n    <td style=\"padding: 20px;\">\n"
                          "      <h1 style=\"color: #333333; font-size: 28px;\">%2</h1>\n"
                          "      <p style=\"color: #555555; font-size: 14px;\">%3</p>\n    </td>\n  </tr>\n</table>\n</body>\n</html>")
        .arg(title, heading, text);
}

// The conditions compare with quoted text, so `is_rush` has to arrive as the string "true" to
// match. Each entry of `lines` needs a `name` and a `value`. The raw string ends at the first
// closing parenthesis followed by a double quote, so the HTML must not contain that pair.
const char* const kLoopTemplate = R"(<!DOCTYPE html>
<html>
<head>
<title>Order {{ po_number }} confirmed</title>
<style type="text/css">
td.line { padding: 4px 8px; border-bottom: 1px solid #e0e0e0; }
</style>
</head>
<body>
<table role="presentation" width="100%">
  <tr>
    <td style="padding: 20px;">
      <h2 style="color: #333333;">Thanks, {{ buyer_name }}!</h2>
      {% if is_rush == "true" %}<p style="color: #b00020;">Rush delivery requested.</p>{% endif %}
      {% if tier == "Gold" %}<p>As a Gold customer you ship free.</p>{% endif %}
      <table role="presentation" width="100%">
        {% for line in lines %}<tr><td class="line">{{ forloop.index }}. {{ line.name }}</td><td class="line">{{ line.value }}</td></tr>{% endfor %}
      </table>
      <p>Total: {{ total }}</p>
    </td>
  </tr>
</table>
</body>
</html>)";

} // namespace admin_email_seed_detail

// Rows are added while the text is shorter than `approxChars`, so the result passes that size by
// at most one row plus the closing tags. With 0 or a negative size there are no rows, just the
// frame and its title. `variables` must be above 0 because it is the divisor of the row number.
QString adminEmailLargeTemplate(int variables, qsizetype approxChars)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<title>Monthly digest for {{ var0 }}</title>\n"
                                  "<style type=\"text/css\">\np { margin: 0 0 8px 0; }\n.muted { color: #777777; }\n</style>\n"
                                  "</head>\n<body>\n<table role=\"presentation\" width=\"100%\">\n");
    int row = 0;
    while (html.size() < approxChars) {
        // The variables are used in turn and the second one in a row is the next, wrapping at the
        // end: with 200 variables, row 199 uses var199 and var0. For all of them to appear, the
        // text must be long enough for about as many rows as variables.
        const int v = row % variables;
        // The second marker appears three times and one `arg` call fills all three. The percent
        // signs of the {% %} tags are left alone because no digit follows them.
        html += QStringLiteral("  <tr>\n    <td style=\"padding: 6px 12px;\">\n      <p class=\"muted\">Row %1: "
                               "{{ var%2 }} shipped {{ var%3 }} tons of plate to the yard.</p>\n"
                               "      {% if var%2 %}<p>Flagged for {{ var%2 }}.</p>{% endif %}\n    </td>\n  </tr>\n")
                    .arg(row)
                    .arg(v)
                    .arg((v + 1) % variables);
        ++row;
    }
    html += QStringLiteral("</table>\n</body>\n</html>");
    return html;
}

Json adminEmailSeedTemplates(const QDateTime& now)
{
    namespace d = admin_email_seed_detail;
    // The codes, names and subjects are literals that live as long as the program; `html` is an
    // owned string since most bodies are built at run time.
    struct Entry {
        const char* event;
        const char* display;
        const char* subject;
        QString html;
    };
    // Position decides both id and date, so a new entry belongs at the end if the existing ids are
    // to stay. Some subjects are empty on purpose of variety, as is one display name.
    // BROKEN_MARKUP holds an unclosed style rule, an unclosed span and a stray table end; tidying
    // it would remove the malformed case. The last entry is built anew on each call, at 307200
    // characters or slightly more.
    const std::vector<Entry> entries = {
        {"WELCOME_EMAIL", "Welcome Email", "Welcome to {{companyName}}!", emailTemplateWelcomeSource()},
        {"ORDER_CONFIRMED", "Order Confirmed", "", QString::fromUtf8(d::kLoopTemplate)},
        {"ORDER_SHIPPED", "Order Shipped", "Your order {{ po_number }} has shipped",
         d::simpleTemplate(QStringLiteral("Order shipped"), QStringLiteral("On its way"),
                           QStringLiteral("Order {{ po_number }} left the mill on {{ ship_date }}."))},
        {"INVOICE_READY", "Invoice Ready", "Invoice {{ invoice_number }}",
         d::simpleTemplate(QStringLiteral("Invoice"), QStringLiteral("Your invoice"),
                           QStringLiteral("Invoice {{ invoice_number }} for {{ amount }} is attached."))},
        {"PASSWORD_RESET", "Password Reset", "Reset your password",
         d::simpleTemplate(QStringLiteral("Reset"), QStringLiteral("Reset your password"),
                           QStringLiteral("Use the link in the app to choose a new password."))},
        {"SELLER_CLAIMED", "Seller Claimed Order", "",
         d::simpleTemplate(QStringLiteral("Claimed {{ po_number }}"), QStringLiteral("A seller claimed your order"),
                           QStringLiteral("{{ seller_name }} will fulfil {{ po_number }}."))},
        {"UNNAMED_TEMPLATE", "", "",
         d::simpleTemplate(QStringLiteral("No name"), QStringLiteral("A template without a name"), QStringLiteral("Hello."))},
        {"QUOTE_EXPIRING", "Quote Expiring", "Your quote expires {{ expiry }}",
         d::simpleTemplate(QStringLiteral("Quote"), QStringLiteral("Quote expiring"),
                           QStringLiteral("Reprice it before {{ expiry }}."))},
        {"BROKEN_MARKUP", "Broken Markup Example", "Broken",
         QStringLiteral("<html>\n<head>\n<title>Broken</title>\n<style>\np { color: red;\n</style>\n</head>\n"
                        "<body>\n<div><span>Unclosed span</div>\n</table>\n</body>\n</html>")},
        {"MONTHLY_DIGEST", "Monthly Digest (large)", "", adminEmailLargeTemplate(200, 300 * 1024)},
    };
    Json list = Json::array();
    qint64 id = 1;
    for (const Entry& e : entries) {
        // The id doubles as the age in days: template 1 is dated one day before `now`, template 10
        // ten days. The time keeps the zone of `now`, with no change to UTC.
        list.push_back(Json{{"id", id},
                            {"event", e.event},
                            {"display_event", e.display},
                            {"subject", e.subject},
                            {"html_template", e.html},
                            {"time_stamp", now.addDays(-id).toString(Qt::ISODateWithMs)},
                            {"version", 1}});
        ++id;
    }
    return list;
}

Json adminEmailSeedBroadcastEvents()
{
    // `to` may be null, which becomes a JSON null audience; the check comes first because a null
    // pointer cannot be turned into a JSON string.
    auto event = [](const char* code, const char* name, const char* to, Json params, bool active, const char* message) {
        return Json{{"notification_event", code}, {"notification_name", name},  {"notification_type", "IN_APP"},
                    {"to_user_type", to ? Json(to) : Json(nullptr)}, {"notification_params", std::move(params)},
                    {"is_active", active},        {"message", message}};
    };
    // Parameters come in two shapes: an empty array, or for BUYER_ORDER_DELAYED one
    // comma-separated string, so a reader has to cope with both. A null audience occurs twice, on
    // the announcement and on NO_AUDIENCE_EVENT, and so does not identify either. The retired
    // event stays in the list with `is_active` false.
    return Json::array({
        event("CUSTOM_NOTIFICATION", "Announcement", nullptr, Json::array(), true, ""),
        event("BUYER_PRICING_UPDATE", "Buyer pricing update", "buyer", Json::array(), true,
              "Prices were updated. Refresh your quotes to see them."),
        event("SELLER_NEW_ORDERS", "New orders for sellers", "seller", Json::array(), true,
              "New purchase orders are waiting to be claimed."),
        event("USER_MAINTENANCE", "Scheduled maintenance", "user", Json::array(), true,
              "Ferrolyn will be briefly unavailable tonight at 11 pm."),
        event("BUYER_ORDER_DELAYED", "Order delayed", "buyer", Json("po_number, order_id"), true,
              "Your order {{po_number}} is delayed. We will update you soon."),
        event("NO_AUDIENCE_EVENT", "Event without audience", nullptr, Json::array(), true, "Nobody receives this."),
        event("LEGACY_PROMO", "Legacy promotion", "buyer", Json::array(), false, "This event is retired."),
    });
}

} // namespace ferrolyn::devbackend
