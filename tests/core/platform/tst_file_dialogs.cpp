/*
 * Drives the file dialogs and the video picker without a desktop: each dialog test installs a
 * ScriptedDialogs through ScopedFileDialogBackend, sets the path the user would have chosen, and
 * runs the asynchronous call to its result with runTask. The backend then tells which type group
 * and name it was asked for, while the returned values and the files on disk tell what was done
 * with the answer. The tests share one temporary folder and use different file names in it, so
 * they don't depend on each other's files. PickedFile and the save dialog's start path are also
 * tested directly, with no backend.
 */
#include "core/platform/file_dialogs.h"
#include "core/platform/video_file_picker.h"
#include "support/async_test.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::runTask;

// Lets the optional group travel through a test data column, which stores values by meta-type. The
// macro has to stand outside the namespaces, with the type fully qualified.
Q_DECLARE_METATYPE(std::optional<ferrolyn::FileTypeGroup>)

namespace {

// Answers the dialogs with prepared paths and remembers what they were asked.
class ScriptedDialogs final : public FileDialogBackend {
public:
    // Empty means that the user cancelled, which is also the state a new backend starts in.
    std::optional<QString> answer;
    // Overwritten by each call. It is empty both before any dialog and after one that offered no
    // filter, so an empty value alone does not show that a dialog was opened.
    std::optional<FileTypeGroup> lastGroup;
    QString lastSuggestedName;
    // Counts open and save dialogs together.
    int opened = 0;

    std::optional<QString> chooseFile(const std::optional<FileTypeGroup>& group) override
    {
        ++opened;
        lastGroup = group;
        return answer;
    }
    std::optional<QString> chooseSaveLocation(const QString& suggestedName,
                                              const std::optional<FileTypeGroup>& group) override
    {
        ++opened;
        lastSuggestedName = suggestedName;
        lastGroup = group;
        return answer;
    }
};

const QStringList kImageExtensions{QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpeg"),
                                   QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("webp")};

// Replaces an existing file. The data is complete on disk when the function returns, because the
// local QFile closes itself. A failed QVERIFY leaves only this helper; the calling test goes on,
// already marked as failed.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

class TestFileDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void theOpenDialogIsOfferedTheRightTypeGroup_data()
    {
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<bool>("images");
        QTest::addColumn<std::optional<FileTypeGroup>>("expected");
        // The image flag wins over the extension list: "pdf" is dropped and does not join the
        // image group.
        QTest::addRow("images requested with pdf offers the image group only")
            << QStringList{QStringLiteral("pdf")} << true
            << std::optional<FileTypeGroup>(FileTypeGroup{QStringLiteral("Images"), kImageExtensions});
        // No extensions and no image flag give no group at all, which differs from a group with an
        // empty list.
        QTest::addRow("no arguments offers all files") << QStringList() << false << std::optional<FileTypeGroup>();
        QTest::addRow("the caller's extensions become the Files group")
            << QStringList{QStringLiteral("xlsx"), QStringLiteral("csv")} << false
            << std::optional<FileTypeGroup>(
                   FileTypeGroup{QStringLiteral("Files"), {QStringLiteral("xlsx"), QStringLiteral("csv")}});
    }
    void theOpenDialogIsOfferedTheRightTypeGroup()
    {
        QFETCH(QStringList, extensions);
        QFETCH(bool, images);
        QFETCH(std::optional<FileTypeGroup>, expected);
        ScriptedDialogs dialogs;
        // Declared after the backend it refers to, so it is destroyed first and the installed
        // backend never outlives its registration.
        ScopedFileDialogBackend scope(dialogs);
        // This test writes no such file: a pick reports the name and path it was given, without
        // needing the file to exist.
        dialogs.answer = m_dir.filePath(QStringLiteral("bom.pdf"));
        const auto picked = runTask(FileDialogs::pickFile(extensions, images));
        QCOMPARE(dialogs.lastGroup, expected);
        QVERIFY(picked.has_value());
        QCOMPARE(picked->name(), QStringLiteral("bom.pdf"));
        QCOMPARE(picked->path(), m_dir.filePath(QStringLiteral("bom.pdf")));
    }

    void aCancelledPickGivesNothing()
    {
        ScriptedDialogs dialogs;
        ScopedFileDialogBackend scope(dialogs);
        // The answer was never set, so both pickers see a cancelled dialog.
        QVERIFY(!runTask(FileDialogs::pickFile({QStringLiteral("pdf")})).has_value());
        QVERIFY(!runTask(pickVideoFileImpl()).has_value());
        // Two openings show that both empty results came from a dialog and not from a picker that
        // gave up earlier.
        QCOMPARE(dialogs.opened, 2);
    }

    void extension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::addRow("the last part is kept with its case") << QStringLiteral("report.final.PDF") << QStringLiteral("PDF");
        QTest::addRow("a name that starts with its only dot has none") << QStringLiteral(".hidden") << QString();
        QTest::addRow("a name that ends with a dot has none") << QStringLiteral("draft.") << QString();
        QTest::addRow("a name without a dot has none") << QStringLiteral("README") << QString();
    }
    void extension()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // The folder does not matter here: the extension comes from the name, and the file is not
        // touched.
        const auto ext = PickedFile(name, QStringLiteral("/nowhere/") + name).extension();
        QCOMPARE(ext.value_or(QString()), expected);
        // The comparison above treats a missing and an empty extension alike. This one separates
        // them: "draft." must give no value, not an empty string.
        QCOMPARE(ext.has_value(), !expected.isEmpty());
    }

    void aPickedFileIsReadOnlyWhenAsked()
    {
        const QString path = m_dir.filePath(QStringLiteral("cert.pdf"));
        writeFile(path, "first");
        const PickedFile file(QStringLiteral("cert.pdf"), path);
        // Rewritten after the PickedFile was made, so the reads below must find the later content;
        // bytes kept from construction would still be "first".
        writeFile(path, "%PDF-1.7 later");
        QCOMPARE(runTask(file.readAsBytes()), QByteArray("%PDF-1.7 later"));
        // "%PDF-1.7 later" has 14 bytes, while the earlier content had 5.
        QCOMPARE(runTask(file.length()), qint64(14));
        QCOMPARE(file.openRead()->readAll(), QByteArray("%PDF-1.7 later"));

        // A PickedFile can be made for a path with no file behind it; the error comes only when it
        // is read.
        const PickedFile gone(QStringLiteral("gone.pdf"), m_dir.filePath(QStringLiteral("gone.pdf")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(gone.readAsBytes()));
    }

    void theSaveDialogStartsInTheDocumentsFolder_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QString>("start");
        // Qt Test stores plain string literals as QString, so these rows fit the QString columns.
        QTest::newRow("a bare name") << "Quote 12.xlsx" << "/home/ana/Documents" << "/home/ana/Documents/Quote 12.xlsx";
        // Without a name the start is the folder itself, with no slash added.
        QTest::newRow("no name: the folder") << "" << "/home/ana/Documents" << "/home/ana/Documents";
        QTest::newRow("a name with its folder") << "/tmp/out.pdf" << "/home/ana/Documents" << "/tmp/out.pdf";
        // Without a folder the name stays relative; joining it anyway would give "/a.pdf" in the
        // root folder.
        QTest::newRow("no documents folder") << "a.pdf" << "" << "a.pdf";
    }
    void theSaveDialogStartsInTheDocumentsFolder()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, documents);
        QFETCH(QString, start);
        QCOMPARE(saveDialogStartPath(suggested, documents), start);
    }

    void savingWritesOrReportsWhatHappened()
    {
        ScriptedDialogs dialogs;
        ScopedFileDialogBackend scope(dialogs);
        const QString target = m_dir.filePath(QStringLiteral("export.xlsx"));
        // 26 bytes, against the 3 of "new": a save that overwrote without truncating would leave a
        // tail behind, and the later comparison would fail.
        writeFile(target, "old content that is longer");

        dialogs.answer.reset();
        // A cancelled save returns false and must not have touched the target, which still holds
        // its old content.
        QVERIFY(!runTask(FileDialogs::saveFile("new", QStringLiteral("export.xlsx"), {QStringLiteral("xlsx")})));
        QCOMPARE(dialogs.lastSuggestedName, QStringLiteral("export.xlsx"));
        QCOMPARE(dialogs.lastGroup, std::optional<FileTypeGroup>(FileTypeGroup{QStringLiteral("Files"), {QStringLiteral("xlsx")}}));
        QFile old(target);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old content that is longer"));
        // The same QFile is opened again after the save, and opening one that is still open fails.
        old.close();

        dialogs.answer = target;
        QVERIFY(runTask(FileDialogs::saveFile("new", QStringLiteral("export.xlsx"))));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("new"));

        // The folder does not exist and is not created by saving. A failed write throws, so false
        // is left to mean a cancelled dialog.
        dialogs.answer = m_dir.filePath(QStringLiteral("missing-folder/export.xlsx"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(FileDialogs::saveFile("x", QStringLiteral("export.xlsx"))));
    }

    void aVideoIsPickedWithItsSize()
    {
        ScriptedDialogs dialogs;
        ScopedFileDialogBackend scope(dialogs);
        const QString path = m_dir.filePath(QStringLiteral("intro.mp4"));
        writeFile(path, QByteArray(1234, 'v'));
        dialogs.answer = path;
        const auto video = runTask(pickVideoFileImpl());
        QVERIFY(video.has_value());
        // The extra parentheses keep the commas of the braced list from being taken as separate
        // macro arguments.
        QCOMPARE(dialogs.lastGroup->extensions,
                 (QStringList{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("wmv"), QStringLiteral("flv"),
                              QStringLiteral("avi")}));
        QCOMPARE(video->name, QStringLiteral("intro.mp4"));
        QCOMPARE(video->size, qint64(1234));
        QCOMPARE(video->openRead()->readAll().size(), 1234);
        QCOMPARE(video->openRead()->read(1), QByteArray("v")); // each call opens a new stream
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestFileDialogs)
#include "tst_file_dialogs.moc"
