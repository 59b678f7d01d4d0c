// The e-mail editor's dialog frame in the app's window: the header stays
// while a tall form scrolls under the 640 limit, a short form takes only its
// height, and the cross closes without an answer.

#include "ui/desktop/admin/email/email_template_legacy_dialog.h"

#include "ui/app_window_tree.h"
#include "ui/responsive/ui_scale.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Opens EmailTemplateLegacyDialog in a shown AppWindowTree and checks its geometry, its scrolling
// and its result after a click on the cross. Each test shows the window first, fills the dialog
// through form(), calls open() and then lets the event loop run before reading anything. Expected
// sizes go through the page's UI scale, so the same assertions hold at both window widths. The
// last test writes pictures and checks nothing but that they were saved.
class TstEmailTemplateDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void heightAndScrolling_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("short 1366") << 1366 << 2 << false;
        QTest::newRow("tall 1366") << 1366 << 40 << true;
        QTest::newRow("tall 1920") << 1920 << 40 << true;
    }
    void heightAndScrolling()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, rows);
        QFETCH(bool, scrolls);
        AppWindowTree tree(windowWidth, 1000);
        QVERIFY(tree.show());
        auto* dialog = new EmailTemplateLegacyDialog(tree.page, QStringLiteral("Email Settings"), 500);
        for (int i = 0; i < rows; ++i)
            dialog->form()->addWidget(new QLineEdit(QStringLiteral("row %1").arg(i)));
        dialog->open();
        QTRY_VERIFY(dialog->isVisible());
        // Visible does not yet mean laid out, so pending layout events get a moment before sizes
        // are read.
        QTest::qWait(20);
        const double f = UiScale::of(tree.page);
        QCOMPARE(dialog->card()->width(), scaledPx(500, f));
        QVERIFY(dialog->card()->height() <= scaledPx(EmailTemplateLegacyDialog::kMaxHeight, f));
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Email Settings"));
        QScrollBar* bar = dialog->scroller()->verticalScrollBar();
        // A scroll bar's maximum is 0 when the content fits the viewport, so 2 rows must give 0
        // and 40 rows more than 0.
        QCOMPARE(bar->maximum() > 0, scrolls);
        if (scrolls) {
            // Scrolling moves the form, never the header.
            const QPoint titleAt = dialog->titleLabel()->mapTo(dialog, QPoint());
            bar->setValue(bar->maximum());
            QCOMPARE(dialog->titleLabel()->mapTo(dialog, QPoint()), titleAt);
            // A negative top edge proves the form really moved up; without it the header check
            // would also pass if nothing had scrolled.
            QVERIFY(dialog->formWidget()->mapTo(dialog->scroller(), QPoint()).y() < 0);
        } else {
            // As high as its content, far from the limit.
            QVERIFY(dialog->card()->height() < scaledPx(320, f));
            // The viewport takes exactly the form's preferred height, so a short form leaves
            // neither a gap nor a hidden row.
            QCOMPARE(dialog->scroller()->height(), dialog->formWidget()->sizeHint().height());
        }
        dialog->reject();
        delete dialog;
    }

    void crossClosesWithoutAnswer()
    {
        AppWindowTree tree;
        QVERIFY(tree.show());
        auto* dialog = new EmailTemplateLegacyDialog(tree.page, QStringLiteral("Import Template"), 600);
        dialog->form()->addWidget(new QLabel(QStringLiteral("Paste HTML")));
        dialog->open();
        QTRY_VERIFY(dialog->closeButton()->isVisible());
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        // -1 stands for no answer and is checked apart from result(), which tells just that the
        // dialog was rejected.
        QCOMPARE(dialog->answer(), -1);
        delete dialog;
    }

    void shots()
    {
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("FERROLYN_SHOT_DIR not set");
        for (int width : {1366, 1920}) {
            AppWindowTree tree(width, 800);
            QVERIFY(tree.show());
            auto* dialog = new EmailTemplateLegacyDialog(tree.page, QStringLiteral("Import Template"), 600);
            for (int i = 0; i < 30; ++i)
                dialog->form()->addWidget(new QLineEdit(QStringLiteral("field %1").arg(i)));
            // The callbacks are empty because nobody presses these buttons; they are there for the
            // picture.
            auto* buttons = new AdminFormDialogButtons(QStringLiteral("Import"), [] {}, [] {});
            dialog->form()->addWidget(buttons);
            dialog->open();
            QTest::qWait(100);
            // Writes email_dialog_1366.png and email_dialog_1920.png. save() returns false if the
            // folder cannot be written, which fails the test.
            QVERIFY(dialog->grab().save(dir + QStringLiteral("/email_dialog_%1.png").arg(width)));
            dialog->reject();
            delete dialog;
        }
    }
};

FERROLYN_TEST_MAIN(TstEmailTemplateDialog)
#include "tst_email_template_dialog.moc"
