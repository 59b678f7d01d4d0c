// Start at login in its freedesktop form: the autostart entry written into a
// temporary XDG config home, read back, registered once, removed when the
// user turns it off.

#include "core/platform/xdg_entries.h"
#include "core/window/launch_at_login.h"

#include "support/log_capture.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <QTest>

using namespace ferrolyn;

namespace {

// A file that cannot be opened gives an empty string, so a missing entry fails the comparison in
// the caller.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Every test function and every data row gets an empty config home of its own: init() points
// XDG_CONFIG_HOME at a new temporary folder and cleanup() puts the old value back. No entry is
// left over from one case to the next, and the autostart folder of the user running the tests
// stays untouched.
class TestLaunchAtLogin : public QObject {
    Q_OBJECT

private:
    // Replacing it in init() deletes the folder of the previous case with all its contents.
    std::unique_ptr<QTemporaryDir> m_home;
    QByteArray m_savedConfigHome;

private slots:
    void init()
    {
        m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        qputenv("XDG_CONFIG_HOME", m_home->path().toUtf8());
    }

    // Runs after a failed test too. A variable that was unset comes back empty, which
    // xdgConfigHome() answers with the .config folder of the home directory.
    void cleanup() { qputenv("XDG_CONFIG_HOME", m_savedConfigHome); }

    void entryNames_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("name");

        QTest::addRow("the product name") << "Ferrolyn" << "/opt/x/MARDEX" << "Ferrolyn";
        // The name is two spaces, not an empty string, so the blanks must be trimmed before the
        // test for emptiness.
        QTest::addRow("a blank product name falls back") << "  " << "/opt/x/MARDEX" << "MARDEX";
        QTest::addRow(".exe goes in any case") << "" << "C:/Apps/Mardex.EXE" << "Mardex";
        // Here ".exe" sits in the middle; cutting at the first match would leave just "my".
        QTest::addRow("only a trailing .exe") << "" << "/opt/x/my.exe.tool" << "my.exe.tool";
    }

    void entryNames()
    {
        QFETCH(QString, product);
        QFETCH(QString, exe);
        QFETCH(QString, name);
        QCOMPARE(launchAtLoginEntryName(product, exe), name);
    }

    void registersOnceIntoTheConfigHome()
    {
        MemoryPreferenceStore preferences;
        // The space in the path is deliberate: without quotes the Exec line would be split into a
        // program and an argument.
        const LaunchTarget target{"MARDEX", "/opt/ferrolyn app/MARDEX"};
        const QString path = m_home->filePath("autostart/MARDEX.desktop");
        QCOMPARE(autostartEntryPath(target.name), path);

        test::LogCapture log;
        ensureLaunchAtLoginRegistered(preferences, target);
        QVERIFY(log.contains("[LaunchAtLogin] registered \"MARDEX\" to start at login"));
        // This stored mark, and not the file, is what later starts go by.
        QCOMPARE(preferences.getBool(kLaunchAtLoginRegisteredKey), std::optional<bool>(true));

        QSettings entry(path, QSettings::IniFormat);
        entry.beginGroup("Desktop Entry");
        QCOMPARE(entry.value("Type").toString(), "Application");
        QCOMPARE(entry.value("Name").toString(), "MARDEX");
        // Read as raw text, because QSettings would interpret the quotes that are being checked.
        QVERIFY(readAll(path).contains("\nExec=\"/opt/ferrolyn app/MARDEX\"\n"));

        // A user who removed the entry is not overruled by the next start.
        QVERIFY(QFile::remove(path));
        // Same preferences as before, so the mark is set and the call leaves the missing file
        // alone.
        ensureLaunchAtLoginRegistered(preferences, target);
        QVERIFY(!QFile::exists(path));
    }

    void aFailedWriteIsTriedAgainNextStart()
    {
        MemoryPreferenceStore preferences;
        // A file where the autostart folder should be.
        QFile blocker(m_home->filePath("autostart"));
        // A plain file now has the name of the folder, so the folder cannot be created and the
        // write fails, whatever rights the test runs with.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        test::LogCapture log;
        ensureLaunchAtLoginRegistered(preferences, {"MARDEX", "/opt/x/MARDEX"});
        QVERIFY(log.contains("[LaunchAtLogin] registration failed"));
        // The mark may be set only after a successful write; set earlier, it would stop the second
        // attempt below.
        QVERIFY(!preferences.contains(kLaunchAtLoginRegisteredKey));

        QVERIFY(QFile::remove(blocker.fileName()));
        ensureLaunchAtLoginRegistered(preferences, {"MARDEX", "/opt/x/MARDEX"});
        QVERIFY(QFile::exists(m_home->filePath("autostart/MARDEX.desktop")));
    }

    void turningItOffRemovesTheEntry()
    {
        MemoryPreferenceStore preferences;
        const LaunchTarget target{"MARDEX", "/opt/x/MARDEX"};
        const QString path = autostartEntryPath(target.name);
        QVERIFY(setLaunchAtLogin(preferences, target, true));
        QVERIFY(QFile::exists(path));
        // The file is checked as well as the result, since success alone does not prove that the
        // entry has gone.
        QVERIFY(setLaunchAtLogin(preferences, target, false));
        QVERIFY(!QFile::exists(path));
        QVERIFY2(setLaunchAtLogin(preferences, target, false), "turning off twice is fine");
        // ensureLaunchAtLoginRegistered() has not run before in this test, so setLaunchAtLogin()
        // itself must leave the mark that keeps it from adding the entry again.
        ensureLaunchAtLoginRegistered(preferences, target);
        QVERIFY2(!QFile::exists(path), "the user's choice stays");
    }

    void xdgFoldersFallBackToTheHome_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("used");

        QTest::addRow("an absolute path is used") << QByteArray("/srv/cfg") << true;
        QTest::addRow("empty falls back") << QByteArray("") << false;
        // "cfg" would otherwise depend on the folder the program was started in.
        QTest::addRow("a relative path falls back") << QByteArray("cfg") << false;
    }

    void xdgFoldersFallBackToTheHome()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, used);
        // Overrides the value from init() for this row; cleanup() restores the one from before the
        // test.
        qputenv("XDG_CONFIG_HOME", value);
        QCOMPARE(xdgConfigHome(), used ? QString::fromUtf8(value) : QDir::homePath() + "/.config");
    }

    void entryTextEscapesItsValues()
    {
        // The values hold the characters that need care: a line break in the name, which could
        // start a forged key, and the quote, dollar, backtick, backslash and percent sign in the
        // command.
        DesktopEntry entry{"Two\nLines", desktopExecQuoted("/opt/a\"b$c`d\\e%f"), {"x-scheme-handler/s"}, true};
        const QString text = desktopEntryText(entry);
        QVERIFY2(text.contains("\nName=Two\\nLines\n"), qPrintable(text));
        // Two layers of escaping add up. Quoting the command puts a backslash before the quote,
        // and the entry text then doubles each backslash, so a quote ends up behind two of them
        // and a single backslash becomes four. The percent sign is doubled, as a single one starts
        // a field code.
        QVERIFY2(text.contains("\nExec=\"/opt/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f\"\n"), qPrintable(text));
        QVERIFY(text.contains("\nMimeType=x-scheme-handler/s;\n"));
        QVERIFY(text.contains("\nNoDisplay=true\n"));
        // No slash is left, so the name cannot lead out of the folder it is written to; an empty
        // id still gives a usable file name.
        QCOMPARE(desktopEntryFileName("../evil name"), "-evil-name.desktop");
        QCOMPARE(desktopEntryFileName(""), "app.desktop");
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestLaunchAtLogin)
#include "tst_launch_at_login.moc"
