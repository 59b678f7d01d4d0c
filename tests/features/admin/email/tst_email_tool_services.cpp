// The e-mail tools' backend clients and action holders over a loopback
// server: the save carries the loaded version and no id or event for a new
// template; the test send goes to the server and says where; Generate Email
// bodies and the lines of the fetched order; broadcast events, the empty
// "Users" send, request ids and a result that arrives with nobody watching.

#include "features/admin/email/broadcast_notifications.h"
#include "features/admin/email/email_template_actions.h"
#include "features/admin/email/generate_email.h"

#include "features/admin/frame/admin_service_test_rig.h"
#include "support/async_test.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Each slot is one scenario. Those that talk to a server start a loopback server whose handler
// plays the backend, build an admin service on it over the shared m_state, run the coroutines to
// completion with runTask, and then check both the recorded requests and the state left in the
// action or controller. The body tests need no server: they compare dumped JSON byte for byte, so
// key order and null versus empty string count. Locals are declared server first, so that clients
// and actions are destroyed before the server they use.
class TstEmailToolServices : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    void saveRequest_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QByteArray>("expected");
        // The state built in saveRequest() has version 4 in every row, yet 0 is expected here:
        // without an id there is no loaded version to report.
        QTest::newRow("new template: no id, no event")
            << "" << "" << QByteArray(R"({"id":null,"event":null,"display_event":"Order Shipped","html_template":"<p>x</p>","subject":"S","version":0})");
        // With an id but no stored event, the event is made from the template name: "Order
        // Shipped" becomes ORDER_SHIPPED.
        QTest::newRow("stored without event: normalised name")
            << "7" << "" << QByteArray(R"({"id":"7","event":"ORDER_SHIPPED","display_event":"Order Shipped","html_template":"<p>x</p>","subject":"S","version":4})");
        // A stored event wins over the name, so renaming a template does not change the event it
        // is bound to.
        QTest::newRow("stored with event")
            << "7" << "KEEP" << QByteArray(R"({"id":"7","event":"KEEP","display_event":"Order Shipped","html_template":"<p>x</p>","subject":"S","version":4})");
    }
    void saveRequest()
    {
        QFETCH(QString, id);
        QFETCH(QString, event);
        QFETCH(QByteArray, expected);
        EmailTemplateEditorState s;
        s.editorMode = EmailTemplateEditorMode::source;
        s.sourceHtml = QStringLiteral("<p>x</p>");
        s.templateName = QStringLiteral("Order Shipped");
        s.subjectLine = QStringLiteral("S");
        s.templateId = id;
        s.templateEvent = event;
        s.templateVersion = 4;
        QCOMPARE(QByteArray::fromStdString(EmailTemplateService::saveBody(emailTemplateSaveRequestOf(s)).dump()), expected);
    }

    // A refused save (a newer version on the server) is a failure with the server's words; the list is not reloaded.
    void saveConflictAndList()
    {
        int lists = 0;
        LoopbackHttpServer server([&](const RecordedRequest& r) {
            if (r.method == QLatin1String("GET")) {
                ++lists;
                // The bare 5 is not an object and must be skipped, which leaves one template. The
                // numeric id 3 is read as the text "3".
                return TestReply::json(Json::array({Json{{"id", 3}, {"display_event", "A"}, {"version", 2}}, 5}));
            }
            return TestReply::json(Json{{"error", "This template was changed by someone else."}}, 409);
        });
        const AdminService admin = adminServiceOn(server, m_state);
        EmailTemplateService service(admin.client());
        const auto list = runTask(service.listTemplates());
        QCOMPARE(list.size(), size_t(1));
        QCOMPARE(list[0].id, QStringLiteral("3"));
        QCOMPARE(list[0].version, qint64(2));
        EmailTemplateEditorController editor;
        // Loading takes over version 2 from the list entry; the save below has to send that number
        // for the server to notice a conflict.
        editor.loadTemplate(list[0]);
        editor.setSubjectLine(QStringLiteral("x"));
        EmailTemplateListNotifier notifier(service);
        // Wait for the notifier's own load to finish before counting. A GET still under way would
        // raise the counter later and look like a reload caused by the failed save.
        QTRY_VERIFY(!notifier.state().loading);
        const int before = lists;
        // The action gets the list notifier through a callable, which captures by reference, so
        // the notifier has to outlive the action.
        EmailTemplateSaveAction action(editor, service, [&] { return &notifier; });
        runTask(action.save());
        QVERIFY(action.state().result);
        // The result is an optional holding a variant. The check above returns early when it is
        // empty, which keeps this dereference valid.
        const auto* failure = std::get_if<EmailTemplateSaveFailure>(&*action.state().result);
        QVERIFY(failure);
        QVERIFY(failure->message.contains(QLatin1String("changed by someone else")));
        QCOMPARE(lists, before);
        // The last request is the refused save, as no GET followed it. A missing version would
        // read as 0 and fail here.
        QCOMPARE(server.requests().back().json()->value("version", 0), 2);
        // The edit was not stored, so the editor must still count it as unsaved.
        QVERIFY(editor.state().isDirty);
    }

    void testSendGoesToServer()
    {
        LoopbackHttpServer server([](const RecordedRequest&) {
            return TestReply::json(Json{{"message", "Test email sent to 1 recipient (local outbox)."}});
        });
        const AdminService admin = adminServiceOn(server, m_state);
        EmailTemplateService service(admin.client());
        EmailTemplateEditorController editor;
        editor.createBlankBlockTemplate();
        // Only companyName gets a value here. The subject is then sent with Acme filled in, while
        // [firstName] stays in the HTML as a placeholder.
        editor.updateVariableDefault(QStringLiteral("companyName"), QStringLiteral("Acme"));
        EmailTemplateSendTestAction action(editor, service);
        runTask(action.send({QStringLiteral("a@x.test")}));
        QCOMPARE(server.count(QStringLiteral("/admin/email-templates/test")), 1);
        const Json body = *server.requests().back().json();
        QCOMPARE(body["subject"], Json("Welcome to Acme!"));
        QVERIFY(body["html"].get<std::string>().find("Hello [firstName]") != std::string::npos);
        const auto* sent = std::get_if<EmailTemplateSendTestSent>(&*action.state().result);
        QVERIFY(sent);
        QVERIFY(sent->message.contains(QLatin1String("outbox")));
    }

    void generateBodies_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QByteArray>("expected");
        // A cc of blanks only leaves the cc_email key out altogether. The company id is set on the
        // request but does not belong in an invoice body.
        QTest::newRow("invoice with lines")
            << int(GenerateEmailEventType::buyerInvoice) << "   "
            << QByteArray(R"({"event":"WIDGET_SERVICE_BUYER_INVOICE_VIA_AD","po_number":"P 1/2","po_lines":["l1","l2"],"to_email":"a@x.test,b@x.test"})");
        // This cc is not blank, so the key is sent, but splitting it at the semicolon yields no
        // address and the value is an empty string. The order number and lines are left out of a
        // statement.
        QTest::newRow("statement, cc of semicolons")
            << int(GenerateEmailEventType::accountStatement) << " ; "
            << QByteArray(R"({"event":"ACCOUNT_STATEMENT","company_id":"9","to_email":"a@x.test,b@x.test","cc_email":""})");
    }
    void generateBodies()
    {
        QFETCH(int, event);
        QFETCH(QString, cc);
        QFETCH(QByteArray, expected);
        GenerateEmailRequest r;
        r.event = GenerateEmailEventType(event);
        r.companyId = QStringLiteral("9");
        r.poNumber = QStringLiteral("P 1/2");
        r.poLineIds = std::vector<QString>{QStringLiteral("l1"), QStringLiteral("l2")};
        r.to = QStringLiteral("a@x.test;; b@x.test ;");
        r.cc = cc;
        QCOMPARE(QByteArray::fromStdString(GenerateEmailService::requestBody(r).dump()), expected);
    }

    // Lines are kept with the order they came from; a later fetch wins; the number is one path component.
    void poDetailsKeepTheirOrder()
    {
        LoopbackHttpServer server([](const RecordedRequest& r) {
            if (r.path.endsWith(QLatin1String("BAD")))
                return TestReply::json(Json{{"error", "No purchase order BAD."}}, 404);
            // Three elements give two lines: 2.0 is read as the integer 2, the string is skipped,
            // and the object without an id is kept with an empty one.
            return TestReply::json(Json::array({Json{{"purchase_order_line_id", "x"}, {"po_line", 2.0}}, "skip", Json{{"po_line", 3}}}));
        });
        const AdminService admin = adminServiceOn(server, m_state);
        GenerateEmailService service(admin.client());
        GenerateEmailPoDetailsController details(service);
        runTask(details.fetch(QStringLiteral("P 1/2")));
        // The raw target is compared because the escaping matters: an unescaped slash would split
        // the order number into two path components.
        QCOMPARE(server.requests().back().target, QByteArray("/admin/email-generate-po-details/P%201%2F2"));
        QCOMPARE(details.state().poNumber, QStringLiteral("P 1/2"));
        QCOMPARE(details.state().lines, (std::vector<GenerateEmailPoLine>{{QStringLiteral("x"), 2}, {QString(), 3}}));
        // A failed fetch still moves the state to the new order and drops the old lines, so lines
        // of P 1/2 can never appear under BAD.
        runTask(details.fetch(QStringLiteral("BAD")));
        QCOMPARE(details.state().poNumber, QStringLiteral("BAD"));
        QVERIFY(details.state().lines.empty());
        QVERIFY2(details.state().error && details.state().error->contains(QLatin1String("No purchase order BAD.")), qPrintable(details.state().error.value_or(QStringLiteral("none"))));
    }

    void eventParsing()
    {
        const auto e = BroadcastNotificationEvent::fromJson(
            Json{{"notification_event", "X"}, {"notification_name", "Announcement"}, {"to_user_type", " Seller "},
                 {"notification_params", "po_number , order_id"}, {"is_active", "TRUE"}});
        // The display name is not always the stored one: "Announcement" is shown as "Custom
        // Notification".
        QCOMPARE(e.displayName(), QStringLiteral("Custom Notification"));
        // The role is trimmed and lower-cased, so " Seller " matches as "seller".
        QCOMPARE(e.audienceRole(), std::optional<QString>(QStringLiteral("seller")));
        QVERIFY(e.needsPoNumber());
        QVERIFY(e.isActive);
        // Text counts as active when it spells true in capitals, as above, but "yes" does not; the
        // number 1 does.
        QVERIFY(!BroadcastNotificationEvent::fromJson(Json{{"is_active", "yes"}}).isActive);
        QVERIFY(BroadcastNotificationEvent::fromJson(Json{{"is_active", 1}}).isActive);
        QVERIFY(BroadcastNotificationEvent::fromJson(Json{{"notification_params", " , "}}).notificationParams.isEmpty());
        const std::vector<BroadcastNotificationEvent> offered = offeredBroadcastEvents(
            {BroadcastNotificationEvent::fromJson(Json{{"notification_event", "ON"}, {"is_active", true}}),
             BroadcastNotificationEvent::fromJson(Json{{"notification_event", "OFF"}, {"is_active", false}})});
        QCOMPARE(offered.size(), size_t(1));
        QCOMPARE(offered[0].notificationEvent, QStringLiteral("ON"));
        QCOMPARE(BroadcastPoOption::fromJson(Json{{"buyer_po_number", 123}}).buyerPoNumber, QStringLiteral("123"));
    }

    // "Users" without anyone chosen never reaches the server; a send carries a request id;
    // a result with nobody watching is shown as a toast and not kept.
    void broadcastSends()
    {
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json{{"recipients", 2.7}}); });
        const AdminService admin = adminServiceOn(server, m_state);
        QStringList late;
        // Title and body are joined with a bar so that one string check can cover both.
        BroadcastSendNotifier sender(admin, [&](const QString& title, const QString& body) { late << title + u'|' + body; });
        sender.setViewerPresent(true);
        BroadcastMessage empty;
        empty.sendTo = BroadcastSendTo::Users;
        empty.message = QStringLiteral("Hi");
        runTask(sender.send(empty));
        QCOMPARE(server.requests().size(), 0);
        QVERIFY(sender.state().result);
        QCOMPARE(std::get<BroadcastSendFailure>(*sender.state().result).message, QStringLiteral("Choose at least one user."));
        sender.acknowledge();

        // The copy keeps the Users audience and the text; only the chosen ids differ from the
        // refused message.
        BroadcastMessage two = empty;
        two.userIds = {4, 5};
        runTask(sender.send(two));
        QCOMPARE(server.requests().size(), 1);
        const Json body = *server.requests().back().json();
        QCOMPARE(body["send_to_users"], Json({4, 5}));
        QVERIFY(!body.value("request_id", std::string()).empty());
        // The server answers 2.7 and the fraction is cut off, not rounded up to 3.
        QCOMPARE(std::get<BroadcastSendSuccess>(*sender.state().result).recipients, qint64(2));
        QVERIFY(late.isEmpty());
        // Dismiss this success first, so that the empty result checked at the end speaks for the
        // unwatched send alone.
        sender.acknowledge();

        sender.setViewerPresent(false);
        runTask(sender.sendTemplated(QStringLiteral("EV"), QStringLiteral("PO-1")));
        QCOMPARE(server.requests().back().json()->value("po_number", std::string()), std::string("PO-1"));
        QCOMPARE(late.size(), 1);
        // No user ids are passed to this send, so the 2 in the toast comes from the server's
        // reply.
        QVERIFY2(late[0].startsWith(QLatin1String("Broadcast sent|")) && late[0].contains(QLatin1String("Delivered to 2 recipients")),
                 qPrintable(late[0]));
        QVERIFY(!sender.state().result);
    }
};

// The moc include that follows is needed because a Q_OBJECT class defined in a .cpp file has its
// meta-object code compiled into that same file.
FERROLYN_TEST_GUILESS_MAIN(TstEmailToolServices)
#include "tst_email_tool_services.moc"
