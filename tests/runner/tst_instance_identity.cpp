// Names that identify an installed copy (AppUserModelID, single-instance
// name), text conversion of arguments, and where the Linux runner keeps its
// lock and socket.

#include "../../platform/win32/include/ferrolyn_win32/instance_identity.h"
#include "../../runner/command_line.h"
#include "../../runner/instance_names.h"

#include <QTest>

#include <vector>

using namespace ferrolyn;

class TestInstanceIdentity : public QObject {
    Q_OBJECT

private slots:
    void appUserModelId_data()
    {
        QTest::addColumn<QString>("executablePath");
        QTest::addColumn<QString>("expected");

        QTest::addRow("spaces and brackets become single underscores, the trailing one is cut")
            << R"(D:\Apps\My Client (test)\MARDEX.exe)" << "Mardex.Velk.My_Client_test";
        QTest::addRow("leading and trailing runs vanish, an inner run becomes one underscore")
            << R"(C:\Programs\__beta-2__\MARDEX.exe)" << "Mardex.Velk.beta_2";
        QTest::addRow("a folder of punctuation only falls back to App")
            << R"(C:\--\MARDEX.exe)" << "Mardex.Velk.App";
        QTest::addRow("a folder without ASCII letters or digits falls back to App")
            << QStringLiteral(u"C:\\Привет\\MARDEX.exe") << "Mardex.Velk.App";
        QTest::addRow("non-ASCII letters count as separators")
            << QStringLiteral(u"C:\\Users\\Zoë Café\\MARDEX.exe") << "Mardex.Velk.Zo_Caf";
        QTest::addRow("only the innermost folder names the identity")
            << R"(C:\Vendor Two\Client.7\MARDEX.exe)" << "Mardex.Velk.Client_7";
        QTest::addRow("an executable at the drive root takes the drive letter")
            << R"(C:\MARDEX.exe)" << "Mardex.Velk.C";
        QTest::addRow("a path without a backslash has no folder")
            << "MARDEX.exe" << "Mardex.Velk.App";
    }

    void appUserModelId()
    {
        QFETCH(QString, executablePath);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdU16String(win32::AppUserModelIdForPath(executablePath.toStdU16String())), expected);
    }

    void instanceMutexName_data()
    {
        QTest::addColumn<QString>("executablePath");
        QTest::addColumn<QString>("expected");

        QTest::addRow("backslashes and the drive colon become underscores")
            << R"(C:\Apps\Client\MARDEX.exe)" << "mardex_velk_deeplink_C__Apps_Client_MARDEX.exe";
        QTest::addRow("spaces, dots and letter case are kept")
            << R"(d:\My Apps\v2.1\Mardex.EXE)" << "mardex_velk_deeplink_d__My Apps_v2.1_Mardex.EXE";
        QTest::addRow("forward slashes are not Windows separators and stay")
            << "/opt/mardex/MARDEX" << "mardex_velk_deeplink_/opt/mardex/MARDEX";
    }

    void instanceMutexName()
    {
        QFETCH(QString, executablePath);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdU16String(win32::InstanceMutexNameForPath(executablePath.toStdU16String())),
                 expected);
    }

    void utf8FromUtf16_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");

        QTest::addRow("ASCII passes unchanged") << "velk-ferrolyn://open?a=1" << QByteArray("velk-ferrolyn://open?a=1");
        QTest::addRow("two- and three-byte characters")
            << QStringLiteral(u"é€") << QByteArray("\xc3\xa9\xe2\x82\xac");
        QTest::addRow("a surrogate pair becomes one four-byte character")
            << QString::fromUtf16(u"a\xD83D\xDE00") << QByteArray("a\xf0\x9f\x98\x80");
        QTest::addRow("an unpaired high surrogate at the end gives empty text")
            << QString::fromUtf16(u"link\xD83D") << QByteArray();
        QTest::addRow("a high surrogate followed by a plain character gives empty text")
            << QString::fromUtf16(u"\xD83Dx") << QByteArray();
        QTest::addRow("a lone low surrogate gives empty text")
            << QString::fromUtf16(u"ab\xDE00") << QByteArray();
        QTest::addRow("empty text stays empty") << QString() << QByteArray();
    }

    void utf8FromUtf16()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        const std::string utf8 = win32::Utf8FromUtf16(text.toStdU16String());
        QCOMPARE(QByteArray::fromStdString(utf8), expected);
    }

    void argumentsAfterProgram_data()
    {
        QTest::addColumn<QByteArrayList>("argv");
        QTest::addColumn<QStringList>("expected");

        QTest::addRow("the program name is left out")
            << QByteArrayList{"MARDEX", "velk-ferrolyn://open?a=2", "--flag"}
            << QStringList{"velk-ferrolyn://open?a=2", "--flag"};
        QTest::addRow("UTF-8 text is decoded")
            << QByteArrayList{"MARDEX", "Tr\xc3\xa4ger"} << QStringList{QStringLiteral(u"Träger")};
        QTest::addRow("an invalid byte makes that argument empty and keeps its place")
            << QByteArrayList{"MARDEX", "a\xff", "b"} << QStringList{QString(), "b"};
        QTest::addRow("an overlong encoding is not valid UTF-8")
            << QByteArrayList{"MARDEX", "\xc0\xaf"} << QStringList{QString()};
        QTest::addRow("only the program: no arguments") << QByteArrayList{"MARDEX"} << QStringList{};
    }

    void argumentsAfterProgram()
    {
        QFETCH(QByteArrayList, argv);
        QFETCH(QStringList, expected);
        std::vector<const char*> pointers;
        for (const QByteArray& a : argv)
            pointers.push_back(a.constData());
        QCOMPARE(runner::argumentsAfterProgram(int(pointers.size()), pointers.data()), expected);
    }

    void instanceNamesFollowTheMutexRule()
    {
        const runner::InstanceNames names = runner::instanceNamesFor("/opt/My Client/MARDEX", "/run/user/1000/");
        QCOMPARE(names.lockPath, "/run/user/1000/mardex_velk_deeplink__opt_My Client_MARDEX.lock");
        QCOMPARE(names.socketPath, "/run/user/1000/mardex_velk_deeplink__opt_My Client_MARDEX.sock");
    }

    void longInstallPathsGetShortDistinctNames()
    {
        const QString deep = "/home/user/" + QString(120, QLatin1Char('d'));
        const runner::InstanceNames a = runner::instanceNamesFor(deep + "/a/MARDEX", "/run/user/1000");
        const runner::InstanceNames b = runner::instanceNamesFor(deep + "/b/MARDEX", "/run/user/1000");
        QVERIFY2(a.socketPath.toUtf8().size() <= runner::kMaxSocketPathBytes, qPrintable(a.socketPath));
        QVERIFY(a.socketPath.startsWith("/run/user/1000/mardex_velk_deeplink_"));
        QVERIFY(a.socketPath != b.socketPath);
        QVERIFY(a.lockPath != b.lockPath);
        QCOMPARE(runner::instanceNamesFor(deep + "/a/MARDEX", "/run/user/1000").socketPath, a.socketPath);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestInstanceIdentity)
#include "tst_instance_identity.moc"
