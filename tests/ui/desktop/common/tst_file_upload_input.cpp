/*
 * Exercises three small widgets: a file upload field, a copy button and a blank row. The field and
 * the button take their callbacks through an Inputs struct, so the tests pass lambdas that record
 * calls or stand in for the clipboard. The copy button also takes its scheduler there, which lets
 * a fake clock drive the confirmation time without real waiting.
 */
#include "ui/desktop/common/file_upload_input.h"

#include "support/fake_clock.h"
#include "support/log_capture.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

using namespace ferrolyn;

class TestFileUploadInput : public QObject {
    Q_OBJECT
private slots:
    void looksAndTaps_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("withReplace");
        QTest::addColumn<bool>("clickReplace");
        QTest::addColumn<QString>("called");
        // A name of spaces only counts as no file, since isFilled() follows the trimmed name.
        QTest::addRow("blank name: the empty look taps onTap") << "   " << true << false << "tap";
        QTest::addRow("filled: a tap on the name taps onTap") << "w9.pdf" << true << false << "tap";
        QTest::addRow("filled: the replace button calls onReplace") << "w9.pdf" << true << true << "replace";
        QTest::addRow("filled without onReplace: the button calls onTap") << "w9.pdf" << false << true << "tap";
    }
    void looksAndTaps()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, withReplace);
        QFETCH(bool, clickReplace);
        QFETCH(QString, called);
        // Comparing the whole list with one entry also proves that a click on the replace button
        // does not reach onTap as well.
        QStringList calls;
        FileUploadInput::Inputs in;
        in.fileName = fileName;
        in.width = 300;
        in.onTap = [&] { calls << "tap"; };
        if (withReplace)
            in.onReplace = [&] { calls << "replace"; };
        in.semanticLabel = "Upload W-9 file";
        FileUploadInput w(in);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.isFilled(), !fileName.trimmed().isEmpty());
        // The button's place is asked from the widget, so a layout change does not break the
        // click. The point (20, 20) stands for a tap elsewhere on the field.
        const QPoint at = clickReplace ? w.replaceButtonRect().center() : QPoint(20, 20);
        QTest::mouseClick(&w, Qt::LeftButton, {}, at);
        QCOMPARE(calls, QStringList{called});
        if (w.isFilled())
            QCOMPARE(w.accessibleName(), QString("Upload W-9 file, w9.pdf selected"));
    }

    void withoutOnTapIsDisabled()
    {
        FileUploadInput::Inputs in;
        in.semanticLabel = "Upload resale certificate";
        FileUploadInput w(in);
        QVERIFY(!w.isEnabled());
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
        // A file name does not enable the field: without onTap it stays disabled even when filled.
        in.fileName = "cert.pdf";
        w.setInputs(in);
        QVERIFY(!w.isEnabled());
    }

    void copyConfirmsForTwoSecondsAfterTheLastCopy()
    {
        // Declared before the button, so it is destroyed after the button that holds a pointer to
        // it.
        test::FakeClock clock;
        CopyTextButton::Inputs in;
        in.getText = [] { return QStringLiteral("Terms text"); };
        in.tooltip = "Copy Terms and Conditions";
        in.scheduler = &clock;
        QString written;
        in.writeClipboard = [&](const QString& t) { written = t; };
        CopyTextButton b(in);
        QTest::mouseClick(&b, Qt::LeftButton);
        QCOMPARE(written, QString("Terms text"));
        QVERIFY(b.copied());
        QCOMPARE(b.toolTip(), QString("Copied"));
        // The second copy comes at 1500 ms. At 3000 ms the confirmation still shows, though a
        // timer counting from the first copy would have ended at 2000. At 3500 ms, two seconds
        // after the second copy, it is gone.
        clock.advance(1500);
        b.copy();
        clock.advance(1500);
        QVERIFY(b.copied()); // restarted by the second copy
        clock.advance(500);
        QVERIFY(!b.copied());
        QCOMPARE(b.toolTip(), QString("Copy Terms and Conditions"));
    }

    void failedCopyIsLoggedWithoutConfirmation()
    {
        test::FakeClock clock;
        CopyTextButton::Inputs in;
        in.getText = [] { return QStringLiteral("x"); };
        in.scheduler = &clock;
        // The error's own text must end up in the log line after the prefix, and the exception
        // must not escape copy().
        in.writeClipboard = [](const QString&) { throw ClipboardError("no clipboard"); };
        CopyTextButton b(in);
        test::LogCapture log;
        b.copy();
        QVERIFY(!b.copied());
        QVERIFY(log.contains("[CopyTextButton] copy failed: no clipboard"));
    }

    void blankRowKeepsItsHeight()
    {
        BlankFieldRow row;
        QCOMPARE(row.height(), 48);
    }
};

FERROLYN_TEST_MAIN(TestFileUploadInput)
#include "tst_file_upload_input.moc"
