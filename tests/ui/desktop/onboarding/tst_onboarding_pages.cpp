// The sign-up pages in the app's widget tree: the details form and its
// company completion over many companies, the terms card's reading order,
// and the pages as a person sees them (screenshots with FERROLYN_SHOT_DIR).

#include "core/config/runtime_client.h"
#include "core/network/network_providers.h"
#include "features/onboarding/onboarding_form.h"
#include "features/onboarding/tnc_service.h"
#include "ui/desktop/onboarding/company_autocomplete_field.h"
#include "ui/desktop/onboarding/create_password_block.h"
#include "ui/desktop/onboarding/how_did_you_hear_dialog.h"
#include "ui/desktop/onboarding/onboarding_details_screen.h"
#include "ui/desktop/onboarding/onboarding_widgets.h"
#include "ui/desktop/onboarding/terms_document_card.h"
#include "ui/desktop/onboarding/terms_screens.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/primitives/segmented_choice.h"
#include "ui/app_window_tree.h"

#include "support/loopback_api_client.h"
#include "support/widget_clicks.h"

#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTextEdit>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Forty clauses make the document taller than its view; the reading test needs a scroll range to
// work with.
QString termsHtml()
{
    QString html = QStringLiteral("<html><body><h1 class=\"tncmaintitle\">Buyer Terms and Conditions</h1>");
    for (int i = 1; i <= 40; ++i)
        html += QStringLiteral("<p class=\"tncnormaltext\">Clause %1: deliveries are scheduled within the receiving "
                               "hours of the ship-to location.</p>")
                    .arg(i);
    return html + QStringLiteral("</body></html>");
}

// The stems repeat every 8 names while the number keeps counting, so "Acme" gets 0, 8, 16 and
// "Atlas" gets 1, 9, 17. A count of 20000 gives 2500 names per stem.
QStringList companies(int count)
{
    QStringList names;
    const char* const stems[] = {"Acme", "Atlas", "Bolt", "Crescent", "Delta", "Eagle", "Forge", "Granite"};
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("%1 Steel %2").arg(QLatin1String(stems[i % 8])).arg(i);
    return names;
}

// Serves the pages from a loopback server and collects the places they navigate to. Member order
// matters: the container's client is built on server and network, so these are declared first and
// destroyed after it.
struct PagesRig {
    AppNetworkState network;
    // Read when a request arrives, so a test may change it after creating the rig, as long as the
    // screen has not asked yet.
    int companyCount = 40;
    // The handler names server itself to build the document's address. That works because the body
    // runs on a request, after the member has been constructed.
    LoopbackHttpServer server{[this](const RecordedRequest& r) {
        if (r.path == QLatin1String("/user/company")) {
            Json list = Json::array();
            int id = 1;
            for (const QString& name : companies(companyCount))
                list.push_back(Json{{"id", id++}, {"company_name", name}});
            return TestReply::json(list);
        }
        // Holds a buyer entry alone, so a seller finds no terms; one test relies on that. The
        // document address leads back to this same server.
        if (r.path == QLatin1String("/reference-data/terms-conditions"))
            return TestReply::json(Json::array({Json{{"id", 1},
                                                     {"terms_conditions_version", "3b"},
                                                     {"type", "BUYER"},
                                                     {"document_url", toStd(server.baseUrl() + "/buyer.html")},
                                                     {"tnc_pdf_url", ""}}}));
        if (r.path == QLatin1String("/buyer.html"))
            return TestReply(200, termsHtml().toUtf8(), "text/html; charset=utf-8");
        // Other requests get an empty object, so a page that asks for more still receives a valid
        // answer.
        return TestReply::json(Json::object());
    }};
    // Swaps in a client that talks to the loopback server, and a fixed configuration, before a
    // provider is first read.
    ProviderContainer container{{
        apiClientProvider.overrideWith(
            [this](Ref&) { return std::make_shared<ApiClient>(ferrolyn::test::apiClientOn(server, network)); }),
        clientConfigProvider.overrideWith([](Ref&) {
            ClientConfig config;
            config.id = QStringLiteral("ferrolyn");
            config.name = QStringLiteral("Ferrolyn");
            return std::make_shared<ValueNotifier<ClientConfig>>(config);
        }),
    }};
    QStringList visited;
    // Records the location and drops the extra data, so tests see where a page wants to go but not
    // what it passes along.
    OnboardingGo go = [this](const QString& location, const RouteExtra&) { visited << location; };
};

// Does nothing unless FERROLYN_SHOT_DIR is set, so tests can call it freely. The short wait gives
// the page time to settle before it is grabbed.
void shoot(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QTest::qWait(100);
    window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Activates the window, focuses the editor and types. Nothing is cleared first, so the keys add to
// text that is already there.
void typeInto(QWidget* editor, const QString& text)
{
    QWidget* window = editor->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // Offscreen windows may never report active; the focus is set either way.
    (void)QTest::qWaitForWindowActive(window);
    editor->setFocus();
    QTest::keyClicks(editor, text);
}

} // namespace

class TestOnboardingPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void detailsFormStartsCleanAndMarksMissingFields()
    {
        PagesRig rig;
        OnboardingFormNotifier& form = rig.container.read(onboardingFormProvider);
        // Plants a value before the screen exists, standing for a form left half filled.
        form.updateField([](const OnboardingFormData& d) { return d.with(QStringLiteral("firstName"), "Left over"); });
        AppWindowTree tree(1366, 900);
        QWidget* screen = createOnboardingDetailsScreen(rig.container, std::nullopt, rig.go);
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        QVERIFY(tree.show());
        auto* view = screen->findChild<OnboardingDetailsView*>();
        QVERIFY(view);
        // The earlier visit's values are cleared after the first frame.
        QTRY_COMPARE(view->controller(QStringLiteral("firstName"))->text(), QString());
        QCOMPARE(form.state().data, OnboardingFormData{});

        // Letters and a sixth digit never reach the ZIP code.
        QLineEdit* zip = view->input(QStringLiteral("zipCode"))->editor();
        // Six digits are mixed with letters: 4, 6, 2, 0, 4 are kept, the letters are dropped and
        // the 9 comes too late.
        typeInto(zip, QStringLiteral("4a62b04x9"));
        QCOMPARE(form.state().data.zipCode, QStringLiteral("46204"));

        // Segment 1 is the second one, SELLER. Its rectangle is in the control's own coordinates
        // and has to be mapped to the window.
        clickAt(&tree.window, view->userTypeControl()->mapTo(&tree.window,
                                                             view->userTypeControl()->segmentRect(1).center()));
        QCOMPARE(form.state().data.userType, QStringLiteral("SELLER"));
        // The button is active although fields are missing; pressing it marks them instead of
        // moving on.
        QVERIFY(view->nextButton()->isActive());
        clickAt(&tree.window, view->nextButton()->mapTo(&tree.window, view->nextButton()->rect().center()));
        QTRY_VERIFY(form.state().errors.companyName.has_value());
        QVERIFY(view->companyField()->input()->hasError());
        QVERIFY(view->input(QStringLiteral("firstName"))->hasError());
        // The ZIP code was filled in above, so it stays unmarked while the empty fields are
        // flagged.
        QVERIFY(!view->input(QStringLiteral("zipCode"))->hasError());
        QVERIFY(rig.visited.isEmpty());
        // Typing in a field takes its mark away.
        typeInto(view->input(QStringLiteral("firstName"))->editor(), QStringLiteral("A"));
        QVERIFY(!view->input(QStringLiteral("firstName"))->hasError());

        // The login link clears the form first.
        clickAt(&tree.window, view->loginLink()->mapTo(&tree.window, view->loginLink()->rect().center()));
        QCOMPARE(rig.visited, QStringList{QStringLiteral("/login")});
        QCOMPARE(form.state().data, OnboardingFormData{});
    }

    // Only the rows in sight exist, however many companies match.
    void companyListBuildsOnlyVisibleRowsAndPicksByKeyboard()
    {
        PagesRig rig;
        // Set before the screen is created, since the server reads it when the companies are
        // requested.
        rig.companyCount = 20000;
        AppWindowTree tree(1366, 900);
        QWidget* screen = createOnboardingDetailsScreen(rig.container, std::nullopt, rig.go);
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        QVERIFY(tree.show());
        auto* view = screen->findChild<OnboardingDetailsView*>();
        CompanyAutocompleteField* field = view->companyField();
        // The whole list has to be in the index before typing starts, or the match counts below
        // would vary.
        QTRY_COMPARE(field->state().index().size(), 20000);
        // Baseline for the check below: showing 5000 matches may add fewer than 5 widgets.
        const int widgetsBefore = int(tree.window.findChildren<QWidget*>().size());
        QLineEdit* editor = field->input()->editor();
        typeInto(editor, QStringLiteral("a"));
        QVERIFY(field->listShown());
        // Matching goes by the beginning of the name and ignores case: "Delta" and "Eagle" contain
        // an a but add no rows.
        QCOMPARE(field->listView()->model()->rowCount(), 2500 + 2500); // "Acme" and "Atlas"
        // The list takes up room inside the field itself, so the field grows by more than 100
        // scaled px while it is shown.
        QVERIFY(field->height() > field->input()->height() + 100 * tree.scale->factor());
        QVERIFY(int(tree.window.findChildren<QWidget*>().size()) - widgetsBefore < 5);

        QTest::keyClicks(editor, QStringLiteral("tl"));
        // The editor now holds "atl". The first match is "Atlas Steel 1", and the ghost text is
        // what remains of it after those three letters.
        QCOMPARE(field->ghostText(), QStringLiteral("as Steel 1"));
        QTest::keyClick(editor, Qt::Key_Down);
        QTest::keyClick(editor, Qt::Key_Down);
        // The first Down selects the first match, the second Down the next one. With stems
        // repeating every 8 names that is number 9, and Return takes it.
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(editor->text(), QStringLiteral("Atlas Steel 9"));
        QCOMPARE(rig.container.read(onboardingFormProvider).state().data.companyName, QStringLiteral("Atlas Steel 9"));
        QVERIFY(!field->listShown());
        QVERIFY(editor->hasFocus());
        // Escape closes the list and leaves the field.
        QTest::keyClick(editor, Qt::Key_Backspace);
        // Deleting the final 9 is an edit, and it opens the list again after the pick had closed
        // it.
        QVERIFY(field->listShown());
        shoot(&tree.window, QStringLiteral("details-company-list-1366"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(!field->listShown());
        QVERIFY(!editor->hasFocus());
    }

    void passwordRulesFollowTheTyping()
    {
        PagesRig rig;
        AppWindowTree tree(1366, 900);
        QWidget* screen = createOnboardingDetailsScreen(rig.container, std::nullopt, rig.go);
        auto* layout = new QVBoxLayout(tree.page);
        layout->addWidget(screen);
        QVERIFY(tree.show());
        auto* view = screen->findChild<OnboardingDetailsView*>();
        CreatePasswordBlock* block = view->passwordBlock();
        QLineEdit* pw = block->passwordBand()->editor();
        typeInto(pw, QStringLiteral("steelwork"));
        QVERIFY(block->active());
        auto rules = block->rules();
        // Nine lower-case letters meet the first rule and neither of the others.
        QVERIFY(rules[0].second && !rules[1].second && !rules[2].second);
        QTest::keyClicks(pw, QStringLiteral("S1"));
        // rules() is fetched again because the earlier result is a copy from before the last two
        // keys.
        rules = block->rules();
        QVERIFY(rules[1].second && rules[2].second);
        QTest::keyClick(pw, Qt::Key_Return);
        QLineEdit* confirm = block->confirmBand()->editor();
        // Return in the password moves on to the confirmation, so the keys below are sent without
        // setting the focus by hand.
        QVERIFY(confirm->hasFocus());
        QTest::keyClicks(confirm, QStringLiteral("steelx"));
        // The password's dots compare against the confirmation while it is typed in.
        const std::vector<QColor> dots = block->passwordBand()->dotColors();
        // The password is "steelworkS1" and the confirmation "steelx". Positions 0 to 4 agree and
        // are green, position 5 has w against x and is red, and position 8 has no counterpart yet
        // and stays half transparent.
        QCOMPARE(dots[0], QColor::fromRgba(0xFF32FF6C));
        QCOMPARE(dots[5], QColor::fromRgba(0xFFFF4D4F));
        QCOMPARE(dots[8].alpha(), 0x80);
        // The form takes the confirmation as typed, even while it differs from the password.
        QCOMPARE(rig.container.read(onboardingFormProvider).state().data.confirmPassword, QStringLiteral("steelx"));
        QTest::keyClick(confirm, Qt::Key_Return);
        QVERIFY(!block->active());
    }

    // Walks the acknowledgement through its states: locked, unlocked by scrolling, ticked,
    // unticked. The next button follows the tick, not the scrolling.
    void termsMustBeReadToTheEndBeforeTheBoxTicks()
    {
        PagesRig rig;
        OnboardingFormData form;
        form.userType = QStringLiteral("BUYER");
        AppWindowTree tree(1366, 900);
        QWidget* screen = createOnboardingTncScreen(rig.container, form, rig.go);
        auto* layout = new QVBoxLayout(tree.page);
        layout->addWidget(screen);
        QVERIFY(tree.show());
        auto* view = screen->findChild<OnboardingTncView*>();
        TermsDocumentCard* card = view->card();
        QTRY_COMPARE(card->mode(), TermsDocumentCard::Mode::loaded);
        // The server sends the version as "3b"; the heading shows it in capitals.
        QCOMPARE(card->headingLabel()->text(), QStringLiteral("Ferrolyn Marketplace Terms of Use (3B)"));
        QScrollBar* bar = card->documentView()->verticalScrollBar();
        // The scroll range may still be growing after the load, so the test waits for one large
        // enough for the positions below.
        QTRY_VERIFY(bar->maximum() > 50);
        QVERIFY(!view->ackRow()->rowEnabled());
        clickAt(&tree.window, view->ackRow()->mapTo(&tree.window, QPoint(5, 5)));
        // The row is still locked, so the click leaves the box unticked.
        QVERIFY(!view->ackRow()->accepted());
        // The end counts as reached within 10 px. With a maximum of 800, position 789 keeps the
        // row locked and 790 unlocks it.
        bar->setValue(bar->maximum() - 11);
        QVERIFY(!view->ackRow()->rowEnabled());
        QVERIFY(card->progress() > 0.5 && card->progress() < 1);
        bar->setValue(bar->maximum() - 10);
        QVERIFY(view->ackRow()->rowEnabled());
        bar->setValue(0); // reading back up keeps it enabled
        QVERIFY(view->ackRow()->rowEnabled());
        // Having read to the end is not consent; the button waits for the tick.
        QVERIFY(!view->nextButton()->isActive());
        clickAt(&tree.window, view->ackRow()->mapTo(&tree.window, QPoint(5, 5)));
        QVERIFY(view->ackRow()->accepted());
        QVERIFY(view->nextButton()->isActive());
        clickAt(&tree.window, view->ackRow()->mapTo(&tree.window, QPoint(5, 5)));
        QVERIFY(!view->nextButton()->isActive());
        // The copied text starts with the card's heading, then an empty line, then the document's
        // own title.
        QVERIFY(card->copiedText().startsWith(QStringLiteral("Ferrolyn Marketplace Terms of Use (3B)\n\nBuyer Terms")));
        // Back hands the form to the details page.
        clickAt(&tree.window, view->backButton()->mapTo(&tree.window, view->backButton()->rect().center()));
        QCOMPARE(rig.visited, QStringList{QStringLiteral("/onboarding-details")});
    }

    void missingTermsShowTheErrorWithRetry()
    {
        PagesRig rig;
        OnboardingFormData form;
        form.userType = QStringLiteral("SELLER"); // the list has no seller entry
        AppWindowTree tree(1366, 900);
        QWidget* screen = createOnboardingTncScreen(rig.container, form, rig.go);
        auto* layout = new QVBoxLayout(tree.page);
        layout->addWidget(screen);
        QVERIFY(tree.show());
        auto* view = screen->findChild<OnboardingTncView*>();
        QTRY_COMPARE(view->card()->mode(), TermsDocumentCard::Mode::failed);
        QVERIFY(view->card()->retryButton()->isVisible());
        QVERIFY(!view->nextButton()->isActive());
        // The card already shows the failure, so its mode cannot prove that the retry did
        // anything; a higher request count can.
        const int before = int(rig.server.requests().size());
        clickAt(&tree.window, view->card()->retryButton()->mapTo(&tree.window,
                                                                 view->card()->retryButton()->rect().center()));
        QTRY_VERIFY(int(rig.server.requests().size()) > before);
        // The server's answer has not changed, so the retry has to end in the same failure and not
        // hang in loading.
        QTRY_COMPARE(view->loader()->state().status, TncLoadStatus::failed);
        QCOMPARE(view->card()->mode(), TermsDocumentCard::Mode::failed);
    }

    // Submit depends on two things: a chosen row and, for "other", text that is more than spaces.
    void surveySubmitNeedsAChoiceAndOtherText()
    {
        AppWindowTree tree(1366, 900);
        QStringList sent;
        auto* dialog = new HowDidYouHearSurveyDialog(
            {{QStringLiteral("linkedin"), QStringLiteral("LinkedIn")}, {QStringLiteral("other"), QStringLiteral("Other")}},
            [&sent](const QString& value) { sent << value; }, tree.page);
        QVERIFY(tree.show());
        // Taps near the left end of a row, mapped from the row's coordinates to the window's.
        auto tap = [&](int row) { clickAt(&tree.window, dialog->row(row)->mapTo(&tree.window, QPoint(4, 10))); };
        QVERIFY(!dialog->submitButton()->isActive());
        tap(0);
        QVERIFY(dialog->submitButton()->isActive());
        tap(0); // the chosen row again clears the choice
        QVERIFY(!dialog->selected());
        QVERIFY(!dialog->submitButton()->isActive());
        tap(1);
        // The text field shows once the "other" row is chosen.
        QVERIFY(dialog->otherField()->isVisible());
        QTest::keyClicks(dialog->otherField(), QStringLiteral("   "));
        QVERIFY(!dialog->submitButton()->isActive());
        QTest::keyClicks(dialog->otherField(), QStringLiteral("a podcast "));
        QVERIFY(dialog->submitButton()->isActive());
        clickAt(&tree.window, dialog->submitButton()->mapTo(&tree.window, dialog->submitButton()->rect().center()));
        // The field holds three spaces, "a podcast" and a trailing space. The value sent is the
        // option's id, not its label, then " - " and the trimmed text.
        QCOMPARE(sent, QStringList{QStringLiteral("other - a podcast")});
        QVERIFY(!dialog->submitButton()->isActive()); // submitted once
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("1366") << 1366;
        QTest::addRow("1920") << 1920;
    }
    void screenshots()
    {
        QFETCH(int, width);
        // Skips rather than passes, so a run without pictures can be seen in the report.
        if (qEnvironmentVariable("FERROLYN_SHOT_DIR").isEmpty())
            QSKIP("set FERROLYN_SHOT_DIR to write the page pictures");
        const int height = width == 1366 ? 768 : 1080;
        for (const char* page : {"details", "terms", "thank-you"}) {
            // Each page gets its own rig and window, so form values and loaded terms do not carry
            // over to the next picture.
            PagesRig rig;
            AppWindowTree tree(width, height);
            OnboardingFormData form;
            form.userType = QStringLiteral("BUYER");
            // Wrapped in QByteArray so that the text is compared; two plain C strings would be
            // compared by address.
            QWidget* screen = QByteArray(page) == "details" ? createOnboardingDetailsScreen(rig.container, std::nullopt, rig.go)
                              : QByteArray(page) == "terms" ? createOnboardingTncScreen(rig.container, form, rig.go)
                                                            : createOnboardingThankYouScreen(rig.container, rig.go);
            auto* layout = new QVBoxLayout(tree.page);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(screen);
            QVERIFY(tree.show());
            // Finds a view on the terms page alone. The picture has to wait for the document, or
            // it would show the loading state.
            if (auto* tnc = screen->findChild<OnboardingTncView*>())
                QTRY_COMPARE(tnc->card()->mode(), TermsDocumentCard::Mode::loaded);
            shoot(&tree.window, QStringLiteral("%1-%2").arg(QLatin1String(page)).arg(width));
        }
    }
};

FERROLYN_TEST_MAIN(TestOnboardingPages)
#include "tst_onboarding_pages.moc"
