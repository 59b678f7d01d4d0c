// Starts the built MARDEX as real processes: one instance per executable path,
// a later start handing its link over, the relaunch wait, a missing app.
//
// MARDEX is found at $FERROLYN_MARDEX when set, else at ../bundle/MARDEX from
// this test's folder (build/tests/ -> build/bundle/). Each test runs copies of
// it in its own folders with its own XDG_RUNTIME_DIR, so tests never meet.

#include "../../runner/instance_names.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int kStartTimeoutMs = 20000;

QString builtMardex()
{
    const QString fromEnv = qEnvironmentVariable("FERROLYN_MARDEX");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bundle/MARDEX"));
}

// A MARDEX process with its output collected.
class Instance {
public:
    Instance(const QString& executable, const QProcessEnvironment& env, const QStringList& arguments)
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyRead, [this] { m_output += m_process.readAll(); });
        m_process.start(executable, arguments);
        m_process.waitForStarted(kStartTimeoutMs);
    }
    ~Instance()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString output()
    {
        m_output += m_process.readAll();
        return QString::fromUtf8(m_output);
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    bool finish(int timeoutMs = kStartTimeoutMs) { return m_process.waitForFinished(timeoutMs); }
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

QString linkLine(const QString& link)
{
    return QStringLiteral("[DeepLinkListener] runtime link: ") + link;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<QTemporaryDir> m_installs;

    // A copy of the bundle at installs/<folder>/MARDEX (its data linked), the
    // way a second install of the app sits at another path.
    QString install(const QString& folder, bool withApp = true)
    {
        const QString source = builtMardex();
        const QString dir = m_installs->filePath(folder);
        if (!QDir().mkpath(dir))
            return {};
        const QString target = dir + QStringLiteral("/MARDEX");
        if (!QFile::copy(source, target))
            return {};
        if (withApp && !QFile::link(QFileInfo(source).absolutePath() + QStringLiteral("/data"), dir + QStringLiteral("/data")))
            return {};
        return QFileInfo(target).canonicalFilePath();
    }

    QProcessEnvironment environment(const QString& relaunchValue = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("MARDEX_RELAUNCH_WAIT_PID"));
        if (!relaunchValue.isNull())
            env.insert(QStringLiteral("MARDEX_RELAUNCH_WAIT_PID"), relaunchValue);
        return env;
    }

    QString socketOf(const QString& executable) const
    {
        return ferrolyn::runner::instanceNamesFor(executable, m_runtime->path()).socketPath;
    }

    // True once the instance of that executable takes links.
    bool listening(const QString& executable) const
    {
        QLocalSocket probe;
        probe.connectToServer(socketOf(executable));
        const bool connected = probe.waitForConnected(200);
        probe.abort();
        return connected;
    }

    bool waitUntilListening(const QString& executable, Instance& instance)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kStartTimeoutMs) {
            if (listening(executable))
                return true;
            if (!instance.running()) {
                qWarning().noquote() << "MARDEX ended early:" << instance.output();
                return false;
            }
            QTest::qWait(50);
        }
        return false;
    }

private slots:
    void init()
    {
        QVERIFY2(QFileInfo::exists(builtMardex()), "build MARDEX first (or set FERROLYN_MARDEX)");
        m_runtime = std::make_unique<QTemporaryDir>();
        m_installs = std::make_unique<QTemporaryDir>();
        QVERIFY(m_runtime->isValid() && m_installs->isValid());
    }

    void secondStartForwardsItsLink_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("link");

        QTest::addRow("an app link reaches the running instance") << "client" << "velk-ferrolyn://open?a=1&r=42";
        QTest::addRow("spaces and non-ASCII text arrive unchanged")
            << "client" << QStringLiteral(u"velk-ferrolyn://open?a=3&r=Träger 12 €");
        QTest::addRow("a deep install path, whose socket name is hashed, still forwards")
            << QString(90, QLatin1Char('p')) + QStringLiteral("/") + QString(40, QLatin1Char('q'))
            << "velk-ferrolyn://open?a=5";
    }

    void secondStartForwardsItsLink()
    {
        QFETCH(QString, folder);
        QFETCH(QString, link);
        const QString exe = install(folder);
        QVERIFY(!exe.isEmpty());

        Instance first(exe, environment(), {});
        QVERIFY(waitUntilListening(exe, first));

        Instance second(exe, environment(), {link});
        QVERIFY(second.finish());
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(first.output().contains(linkLine(link)), 5000);
        QVERIFY(first.running());
        QVERIFY(!second.output().contains(linkLine(link)));
    }

    void startWithoutLinkOnlyRaisesTheInstance()
    {
        const QString exe = install("client");
        QVERIFY(!exe.isEmpty());
        Instance first(exe, environment(), {});
        QVERIFY(waitUntilListening(exe, first));

        Instance second(exe, environment(), {});
        QVERIFY(second.finish());
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(first.running());
        QVERIFY(!first.output().contains("runtime link:"));
    }

    void copyAtAnotherPathRunsAsItsOwnInstance()
    {
        const QString exeA = install("install-a");
        const QString exeB = install("install-b");
        QVERIFY(!exeA.isEmpty() && !exeB.isEmpty());

        Instance a(exeA, environment(), {});
        QVERIFY(waitUntilListening(exeA, a));
        Instance b(exeB, environment(), {});
        QVERIFY2(waitUntilListening(exeB, b), "the copy at another path must become an instance of its own");

        Instance toB(exeB, environment(), {"velk-ferrolyn://open?a=7"});
        QVERIFY(toB.finish());
        QCOMPARE(toB.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(b.output().contains(linkLine("velk-ferrolyn://open?a=7")), 5000);
        QVERIFY(!a.output().contains("runtime link:"));
        QVERIFY(a.running() && b.running());
    }

    void instanceThatDiedFreesItsName()
    {
        const QString exe = install("client");
        QVERIFY(!exe.isEmpty());
        auto first = std::make_unique<Instance>(exe, environment(), QStringList{});
        QVERIFY(waitUntilListening(exe, *first));
        first->kill(); // leaves its lock file and socket behind

        Instance next(exe, environment(), {});
        QVERIFY2(waitUntilListening(exe, next), "a start after a crash must take the name over");
        Instance later(exe, environment(), {"velk-ferrolyn://open?a=9"});
        QVERIFY(later.finish());
        QCOMPARE(later.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(next.output().contains(linkLine("velk-ferrolyn://open?a=9")), 5000);
    }

    void relaunchWait_data()
    {
        QTest::addColumn<int>("valueLength");
        QTest::addColumn<bool>("waits");

        QTest::addRow("31 characters: the copy waits for its predecessor and takes over") << 31 << true;
        QTest::addRow("32 characters: no wait, the copy forwards like any second start") << 32 << false;
    }

    void relaunchWait()
    {
        QFETCH(int, valueLength);
        QFETCH(bool, waits);
        const QString exe = install("client");
        QVERIFY(!exe.isEmpty());
        auto predecessor = std::make_unique<Instance>(exe, environment(), QStringList{});
        QVERIFY(waitUntilListening(exe, *predecessor));

        const QString link = "velk-ferrolyn://open?a=2";
        Instance copy(exe, environment(QString(valueLength, QLatin1Char('7'))), {link});
        if (!waits) {
            QVERIFY(copy.finish());
            QCOMPARE(copy.exitCode(), 0);
            QTRY_VERIFY_WITH_TIMEOUT(predecessor->output().contains(linkLine(link)), 5000);
            return;
        }

        // Waiting: it neither forwards nor ends while the predecessor runs.
        QTest::qWait(1500);
        QVERIFY(copy.running());
        QVERIFY(!predecessor->output().contains("runtime link:"));

        predecessor->kill();
        QVERIFY2(waitUntilListening(exe, copy), "the copy must become the instance once the predecessor is gone");
        Instance later(exe, environment(), {"velk-ferrolyn://open?a=4"});
        QVERIFY(later.finish());
        QCOMPARE(later.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(copy.output().contains(linkLine("velk-ferrolyn://open?a=4")), 5000);
    }

    void missingAppEndsWithCodeOne()
    {
        const QString exe = install("no-app", false);
        QVERIFY(!exe.isEmpty());
        Instance start(exe, environment(), {});
        QVERIFY(start.finish());
        QCOMPARE(start.exitStatus(), QProcess::NormalExit);
        QCOMPARE(start.exitCode(), 1);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
