// The admin e-mail tools on large inputs: 2,000 stored templates filtered
// into the picker's tile model; a 300 KB source with 200 variables (a
// keystroke through the editor state, the validator, the debounced preview
// render); 20,000 users read and filtered for the broadcast picker; 50,000
// order numbers filtered.

#include "features/admin/frame/admin_service.h"
#include "features/admin/email/broadcast_notifications.h"
#include "features/admin/email/email_template_editor.h"
#include "features/admin/email/email_template_html_validator.h"
#include "ui/desktop/admin/email/email_template_preview.h"
#include "ui/desktop/admin/email/email_template_screen.h"
#include "ui/desktop/admin/email/email_tool_screens.h"

#include <QApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

using namespace ferrolyn;

namespace bench_email_templates_detail {

// Adds whole table rows until the text reaches the asked length and then closes the document, so
// the result is somewhat longer than asked. A row is well under 1,000 characters, so 307,200
// characters take more than 300 rows and use all of 200 variables.
QString largeSource(int variables, qsizetype chars)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<title>Digest {{ v0 }}</title>\n<style type=\"text/css\">\n"
                                  "p { margin: 0 0 8px 0; }\n.muted { color: #777777; }\ntd.cell { padding: 4px; }\n</style>\n"
                                  "</head>\n<body>\n<table role=\"presentation\" width=\"100%\">\n");
    int row = 0;
    while (html.size() < chars) {
        // Each row names two variables, its own and the one seven further on, wrapping at the end.
        // With 200 variables, row 195 uses v195 and v2. The second arg() fills all three places
        // marked %2.
        const int v = row % variables;
        html += QStringLiteral("  <tr>\n    <td class=\"cell\" width=\"600\">\n      <p class=\"muted\">Row %1: {{ v%2 }} shipped "
                               "{{ v%3 }} tons of plate.</p>\n      {% if v%2 %}<p>Flagged {{ v%2 }}</p>{% endif %}\n"
                               "    </td>\n  </tr>\n")
                    .arg(row)
                    .arg(v)
                    .arg((v + 7) % variables);
        ++row;
    }
    return html + QStringLiteral("</table>\n</body>\n</html>");
}

// The running number keeps names unique once the word pairs repeat after 64. Template 10 takes
// words 2 and 1, giving "Welcome Invoice 10" and the event WELCOME_INVOICE_10.
std::vector<EmailTemplate> templates(int n)
{
    static const char* const kWords[] = {"Order", "Invoice", "Welcome", "Shipped", "Quote", "Reminder", "Statement", "Claim"};
    std::vector<EmailTemplate> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        out[size_t(i)].id = QString::number(i + 1);
        out[size_t(i)].displayEvent = QStringLiteral("%1 %2 %3").arg(QLatin1String(kWords[i % 8]), QLatin1String(kWords[(i / 8) % 8])).arg(i);
        out[size_t(i)].event = out[size_t(i)].displayEvent.toUpper().replace(u' ', u'_');
    }
    return out;
}

// The fields vary with the index: row 3 is Avery Ellison, a SELLER, with user.3 in the address.
// Rows divisible by three are the sellers, the others buyers.
Json userRows(int n)
{
    Json rows = Json::array();
    for (int i = 0; i < n; ++i)
        rows.push_back(Json{{"id", 5000 + i},
                            {"first_name", i % 2 ? "Avery" : "Jordan"},
                            {"last_name", i % 3 ? "Calloway" : "Ellison"},
                            {"email_id", toStd(QStringLiteral("user.%1@example.test").arg(i))},
                            {"company_name", "Blue River Steel"},
                            {"client_company", ""},
                            {"created_at", "2026-01-05T10:00:00Z"},
                            {"type", i % 3 ? "BUYER" : "SELLER"},
                            {"onboarded_app", "ferrolyn"},
                            {"is_active", true}});
    return rows;
}

} // namespace bench_email_templates_detail

using namespace bench_email_templates_detail;

static void BM_TemplatePickerFilter(benchmark::State& state)
{
    const std::vector<EmailTemplate> list = templates(2000);
    int n = 0;
    for (auto _ : state) {
        // The search text changes on each pass, "sta" first, so the reported time is a mean over
        // two different filters.
        const std::vector<int> shown = filterEmailTemplates(list, n++ % 2 ? QStringLiteral("invoice") : QStringLiteral("sta"));
        QStringList names;
        names.reserve(qsizetype(shown.size()));
        // The filter returns positions in the list, not templates, so they hold only while the
        // list stays unchanged.
        for (int i : shown)
            names << list[size_t(i)].displayEvent;
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(BM_TemplatePickerFilter)->Unit(benchmark::kMillisecond);

static void BM_SourceKeystroke(benchmark::State& state)
{
    EmailTemplateEditorController editor;
    EmailTemplate t;
    t.htmlTemplate = largeSource(200, 300 * 1024);
    editor.loadTemplate(t);
    QString text = t.htmlTemplate;
    for (auto _ : state) {
        // One character goes into the middle each time, so the editor never gets the same text
        // twice. The string detaches from the template when written to, which leaves the template
        // as it was.
        text.insert(text.size() / 2, u'x');
        editor.setSourceHtml(text);
    }
    // Shows how many variables the editor holds, to set against the 200 put into the source.
    state.counters["variables"] = double(editor.state().variables.size());
}
BENCHMARK(BM_SourceKeystroke)->Unit(benchmark::kMillisecond);

static void BM_Validator(benchmark::State& state)
{
    const QString text = largeSource(200, 300 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(validateEmailTemplateHtml(text));
}
BENCHMARK(BM_Validator)->Unit(benchmark::kMillisecond);

// What the preview does after the typing pause: resolve, inline, strip, lay out.
static void BM_PreviewRender(benchmark::State& state)
{
    EmailTemplateEditorController editor;
    EmailTemplate t;
    t.htmlTemplate = largeSource(200, 300 * 1024);
    editor.loadTemplate(t);
    for (auto _ : state) {
        QTextDocument document;
        // The width is set before the HTML, so the text is laid out once for the 640 pixel column.
        document.setTextWidth(640);
        document.setHtml(emailPreviewDocumentHtml(editor.state().effectiveHtml(true)));
        // Asking for the page count makes the document finish its layout, which it otherwise does
        // only when needed.
        benchmark::DoNotOptimize(document.pageCount());
    }
}
BENCHMARK(BM_PreviewRender)->Unit(benchmark::kMillisecond);

static void BM_UsersLoad(benchmark::State& state)
{
    const Json rows = userRows(20000);
    // The body is serialised once, outside the loop. The timed part is the copy to a std::string,
    // the parse and the reading of each row.
    const QByteArray body = QByteArray::fromStdString(rows.dump());
    for (auto _ : state) {
        const Json parsed = Json::parse(body.toStdString());
        std::vector<AdminUserListItem> users;
        users.reserve(parsed.size());
        for (const Json& row : parsed)
            users.push_back(AdminUserListItem::fromJson(row));
        benchmark::DoNotOptimize(users);
    }
}
BENCHMARK(BM_UsersLoad)->Unit(benchmark::kMillisecond);

static void BM_UsersFilter(benchmark::State& state)
{
    std::vector<AdminUserListItem> users;
    // The array is a temporary, which the range-based loop keeps alive until its last row is read.
    for (const Json& row : userRows(20000))
        users.push_back(AdminUserListItem::fromJson(row));
    // Alternates a broad and a narrow search: the last name Calloway is in 13,333 of the 20,000
    // rows, while "user.19" starts 1,111 addresses, those numbered 19, 190 to 199, 1900 to 1999
    // and 19000 to 19999.
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(filterBroadcastUsers(users, n++ % 2 ? QStringLiteral("user.19") : QStringLiteral("calloway")));
}
BENCHMARK(BM_UsersFilter)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Laying out a QTextDocument needs fonts, which Qt provides only once a GUI application
    // exists.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
