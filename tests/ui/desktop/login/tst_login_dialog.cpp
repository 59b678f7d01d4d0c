/*
 * Tests signing in from the text rules up to the whole screen. The address and submit rules run on
 * tables, the dialog is driven by key and mouse events with a clock moved by hand, and the screen
 * runs over a provider container whose auth service talks to a loopback HTTP server. In the dialog
 * tests a submission ends in a list; in the screen tests it passes through the login notifier and
 * the service to the server, and comes back as a status, a message and a loader count. The service
 * settings and the navigator are set outside the container, so the screen fixture has to put both
 * back.
 */
#include "core/config/runtime_client.h"
#include "core/loading/global_loader.h"
#include "core/network/service_config.h"
#include "core/supabase/supabase_http.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/auth_onboarding/auth_navigation.h"
#include "features/auth_onboarding/auth_service.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "support/backend_memory_secret_store.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"
#include "ui/desktop/common/auth_surface_card.h"
#include "ui/desktop/login/login_dialog.h"
#include "ui/desktop/chrome/app_header.h"
#include "ui/desktop/login/login_screen.h"
#include "ui/responsive/ui_scale.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;

namespace {

// A top-level window holding the "appRoot" view with its UiScale, as the app builds it.
struct AppWindow {
    // Held by value and owns root as its child, so the view and what is parented under it go away
    // with the window.
    QWidget window;
    QWidget* root;
    AppWindow()
    {
        window.resize(1440, 900);
        root = new QWidget(&window);
        root->setObjectName(QStringLiteral("appRoot"));
        // No layout ties root to the window, so a test that resizes the window must set root's
        // geometry again.
        root->setGeometry(window.rect());
        new UiScale(root);
    }
    void show()
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

struct DialogFixture : AppWindow {
    ferrolyn::test::FakeClock clock;
    LoginDialog* dialog;
    QList<LoginSubmission> submitted;
    DialogFixture()
    {
        dialog = new LoginDialog(QStringLiteral("Mardex"), &clock, root);
        // The action captures this, so the fixture must stay where it was built and not be copied.
        dialog->setSubmitAction([this](const LoginSubmission& s) { submitted << s; });
        show();
        // The dialog takes the focus for the e-mail input on its own. Waiting for it here keeps a
        // late focus change from disturbing what a test types first.
        QTRY_VERIFY(dialog->emailInput()->hasFocus());
    }
    // Found by object name, as the other inner parts are, so renaming one in the dialog makes
    // these lookups return null.
    QWidget* button() const { return dialog->findChild<QWidget*>(QStringLiteral("loginButton")); }
    QLabel* label(const char* name) const { return dialog->findChild<QLabel*>(QString::fromLatin1(name)); }
    void typeValid()
    {
        QTest::keyClicks(dialog->emailInput(), QStringLiteral("ann@acme.io"));
        dialog->passwordInput()->setFocus();
        QTest::keyClicks(dialog->passwordInput(), QStringLiteral(" pass 1 "));
    }
};

// The login screen's container over a loopback backend.
struct ScreenFixture {
    // The server's handler reads this at each login request, so a test can replace the reply after
    // the fixture is built, as long as it does so before the login is sent.
    TestReply loginReply = TestReply::json(
        Json{{"user", {{"id", 7}, {"type", "BUYER"}, {"current_tnc_version", "1"}, {"accepted_tnc_version", "1"}}},
             {"session", {{"refresh_token", "r0"}}}});
    // Login answers with the refresh token r0, and the token endpoint hands out the access token
    // a1 with a new refresh token r1. Any other path gets an empty JSON object.
    LoopbackHttpServer server{[this](const RecordedRequest& r) {
        if (r.path == QLatin1String("/functions/v1/auth/login"))
            return loginReply;
        if (r.path == QLatin1String("/auth/v1/token"))
            return TestReply::json(Json{{"access_token", "a1"}, {"refresh_token", "r1"}, {"token_type", "bearer"},
                                        {"expires_in", 3600}, {"user", {{"id", "u1"}}}});
        return TestReply::json(Json::object());
    }};
    ferrolyn::test::FakeClock clock;
    NetworkSupabaseTransport transport;
    MemorySupabaseSessionStore sessions;
    std::unique_ptr<SupabaseAuthClient> authClient;
    AppNetworkState state;
    QTemporaryDir dir;
    std::shared_ptr<AuthService> service;
    // Must come after the members that build() uses and before the references below, which point
    // into the container it owns.
    std::unique_ptr<ProviderContainer> owned;
    ProviderContainer& container;
    GlobalLoaderNotifier& loader;
    LoginAuthNotifier& auth;
    QStringList visited;

    // build() runs while owned is being initialised: the server, clock, transport, session store
    // and directory above it already exist, while container, loader and auth do not yet and must
    // not be used there.
    ScreenFixture() : owned(build()), container(*owned), loader(container.read(globalLoaderProvider.key())),
                      auth(container.read(loginAuthProvider.key()))
    {
        // Records where the app wants to go instead of opening anything, so that a test can
        // compare the list.
        setAuthNavigator([this](const QString& location) { visited << location; });
    }
    // The navigator holds a lambda that captures this and would outlive the fixture, and the
    // overridden settings would carry over into the next test. Both are reset while the members
    // are still alive.
    ~ScreenFixture()
    {
        setAuthNavigator({});
        ServiceConfig::resetSettings();
    }

    // Wires the real auth service to the loopback server, from the bottom up: settings, the auth
    // client, the gateway over it, the credential store, then the service and the container. The
    // same AppNetworkState is handed to the API client, the gateway and the service, so that they
    // work on one state.
    std::unique_ptr<ProviderContainer> build()
    {
        ServiceSettings settings;
        settings.functionsBaseUrl = server.baseUrl() + QStringLiteral("/functions/v1/");
        settings.publishableKey = QStringLiteral("pk");
        ServiceConfig::overrideSettings(settings);
        SupabaseAuthOptions authOptions;
        authOptions.projectUrl = QUrl(server.baseUrl());
        // Keeps the client from refreshing tokens by itself, which would add requests that no test
        // asked for.
        authOptions.autoRefresh = false;
        authClient = std::make_unique<SupabaseAuthClient>(authOptions, transport, sessions, clock, clock);
        ApiClientOptions api;
        api.state = &state;
        SupabaseAuthGatewayOptions gatewayOptions;
        gatewayOptions.state = &state;
        const QString path = dir.filePath(QStringLiteral("velk_auth.dat"));
        AuthServiceDeps deps;
        deps.gateway = std::make_shared<SupabaseAuthGateway>(ApiClient(api), *authClient, gatewayOptions);
        // Credentials go to a file in the temporary directory with a secret store in memory, so a
        // run neither reads nor changes what is saved on the machine.
        deps.credentials = std::make_shared<AuthCredentialStore>(std::make_shared<CredentialFileStore>(
            []() -> std::optional<QString> { return QStringLiteral("k"); }, [path] { return path; },
            UserSecretStores{std::make_shared<ferrolyn::test::MemorySecretStore>(QStringLiteral("m"), 'k')}));
        deps.api = ApiClient(api);
        deps.state = &state;
        // Finishes without suspending, so a login that awaits the entity is not held up by it.
        deps.registry.awaitDecryptionEntity = []() -> QCoro::Task<DecryptionEntity> {
            DecryptionEntity e;
            e.decryption_key = QStringLiteral("sealing-key");
            co_return e;
        };
        deps.loaders = BootstrapDataLoaders{};
        service = std::make_shared<AuthService>(std::move(deps));
        // Only the surroundings are replaced: the service, the client's name, the environment and
        // the decryption entity. The login and loader notifiers are not overridden, so the screen
        // tests exercise the real ones.
        return std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            authServiceProvider.overrideWithValue(service),
            clientConfigProvider.overrideWith([](Ref&) {
                ClientConfig config;
                config.name = QStringLiteral("Mardex");
                return std::make_shared<ValueNotifier<ClientConfig>>(config);
            }),
            appEnvProvider.overrideWith([](Ref&) { return std::make_shared<ValueNotifier<AppEnv>>(AppEnv::demo); }),
            decryptionEntityStateProvider.overrideWith([](Ref&) {
                return std::make_shared<DecryptionEntityNotifier>(
                    [](QString) -> QCoro::Task<DecryptionEntity> { co_return DecryptionEntity{}; });
            }),
        });
    }

    // Goes through the form by keyboard: the first Return moves on to the password, the second
    // submits. The login is therefore already under way when this returns.
    static void type(LoginDialog* dialog, const QString& password)
    {
        dialog->emailInput()->setFocus();
        QTest::keyClicks(dialog->emailInput(), QStringLiteral("ann@acme.io"));
        QTest::keyClick(dialog->emailInput(), Qt::Key_Return);
        QTest::keyClicks(dialog->passwordInput(), password);
        QTest::keyClick(dialog->passwordInput(), Qt::Key_Return);
    }
};

} // namespace

class TestLoginDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void canSubmit_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("enabled");
        // Six characters is the shortest password that passes; the row with five shows the other
        // side of the limit.
        QTest::newRow("shortest address, 6 characters") << "a@b.c" << "123456" << true;
        QTest::newRow("blanks around the address") << "  a@b.c " << "123456" << true;
        QTest::newRow("no dot after the at") << "a@bc" << "123456" << false;
        QTest::newRow("5-character password") << "a@b.c" << "12345" << false;
        QTest::newRow("two at signs") << "a@@b.c" << "123456" << false;
    }
    void canSubmit()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, enabled);
        QCOMPARE(canSubmitLogin(email, password), enabled);
    }

    // The address check is written out by hand; each row also runs the
    // pattern it stands for, so a row can only pass when both agree.
    void loginEmailMatchesItsPattern_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("accepted");
        // Puts the odd character in as a QChar: a NUL would end a C string early, and 0x2003 has
        // no Latin-1 byte.
        const auto with = [](const char* before, char16_t c, const char* after) {
            return QString::fromLatin1(before) + QChar(c) + QString::fromLatin1(after);
        };
        QTest::newRow("shortest") << "a@b.c" << true;
        QTest::newRow("dot in the local part only") << "a.b@c" << false;
        QTest::newRow("nothing before the at") << "@b.c" << false;
        // The domain needs one dot with something on both sides. Here the second dot has ".b"
        // before it and "c" after it; in "a@.bc" the only dot has nothing before it.
        QTest::newRow("dot right after the at, another later") << "a@.b.c" << true;
        QTest::newRow("dot right after the at only") << "a@.bc" << false;
        QTest::newRow("dot last, another before") << "a@b.c." << true;
        QTest::newRow("dot last only") << "a@bc." << false;
        QTest::newRow("at in the domain") << "a@b@c.d" << false;
        // In the pattern, $ also matches just before one final line feed, so the written-out check
        // has to accept that too. With two of them the first would have to be part of the address,
        // and it is a blank.
        QTest::newRow("one final line feed") << "a@b.c\n" << true;
        QTest::newRow("two final line feeds") << "a@b.c\n\n" << false;
        QTest::newRow("final carriage return") << "a@b.c\r" << false;
        QTest::newRow("final CR LF") << "a@b.c\r\n" << false;
        QTest::newRow("leading line feed") << "\na@b.c" << false;
        QTest::newRow("line feed inside") << "a@b.c\nx" << false;
        QTest::newRow("tab") << "a\t@b.c" << false;
        QTest::newRow("vertical tab") << with("a", 0x0B, "@b.c") << false;
        // Without the Unicode option \s covers only the ASCII blanks, so this character and the
        // two after it count as ordinary ones.
        QTest::newRow("no-break space is no blank") << with("a", 0xA0, "@b.c") << true;
        QTest::newRow("next line is no blank") << with("a", 0x85, "@b.c") << true;
        QTest::newRow("em space is no blank") << with("a", 0x2003, "@b.c") << true;
        QTest::newRow("NUL") << with("a", 0, "@b.c") << true;
        QTest::newRow("surrogate pair") << QString::fromUtf8("a\xF0\x9F\x98\x80@b.c") << true;
        // A lone surrogate is not valid UTF-16, and QRegularExpression reports no match for such a
        // string. The pair in the row above is valid and passes.
        QTest::newRow("lone high surrogate") << with("a", 0xD800, "@b.c") << false;
        QTest::newRow("lone low surrogate last") << with("a@b.c", 0xDC00, "") << false;
    }
    void loginEmailMatchesItsPattern()
    {
        QFETCH(QString, email);
        QFETCH(bool, accepted);
        QCOMPARE(isLoginEmail(email), accepted);
        const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
        QCOMPARE(pattern.match(email).hasMatch(), accepted);
    }

    // Typing, then the LOGIN button hands out the trimmed e-mail and the password as typed.
    void typingAndTheLoginButton()
    {
        DialogFixture f;
        // The typed blank never reaches the text.
        QTest::keyClicks(f.dialog->emailInput(), QStringLiteral("ann @acme.io"));
        QCOMPARE(f.dialog->emailInput()->text(), QStringLiteral("ann@acme.io"));
        // insert() bypasses the key events, yet the blanks are still dropped and only the x stays,
        // so the filter does not depend on typing.
        f.dialog->emailInput()->insert(QStringLiteral(" x "));
        QCOMPARE(f.dialog->emailInput()->text(), QStringLiteral("ann@acme.iox"));
        f.dialog->emailInput()->backspace();
        // The address is complete again, but the password is still empty, so the click below must
        // not submit.
        QVERIFY(!f.dialog->canSubmit());
        QTest::mouseClick(f.button(), Qt::LeftButton);
        QVERIFY(f.submitted.isEmpty());

        QTest::mouseClick(f.dialog->passwordInput(), Qt::LeftButton);
        QTest::keyClicks(f.dialog->passwordInput(), QStringLiteral(" pass 1 "));
        QVERIFY(f.dialog->canSubmit());
        QTest::mouseClick(f.button(), Qt::LeftButton);
        QCOMPARE(f.submitted, (QList<LoginSubmission>{{QStringLiteral("ann@acme.io"), QStringLiteral(" pass 1 ")}}));
    }

    void enterMovesOnThenSubmits()
    {
        DialogFixture f;
        QTest::keyClicks(f.dialog->emailInput(), QStringLiteral("not-an-address"));
        QTest::keyClick(f.dialog->emailInput(), Qt::Key_Return);
        // Return leaves the e-mail input even though the address is not valid; validity is decided
        // when submitting.
        QVERIFY(f.dialog->passwordInput()->hasFocus());
        QTest::keyClicks(f.dialog->passwordInput(), QStringLiteral("secret1"));
        // Key_Enter is the keypad's key, distinct from Key_Return; both have to work.
        QTest::keyClick(f.dialog->passwordInput(), Qt::Key_Enter);
        QVERIFY(f.submitted.isEmpty());

        // Only the address changes, and the same key press now submits: the check is made on the
        // current texts at each press.
        f.dialog->emailInput()->setText(QStringLiteral("ann@acme.io"));
        QTest::keyClick(f.dialog->passwordInput(), Qt::Key_Enter);
        QCOMPARE(f.submitted.size(), 1);
        // While a login runs there is no submit action.
        f.dialog->setSubmitAction(std::nullopt);
        QTest::keyClick(f.dialog->passwordInput(), Qt::Key_Return);
        QCOMPARE(f.submitted.size(), 1);
    }

    void emailErrorAfterLeavingTheInput()
    {
        DialogFixture f;
        f.dialog->passwordInput()->setFocus();
        QTRY_VERIFY(f.dialog->passwordInput()->hasFocus());
        // Leaving an e-mail input that is still empty is not an error.
        QCOMPARE(f.dialog->emailError(), std::nullopt);
        f.dialog->emailInput()->setFocus();
        QTest::keyClicks(f.dialog->emailInput(), QStringLiteral("ann@acme"));
        // Still no error while the user is typing; it appears when the focus leaves the input.
        QCOMPARE(f.dialog->emailError(), std::nullopt);
        f.dialog->passwordInput()->setFocus();
        QTRY_COMPARE(f.dialog->emailError(), std::optional<QString>("Invalid email address"));
        QVERIFY(f.label("emailError")->isVisible());
        QVERIFY(f.dialog->emailPillInError());
        f.dialog->emailInput()->setFocus();
        QTest::keyClicks(f.dialog->emailInput(), QStringLiteral(".io"));
        // The error goes as soon as the text is valid, without waiting for the input to lose focus
        // again.
        QCOMPARE(f.dialog->emailError(), std::nullopt);
        QVERIFY(!f.label("emailError")->isVisible());
    }

    // Each typed character stays readable for a second; deleting hides it at once.
    void passwordRevealsTheLastCharacter()
    {
        DialogFixture f;
        f.dialog->passwordInput()->setFocus();
        QCOMPARE(f.dialog->displayedPassword(), QString());
        QTest::keyClicks(f.dialog->passwordInput(), QStringLiteral("a"));
        QCOMPARE(f.dialog->displayedPassword(), QStringLiteral("a"));
        f.clock.advance(600);
        QTest::keyClicks(f.dialog->passwordInput(), QStringLiteral("b"));
        // Typing b hides a at once, after only 600 ms, so at most one character is readable.
        QCOMPARE(f.dialog->displayedPassword(), QStringLiteral("\u2022b"));
        f.clock.advance(600);
        // 1200 ms since a, but only 600 ms since b: the second is counted from the last character
        // typed.
        QCOMPARE(f.dialog->displayedPassword(), QStringLiteral("\u2022b"));
        f.clock.advance(400);
        QCOMPARE(f.dialog->displayedPassword(), QStringLiteral("\u2022\u2022"));
        QTest::keyClicks(f.dialog->passwordInput(), QStringLiteral("c"));
        QTest::keyClick(f.dialog->passwordInput(), Qt::Key_Backspace);
        // Deleting c leaves two dots; the b before it is not shown again.
        QCOMPARE(f.dialog->displayedPassword(), QStringLiteral("\u2022\u2022"));

        auto* eye = f.dialog->findChild<QWidget*>(QStringLiteral("passwordEyeToggle"));
        QVERIFY(eye->isVisible());
        QCOMPARE(eye->accessibleName(), QStringLiteral("Show password"));
        QTest::mouseClick(eye, Qt::LeftButton);
        // With the eye on, the real text is shown, whatever the one-second reveal says.
        QCOMPARE(f.dialog->displayedPassword(), QStringLiteral("ab"));
        QCOMPARE(eye->accessibleName(), QStringLiteral("Hide password"));
        f.dialog->passwordInput()->clear();
        QVERIFY(!eye->isVisible());
    }

    // The input's caret sits right after the dots drawn over it, however long
    // the password (it once ran ahead by the difference of the two glyph widths).
    void theCaretFollowsTheDots_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("short") << QStringLiteral("abc");
        QTest::newRow("typical") << QStringLiteral("FerrolynDemo!2026");
        QTest::newRow("long") << QStringLiteral("correct-horse-battery-staple-42");
    }
    void theCaretFollowsTheDots()
    {
        QFETCH(QString, password);
        DialogFixture f;
        QLineEdit* input = f.dialog->passwordInput();
        input->setFocus();
        QTest::keyClicks(input, password);
        f.clock.advance(1000); // the last character is a dot again
        QCOMPARE(f.dialog->displayedPassword(), QString(password.size(), QChar(0x2022)));
        auto* overlay = f.dialog->findChild<QWidget*>(QStringLiteral("passwordOverlay"));
        QVERIFY(overlay);
        // The caret is measured in the input and the dots in the overlay, so their x positions can
        // only be compared if the two cover the same area.
        QCOMPARE(overlay->geometry(), input->geometry());
        const QImage drawn = overlay->grab().toImage();
        if (qEnvironmentVariableIsSet("FERROLYN_SHOT_DIR"))
            drawn.save(qEnvironmentVariable("FERROLYN_SHOT_DIR") + QStringLiteral("/password_%1.png").arg(password.size()));
        // Read before the text is cleared below, since clearing sends the caret back to the start.
        const QRect caret = input->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // The dots are what turns white once the password is typed.
        input->clear();
        // A second picture without dots is the baseline: a pixel that is white in both belongs to
        // something else and is not counted.
        const QImage empty = overlay->grab().toImage();
        const auto white = [](QRgb c) { return qAlpha(c) > 128 && qRed(c) >= 250 && qGreen(c) >= 250 && qBlue(c) >= 250; };
        // Ends as the rightmost column with a dot's pixel; it stays at -1 if nothing was drawn,
        // and the check after the loop catches that.
        int lastInk = -1;
        for (int x = 0; x < drawn.width(); ++x)
            for (int y = 0; y < drawn.height(); ++y)
                if (white(drawn.pixel(x, y)) && !white(empty.pixel(x, y)))
                    lastInk = std::max(lastInk, x);
        QVERIFY2(lastInk > 0, "the dots are drawn");
        // The grab is in device pixels and the caret in logical ones. At a ratio of 2, a last
        // column of 199 gives 199 / 2 + 1 = 100.
        const int dpr = int(overlay->devicePixelRatioF());
        QVERIFY2(std::abs(caret.x() - (lastInk / dpr + 1)) <= 4,
                 qPrintable(QStringLiteral("caret at %1, dots end at %2").arg(caret.x()).arg(lastInk / dpr + 1)));
    }

    void loginErrorMovesTheResetLink()
    {
        DialogFixture f;
        QLabel* reset = f.label("resetPasswordLink");
        const int top = reset->y();
        f.dialog->setErrorMessage(QStringLiteral("Incorrect username or password."));
        f.dialog->setCredentialError(true);
        QVERIFY(f.label("loginError")->isVisible());
        // The link gives way by 30 design units at the current scale, so the check holds at any
        // window size.
        QCOMPARE(reset->y() - top, scaledPx(30, UiScale::of(f.dialog)));
        QVERIFY(f.dialog->passwordPillInError());
        // An empty message is enough to hide the label and bring the link back; the credential
        // flag is left set here.
        f.dialog->setErrorMessage(QString());
        QVERIFY(!f.label("loginError")->isVisible());
        QCOMPARE(reset->y(), top);
    }

    // The scroll body must not fill its background over the view's dark page colour.
    // The card blurs its glow once and reuses it; after a scale change it shows
    // the glow of the new scale, as a card made at that scale does.
    void theCardGlowFollowsTheScale()
    {
        AppWindow window;
        auto* card = new AuthSurfaceCard(new QWidget, 560, 563, window.root);
        window.show();
        const double first = UiScale::of(card);
        const QImage atFirst = card->grab().toImage();
        // The first grab makes the blurred glow and the second reuses it, so equal pictures show
        // that reuse changes nothing.
        QCOMPARE(card->grab().toImage(), atFirst);

        window.window.resize(1920, 1080);
        window.root->setGeometry(window.window.rect());
        // Waits until the new size has reached the scale; a grab before that would still show the
        // old glow.
        QTRY_VERIFY(UiScale::of(card) != first);
        const QImage rescaled = card->grab().toImage();
        QVERIFY(rescaled.size() != atFirst.size());

        // A card that has never had another scale is the reference. If the first one kept its old
        // glow, the two pictures would differ.
        AppWindow other;
        other.window.resize(1920, 1080);
        other.root->setGeometry(other.window.rect());
        auto* fresh = new AuthSurfaceCard(new QWidget, 560, 563, other.root);
        other.show();
        QCOMPARE(UiScale::of(fresh), UiScale::of(card));
        QCOMPARE(fresh->grab().toImage(), rescaled);
    }

    // The card keeps only the part of its blurred glow inside it; drawn where
    // the card draws it, that part gives the whole image's pixels, at whole and
    // fractional scales alike.
    void theCardsGlowPartMatchesTheWholeGlow_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("card");
        QTest::newRow("1x") << 1.0 << QSize(560, 563);
        // The card is the 560 x 563 of the row above at this scale: 696.5 and 700.2, rounded to
        // whole pixels.
        QTest::newRow("fractional") << 1.2437 << QSize(697, 700);
        QTest::newRow("small, card narrower than the glow") << 0.61 << QSize(200, 120);
    }
    void theCardsGlowPartMatchesTheWholeGlow()
    {
        QFETCH(double, scale);
        QFETCH(QSize, card);
        // The box ends exactly at the card's top edge, since -200 + 200 = 0, so what shows inside
        // the card is only the blur that spills over.
        const QRectF box(0, -200 * scale, 200 * scale, 200 * scale);
        const double sigma = 50 * scale;
        // Both ways of drawing get the same canvas, background and rounded clip, so a difference
        // can come only from the glow.
        const auto paint = [&](const std::function<void(QPainter&)>& draw) {
            QImage out(card, QImage::Format_ARGB32_Premultiplied);
            out.fill(QColor(0x19, 0x1A, 0x20));
            QPainter p(&out);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath clip;
            clip.addRoundedRect(QRectF(out.rect()), 20 * scale, 20 * scale);
            p.setClipPath(clip);
            draw(p);
            return out;
        };
        const QImage whole = authGlowImage(box.size(), sigma);
        // The part comes with the position at which it must be drawn; an error there would shift
        // the pixels and fail the comparison as well.
        const AuthGlowPart part = authGlowPartFrom(box, sigma, QPointF(0, 0));
        const QImage viaWhole = paint([&](QPainter& p) { drawAuthGlowImage(p, box, whole, sigma, 1.0); });
        const QImage viaPart = paint([&](QPainter& p) { p.drawImage(part.at, part.image); });
        QCOMPARE(viaPart, viaWhole);
        // Without this, two pictures that both lack the glow would count as a match.
        QVERIFY(viaWhole != paint([](QPainter&) {})); // the glow shows at all
        // The area times 4 must stay below the whole's area; qint64 keeps these products from
        // overflowing an int.
        QVERIFY2(qint64(part.image.width()) * part.image.height() * 4 < qint64(whole.width()) * whole.height(),
                 "the part is under a quarter of the whole");
    }

    // Reads one pixel beside the dialog from a picture of the whole view. A background painted by
    // the scroll area would cover the page colour there.
    void pageColourShowsAroundTheDialog()
    {
        AppWindow app;
        ferrolyn::test::FakeClock clock;
        auto* view = new LoginView(QStringLiteral("Mardex"), std::nullopt, &clock, app.root);
        view->setGeometry(app.root->rect());
        app.show();
        auto* scroll = view->findChild<QWidget*>(QStringLiteral("loginScroll"));
        QVERIFY(scroll);
        const QRect dialog(view->dialog()->mapTo(view, QPoint(0, 0)), view->dialog()->size());
        // Halfway between the view's left edge and the dialog, at the height of the dialog's
        // middle.
        const QPoint beside(dialog.left() / 2, dialog.center().y());
        // The point has to lie over the scroll area, or its colour would say nothing about that
        // area's background.
        QVERIFY(scroll->geometry().contains(beside));
        const QImage shot = view->grab().toImage();
        const qreal dpr = shot.devicePixelRatio();
        // The picture is in device pixels, so the logical point is multiplied by the ratio before
        // it is looked up.
        QCOMPARE(shot.pixelColor(qRound(beside.x() * dpr), qRound(beside.y() * dpr)), QColor(0x0F, 0x0F, 0x14));
    }

    // The screen over the real login state: a refused login shows its message and the red pill.
    void screenShowsAFailedLogin()
    {
        ScreenFixture f;
        // Set before the screen exists, so the first login request already gets the refusal.
        f.loginReply = TestReply::json(Json{{"error", "invalid_credentials"}}, 401);
        AppWindow app;
        auto* screen = new LoginScreen(f.container, app.root);
        screen->setGeometry(app.root->rect());
        app.show();
        // First wait for the bootstrap to begin, then for idle: idle alone could be the state from
        // before it started, and typing would then run into it.
        QTRY_VERIFY(f.auth.bootstrapStarted());
        QTRY_COMPARE(f.auth.state().status, LoginAuthStatus::idle);
        QCOMPARE(f.loader.state(), 0);
        // The badge comes from the demo environment that the container's override supplies.
        QCOMPARE(screen->view()->header()->badgeText(), std::optional<QString>(QStringLiteral("Demo")));

        LoginDialog* dialog = screen->dialog();
        f.type(dialog, QStringLiteral("wrong-pass"));
        // Checked without waiting: the status and the loader count change with the key press
        // itself, before an answer is handled.
        QCOMPARE(f.auth.state().status, LoginAuthStatus::loading);
        QCOMPARE(f.loader.state(), 1);
        // A second Enter while the login runs starts nothing.
        QTest::keyClick(dialog->passwordInput(), Qt::Key_Return);

        QTRY_COMPARE(f.auth.state().status, LoginAuthStatus::failure);
        // One request in all, so the second Return did not reach the server.
        QCOMPARE(f.server.count(QStringLiteral("/functions/v1/auth/login")), 1);
        auto* error = dialog->findChild<QLabel*>(QStringLiteral("loginError"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Incorrect username or password."));
        QVERIFY(dialog->passwordPillInError());
        QCOMPARE(f.loader.state(), 0);
        // The password stays in the input after a refusal, so it can be corrected instead of typed
        // again.
        QCOMPARE(dialog->passwordInput()->text(), QStringLiteral("wrong-pass"));

        auto* reset = dialog->findChild<QLabel*>(QStringLiteral("resetPasswordLink"));
        QTest::mouseClick(reset, Qt::LeftButton);
        // The link goes through the navigator, which the fixture records; it is the only place
        // visited in the whole test.
        QCOMPARE(f.visited, QStringList{"/forgot-password"});
    }

    // After a success the overlay stays up until the router removes the screen, then drops once.
    void successKeepsTheOverlayUntilTheScreenGoes()
    {
        ScreenFixture f;
        // Queued before the screen is built, so the login starts without any typing.
        f.auth.queueAutoLogin(QStringLiteral("ann@acme.io"), QStringLiteral("queued-1"));
        {
            // The window lives in an inner block, so leaving the block destroys the screen while
            // the fixture and its loader remain. That plays the part of the router removing it.
            AppWindow app;
            auto* screen = new LoginScreen(f.container, app.root);
            screen->setGeometry(app.root->rect());
            app.show();
            QTRY_COMPARE(f.auth.state().status, LoginAuthStatus::success);
            QCOMPARE(f.server.count(QStringLiteral("/functions/v1/auth/login")), 1);
            // A queued login takes the place of the bootstrap, which is not started.
            QVERIFY(!f.auth.bootstrapStarted());
            QCOMPARE(f.auth.state().postLoginRoute, std::optional<QString>("/home"));
            QCOMPARE(f.loader.state(), 1);
            QVERIFY(screen->holdsLoader());
        }
        // Destroying the screen does not drop the count at once; it falls only when the event loop
        // runs, so the next check has to wait for it.
        QCOMPARE(f.loader.state(), 1);
        QTRY_COMPARE(f.loader.state(), 0);
        // The route after login is left in the state for others to read; the navigator is not
        // called.
        QVERIFY(f.visited.isEmpty());
    }
};

FERROLYN_TEST_MAIN(TestLoginDialog)
#include "tst_login_dialog.moc"
