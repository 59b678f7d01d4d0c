/*
 * Checks the no-match popup of the purchase order header in two layers. The notifier is first
 * driven alone by short step scripts that cover detecting lines, opening, closing and refocusing;
 * then the actions are run on a provider container to test the tenant gate, the choice of draft id
 * and the sending of a product suggestion to a loopback server. The popup opens by itself once for
 * a draft id, so the order of steps within a test decides the outcome.
 */
#include "core/config/runtime_client.h"
#include "core/network/network_providers.h"
#include "features/purchase_order/checkout/checkout_service.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/header/zdx_no_match_state.h"
#include "support/async_test.h"
#include "support/log_capture.h"
#include "support/loopback_api_client.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;

namespace {

struct Rig {
    explicit Rig(const char* tenant)
    {
        ClientConfig client;
        client.id = QString::fromLatin1(tenant);
        config->set(client);
    }
    AppNetworkState network;
    int suggestionStatus = 200;
    LoopbackHttpServer server{[this](const RecordedRequest&) { return TestReply::json(Json::object(), suggestionStatus); }};
    // Member order counts: the container's overrides take this pointer when the container is
    // built, so it has to be set before that. The server and the network state are also declared
    // ahead of the container and outlive it, as its clients refer to them.
    std::shared_ptr<ValueNotifier<ClientConfig>> config = std::make_shared<ValueNotifier<ClientConfig>>();
    ProviderContainer container{{
        apiClientProvider.overrideWith(
            [this](Ref&) { return std::make_shared<ApiClient>(ferrolyn::test::apiClientOn(server, network)); }),
        clientConfigProvider.overrideWithValue(config),
        poCheckoutServiceProvider.overrideWith([this](Ref&) {
            return std::make_shared<PoCheckoutService>(ferrolyn::test::apiClientOn(server, network), nullptr, nullptr);
        }),
    }};
    std::optional<QString> selected;
    // The selected draft is handed over as a callback, so tests can change `selected` after the
    // rig exists.
    ZdxNoMatchActions actions{container, PoMode::Quote, [this] { return selected; }};
    const ZdxNoMatchState& state() { return container.read(zdxNoMatchProviderFor(PoMode::Quote)).state(); }
};

} // namespace

class TestNoMatchPopupState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each step is "op:line[:draft]"; the expected state after the last step is
    // "lines|open|popupLine|refocusLine" with "-" for none.
    void operations_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");
        // One digit for each `auto` step, `1` if it opened the popup and `0` if it refused; other
        // steps add nothing.
        QTest::addColumn<QString>("answers"); // autoTrigger answers in order
        QTest::addRow("detect twice keeps one entry") << QStringList{"detect:3", "detect:3"} << "3|0|-|-" << "";
        QTest::addRow("clear an unknown line") << QStringList{"detect:3", "clear:4"} << "3|0|-|-" << "";
        QTest::addRow("clear a known line") << QStringList{"detect:3", "detect:5", "clear:3"} << "5|0|-|-" << "";
        QTest::addRow("auto opens once per draft")
            << QStringList{"detect:1", "detect:2", "auto:1:d-1", "close", "auto:2:d-1"} << "1,2|0|-|1" << "10";
        QTest::addRow("no draft id never opens by itself") << QStringList{"auto:1:"} << "|0|-|-" << "0";
        QTest::addRow("recall opens for its line") << QStringList{"auto:1:d-1", "close", "recall:2"} << "|1|2|1" << "1";
        QTest::addRow("close after recall refocuses that line") << QStringList{"recall:4", "close"} << "|0|-|4" << "";
        // Close moves the popup's line into refocus. With the popup already closed there is no
        // line to move, so a second close empties refocus.
        QTest::addRow("second close leaves no refocus") << QStringList{"recall:4", "close", "close"} << "|0|-|-" << "";
        QTest::addRow("refocus consumed") << QStringList{"recall:4", "close", "consume"} << "|0|-|-" << "";
        // The reset forgets that `d-1` has been shown and also drops the refocus line left by the
        // close; the result would otherwise end in `1`, as it does in the row below.
        QTest::addRow("new draft opens by itself again")
            << QStringList{"auto:1:d-1", "close", "reset", "detect:2", "auto:2:d-1"} << "2|1|2|-" << "11";
        QTest::addRow("another draft opens by itself")
            << QStringList{"auto:1:d-1", "close", "auto:1:d-2"} << "|1|1|1" << "11";
    }
    void operations()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        QFETCH(QString, answers);
        ZdxNoMatchNotifier n;
        QString got;
        for (const QString& step : steps) {
            const QStringList parts = step.split(QLatin1Char(':'));
            const QString op = parts.value(0);
            const int line = parts.value(1).toInt();
            if (op == QLatin1String("detect"))
                n.lineDetected(line);
            else if (op == QLatin1String("clear"))
                n.lineCleared(line);
            else if (op == QLatin1String("recall"))
                n.recall(line);
            else if (op == QLatin1String("close"))
                n.close();
            else if (op == QLatin1String("consume"))
                n.consumeRefocus();
            else if (op == QLatin1String("reset"))
                n.resetForNewDraft();
            else if (op == QLatin1String("auto")) {
                const QString draft = parts.value(2);
                got += n.autoTrigger(line, draft.isEmpty() ? std::nullopt : std::optional<QString>(draft))
                           ? QLatin1Char('1') : QLatin1Char('0');
            }
        }
        // The set has no fixed order, so the lines are sorted before they are joined; otherwise
        // `1,2` could come out as `2,1`.
        QList<int> lines = n.state().linesWithNoMatch.values();
        std::sort(lines.begin(), lines.end());
        QStringList lineTexts;
        for (int l : lines)
            lineTexts << QString::number(l);
        auto opt = [](const std::optional<int>& v) { return v ? QString::number(*v) : QStringLiteral("-"); };
        const QString state = lineTexts.join(QLatin1Char(',')) + QLatin1Char('|') + (n.state().popupOpen ? "1" : "0") +
                              QLatin1Char('|') + opt(n.state().popupLineNumber) + QLatin1Char('|') +
                              opt(n.state().refocusLineNumber);
        QCOMPARE(state, expected);
        QCOMPARE(got, answers);
    }

    void clearFlagWinsOverValue()
    {
        ZdxNoMatchState s;
        s.popupLineNumber = 2;
        const ZdxNoMatchState n = s.copyWith({.popupLineNumber = 5, .refocusLineNumber = 6, .clearPopupLineNumber = true});
        QVERIFY(!n.popupLineNumber);
        QCOMPARE(n.refocusLineNumber, std::optional<int>(6));
    }

    void tenantGate_data()
    {
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<bool>("enabled");
        QTest::addRow("zdx") << "zdx" << true;
        QTest::addRow("kestrom") << "kestrom" << true;
        QTest::addRow("duvanel") << "duvanel" << false;
        QTest::addRow("ferrolyn") << "ferrolyn" << false;
    }
    void tenantGate()
    {
        QFETCH(QString, tenant);
        QFETCH(bool, enabled);
        Rig rig(tenant.toLatin1().constData());
        rig.selected = QStringLiteral("d-1");
        QCOMPARE(rig.actions.isZdxNoMatchEnabled(), enabled);
        rig.actions.onZdxNoMatchLineDetected(2);
        QCOMPARE(rig.state().linesWithNoMatch.contains(2), enabled);
        QCOMPARE(rig.actions.onZdxNoMatchPopupAutoTrigger(2), enabled);
        QCOMPARE(rig.state().popupOpen, enabled);
        rig.actions.dismissZdxNoMatchPopup();
        rig.actions.onRecallZdxNoMatchPopup(3);
        QCOMPARE(rig.state().popupLineNumber, enabled ? std::optional<int>(3) : std::nullopt);
    }

    void autoTriggerFallsBackToHeaderId()
    {
        Rig rig("zdx");
        QVERIFY(!rig.actions.onZdxNoMatchPopupAutoTrigger(1)); // a brand-new draft
        // With no selection the header's id is used. When the saved draft is later selected under
        // the same `h-1`, it counts as already shown and the popup stays shut.
        rig.container.read(headerFormProviderFor(PoMode::Quote)).setId(QStringLiteral("h-1"));
        QVERIFY(rig.actions.onZdxNoMatchPopupAutoTrigger(1));
        rig.actions.dismissZdxNoMatchPopup();
        rig.actions.consumeZdxRefocus();
        QVERIFY(!rig.state().refocusLineNumber);
        rig.selected = QStringLiteral("h-1"); // the same draft once saved and selected
        QVERIFY(!rig.actions.onZdxNoMatchPopupAutoTrigger(1));
    }

    void productSuggestion_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("sent");
        QTest::addRow("accepted") << 200 << true;
        QTest::addRow("rejected") << 422 << false;
        QTest::addRow("server error") << 500 << false;
    }
    void productSuggestion()
    {
        QFETCH(int, status);
        QFETCH(bool, sent);
        Rig rig("zdx");
        rig.suggestionStatus = status;
        test::LogCapture logs;
        // A refused or failed request comes back as false plus a log line, not as an exception the
        // caller would have to catch.
        QCOMPARE(test::runTask(rig.actions.submitProductSuggestion(QStringLiteral("W8x31 beam, 20 ft"))), sent);
        const RecordedRequest& r = rig.server.requests().back();
        QCOMPARE(r.method, QStringLiteral("POST"));
        QCOMPARE(r.path, QStringLiteral("/buyer/product-suggestions"));
        QCOMPARE(r.json().value(), (Json{{"suggestion", "W8x31 beam, 20 ft"}}));
        QCOMPARE(logs.contains(QStringLiteral("[ZDX_NO_MATCH] submitProductSuggestion failed (non-fatal): ")), !sent);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestNoMatchPopupState)
#include "tst_no_match_popup_state.moc"
