/*
 * Checks how a failed login becomes a report: an exception is first reduced to a name, a message
 * and a short stack, then joined with address and device details as JSON. Table rows give the
 * input and the expected fields, and the objects are built and compared directly, without a
 * server. Fields that are empty, malformed or too long are expected to be left out, not sent as
 * empty text.
 */
#include "core/network/models/api_exception.h"
#include "core/services/supabase_auth_gateway.h"
#include "features/auth_onboarding/login_failure_report.h"

#include <QtTest>

using namespace ferrolyn;

class TestLoginFailureReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void errorNames_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("edge, code only") << 0 << "AuthEdgeException" << "no_session";
        // Status and detail each add a part: 401 is put in brackets after the name, and the detail
        // follows the code after a dash. The first row has neither, so name and code stand alone.
        QTest::newRow("edge with status and detail") << 1 << "AuthEdgeException(401)" << "invalid_credentials — bad password";
        QTest::newRow("time-out") << 2 << "TimeoutApiException" << "Request timed out";
        QTest::newRow("anything else") << 3 << "Error" << "disk full";
    }
    void errorNames()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, message);
        std::exception_ptr failure;
        switch (kind) {
        case 0: failure = std::make_exception_ptr(AuthEdgeException(QStringLiteral("no_session"))); break;
        case 1:
            failure = std::make_exception_ptr(
                AuthEdgeException(QStringLiteral("invalid_credentials"), QStringLiteral("bad password"), 401));
            break;
        case 2: failure = std::make_exception_ptr(TimeoutApiException()); break;
        default: failure = std::make_exception_ptr(std::runtime_error("disk full"));
        }
        const LoginFailureError e = LoginFailureError::from(failure);
        QCOMPARE(e.name, name);
        QCOMPARE(e.message, message);
        QVERIFY(!e.toJson().contains("stack"));
    }

    void boundsMessageAndStack()
    {
        // Ten lines carry text. Blank ones are dropped before the limit is applied, so the first
        // three that remain are a, b and c.
        const QString stack = QStringLiteral("a\n\n  \nb\nc\nd\ne\nf\ng\nh\ni\nj");
        const LoginFailureError e =
            LoginFailureError::from(std::make_exception_ptr(std::runtime_error(std::string(5000, 'x'))), stack);
        QCOMPARE(e.message.size(), 2000);
        QCOMPARE(e.stack, std::optional<QString>("a\nb\nc"));
        QCOMPARE(clampText(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
    }

    void reportFields_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("appVersion");
        QTest::addColumn<QString>("releaseVersion");
        QTest::addColumn<QString>("sentEmail");
        QTest::addColumn<QString>("sentVersion");
        QTest::newRow("trimmed address") << "  ann@acme.io " << "2.4.0" << "" << "ann@acme.io" << "2.4.0";
        // A release version that is not empty wins over the app version. In the first row it is
        // empty, so "2.4.0" is sent.
        QTest::newRow("no dot after the at") << "ann@acme" << "2.4.0" << "2.5.0 (9)" << "" << "2.5.0 (9)";
        // 246 letters and the 10 characters of "@acme.io.x" make 256, which is too long. The
        // version of 46 characters is dropped as well.
        QTest::newRow("256 characters") << QString(246, 'a') + "@acme.io.x" << QString(46, '1') << "" << "" << "";
    }
    void reportFields()
    {
        QFETCH(QString, email);
        QFETCH(QString, appVersion);
        QFETCH(QString, releaseVersion);
        QFETCH(QString, sentEmail);
        QFETCH(QString, sentVersion);
        LoginFailureReport report;
        report.email = email;
        report.error = {QStringLiteral("Error"), QStringLiteral("x"), std::nullopt};
        // The empty system version and the interface version of 256 characters are the two fields
        // expected to be absent below.
        report.deviceInfo = DeviceInfo{QStringLiteral("dev-1"), appVersion, QString(), QString(256, 'u'), releaseVersion};
        const Json json = report.toJson();
        QCOMPARE(json.contains("email"), !sentEmail.isEmpty());
        if (!sentEmail.isEmpty())
            QCOMPARE(fromStd(json.at("email").get<std::string>()), sentEmail);
        QCOMPARE(json.contains("last_login_app_version"), !sentVersion.isEmpty());
        if (!sentVersion.isEmpty())
            QCOMPARE(fromStd(json.at("last_login_app_version").get<std::string>()), sentVersion);
        QVERIFY(!json.contains("os_version"));
        QVERIFY(!json.contains("ui_version"));
        QCOMPARE(json.at("device_id").get<std::string>(), std::string("dev-1"));
        QCOMPARE(json.at("is_manual_login").get<bool>(), false);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestLoginFailureReport)
#include "tst_login_failure_report.moc"
