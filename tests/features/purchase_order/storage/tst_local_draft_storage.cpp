/*
 * Checks how draft records are kept in the preference store: one record per mode, tied to the user
 * who wrote it. Each test puts a MemoryPreferenceStore into a ProviderContainer, obtains
 * DraftStorage objects from it and runs their read, write and clear tasks to the end one after
 * another. The ownership tests also replace the current user with a notifier, so that they can
 * sign users in and out between the calls.
 */
#include "core/providers/core_providers.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/purchase_order/storage/local_draft_storage.h"
#include "support/async_test.h"

#include <QtTest>

using namespace ferrolyn;

class TestLocalDraftStorage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unreadableContentReadsAsNothing_data()
    {
        // The rows fail in different ways: blank text and a cut-off object cannot be parsed, while
        // the array and the bare string are valid JSON but not an object.
        QTest::addColumn<QString>("stored");
        QTest::addRow("blanks") << "  \n\t ";
        QTest::addRow("array") << R"([{"id":"d-1"}])";
        QTest::addRow("not json") << R"({"id": "d-1",)";
        QTest::addRow("bare text") << R"("draft")";
    }
    void unreadableContentReadsAsNothing()
    {
        QFETCH(QString, stored);
        auto prefs = std::make_shared<MemoryPreferenceStore>();
        // The text goes straight into the store under the quote key, because write() takes a Json
        // value and could not produce these contents.
        prefs->setString(QStringLiteral("poQuoting"), stored);
        ProviderContainer container{{preferenceStoreProvider.overrideWithValue(prefs)}};
        // Unusable content counts as "no draft": the read must finish without a value and must not
        // throw.
        QVERIFY(!test::runTask(container.read(draftStorageProvider(PoMode::Quote)).read()));
    }

    void modesKeepTheirOwnRecord()
    {
        // Both modes share one store, so a common key would show up as one record overwriting the
        // other.
        auto prefs = std::make_shared<MemoryPreferenceStore>();
        ProviderContainer container{{preferenceStoreProvider.overrideWithValue(prefs)}};
        DraftStorage& quote = container.read(draftStorageProvider(PoMode::Quote));
        DraftStorage& purchase = container.read(draftStorageProvider(PoMode::Purchase));
        const Json q{{"id", "local-1"}, {"buyer_internal_po", "Quote job"}, {"cart_items", Json::array()}};
        const Json p{{"id", "d-9"}, {"order_type", "PO"}};
        test::runTask(quote.write(q));
        test::runTask(purchase.write(p));
        QCOMPARE(test::runTask(quote.read()).value(), q);
        QCOMPARE(test::runTask(purchase.read()).value(), p);
        QVERIFY(prefs->contains(QStringLiteral("poQuoting")));
        QVERIFY(prefs->contains(QStringLiteral("poPurchasing")));

        test::runTask(quote.clear());
        QVERIFY(!test::runTask(quote.read()));
        QCOMPARE(test::runTask(purchase.read()).value(), p);
        // A quote record may hold any object: the one with order_type "PO" comes back unchanged,
        // so the mode follows from the storage that was asked and not from the content.
        test::runTask(quote.write(p));
        QCOMPARE(test::runTask(quote.read()).value(), p);
    }

    // A record that never reached the server belongs to its writer: another
    // user signing in on the same computer neither reads, saves nor clears
    // it, and it is back in place when its writer signs in again.
    void aRecordBelongsToTheUserWhoWroteIt()
    {
        auto prefs = std::make_shared<MemoryPreferenceStore>();
        // The test keeps this pointer after handing it to the container. Setting a value on it
        // later is what signs a user in or out for the storage.
        auto user = std::make_shared<ValueNotifier<std::optional<PostLoginUser>>>(std::nullopt);
        auto signIn = [&user](qint64 id) {
            PostLoginUser u;
            u.userId = id;
            user->set(u);
        };
        ProviderContainer container{{preferenceStoreProvider.overrideWithValue(prefs),
                                     currentUserProvider.overrideWithValue(user)}};
        container.read(currentUserProvider);
        DraftStorage& quote = container.read(draftStorageProvider(PoMode::Quote));
        const Json anns{{"id", "local-ann"}, {"buyer_internal_po", "Ann's yard"}};
        const Json bobs{{"id", "local-bob"}, {"buyer_internal_po", "Bob's dock"}};

        signIn(7);
        test::runTask(quote.write(anns));
        // The writer's id is stored as text under a key of its own beside the record, so the
        // record itself stays as it was written.
        QCOMPARE(prefs->getString(QStringLiteral("poQuotingOwner")), std::optional<QString>("7"));

        signIn(8);
        QVERIFY(!test::runTask(quote.read()));
        // Run as user 8 while only user 7's record exists. The check after signing in as 7 again
        // proves that this clear had no effect on it.
        test::runTask(quote.clear());
        // Bob's record must not take the place of Ann's; from here on both wait in the store at
        // the same time.
        test::runTask(quote.write(bobs));
        QCOMPARE(test::runTask(quote.read()).value(), bobs);

        signIn(7);
        QCOMPARE(test::runTask(quote.read()).value(), anns);
        test::runTask(quote.clear()); // Ann's saved: Bob's still waits
        QVERIFY(!test::runTask(quote.read()));
        signIn(8);
        QCOMPARE(test::runTask(quote.read()).value(), bobs);

        // Without a signed-in user (a container that follows no sign-in) records are read as before.
        user->set(std::nullopt);
        QCOMPARE(test::runTask(quote.read()).value(), bobs);
    }

    // Between a logout and the next sign-in (a forced logout, a boot that
    // failed after a refresh) nothing wipes or disowns the record: a clear
    // leaves it and a write keeps its writer, so the same user gets it back
    // and another user still does not.
    void aRecordOutlivesALogout_data()
    {
        QTest::addColumn<bool>("writtenWhileOut");
        QTest::addRow("cleared while signed out") << false;
        QTest::addRow("written while signed out") << true;
    }
    void aRecordOutlivesALogout()
    {
        QFETCH(bool, writtenWhileOut);
        auto prefs = std::make_shared<MemoryPreferenceStore>();
        auto user = std::make_shared<ValueNotifier<std::optional<PostLoginUser>>>(std::nullopt);
        auto signIn = [&user](qint64 id) {
            PostLoginUser u;
            u.userId = id;
            user->set(u);
        };
        ProviderContainer container{{preferenceStoreProvider.overrideWithValue(prefs),
                                     currentUserProvider.overrideWithValue(user)}};
        container.read(currentUserProvider);
        DraftStorage& quote = container.read(draftStorageProvider(PoMode::Quote));
        // Both versions have the same id and differ in their text, so the last comparison can tell
        // which one survived.
        const Json typed{{"id", "d-3"}, {"buyer_internal_po", "Typed before the logout"}};
        const Json later{{"id", "d-3"}, {"buyer_internal_po", "Written after the logout"}};

        signIn(7);
        test::runTask(quote.write(typed));
        // Signed out from here on: there is no user to whom a write or a clear could be
        // attributed.
        user->set(std::nullopt);
        if (writtenWhileOut)
            test::runTask(quote.write(later));
        // Runs in both cases, so in the second one it must also spare the record that was written
        // while signed out.
        test::runTask(quote.clear());
        // The owner is still 7, even after a write without a user. If that write had dropped the
        // owner, user 8 could read the record below.
        QCOMPARE(prefs->getString(QStringLiteral("poQuotingOwner")), std::optional<QString>("7"));

        signIn(8);
        QVERIFY(!test::runTask(quote.read()));
        signIn(7);
        QCOMPARE(test::runTask(quote.read()).value(), writtenWhileOut ? later : typed);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestLocalDraftStorage)
#include "tst_local_draft_storage.moc"
