/*
 * Checks how the purchase order header form gets and changes its state, from tenant defaults
 * through draft loading to commits on blur. A rig builds a provider container around one tenant id
 * and a two-state reference list, and the tests drive the header notifier read from it. Loaded
 * drafts come from fixed helper values, so the expected results depend on the tenant rule under
 * test. The commit tests rely on call order, because a commit compares with the last snapshot and
 * then replaces it.
 */
#include "core/config/runtime_client.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/state/checkout_config_state.h"

#include <QtTest>

using namespace ferrolyn;

namespace {

// State id 14 and code IN agree with the rig's reference list. The street differs from the one in
// kPickup, so a test can tell from line1 alone which source supplied the address.
PoShippingDetails mill()
{
    PoShippingDetails d;
    d.line1 = QStringLiteral("1 Mill Rd");
    d.city = QStringLiteral("Gary");
    d.zip = QStringLiteral("46402");
    d.stateId = 14;
    d.stateCode = QStringLiteral("IN");
    d.deliveryAddressId = QStringLiteral("addr-1");
    return d;
}

// Payment and freight are optional so that a test can pass "no value" separately from an empty
// string. The fixed text "Job 7" is what the commit tests expect to find as the starting value
// after a load.
PoDraftModel draft(std::optional<QString> payment, std::optional<QString> freight)
{
    PoDraftModel d;
    d.id = QStringLiteral("d-7");
    d.buyerInternalPo = QStringLiteral("Job 7");
    d.paymentMethod = std::move(payment);
    d.freightTerm = std::move(freight);
    d.shippingDetails = mill();
    return d;
}

// One tenant's isolated set of providers. The constructor fills the two notifiers before any test
// can call header(), so the first read of the header already sees the tenant id and the states.
struct TenantRig {
    explicit TenantRig(const char* tenant)
    {
        ClientConfig client;
        client.id = QString::fromLatin1(tenant);
        config->set(client);
        states->set({StateRef{14, QStringLiteral("IN"), QStringLiteral("Indiana")},
                     StateRef{22, QStringLiteral("OH"), QStringLiteral("Ohio")}});
    }
    std::shared_ptr<ValueNotifier<ClientConfig>> config = std::make_shared<ValueNotifier<ClientConfig>>();
    std::shared_ptr<ValueNotifier<QList<StateRef>>> states = std::make_shared<ValueNotifier<QList<StateRef>>>();
    // Must stay declared after config and states: members are initialised in declaration order,
    // and this initialiser passes both pointers on. The container shares the notifiers with the
    // rig, so a later config->set() reaches the providers.
    ProviderContainer container{{clientConfigProvider.overrideWithValue(config),
                                 refStatesProvider.overrideWithValue(states)}};
    PoHeaderFormNotifier& header(PoMode mode = PoMode::Purchase) { return container.read(headerFormProviderFor(mode)); }
};

// Carries a lower-case state code and no state id, so the id in the resulting address has to be
// looked up in the reference list.
const Json kPickup = Json::parse(R"({"seller_company_name":"Duvanel Steel","location_name":"Yard",
    "location_address":{"line1":"9 Dock St","city":"Toledo","state_code":"oh","zip":"43604"}})");

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name plus
// _data, which supplies its rows. Renaming one of a pair means renaming the other.
class TestPoHeaderForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tenantDefaults_data()
    {
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<QString>("freight");
        QTest::addColumn<QString>("payment");
        QTest::addRow("duvanel picks up") << "duvanel" << "Will Call" << "";
        QTest::addRow("zdx pays on net terms") << "zdx" << "Delivered" << "mardex_pay";
        QTest::addRow("kestrom pays on net terms") << "kestrom" << "Delivered" << "mardex_pay";
        QTest::addRow("any other tenant") << "ferrolyn" << "Delivered" << "";
    }
    void tenantDefaults()
    {
        // QFETCH finds a column by the variable's name and type, so both must match the addColumn
        // call in the data slot.
        QFETCH(QString, tenant);
        QFETCH(QString, freight);
        QFETCH(QString, payment);
        TenantRig rig(tenant.toLatin1().constData());
        const PoHeaderFormModel& h = rig.header().state();
        QCOMPARE(h.freightTerm, std::optional<QString>(freight));
        // An empty cell in the payment column stands for "no default method"; value_or makes an
        // unset method compare equal to it. The freight term above is compared as an optional, so
        // it has to be set.
        QCOMPARE(h.paymentMethod.value_or(QString()), payment);
        QVERIFY(h.isEdit);
        QVERIFY(!h.id);
        QCOMPARE(h.orderType, PoDraftOrderType::Quote);
        QCOMPARE(h.shippingDetails, emptyShippingDetails());
    }

    // A new client configuration rebuilds the header with the new tenant's defaults.
    void configChangeReturnsToNewDefaults()
    {
        TenantRig rig("ferrolyn");
        // Both loaded values are distinguishable from the zdx defaults: "Job 7" against an empty
        // text, ach_credit against mardex_pay. Anything of the draft that survived the switch
        // would fail the checks below.
        rig.header().loadFromDraft(draft(QStringLiteral("ach_credit"), QStringLiteral("Delivered")), std::nullopt);
        ClientConfig zdx;
        zdx.id = QStringLiteral("zdx");
        rig.config->set(zdx);
        QCOMPARE(rig.header().state().buyerInternalPo, QString());
        QCOMPARE(rig.header().state().paymentMethod, std::optional<QString>(QStringLiteral("mardex_pay")));
    }

    void loadFromDraftAppliesTenantRules_data()
    {
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<QString>("savedPayment");
        QTest::addColumn<QString>("savedFreight");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("freight");
        QTest::addRow("zdx without method gets net terms") << "zdx" << "" << "Delivered" << "mardex_pay" << "Delivered";
        // Kestrom's default is mardex_pay, yet a saved ach_credit stays: the default only fills a
        // gap. The empty freight term in the same row does get replaced, by Delivered.
        QTest::addRow("kestrom keeps cash in advance") << "kestrom" << "ach_credit" << "" << "ach_credit" << "Delivered";
        QTest::addRow("other tenant keeps no method") << "ferrolyn" << "" << "Will Call" << "" << "Will Call";
        QTest::addRow("duvanel empty term is Will Call") << "duvanel" << "" << "" << "" << "Will Call";
    }
    void loadFromDraftAppliesTenantRules()
    {
        QFETCH(QString, tenant);
        QFETCH(QString, savedPayment);
        QFETCH(QString, savedFreight);
        QFETCH(QString, payment);
        QFETCH(QString, freight);
        TenantRig rig(tenant.toLatin1().constData());
        auto& header = rig.header();
        // These three are set before the load so that finding them cleared afterwards proves the
        // load did it, not the initial state.
        header.setIsCheckedTnC(true);
        header.setZipError(QStringLiteral("old"));
        header.setUserResaleCertUuid(QStringLiteral("cert-1"));
        // The two empty cells arrive differently: an empty payment becomes nullopt, while an empty
        // freight term is passed as a present but empty string. The freight default therefore has
        // to cover the empty string too.
        header.loadFromDraft(draft(savedPayment.isEmpty() ? std::nullopt : std::optional<QString>(savedPayment),
                                   savedFreight),
                             QDate(2026, 3, 5));
        const PoHeaderFormModel& h = header.state();
        QCOMPARE(h.paymentMethod.value_or(QString()), payment);
        QCOMPARE(h.freightTerm, std::optional<QString>(freight));
        QCOMPARE(h.deliveryDate, std::optional<QDate>(QDate(2026, 3, 5)));
        // Not taken from a draft: they start cleared.
        QVERIFY(!h.isCheckedTnC);
        QVERIFY(!h.zipError);
        QVERIFY(!h.userResaleCertUuid);
    }

    void duvanelTakesPickupAddressWhenItArrives()
    {
        TenantRig rig("duvanel");
        auto& header = rig.header();
        QCOMPARE(header.state().shippingDetails.line1, QString());

        auto& pickup = rig.container.read(sellerPickupAddressProvider);
        // The header was read before this call, and the same reference is checked afterwards, so
        // the address must reach a header that already exists.
        QVERIFY(pickup.setSellerPickupAddress(kPickup));
        const PoShippingDetails& s = header.state().shippingDetails;
        QCOMPARE(s.line1, QStringLiteral("9 Dock St"));
        QCOMPARE(s.stateId, std::optional<qint64>(22)); // from the upper-cased code
        // Upper-casing serves only the lookup: "oh" finds id 22 through OH, but the stored code
        // keeps its original case.
        QCOMPARE(s.stateCode, std::optional<QString>(QStringLiteral("oh")));
        QVERIFY(!s.deliveryAddressId);

        // It also overrides the address of a loaded draft.
        header.loadFromDraft(draft(std::nullopt, std::nullopt), std::nullopt);
        QCOMPARE(header.state().shippingDetails.line1, QStringLiteral("9 Dock St"));

        // A pickup address without line1 is ignored.
        Json blank = kPickup;
        blank["location_address"]["line1"] = "";
        // The pickup provider still accepts the blank address and returns true; it is the header
        // that ignores it, keeping the earlier address instead of clearing it.
        QVERIFY(pickup.setSellerPickupAddress(blank));
        QCOMPARE(header.state().shippingDetails.line1, QStringLiteral("9 Dock St"));
    }

    void pickupDetailsCompleteStateFromReference_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("id"); // 0: none
        QTest::addColumn<int>("expectedId");
        QTest::addColumn<QString>("expectedCode");
        QTest::addRow("id from code") << "in" << 0 << 14 << "in";
        QTest::addRow("code from id") << "" << 22 << 22 << "OH";
        // A code with no match is kept as it came, and the id stays unset. Only a missing half is
        // completed, and only from a matching entry.
        QTest::addRow("unknown code") << "zz" << 0 << 0 << "zz";
        QTest::addRow("neither") << "" << 0 << 0 << "";
    }
    void pickupDetailsCompleteStateFromReference()
    {
        QFETCH(QString, code);
        QFETCH(int, id);
        QFETCH(int, expectedId);
        QFETCH(QString, expectedCode);
        SellerPickupAddressModel pickup;
        pickup.locationAddress.line1 = QStringLiteral("9 Dock St");
        pickup.locationAddress.stateCode = code;
        if (id)
            pickup.locationAddress.stateId = id;
        const QList<StateRef> states{StateRef{14, QStringLiteral("IN"), QString()},
                                     StateRef{22, QStringLiteral("OH"), QString()}};
        const PoShippingDetails d = sellerPickupShippingDetails(pickup, states);
        // value_or(0) maps an unset id to the table's 0, and the next check does the same for an
        // unset code and the empty string.
        QCOMPARE(d.stateId.value_or(0), qint64(expectedId));
        QCOMPARE(d.stateCode.value_or(QString()), expectedCode);
        QCOMPARE(sellerPickupShippingDetails(std::nullopt, states), emptyShippingDetails());
    }

    void commitJobPoOnBlur_data()
    {
        QTest::addColumn<bool>("focusFirst");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("changed");
        QTest::addRow("focus and blur without typing") << true << "Job 7" << "Job 7" << false;
        QTest::addRow("typed a new text") << true << "Job 7" << "Job 8" << true;
        // Without a snapshot the typed text is compared with an empty text, not with the current
        // state. Clearing "Job 7" thus reports no change although the state does become empty,
        // while the next row reports a change for the very text already stored.
        QTest::addRow("no snapshot, empty text") << false << "Job 7" << "" << false;
        QTest::addRow("no snapshot, any text") << false << "Job 7" << "Job 7" << true;
    }
    void commitJobPoOnBlur()
    {
        QFETCH(bool, focusFirst);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(bool, changed);
        TenantRig rig("ferrolyn");
        auto& header = rig.header();
        header.loadFromDraft(draft(std::nullopt, std::nullopt), std::nullopt);
        QCOMPARE(header.state().buyerInternalPo, before);
        if (focusFirst)
            header.snapshotForFocus();
        // The return value only says whether the text differs from the snapshot. The typed text is
        // stored either way, as the next check shows.
        QCOMPARE(header.commitJobPoOnBlur(typed), changed);
        QCOMPARE(header.state().buyerInternalPo, typed);
        // The commit refreshed the snapshot: committing the same text again is no change.
        QVERIFY(!header.commitJobPoOnBlur(typed));
    }

    void commitShippingAndDate()
    {
        TenantRig rig("ferrolyn");
        auto& header = rig.header();
        header.loadFromDraft(draft(std::nullopt, std::nullopt), QDate(2026, 3, 5));
        // Right after a load there is no snapshot: the address counts as changed.
        QVERIFY(header.commitShippingDetailsOnBlur());
        // The first commit took a snapshot, so the untouched address now equals it. Changing the
        // zip from 46402 to 46403 is then enough to count as a change.
        QVERIFY(!header.commitShippingDetailsOnBlur());
        PoShippingDetails typed = header.state().shippingDetails;
        typed.zip = QStringLiteral("46403");
        header.setShippingDetails(typed);
        QVERIFY(header.commitShippingDetailsOnBlur());

        // No date has been committed yet, but setting the loaded date again is no change, because
        // the snapshot left by the address commits covers the date as well.
        header.setDeliveryDate(QDate(2026, 3, 5));
        QVERIFY(!header.commitDeliveryDateOnBlur());
        header.setDeliveryDate(QDate(2026, 3, 6));
        QVERIFY(header.commitDeliveryDateOnBlur());
        // Clearing counts as an edit too: an unset date differs from the 6 March held in the
        // snapshot.
        header.setDeliveryDate(std::nullopt);
        QVERIFY(header.commitDeliveryDateOnBlur());
        QVERIFY(!header.state().deliveryDate);

        header.reset();
        QVERIFY(!header.focusSnapshot());
    }

    void pricingExpiredAndIdAreSticky()
    {
        TenantRig rig("ferrolyn");
        auto& header = rig.header();
        // Passing false on a fresh header must leave it editable. Only true switches isEdit off,
        // and after that another false undoes neither flag; reset() restores both.
        header.setPricingExpired(false);
        QVERIFY(header.state().isEdit);
        header.setPricingExpired(true);
        QVERIFY(header.state().pricingExpired);
        QVERIFY(!header.state().isEdit);
        header.setPricingExpired(false);
        QVERIFY(header.state().pricingExpired);
        header.reset();
        QVERIFY(!header.state().pricingExpired);
        QVERIFY(header.state().isEdit);

        header.setId(QStringLiteral("d-1"));
        // The first id wins: a second setId is ignored, so the header stays tied to d-1.
        header.setId(QStringLiteral("d-2"));
        QCOMPARE(header.state().id, std::optional<QString>(QStringLiteral("d-1")));
    }

    void modesHaveTheirOwnHeaders()
    {
        TenantRig rig("ferrolyn");
        // Both headers come from the same container, so the mode alone has to keep their states
        // apart.
        rig.header(PoMode::Purchase).setDeliveryDate(QDate(2026, 3, 5));
        QVERIFY(!rig.header(PoMode::Quote).state().deliveryDate);
    }
};

// Q_OBJECT is used inside a .cpp here, so the .moc include has to stay below the class definition
// it refers to.
FERROLYN_TEST_GUILESS_MAIN(TestPoHeaderForm)
#include "tst_po_header_form.moc"
