// The header's search box: built when the header first shows its full form,
// it then stands, shows and takes Tab as if it had been built with the rest,
// whether the header was already on screen or not.

#include "ui/desktop/chrome/app_header.h"
#include "ui/desktop/chrome/global_search_widgets.h"
#include "ui/responsive/ui_scale.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace ferrolyn;

class TstHeaderSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theSearchPartsComeWithTheFullForm_data()
    {
        QTest::addColumn<bool>("fullBeforeShow");
        QTest::newRow("full before the header shows") << true;
        QTest::newRow("full once the header is on screen") << false;
    }
    void theSearchPartsComeWithTheFullForm()
    {
        QFETCH(bool, fullBeforeShow);
        QWidget window;
        window.resize(1400, 88);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* root = new QWidget(&window);
        new UiScale(root);
        layout->addWidget(root);
        auto* rootLayout = new QVBoxLayout(root);
        rootLayout->setContentsMargins(0, 0, 0, 0);
        auto* header = new AppHeader(root);
        rootLayout->addWidget(header);
        // A widget after the header in the window: a late-built field must not fall in behind it for Tab.
        auto* after = new QLineEdit(root);
        rootLayout->addWidget(after);

        AppHeaderInputs full;
        full.showControls = true;
        full.searchText = QStringLiteral("beam");
        full.onInviteTeam = [] {};
        if (fullBeforeShow)
            header->setInputs(full);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The short form shows no search box and has built none.
        QCOMPARE(header->findChild<GlobalSearchBox*>(), fullBeforeShow ? header->searchBox() : nullptr);
        if (!fullBeforeShow)
            header->setInputs(full);

        GlobalSearchBox* box = header->searchBox();
        QVERIFY(box);
        QCOMPARE(header->findChildren<GlobalSearchBox*>().size(), 1);
        QVERIFY(header->searchAnchor()->isVisible());
        QVERIFY(box->field()->isVisible());
        QCOMPARE(box->field()->text(), QStringLiteral("beam"));
        QVERIFY(!header->searchAnchor()->geometry().isEmpty());

        // Painted above the invite button and below the icon buttons.
        const QObjectList& children = header->children();
        const qsizetype anchorAt = children.indexOf(header->searchAnchor());
        QVERIFY(children.indexOf(header->inviteButton()) < anchorAt);
        QVERIFY(anchorAt < children.indexOf(header->iconButton(QStringLiteral("Notifications"))));

        // Tab goes from the invite button to the search field.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        header->inviteButton()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), header->inviteButton());
        QTest::keyClick(header->inviteButton(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), box->field());

        // Back to the short form: the box goes from view.
        header->setInputs(AppHeaderInputs{});
        QVERIFY(!header->searchAnchor()->isVisible());
    }
};

FERROLYN_TEST_MAIN(TstHeaderSearch)
#include "tst_header_search.moc"
