#include "features/auth_onboarding/post_login_user.h"

#include <QtTest>

using namespace ferrolyn;

Q_DECLARE_METATYPE(Json)

class TestPostLoginUser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyMapGivesTheDefaults()
    {
        const PostLoginUser u = PostLoginUser::fromJson(Json::object());
        QCOMPARE(u.userId, 0);
        QVERIFY(u.emailId.isEmpty() && u.type.isEmpty() && u.acceptedTncVersion.isEmpty());
        QVERIFY(!u.companyId && !u.role && !u.onboardSource);
        QCOMPARE(u.isMigratedToPassword, 2);
        QVERIFY(!u.discIsDiscounted);
        QCOMPARE(u.discDiscountRate, 1.0);
        QVERIFY(!u.canImpersonate);
        QVERIFY(u.isBuyer() && !u.isAdmin() && u.needsTncAcceptance());
    }

    void conversions_data()
    {
        QTest::addColumn<Json>("map");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        auto row = [](const char* name, Json map, const char* field, const char* expected) {
            QTest::newRow(name) << map << QString::fromLatin1(field) << QString::fromLatin1(expected);
        };
        row("id as text", Json{{"id", "42"}}, "userId", "42");
        row("id as real", Json{{"id", 42.9}}, "userId", "42");
        row("id as word", Json{{"id", "abc"}}, "userId", "0");
        row("migration missing", Json::object(), "migrated", "2");
        row("migration as text", Json{{"is_migrated_to_password", "1"}}, "migrated", "1");
        row("migration as word", Json{{"is_migrated_to_password", "no"}}, "migrated", "2");
        row("spread text 1", Json{{"is_buyer_spread", "1"}}, "discounted", "true");
        row("spread number 1", Json{{"is_buyer_spread", 1}}, "discounted", "true");
        row("spread 1.5", Json{{"is_buyer_spread", 1.5}}, "discounted", "true");
        row("spread true", Json{{"is_buyer_spread", true}}, "discounted", "true");
        row("spread text true", Json{{"is_buyer_spread", "true"}}, "discounted", "false");
        row("spread number 2", Json{{"is_buyer_spread", 2}}, "discounted", "false");
        row("old spread key", Json{{"disc_is_discounted", true}}, "discounted", "true");
        row("null spread reads the old key", Json{{"is_buyer_spread", nullptr}, {"disc_is_discounted", true}},
            "discounted", "true");
        row("false spread hides the old key", Json{{"is_buyer_spread", false}, {"disc_is_discounted", true}},
            "discounted", "false");
        row("rate text", Json{{"buyer_spread_rate", "0.95"}}, "rate", "0.95");
        row("rate number", Json{{"buyer_spread_rate", 0.95}}, "rate", "0.95");
        row("rate empty", Json{{"buyer_spread_rate", ""}}, "rate", "1");
        row("rate word", Json{{"buyer_spread_rate", "cheap"}}, "rate", "1");
        row("old rate key", Json{{"disc_discount_rate", "0.8"}}, "rate", "0.8");
        row("impersonate text 1", Json{{"can_impersonate", "1"}}, "impersonate", "false");
        row("impersonate number 1", Json{{"can_impersonate", 1}}, "impersonate", "true");
        row("impersonate true", Json{{"can_impersonate", true}}, "impersonate", "true");
        row("company as number", Json{{"company_id", 17}}, "company", "17");
        row("accepted falls back", Json{{"accepted_terms_and_condition", "2"}}, "accepted", "2");
        row("accepted first key wins", Json{{"accepted_tnc_version", "3"}, {"accepted_terms_and_condition", "2"}},
            "accepted", "3");
        row("seller in lower case", Json{{"type", "seller"}}, "seller", "true");
        row("unknown type is a buyer", Json{{"type", "trader"}}, "seller", "false");
        row("admin", Json{{"role", "super_admin"}}, "admin", "true");
        row("Admin with a capital", Json{{"role", "Admin"}}, "admin", "false");
        row("blank names show the e-mail", Json{{"first_name", " "}, {"last_name", ""}, {"email_id", "a@b.io"}},
            "displayName", "a@b.io");
        row("names joined", Json{{"first_name", "Ann"}, {"last_name", "Lee"}}, "displayName", "Ann Lee");
        row("terms equal", Json{{"current_tnc_version", "3"}, {"accepted_tnc_version", "3"}}, "needsTnc", "false");
        row("terms differ", Json{{"current_tnc_version", "3"}, {"accepted_tnc_version", "2"}}, "needsTnc", "true");
        row("terms none accepted", Json{{"current_tnc_version", "3"}}, "needsTnc", "true");
    }
    void conversions()
    {
        QFETCH(Json, map);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const PostLoginUser u = PostLoginUser::fromJson(map);
        auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
        QString actual;
        if (field == "userId")
            actual = QString::number(u.userId);
        else if (field == "migrated")
            actual = QString::number(u.isMigratedToPassword);
        else if (field == "discounted")
            actual = flag(u.discIsDiscounted);
        else if (field == "rate")
            actual = QString::number(u.discDiscountRate);
        else if (field == "impersonate")
            actual = flag(u.canImpersonate);
        else if (field == "company")
            actual = u.companyId.value_or(QStringLiteral("<none>"));
        else if (field == "accepted")
            actual = u.acceptedTncVersion;
        else if (field == "seller")
            actual = flag(u.isSeller());
        else if (field == "admin")
            actual = flag(u.isAdmin());
        else if (field == "displayName")
            actual = u.displayName();
        else if (field == "needsTnc")
            actual = flag(u.needsTncAcceptance());
        QCOMPARE(actual, expected);
    }

    void textKeyWithANumberIsMalformed()
    {
        QVERIFY_THROWS_EXCEPTION(MalformedUserError, PostLoginUser::fromJson(Json{{"first_name", 5}}));
        QVERIFY_THROWS_EXCEPTION(MalformedUserError, PostLoginUser::fromJson(Json{{"role", Json::array()}}));
        QCOMPARE(PostLoginUser::fromJson(Json{{"role", nullptr}}).role, std::nullopt);
    }

    // raw keeps the reply; equality ignores the four unmodelled fields.
    void copiesAndEquality()
    {
        const Json map{{"id", 3}, {"buyer_spread_rate", "0.9"}, {"onboard_source", "web"}, {"cognito_user_name", "c1"}};
        const PostLoginUser u = PostLoginUser::fromJson(map);
        const PostLoginUser copy = u.copyWith(QStringLiteral("5"), 0.7, true, std::nullopt);
        QCOMPARE(copy.acceptedTncVersion, QStringLiteral("5"));
        QCOMPARE(copy.discDiscountRate, 0.7);
        QCOMPARE(copy.onboardSource, std::optional<QString>("web"));
        QCOMPARE(copy.raw, map);
        QVERIFY(!(copy == u));

        Json other = map;
        other["cognito_user_name"] = "c2";
        other["is_active"] = 1;
        const PostLoginUser same = PostLoginUser::fromJson(other);
        QVERIFY(same == u);
        QCOMPARE(qHash(same), qHash(u));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestPostLoginUser)
#include "tst_post_login_user.moc"
