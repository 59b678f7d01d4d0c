// The admin shell in the app's window tree: the column lists what the role
// may see, filters, collapses and keeps its state across pages, the chord
// reveals the hidden routes, a tile navigates; and the impersonation screen
// filters its table and starts on a click.
// FERROLYN_SHOT_DIR=<dir> writes screenshots at 1366 and 1920 wide.

#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_navigation.h"
#include "features/admin/users/impersonation.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "core/config/runtime_client.h"
#include "core/theme/app_tokens.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/admin/users/impersonate_screen.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "support/widget_clicks.h"

#include <QBitArray>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Stands in for the real login so that a test can put a user in place directly, with no sign-in
// request.
class ShellTestLogin : public LoginAuthNotifier {
public:
    using LoginAuthNotifier::LoginAuthNotifier;
    // Only the role differs between tests; it alone decides here what the navigation shows. The
    // state is set as a whole, already successful.
    void logIn(const QString& role)
    {
        LoginAuthState s;
        s.status = LoginAuthStatus::success;
        s.user = PostLoginUser::fromJson(Json{{"id", 1003},
                                              {"email_id", "admin@demo.ferrolyn.test"},
                                              {"type", "BUYER"},
                                              {"role", role.toStdString()},
                                              {"can_impersonate", true}});
        setState(s);
    }
};

// Makes the login provider build a ShellTestLogin, which is what allows the static_cast in the
// ShellRig constructor.
std::vector<ProviderOverride> shellOverrides()
{
    return {loginAuthProvider.overrideWith([](Ref& ref) { return std::make_shared<ShellTestLogin>(ref.container()); })};
}

// Holds one container for the whole test while open() replaces the shell, so state that outlives a
// page can be told from state kept in the widgets. The navigation callback captures `this`, so a
// rig must stay where it was built.
struct ShellRig {
    AppWindowTree tree;
    ProviderContainer container{shellOverrides()};
    QStringList navigations;
    AdminShell* shell = nullptr;

    explicit ShellRig(const QString& role, int width = 1366) : tree(width, 800)
    {
        // The login happens before any open(), so the first shell is already built for this role.
        static_cast<ShellTestLogin&>(container.read(loginAuthProvider)).logIn(role);
    }

    // Acts like going to another admin page: the old shell is destroyed and a new one is built for
    // the route. Tiles and fields fetched from the old shell are dangling afterwards and must be
    // fetched again.
    AdminShell* open(const QString& route)
    {
        delete shell;
        // The page keeps its layout from the first call, because a widget can have only one.
        // Deleting the old shell has already taken it out of that layout.
        auto* layout = tree.page->layout() ? tree.page->layout() : new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* body = new QLabel(QStringLiteral("page body"));
        shell = new AdminShell(container, route, body, [this](const QString& to) { navigations << to; });
        layout->addWidget(shell);
        // A widget added to the layout of a visible parent is shown only later, from the event
        // loop. Showing it here lets a test check visibility straight after open().
        shell->show();
        return shell;
    }

    // Gives the labels in the column's own order, so tests can compare whole lists and not just
    // membership.
    QStringList labels() const
    {
        QStringList out;
        for (AdminNavTile* tile : shell->navColumn()->tiles())
            out << tile->label();
        return out;
    }

    // Gives the first tile with exactly this label, or null when the role, the filter or a hidden
    // group keeps it out of the column.
    AdminNavTile* tile(const QString& label) const
    {
        for (AdminNavTile* t : shell->navColumn()->tiles())
            if (t->label() == label)
                return t;
        return nullptr;
    }

    // Does nothing without the variable. The folder has to exist already, since nothing here
    // creates it.
    void shoot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (dir.isEmpty())
            return;
        QCoreApplication::processEvents();
        tree.window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

// The rows of `image` inside `area` that hold ink (differ from the corner's
// background), as separate runs of consecutive rows.
int inkedRowRuns(const QImage& image, const QRect& area)
{
    // The top left pixel is taken as the background, so the picture must have no ink in that
    // corner.
    const QRgb background = image.pixel(0, 0);
    int runs = 0;
    bool inRun = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool inked = false;
        // The scan of a row stops at the first pixel that differs, since one is enough to call the
        // row inked.
        for (int x = area.left(); x <= area.right() && !inked; ++x)
            inked = image.pixel(x, y) != background;
        // Counts only the step from a blank row to an inked one. Rows of blank, ink, ink, blank,
        // ink give 2: one for the second row and one for the fifth.
        runs += inked && !inRun;
        inRun = inked;
    }
    return runs;
}

// Which pixels of `image` inside `area` differ from the corner's background.
QBitArray inkMask(const QImage& image, const QRect& area)
{
    const QRgb background = image.pixel(0, 0);
    // One bit for each pixel, row after row: in an area 33 wide, the pixel at x 2, y 1 is bit 35.
    // Two masks can be compared only when their areas have the same size.
    QBitArray mask(area.width() * area.height());
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            mask.setBit(y * area.width() + x, image.pixel(area.left() + x, area.top() + y) != background);
    return mask;
}

// sendEvent() delivers the key before it returns, so the caller can check the outcome on the next
// line. The event carries no native scan code, so the key value decides, as in the chordRule()
// rows with 0.
void pressChord(QWidget* target, Qt::KeyboardModifiers modifiers, bool autoRepeat = false)
{
    // No text: a refused chord must not type into the filter field and change the list.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Period, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &press);
}

} // namespace

class TestAdminShell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    // Checks both sides of the role filter: an entry an admin keeps, entries an admin loses, and
    // that the heading of a group disappears as well.
    void plainAdminSeesTheReducedNavigation()
    {
        ShellRig rig(QStringLiteral("admin"));
        rig.open(QStringLiteral("/admin/user/list"));
        QVERIFY(rig.tree.show());
        const QStringList labels = rig.labels();
        QVERIFY(labels.contains(QStringLiteral("List Users")));
        QVERIFY(!labels.contains(QStringLiteral("Cohorts")));
        QVERIFY(!labels.contains(QStringLiteral("Global Deposit")));
        QVERIFY(!rig.shell->navColumn()->headings().contains(QStringLiteral("DEPOSIT SETTING")));
        // The page's own tile is the selected one and does nothing when clicked.
        QVERIFY(rig.tile(QStringLiteral("List Users"))->selected());
        // The empty list must be checked before the next click, which does add a route.
        QTest::mouseClick(rig.tile(QStringLiteral("List Users")), Qt::LeftButton);
        QVERIFY(rig.navigations.isEmpty());
        QTest::mouseClick(rig.tile(QStringLiteral("Pending Users")), Qt::LeftButton);
        QCOMPARE(rig.navigations, QStringList{QStringLiteral("/admin/user/pending")});
        rig.shoot(QStringLiteral("admin-shell-plain-admin-1366"));
    }

    // Without tiles the column still has its filter field and its toggle, so an empty list does
    // not take the frame apart.
    void aUserWithoutAnAdminRoleGetsAnEmptyNavigation()
    {
        ShellRig rig(QStringLiteral("user"));
        rig.open(QStringLiteral("/admin/user/list"));
        QVERIFY(rig.tree.show());
        QVERIFY(rig.labels().isEmpty());
        QVERIFY(rig.shell->navColumn()->searchField()->isVisible());
        QVERIFY(rig.shell->navColumn()->toggleButton()->isVisible());
    }

    void filterAndCollapseSurviveTheNextPage_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }

    // open() deletes the first shell, so a filter or a collapsed state that is still there
    // afterwards cannot have been kept in its widgets.
    void filterAndCollapseSurviveTheNextPage()
    {
        QFETCH(int, width);
        ShellRig rig(QStringLiteral("super_admin"), width);
        rig.open(QStringLiteral("/admin/user/list"));
        QVERIFY(rig.tree.show());
        rig.shoot(QStringLiteral("admin-shell-super-admin-%1").arg(width));
        // This pointer is good only until the next open(); the later steps ask the new shell for
        // its field.
        QLineEdit* search = rig.shell->navColumn()->searchField();
        QTest::keyClicks(search, QStringLiteral("Users"));
        QCOMPARE(rig.labels(), (QStringList{"List Users", "Pending Users", "Spread Users"}));
        rig.shoot(QStringLiteral("admin-shell-filtered-%1").arg(width));

        // The next admin page builds a new shell with the same filter.
        rig.open(QStringLiteral("/admin/user/pending"));
        QCOMPARE(rig.shell->navColumn()->searchField()->text(), QStringLiteral("Users"));
        QCOMPARE(rig.labels(), (QStringList{"List Users", "Pending Users", "Spread Users"}));
        QVERIFY(rig.tile(QStringLiteral("Pending Users"))->selected());
        // Clearing the filter must bring back the full list of a super admin, which also shows
        // that the three labels came from the filter and not from the role.
        rig.shell->navColumn()->searchField()->clear();
        QVERIFY(rig.labels().size() > 20);

        // Measured while the column is open, to compare with the collapsed width and again with
        // the reopened one.
        const int expanded = rig.shell->navColumn()->width();
        QTest::mouseClick(rig.shell->navColumn()->toggleButton(), Qt::LeftButton);
        // The width may still be on its way after the click, so the check polls until it reaches
        // the target.
        QTRY_COMPARE(rig.shell->navColumn()->width(), rig.shell->navColumn()->targetWidth());
        // For a column 240 wide this means a collapsed width under 60.
        QVERIFY(rig.shell->navColumn()->width() < expanded / 4);
        QVERIFY(!rig.shell->navColumn()->list()->isVisible());
        rig.shoot(QStringLiteral("admin-shell-collapsed-%1").arg(width));
        rig.open(QStringLiteral("/admin/user/create"));
        // No polling here: a shell built while the column is collapsed must have the narrow width
        // from the start.
        QCOMPARE(rig.shell->navColumn()->width(), rig.shell->navColumn()->targetWidth());
        QVERIFY(!rig.shell->navColumn()->list()->isVisible());
        QTest::mouseClick(rig.shell->navColumn()->toggleButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.shell->navColumn()->width(), expanded);
    }

    // The column is 240 wide: a label longer than that wraps onto a second
    // line of a taller tile instead of ending in an ellipsis.
    void longLabelsWrapWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void longLabelsWrapWhole()
    {
        QFETCH(int, width);
        ShellRig rig(QStringLiteral("super_admin"), width);
        // The flag is put into a copy of the configuration, which is then set as a whole. This
        // comes before open() so that the shell is built with it.
        ClientConfig config = rig.container.read(clientConfigProvider).state();
        config.extras["external_api_enabled"] = true;
        rig.container.read(clientConfigProvider).set(config);
        rig.open(QStringLiteral("/admin/user/list"));
        QVERIFY(rig.tree.show());
        // Lets the pending layout work finish, because the tile heights and pictures below depend
        // on it.
        QCoreApplication::processEvents();
        AdminNavTile* shortTile = rig.tile(QStringLiteral("Orders"));
        AdminNavTile* longTile = rig.tile(QStringLiteral("External API Key-Endpoint Permissions"));
        QVERIFY(shortTile && longTile);
        // Cuts out the part from 30 to 90 percent of the tile's width, so for a tile 200 wide x
        // runs from 60 up to 180. Ink from the icon would otherwise join the lines of text into
        // one run.
        const auto labelArea = [](AdminNavTile* tile) {
            // Right of the icon, left of where a selected tile puts its dot.
            return QRect(tile->width() * 3 / 10, 0, tile->width() * 6 / 10, tile->height());
        };
        // Each line of text is one run of inked rows, with blank rows between lines, so counting
        // runs counts lines.
        QCOMPARE(inkedRowRuns(shortTile->grab().toImage(), labelArea(shortTile)), 1);
        QVERIFY(longTile->height() > shortTile->height());
        QCOMPARE(inkedRowRuns(longTile->grab().toImage(), labelArea(longTile)), 2);
        // Only for the screenshot: the tile may lie below the visible part of the list, while
        // grab() draws it wherever it is.
        rig.shell->navColumn()->list()->ensureWidgetVisible(longTile);
        rig.shoot(QStringLiteral("admin-shell-long-labels-%1").arg(width));
    }

    // No entry's icon is the font's box for a character it lacks (the look
    // of a glyph no installed font has, here U+0378).
    void everyIconDraws()
    {
        // Goes through every tile of the role that sees the most, with the optional and the hidden
        // entries switched on as well, so that no icon is left out because its group is not shown.
        ShellRig rig(QStringLiteral("super_admin"));
        ClientConfig config = rig.container.read(clientConfigProvider).state();
        config.extras["external_api_enabled"] = true;
        rig.container.read(clientConfigProvider).set(config);
        // Reveals the hidden routes through the provider, without the key chord, before the shell
        // is built.
        rig.container.read(adminHiddenRoutesRevealedProvider).toggle();
        rig.open(QStringLiteral("/admin/user/list"));
        QVERIFY(rig.tree.show());
        QCoreApplication::processEvents();
        QVERIFY(rig.tile(QStringLiteral("Custom Deposit")));
        const QColor muted = AppTokens::dark().textMuted;
        for (AdminNavTile* tile : rig.shell->navColumn()->tiles()) {
            // The picture compared against below is drawn in the muted colour of an unselected
            // tile, so the selected one is passed over.
            if (tile->selected())
                continue;
            const QImage image = tile->grab().toImage();
            const double f = UiScale::of(tile);
            // The icon's square sits 14 in (titled groups) or 6 in; the
            // label starts 10 after it.
            const QRectF iconBox(0, (tile->height() - 18 * f) / 2, 18 * f, 18 * f);
            // Covers the icon at either indent and stops short of the label: the icon ends at 14 +
            // 18 = 32 or 6 + 18 = 24, and the label starts at 42 or 34, so 33 lies between in both
            // cases.
            const QRect area = QRectF(0, iconBox.top(), 33 * f, iconBox.height()).toAlignedRect();
            // Draws the missing-character box as a tile would draw its icon and returns its mask.
            // Size, font, pen and position have to follow the tile's own painting: if they drift
            // apart the masks always differ and the test can no longer fail.
            const auto missingAt = [&](double indent) {
                QImage missing(image.size(), image.format());
                missing.fill(image.pixel(0, 0));
                QPainter p(&missing);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QPen(muted, std::max(1.0, 1.5 * f)));
                QFont font = tile->font();
                // Rounded to whole pixels and kept at 1 or more, since Qt refuses a pixel size of
                // zero. At a scale of 0.75, 10.5 becomes 11.
                font.setPixelSize(std::max(1, int(std::lround(14 * f))));
                p.setFont(font);
                p.drawText(iconBox.translated(indent * f, 0), Qt::AlignCenter, QString(QChar(0x0378)));
                p.end();
                return inkMask(missing, area);
            };
            const QBitArray icon = inkMask(image, area);
            // An icon that draws nothing would also differ from the box, so it has to be ruled out
            // separately.
            QVERIFY2(icon.count(true) > 0, qPrintable(tile->label()));
            // The test does not know which group a tile is in, so the icon must differ from the
            // box at both indents.
            QVERIFY2(icon != missingAt(14) && icon != missingAt(6), qPrintable(tile->label()));
        }
    }

    // Sends the chord to widgets inside the shell and reads the result from the group headings.
    void theChordRevealsTheHiddenRoutes()
    {
        ShellRig rig(QStringLiteral("super_admin"));
        rig.open(QStringLiteral("/admin/user/list"));
        QVERIFY(rig.tree.show());
        const auto hiddenShown = [&rig] { return rig.shell->navColumn()->headings().contains(QStringLiteral("HIDDEN ROUTES")); };
        QVERIFY(!hiddenShown());
        // Wherever the focus is: here in the filter field.
        QWidget* focus = rig.shell->navColumn()->searchField();
        // Two near misses, one with Alt added and one without Shift. If either were accepted, the
        // heading would appear; if both were, they would cancel out, which is why chordRule()
        // checks each by itself.
        pressChord(focus, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        pressChord(focus, Qt::ControlModifier);
        QVERIFY(!hiddenShown());
        pressChord(focus, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(hiddenShown());
        QVERIFY(rig.labels().contains(QStringLiteral("Update Security Token")));
        // Holding the keys does not toggle again.
        pressChord(focus, Qt::ControlModifier | Qt::ShiftModifier, true);
        QVERIFY(hiddenShown());
        // The same chord with Meta, sent to the page body: it works outside the column too, and a
        // second press hides the group again.
        pressChord(rig.shell->body(), Qt::MetaModifier | Qt::ShiftModifier);
        QVERIFY(!hiddenShown());
    }

    // A scan code of 0 means that no physical key is known, and the key value decides. A known one
    // wins over the character: 60 is accepted even with a colon, 59 is refused even with a period.
    void chordRule_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<uint>("scanCode");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("chord");
        const int cs = int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("ctrl shift period") << int(Qt::Key_Period) << 0u << cs << false << true;
        QTest::newRow("the layout gives '>' with shift") << int(Qt::Key_Greater) << 0u << cs << false << true;
        QTest::newRow("physical key on X11 whatever the character") << int(Qt::Key_Colon) << 60u << cs << false << true;
        QTest::newRow("another physical key") << int(Qt::Key_Period) << 59u << cs << false << false;
        QTest::newRow("meta shift") << int(Qt::Key_Period) << 0u << int(Qt::MetaModifier | Qt::ShiftModifier) << false << true;
        QTest::newRow("with alt") << int(Qt::Key_Period) << 0u << int(cs | Qt::AltModifier) << false << false;
        QTest::newRow("without shift") << int(Qt::Key_Period) << 0u << int(Qt::ControlModifier) << false << false;
        QTest::newRow("a repeat") << int(Qt::Key_Period) << 0u << cs << true << false;
    }

    // Calls the rule directly, without a widget. The modifiers travel through the table as a plain
    // int and are turned back into flags here.
    void chordRule()
    {
        QFETCH(int, key);
        QFETCH(uint, scanCode);
        QFETCH(int, modifiers);
        QFETCH(bool, repeat);
        QFETCH(bool, chord);
        QCOMPARE(isAdminHiddenRoutesChord(key, scanCode, Qt::KeyboardModifiers(modifiers), repeat), chord);
    }

    void iconsFallBackToTheEmptyCircle()
    {
        // These keys have no icon of their own, and the lookup answers with the empty circle
        // instead of failing.
        for (const char* key : {"email-verification-status", "external-api-key-endpoint-permissions", "create-tenant",
                                "update-security", "download-page-logs"})
            QCOMPARE(adminNavIconFor(QString::fromUtf8(key)), AdminNavIcon::emptyCircle);
        // Compares two lookups with each other, so the two keys must share an icon, whichever it
        // is.
        QCOMPARE(adminNavIconFor(QStringLiteral("cass-make-a-payment-status")), adminNavIconFor(QStringLiteral("bnpl-approve-reject")));
    }

    void placeholderShowsComingSoonAndSelectsNoTile()
    {
        ShellRig rig(QStringLiteral("super_admin"));
        // The rig's own open() is not used here: the function under test builds a complete shell
        // itself, so `rig.shell` stays null and the layout is made by hand.
        auto* layout = new QVBoxLayout(rig.tree.page);
        QWidget* screen = createAdminPlaceholderScreen(rig.container, QStringLiteral("/admin/pay/cass-transaction-map"),
                                                       QStringLiteral("CASS Transaction Map"), [](const QString&) {});
        layout->addWidget(screen);
        QVERIFY(rig.tree.show());
        auto* text = screen->findChild<QLabel*>(QStringLiteral("adminPlaceholderText"));
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral("CASS Transaction Map \u2014 coming soon"));
        // The function returns a plain QWidget, so the cast both checks that the page comes inside
        // the admin shell and gives access to its tiles.
        auto* shell = qobject_cast<AdminShell*>(screen);
        QVERIFY(shell);
        for (AdminNavTile* tile : shell->navColumn()->tiles())
            QVERIFY(!tile->selected());
    }

    void impersonateScreenFiltersAndStartsOnAClick_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }

    // Runs the screen against a made-up backend, from loading the list through filtering to
    // starting with a click.
    void impersonateScreenFiltersAndStartsOnAClick()
    {
        QFETCH(int, width);
        AppWindowTree tree(width, 800);
        // The backend lambdas hold references to this list and to `users`, so both are declared
        // before the container and outlive it.
        std::vector<std::int64_t> started;
        std::vector<ImpersonableUser> users = {
            {1001, "Dana", "Buyer", "buyer@demo.ferrolyn.test", "BUYER", {}},
            {1002, "Sam", "Seller", "seller@demo.ferrolyn.test", "SELLER", {}},
            {1004, "Sky", "Settings", "settings@demo.ferrolyn.test", "BUYER", {}},
        };
        ProviderContainer container({impersonationBackendProvider.overrideWith([&](Ref&) {
            auto b = std::make_shared<ImpersonationBackend>();
            // A coroutine lambda reads its captures from the lambda object, which therefore has to
            // live until the task ends; here the backend holds it.
            b->listUsers = [&users]() -> QCoro::Task<std::vector<ImpersonableUser>> { co_return users; };
            // Notes the id and then refuses, so the test sees who was asked for without a session
            // really changing hands.
            b->start = [&started](std::int64_t id) -> QCoro::Task<ImpersonationStartOutcome> {
                started.push_back(id);
                co_return ImpersonationStartError{QStringLiteral("refused for the test")};
            };
            b->exit = []() -> QCoro::Task<void> { co_return; };
            return b;
        }),
                                     impersonationSessionProvider.overrideWith([](Ref&) {
                                         // Gives the screen a signed-in admin, 1003, who is not
                                         // one of the three listed users. The loader calls do
                                         // nothing.
                                         auto s = std::make_shared<ImpersonationSession>();
                                         s->currentUserId = [] { return std::optional<std::int64_t>(1003); };
                                         s->currentRefreshToken = [] { return std::optional<QString>("admin-refresh"); };
                                         s->showLoader = [] {};
                                         s->hideLoader = [] {};
                                         return s;
                                     })});
        auto* column = new QVBoxLayout(tree.page);
        column->setContentsMargins(0, 0, 0, 0);
        auto* layout = new LockedDesktopLayout(tree.page);
        column->addWidget(layout);
        auto* screen = new ImpersonateScreen(container, nullptr);
        layout->setContent(screen);
        QVERIFY(tree.show());
        // The list comes from a task, so the rows may arrive only after the event loop has run.
        QTRY_COMPARE(screen->model()->rowCount(), 3);
        QCOMPARE(screen->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Email"));
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!dir.isEmpty())
            tree.window.grab().save(dir + QStringLiteral("/impersonate-screen-%1.png").arg(width));
        // No text of any user contains "SELL" with blanks around it, so the one match shows that
        // the filter drops the outer spaces. The seller, 1002, is the only one left.
        QTest::keyClicks(screen->searchField(), QStringLiteral(" SELL "));
        QCOMPARE(screen->model()->rowCount(), 1);
        QCOMPARE(screen->model()->users().front().id, 1002);
        // A click on any cell of the row starts with that row's user.
        QTableView* table = screen->table();
        // visualRect() answers in viewport coordinates, so the click has to go to the viewport as
        // well. Row 0 is counted in the filtered model: unfiltered it would be user 1001.
        const QRect cell = table->visualRect(screen->model()->index(0, 2));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        // Compares the whole list, so a click that started twice or with another id would fail
        // too.
        QTRY_COMPARE(started, std::vector<std::int64_t>{1002});
    }

    // The backend's `start` and `exit` are left unset, since nothing is clicked here.
    void impersonateScreenShowsAListFailure()
    {
        AppWindowTree tree;
        ProviderContainer container({impersonationBackendProvider.overrideWith([](Ref&) {
            auto b = std::make_shared<ImpersonationBackend>();
            b->listUsers = []() -> QCoro::Task<std::vector<ImpersonableUser>> {
                // The co_return after the throw is never reached, but it makes the lambda a
                // coroutine. The exception is then kept in the task and comes out where the screen
                // awaits it, instead of at the call.
                throw std::runtime_error("the list could not be loaded");
                co_return {};
            };
            return b;
        })});
        auto* column = new QVBoxLayout(tree.page);
        auto* layout = new LockedDesktopLayout(tree.page);
        column->addWidget(layout);
        auto* screen = new ImpersonateScreen(container, nullptr);
        layout->setContent(screen);
        QVERIFY(tree.show());
        // Looks for part of the exception's own text, so a general failure message without the
        // reason would not pass.
        QTRY_VERIFY(screen->messageText().contains(QStringLiteral("could not be loaded")));
    }
};

FERROLYN_TEST_MAIN(TestAdminShell)
#include "tst_admin_shell.moc"
