// The sign-up form's rules, its backend checks and the submission of the sign-up.

#include "core/network/network_providers.h"
#include "core/services/supabase_auth_gateway.h"
#include "features/onboarding/onboarding_form.h"
#include "features/onboarding/onboarding_service.h"
#include "support/async_test.h"
#include "support/loopback_api_client.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;

namespace {

OnboardingFormData validForm()
{
    // Passes every local rule. Tests copy it and spoil one field, so an error that appears belongs
    // to that field.
    OnboardingFormData d;
    d.userType = QStringLiteral("BUYER");
    d.companyName = QStringLiteral("Acme Steel Co.");
    d.firstName = QStringLiteral("Ana");
    d.lastName = QStringLiteral("Reyes");
    d.emailAddress = QStringLiteral("ana@mill.example");
    d.reEnterEmailAddress = QStringLiteral("ana@mill.example");
    d.password = QStringLiteral("Steel!2026");
    d.confirmPassword = QStringLiteral("Steel!2026");
    d.zipCode = QStringLiteral("46204");
    return d;
}

// A backend that answers the two checks of the details page and records the sign-up.
struct SignupRig {
    // The order of the members matters. They are destroyed in reverse, so the container goes
    // first, then the server, and last the values that their lambdas reach through this. Those
    // lambdas capture the rig's address, so a rig must not be copied or moved.
    AppNetworkState network;
    bool emailTaken = false;
    int zipStatus = 200;
    Json signupReply = Json{{"approved", true}};
    // When set, the sign-up throws instead of returning signupReply.
    std::optional<QString> signupRefusal;
    std::vector<SignupRequest> signups;
    // The handler looks at the rig's fields when a request arrives, so a test can change
    // emailTaken or zipStatus after the rig is built.
    LoopbackHttpServer server{[this](const RecordedRequest& r) {
        // A taken address is signalled by an error_message in the body, while the zip check below
        // is steered by its HTTP status.
        if (r.path == QLatin1String("/user/email-availability"))
            return emailTaken ? TestReply::json(Json{{"error_message", "taken"}}) : TestReply::json(Json{{"ok", 1}});
        if (r.path.startsWith(QLatin1String("/user/zip-codes/")))
            return TestReply::json(Json{{"zip", "ok"}}, zipStatus);
        // The address is decoded before the comparison because it may be percent-encoded in the
        // query. One fixed address is approved and others get a false status.
        if (r.path == QLatin1String("/user/device-id-approval"))
            return TestReply::json(Json{{"status", r.query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded) == "ok@mill.example"}});
        // An unexpected path still gets an empty object, so tests that care about stray requests
        // have to count them.
        return TestReply::json(Json::object());
    }};
    ProviderContainer container{{
        apiClientProvider.overrideWith(
            [this](Ref&) { return std::make_shared<ApiClient>(ferrolyn::test::apiClientOn(server, network)); }),
        onboardingServiceProvider.overrideWith([this](Ref& ref) {
            // These sources replace the device id, the sealing key and the sign-up call with
            // coroutines that finish at once, so none of the three needs a device or a backend.
            OnboardingService::Sources sources;
            sources.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
            sources.sealingKey = []() -> QCoro::Task<QString> { co_return QStringLiteral("key"); };
            sources.signup = [this](SignupRequest r) -> QCoro::Task<Json> {
                // Recorded before the refusal is thrown, so a refused sign-up counts as sent too.
                signups.push_back(r);
                if (signupRefusal)
                    throw AuthEdgeException(QStringLiteral("email_exists"), signupRefusal);
                co_return signupReply;
            };
            return std::make_shared<OnboardingService>(ref.read(apiClientProvider), nullptr, std::move(sources));
        }),
    }};
    // Reads the notifier from the container on each call. The tests rely on getting the same one
    // back, because they change the form through one call and check it through the next.
    OnboardingFormNotifier& form() { return container.read(onboardingFormProvider); }
};

} // namespace

class TestOnboardingSignup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void untouchedFormFailsEveryRuleButTheConfirmation()
    {
        const OnboardingFieldErrors e = validateOnboardingForm(OnboardingFormData{});
        QCOMPARE(e.count(), 8);
        // Two empty passwords are equal, so the confirmation has nothing to complain about.
        QVERIFY(!e.confirmPassword);
        QCOMPARE(*e.emailAddress, QStringLiteral("Email is required"));
        // The repeated address behaves differently from the password confirmation: it fails when
        // empty, although it equals the empty first address.
        QCOMPARE(*e.reEnterEmailAddress, QStringLiteral("Email does not match!"));
        QCOMPARE(*e.zipCode, QStringLiteral("Zip is not valid"));
        QVERIFY(validateOnboardingForm(validForm()).count() == 0);
    }

    void fieldRules_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // Shared by the rows whose password has no accepted symbol. Hyphen, underscore and plus
        // are among them, so the rule goes by a fixed set of symbols and not by "anything but a
        // letter".
        const QString noSymbol = QStringLiteral("Password must contain at least 1 number or symbol");
        QTest::addRow("letters only") << "password" << "Steelwork" << noSymbol;
        QTest::addRow("hyphen is no symbol") << "password" << "Steel-work" << noSymbol;
        QTest::addRow("underscore is no symbol") << "password" << "Steel_work" << noSymbol;
        QTest::addRow("plus is no symbol") << "password" << "Steel+work" << noSymbol;
        QTest::addRow("exclamation counts") << "password" << "Steelwork!" << "";
        QTest::addRow("digit counts") << "password" << "Steelwork1" << "";
        QTest::addRow("no capital") << "password" << "steelwork1" << "Password must contain at least 1 capital letter";
        // Nine characters as typed, but seven once the two leading blanks are trimmed, which is
        // below the minimum of eight.
        QTest::addRow("blanks trimmed before length") << "password" << "  Steel1!" << "Password must be at least 8 characters";
        QTest::addRow("four-digit zip") << "zipCode" << "4620" << "Zip is not valid";
        QTest::addRow("blank company") << "companyName" << "   " << "Company Name is not valid";
        QTest::addRow("domain without dot") << "emailAddress" << "ana@mill" << "Please enter a valid email address";
        QTest::addRow("one-letter top level") << "emailAddress" << "ana@mill.e" << "Please enter a valid email address";
        // A numeric address in brackets is accepted as the domain, although it has no top-level
        // name.
        QTest::addRow("bracketed address") << "emailAddress" << "ana@[10.0.0.1]" << "";
        QTest::addRow("dotted local, three labels") << "emailAddress" << "ana.reyes@mail.mill.example" << "";
        // The pattern has to cover the whole value. A match that stopped at the line break would
        // let the text after it through.
        QTest::addRow("trailing line break") << "emailAddress" << "ana@mill.example\nx" << "Please enter a valid email address";
    }
    void fieldRules()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        OnboardingFormData d = validForm().with(field, value);
        // The twin field takes the same value, so the row does not also raise a mismatch. The
        // repeated address is treated alike below.
        if (field == QLatin1String("password"))
            d.confirmPassword = value;
        if (field == QLatin1String("emailAddress"))
            d.reEnterEmailAddress = value;
        // A field without an error yields an empty string, which is what the accepted rows hold as
        // their message.
        QCOMPARE(validateOnboardingForm(d).of(field).value_or(QString()), message);
    }

    void repeatedEmailComparesExactlyAfterTrimming_data()
    {
        QTest::addColumn<QString>("again");
        QTest::addColumn<bool>("matches");
        QTest::addRow("same") << "ana@mill.example" << true;
        QTest::addRow("blanks around") << "  ana@mill.example " << true;
        // Case is significant even though the blanks in the row above are ignored.
        QTest::addRow("one letter in another case") << "Ana@mill.example" << false;
    }
    void repeatedEmailComparesExactlyAfterTrimming()
    {
        QFETCH(QString, again);
        QFETCH(bool, matches);
        const auto e = validateOnboardingForm(validForm().with(QStringLiteral("reEnterEmailAddress"), again));
        QCOMPARE(!e.reEnterEmailAddress.has_value(), matches);
    }

    void fieldErrorsClearOnlyForKnownNames()
    {
        SignupRig rig;
        // Validating the untouched form fills the errors that the calls below try to clear.
        rig.form().validate();
        // A copy, not a reference, since it has to keep the errors as they were before the call
        // with an unknown name.
        const OnboardingFieldErrors before = rig.form().state().errors;
        rig.form().clearFieldError(QStringLiteral("nickname"));
        QCOMPARE(rig.form().state().errors, before);
        rig.form().clearFieldError(QStringLiteral("zipCode"));
        QVERIFY(!rig.form().state().errors.zipCode);
        QVERIFY(rig.form().state().errors.companyName);
    }

    void submitChecksEmailAndZipWithTheBackend_data()
    {
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("zipStatus");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<bool>("emailError");
        QTest::addColumn<bool>("zipError");
        QTest::addRow("both fine") << false << 200 << true << false << false;
        QTest::addRow("address taken") << true << 200 << false << true << false;
        QTest::addRow("zip unknown") << false << 404 << false << false << true;
        // A refusal with 422 is shown as a zip error just like a 404.
        QTest::addRow("zip refused 422") << false << 422 << false << false << true;
        // Both errors must appear after one submit, so the user does not fix the address only to
        // learn about the zip next.
        QTest::addRow("both refused") << true << 404 << false << true << true;
    }
    void submitChecksEmailAndZipWithTheBackend()
    {
        QFETCH(bool, taken);
        QFETCH(int, zipStatus);
        QFETCH(bool, passes);
        QFETCH(bool, emailError);
        QFETCH(bool, zipError);
        SignupRig rig;
        rig.emailTaken = taken;
        rig.zipStatus = zipStatus;
        const OnboardingFormData data = validForm();
        // updateField takes a function from the old data to the new. This one ignores its argument
        // and replaces the whole form.
        rig.form().updateField([data](const OnboardingFormData&) { return data; });
        QCOMPARE(test::runTask(rig.form().submit()), passes);
        const OnboardingFormState& s = rig.form().state();
        // The flag must be down after failed checks as well, or the form would stay in its
        // submitting state.
        QVERIFY(!s.isSubmitting);
        QCOMPARE(s.errors.emailAddress == QStringLiteral("Email does exist. You can not proceed."), emailError);
        QCOMPARE(s.errors.zipCode.has_value(), zipError);
        // Two requests in every row, including the one with a taken address, so the zip check does
        // not depend on the outcome of the e-mail check.
        QCOMPARE(rig.server.requests().size(), 2);
    }

    void submitStopsAtLocalRulesWithoutRequests()
    {
        SignupRig rig;
        QVERIFY(!test::runTask(rig.form().submit()));
        // An empty form fails the local rules, so neither backend check may be sent. The eight
        // errors are the same ones that direct validation gives.
        QCOMPARE(rig.server.requests().size(), 0);
        QCOMPARE(rig.form().state().errors.count(), 8);
    }

    void deviceApprovalOnlyForValidAddresses()
    {
        SignupRig rig;
        // An address without an at sign is turned down locally, and the request count confirms
        // that the backend was not asked.
        QVERIFY(!test::runTask(rig.form().checkEmailExists(QStringLiteral("no-at-sign"))));
        QCOMPARE(rig.server.requests().size(), 0);
        const bool approved = test::runTask(rig.form().checkEmailExists(QStringLiteral(" ok@mill.example ")));
        // On failure the message shows the last request target. The empty check comes first
        // because last() must not be called on an empty list.
        QVERIFY2(approved, rig.server.requests().isEmpty() ? "no request" : rig.server.requests().last().target.constData());
        const RecordedRequest r = rig.server.requests().last();
        QCOMPARE(r.query.queryItemValue(QStringLiteral("device-id")), QStringLiteral("device-1"));
        // The blanks typed around the address are gone from the query, so trimming happens before
        // the request is built.
        QCOMPARE(r.query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded), QStringLiteral("ok@mill.example"));
        QVERIFY(!test::runTask(rig.form().checkEmailExists(QStringLiteral("other@mill.example"))));
    }

    void suggestionsKeepObjectsInOrder()
    {
        // The number 3 and the string "x" are skipped, and the three objects stay in their order.
        // The fractional id 12.7 is cut to 12, a missing id becomes 0 and a missing name an empty
        // string.
        const Json body = Json::parse(R"([{"id":12.7,"company_name":"Acme"},3,"x",{"company_name":"Bolt"},{}])");
        const QList<CompanySuggestion> list = parseCompanySuggestions(body);
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0], (CompanySuggestion{12, QStringLiteral("Acme")}));
        QCOMPARE(list[1], (CompanySuggestion{0, QStringLiteral("Bolt")}));
        QCOMPARE(list[2], (CompanySuggestion{0, QString()}));
        QVERIFY(parseCompanySuggestions(Json()).isEmpty());
        // A missing id is tolerated but one of the wrong type is not: the string "7" raises an
        // error instead of being converted.
        QVERIFY_THROWS_EXCEPTION(TncProgramError, parseCompanySuggestions(Json::parse(R"([{"id":"7"}])")));
    }

    void signupValuesAreTrimmedAndTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        // An empty type falls back to buyer.
        QTest::addRow("empty type") << "" << "BUYER";
        // The type is trimmed and put in upper case, so "  seller " goes out as SELLER.
        QTest::addRow("lower-case seller with blanks") << "  seller " << "SELLER";
    }
    void signupValuesAreTrimmedAndTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        OnboardingFormData d = validForm();
        d.userType = typed;
        d.firstName = QStringLiteral("  Ana ");
        // Validation measures the trimmed password, but the request must carry it with its blanks,
        // since they are part of what the user typed.
        d.password = QStringLiteral(" Steel!2026 ");
        // The entry supplies the id 7 and the version "3" of the accepted terms, and both must
        // reach the request unchanged.
        const SignupRequest r = signupRequestFor(TncReferenceEntry{7, QStringLiteral("3"), {}, {}, {}}, d);
        QCOMPARE(r.userType, sent);
        QCOMPARE(r.firstName, QStringLiteral("Ana"));
        QCOMPARE(r.password, QStringLiteral(" Steel!2026 ")); // as typed
        QCOMPARE(r.termsId, 7);
        QCOMPARE(r.termsVersion, QStringLiteral("3"));
    }

    void submissionOutcomes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<bool>("failed");
        QTest::addRow("approved") << QByteArray(R"({"approved":true})") << false << true << false;
        // Only the JSON value true approves. The number 1 leaves the sign-up neither approved nor
        // failed, which is the waiting outcome, and so does a missing flag.
        QTest::addRow("approved as a number waits") << QByteArray(R"({"approved":1})") << false << false << false;
        QTest::addRow("no flag waits") << QByteArray(R"({})") << false << false << false;
        QTest::addRow("refused") << QByteArray(R"({})") << true << false << true;
    }
    void submissionOutcomes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, refused);
        QFETCH(bool, approved);
        QFETCH(bool, failed);
        SignupRig rig;
        rig.signupReply = Json::parse(reply.toStdString());
        if (refused)
            rig.signupRefusal = QStringLiteral("An account with this e-mail exists.");
        const SignupOutcome outcome =
            test::runTask(rig.container.read(tncSubmissionProvider).submit(TncReferenceEntry{}, validForm()));
        QCOMPARE(outcome.approved, approved);
        QCOMPARE(outcome.failed(), failed);
        // The refusal carries its own text, but the user is shown the general message instead.
        if (failed)
            QCOMPARE(*outcome.errorMessage, QStringLiteral("Something went wrong. Please contact support."));
        // Exactly one call, also for the refused row, so a refusal is not retried. The check also
        // has to come before front(), which needs a non-empty vector.
        QCOMPARE(rig.signups.size(), size_t(1));
        QCOMPARE(rig.signups.front().deviceId, QStringLiteral("device-1"));
        // The submission's state must read false once the call has ended, whether it was approved,
        // left waiting or refused.
        QVERIFY(!rig.container.read(tncSubmissionProvider).state());
    }

    // The form holder lives as long as the app; once the sign-up has gone out it must not keep the password.
    void submittedPasswordLeavesTheFormHolder()
    {
        SignupRig rig;
        const OnboardingFormData data = validForm();
        rig.form().updateField([data](const OnboardingFormData&) { return data; });
        test::runTask(rig.container.read(tncSubmissionProvider).submit(TncReferenceEntry{}, data));
        // The recorded request still holds the password, so clearing the form did not empty what
        // was sent.
        QCOMPARE(rig.signups.front().password, data.password);
        QVERIFY(rig.form().state().data.password.isEmpty());
        QVERIFY(rig.form().state().data.confirmPassword.isEmpty());
        // Clearing is limited to the two password fields, and the rest of the form keeps its
        // values.
        QCOMPARE(rig.form().state().data.emailAddress, data.emailAddress);
    }

    void missingKeyBundleFailsBeforeAnyRequest()
    {
        SignupRig rig;
        // A separate container with its own service. The rig only lends its list of recorded
        // sign-ups.
        ProviderContainer container{{
            onboardingServiceProvider.overrideWith([&rig](Ref&) {
                OnboardingService::Sources sources;
                sources.sealingKey = []() -> QCoro::Task<QString> {
                    throw std::runtime_error("decryptionEntity unavailable (space_5)");
                    // Not reached, but the co_return makes the lambda a coroutine. Without it the
                    // exception would leave the call itself instead of travelling through the task
                    // to whoever awaits it.
                    co_return QString();
                };
                sources.signup = [&rig](SignupRequest r) -> QCoro::Task<Json> {
                    // Recording here lets the test prove that the sign-up was not reached after
                    // the key failed.
                    rig.signups.push_back(r);
                    co_return Json::object();
                };
                return std::make_shared<OnboardingService>(ApiClient(), nullptr, std::move(sources));
            }),
        }};
        const SignupOutcome outcome =
            test::runTask(container.read(tncSubmissionProvider).submit(TncReferenceEntry{}, validForm()));
        // The exception from the key source must arrive as a failed outcome and not escape from
        // submit.
        QVERIFY(outcome.failed());
        QVERIFY(rig.signups.empty());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestOnboardingSignup)
#include "tst_onboarding_signup.moc"
