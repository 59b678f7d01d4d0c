// The URL scheme's freedesktop registration: a handler entry in a temporary
// XDG data home, written once per content, made the default with xdg-mime
// when the tool is there, and no failure when it is not.

#include "core/platform/xdg_entries.h"
#include "features/deep_linking/url_scheme.h"

#include "support/log_capture.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <QTest>

using namespace ferrolyn;

namespace {

// A file that cannot be opened reads as an empty string, so a missing entry shows up as a failed
// text check in the calling test.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A folder for PATH holding a fake xdg-mime that writes its arguments to a file.
void writeFakeXdgMime(const QString& folder, const QString& record)
{
    const QString path = folder + "/xdg-mime";
    QFile script(path);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The arguments go to a .tmp file that is then renamed, so the record appears under its final
    // name only once it is complete. A test that waits for the file to exist can read it right
    // away. Each argument stands on a line of its own.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(record).toUtf8());
    script.close();
    // Without the execute bit the script would not be found or started as a program.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

} // namespace

class TestUrlScheme : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_bin;
    QByteArray m_savedDataHome;
    QByteArray m_savedPath;

private slots:
    void init()
    {
        // Each test gets new folders; replacing the pointers deletes those of the test before.
        m_home = std::make_unique<QTemporaryDir>();
        m_bin = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid() && m_bin->isValid());
        // Saved before the first change, because cleanup() puts both variables back. The PATH is
        // changed by the tests themselves, not here.
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        m_savedPath = qgetenv("PATH");
        qputenv("XDG_DATA_HOME", m_home->path().toUtf8());
    }

    void cleanup()
    {
        // Qt Test runs cleanup() after a failed test too, so a PATH cut down by one test does not
        // reach the next.
        qputenv("XDG_DATA_HOME", m_savedDataHome);
        qputenv("PATH", m_savedPath);
        QFile::remove(m_home->filePath("applications/velk-ferrolyn-qa.desktop"));
    }

    void writesTheHandlerEntryAndMakesItTheDefault()
    {
        const QString record = m_bin->filePath("xdg-mime-args");
        writeFakeXdgMime(m_bin->path(), record);
        // The fake comes first and so wins over an installed xdg-mime. The system folders stay on
        // the PATH because the script itself needs mv.
        qputenv("PATH", m_bin->path().toUtf8() + ":/usr/bin:/bin");

        test::LogCapture log;
        const UrlSchemeTarget target{"velk-ferrolyn-qa", "/opt/ferrolyn/MARDEX", "MARDEX"};
        QCOMPARE(registerUrlSchemeHandler(target), UrlSchemeOutcome::registered);
        QVERIFY(log.contains("[deeplink] registered Linux scheme velk-ferrolyn-qa:// -> /opt/ferrolyn/MARDEX"));

        const QString path = m_home->filePath("applications/velk-ferrolyn-qa.desktop");
        QSettings entry(path, QSettings::IniFormat);
        entry.beginGroup("Desktop Entry");
        QCOMPARE(entry.value("Type").toString(), "Application");
        QVERIFY(entry.value("NoDisplay").toBool());
        const QString text = readAll(path);
        // The raw text is checked here, since the quotes, the %u and the closing semicolon must
        // stand in the file exactly as written. The line breaks on both sides pin the whole line,
        // not just a part of it.
        QVERIFY2(text.contains("\nExec=\"/opt/ferrolyn/MARDEX\" %u\n"), qPrintable(text));
        QVERIFY2(text.contains("\nMimeType=x-scheme-handler/velk-ferrolyn-qa;\n"), qPrintable(text));

        // Waits for the record, as the script may still be running when the registration returns.
        QTRY_VERIFY(QFile::exists(record));
        QCOMPARE(readAll(record), "default\nvelk-ferrolyn-qa.desktop\nx-scheme-handler/velk-ferrolyn-qa\n");
    }

    void aSecondStartWritesNothing()
    {
        // The folder is empty in this test, so no xdg-mime is found and the desktop's real
        // defaults stay as they are.
        qputenv("PATH", m_bin->path().toUtf8());
        const UrlSchemeTarget target{"velk-ferrolyn-qa", "/opt/ferrolyn/MARDEX", "MARDEX"};
        QCOMPARE(registerUrlSchemeHandler(target), UrlSchemeOutcome::registered);
        const QString path = m_home->filePath("applications/velk-ferrolyn-qa.desktop");
        const QDateTime written = QFileInfo(path).lastModified();
        {
            QFile file(path);
            // ReadWrite does not cut the file, so its content still matches at the second
            // registration.
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The file is dated back by 60 seconds. A rewrite would then give it a clearly newer
            // time, even if both registrations fall within the same tick of the file clock.
            QVERIFY(file.setFileTime(written.addSecs(-60), QFileDevice::FileModificationTime));
        }
        QCOMPARE(registerUrlSchemeHandler(target), UrlSchemeOutcome::unchanged);
        QCOMPARE(QFileInfo(path).lastModified(), written.addSecs(-60));

        // A moved install rewrites the command.
        QCOMPARE(registerUrlSchemeHandler({"velk-ferrolyn-qa", "/home/u/MARDEX", "MARDEX"}), UrlSchemeOutcome::registered);
        QVERIFY(readAll(path).contains("Exec=\"/home/u/MARDEX\" %u"));
    }

    void withoutXdgMimeTheEntryIsStillWritten()
    {
        qputenv("PATH", m_bin->path().toUtf8()); // holds no xdg-mime
        QVERIFY(QStandardPaths::findExecutable("xdg-mime").isEmpty());
        QCOMPARE(registerUrlSchemeHandler({"velk-ferrolyn-qa", "/opt/x/MARDEX", "MARDEX"}), UrlSchemeOutcome::registered);
        QVERIFY(QFile::exists(m_home->filePath("applications/velk-ferrolyn-qa.desktop")));
    }

    void anUnwritableDataHomeFailsQuietly()
    {
        // A plain file takes the name of the folder the entry needs, so the folder cannot be made.
        // Unlike removed write permissions, this also stops a test run as root.
        QFile blocker(m_home->filePath("applications"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        test::LogCapture log;
        QCOMPARE(registerUrlSchemeHandler({"velk-ferrolyn-qa", "/opt/x/MARDEX", "MARDEX"}), UrlSchemeOutcome::failed);
        QVERIFY(log.contains("[deeplink] Linux scheme registration failed"));
        // The removal succeeds only if the blocking file is still there, so this also shows that
        // the failed attempt left it in place.
        QVERIFY(QFile::remove(blocker.fileName()));
    }

    void theTestHostRegistersNothing()
    {
        QVERIFY(isHeadlessTestHost());
        // This is the call with the test host check. The other tests call
        // registerUrlSchemeHandler() directly, which does write in this same host.
        registerUrlScheme(AppEnv::qa);
        QVERIFY(!QFile::exists(m_home->filePath("applications/velk-ferrolyn-qa.desktop")));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestUrlScheme)
#include "tst_url_scheme.moc"
