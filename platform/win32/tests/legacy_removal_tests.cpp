// The Windows side of the update and older-app removal: the Authenticode check
// of unsigned files, the process list with ending a process inside an install
// folder (path and end on one handle), and the shortcut search over a temporary profile.

#include "child_modes.h"
#include "test_runner.h"

#include "ferrolyn_win32/authenticode.h"
#include "ferrolyn_win32/legacy_removal.h"

#include <shellapi.h>

#include <algorithm>
#include <cwctype>

using namespace ferrolyn::win32;
using namespace ferrolyn::win32::test;

namespace {

// The text is taken by value, so the caller's string stays as it was. Paths are lowered on both
// sides before they are compared, because Windows may report the same file with another case.
std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

std::wstring OwnExecutable()
{
    // 32768 characters cover the longest path Windows can return, so no second call with a larger
    // buffer is needed. The resize drops the unused nulls; a failed call returns 0 and so gives an
    // empty string.
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(length);
    return buffer;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    // An existing file is replaced, and share mode 0 keeps others from opening it until the handle
    // is closed.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // A short write counts as a failure too, not only a failed call.
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    return ok;
}

// A folder tree under the temporary folder, removed with everything in it.
class TempTree {
public:
    explicit TempTree(const std::wstring& stem) : m_root(TempPath(UniqueName(stem))) { CreateDirectoryW(m_root.c_str(), nullptr); }
    ~TempTree()
    {
        // pFrom is a list of paths that ends with two nulls. One is appended here and c_str()
        // supplies the other; without the first, the shell would read on past the path for further
        // names.
        std::wstring from = m_root + L'\0';
        SHFILEOPSTRUCTW op{};
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        // No confirmation, progress or error window may appear, as it would stop an unattended
        // test run.
        op.fFlags = FOF_NO_UI;
        SHFileOperationW(&op);
    }
    std::wstring path(const std::wstring& relative) const { return m_root + L"\\" + relative; }
    // CreateDirectoryW makes one level at a time, so the path is built and created piece by piece.
    // Levels that exist already just fail to be created, which lets several calls share a parent.
    // The result is the full path of the deepest folder.
    std::wstring folder(const std::wstring& relative) const
    {
        std::wstring current = m_root;
        size_t start = 0;
        while (start <= relative.size()) {
            // For "Programs\Deep" the first round finds the separator at 8, creates "Programs" and
            // moves start to 9; the second finds none, takes the rest, "Deep", and leaves the
            // loop.
            const size_t end = relative.find(L'\\', start);
            current += L"\\" + relative.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
            CreateDirectoryW(current.c_str(), nullptr);
            if (end == std::wstring::npos)
                break;
            start = end + 1;
        }
        return current;
    }
    const std::wstring& root() const { return m_root; }

private:
    std::wstring m_root;
};

} // namespace

TEST(AuthenticodeRejectsUnsignedFiles)
{
    TempTree tree(L"ferrolyn-sig");
    const std::wstring copy = tree.path(L"setup.exe");
    CHECK(CopyFileW(OwnExecutable().c_str(), copy.c_str(), FALSE));
    const std::wstring text = tree.path(L"notes.exe");
    CHECK(WriteBytes(text, "MZ not really a program"));

    // Three kinds of path go through both revocation sources: a real but unsigned program, text
    // that merely begins with MZ, and a file that does not exist. Each must give a non-zero status
    // and leave all signer details empty.
    for (const RevocationSource source : {RevocationSource::online, RevocationSource::cacheOnly}) {
        for (const std::wstring& path : {copy, text, tree.path(L"missing.exe")}) {
            const AuthenticodeCheck result = VerifyAuthenticode(path, source);
            CHECK(result.status != 0);
            CHECK(!result.signer.has_value());
            CHECK(!result.certificateSha256.has_value());
            CHECK(!result.publicKeySha256.has_value());
        }
    }
}

TEST(HeldFileCannotBeChangedButStillRuns)
{
    TempTree tree(L"ferrolyn-hold");
    const std::wstring exe = tree.path(L"Update.exe");
    CHECK(CopyFileW(OwnExecutable().c_str(), exe.c_str(), FALSE));
    HANDLE hold = HoldFileUnchanged(exe);
    CHECK(hold != INVALID_HANDLE_VALUE);
    // This open shares reading, writing and deleting, so a refusal comes from what the held handle
    // denies and not from the sharing asked for here.
    HANDLE writer = CreateFileW(exe.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    CHECK(writer == INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE)
        CloseHandle(writer);
    // Deleting and renaming both need delete access to the file, which the hold must not share.
    CHECK(!DeleteFileW(exe.c_str()));
    CHECK(!MoveFileW(exe.c_str(), tree.path(L"Other.exe").c_str()));
    {
        // The inner scope ends the child object before the hold is released, so the program starts
        // and finishes entirely while the file is held.
        ChildProcess child(exe, L"--sleep 0");
        CHECK(child.started());
        CHECK_EQ(child.waitForExit(10000), 0);
    }
    CloseHandle(hold);
    // The same delete now succeeds, which shows that the hold was what refused it before.
    CHECK(DeleteFileW(exe.c_str()));
    CHECK(HoldFileUnchanged(tree.path(L"missing.exe")) == INVALID_HANDLE_VALUE);
}

TEST(ProcessListShowsThisProcessAndEndsOneInsideAFolder)
{
    const std::vector<RunningProcess> before = RunningProcesses();
    const DWORD self = GetCurrentProcessId();
    // The lookup goes by process id, since another copy of the test program could be running from
    // the same path.
    const auto own = std::find_if(before.begin(), before.end(), [self](const RunningProcess& p) { return p.pid == self; });
    CHECK(own != before.end());
    if (own != before.end())
        CHECK_EQ(Lower(own->path), Lower(OwnExecutable()));

    TempTree tree(L"ferrolyn-legacy");
    const std::wstring exe = tree.folder(L"app-1.0.0") + L"\\Legacy.exe";
    CHECK(CopyFileW(OwnExecutable().c_str(), exe.c_str(), FALSE));
    // Thirty seconds keep the child alive well beyond the search and the termination below, so it
    // cannot end by itself in between.
    ChildProcess child(exe, L"--sleep 30000");
    CHECK(child.started());

    // The closing backslash makes this a folder prefix: without it, a sibling folder whose name
    // merely begins with the same text would match as well.
    const std::wstring prefix = Lower(tree.root() + L"\\");
    DWORD found = 0;
    // The new process may not be listed at once, so the list is read up to 50 times with 50 ms
    // between, about 2.5 seconds of waiting in all.
    for (int attempt = 0; attempt < 50 && !found; ++attempt) {
        for (const RunningProcess& process : RunningProcesses()) {
            // rfind with position 0 tests only the start of the path and does not search further
            // along it.
            if (Lower(process.path).rfind(prefix, 0) == 0)
                found = process.pid;
        }
        if (!found)
            Sleep(50);
    }
    CHECK(found != 0);
    CHECK(found != self);
    {
        // The path is read on the handle that ends the process.
        OpenedProcess process(found);
        CHECK(process.IsOpen());
        const std::optional<std::wstring> image = process.ImagePath();
        CHECK(image.has_value());
        if (image)
            CHECK_EQ(Lower(*image), Lower(exe));
        CHECK(process.Terminate());
        // Exit code 1 is the one Terminate gives. The wait of 5 seconds is far shorter than the
        // child's sleep, so a normal end cannot pass for a termination.
        CHECK_EQ(child.waitForExit(5000), 1);
    }
    // When opening fails, the object can still be used: it has no path and Terminate returns
    // false.
    OpenedProcess missing(0xFFFFFFF8); // no such process
    CHECK(!missing.IsOpen());
    CHECK(!missing.ImagePath().has_value());
    CHECK(!missing.Terminate());
}

TEST(ShortcutSearchOverATemporaryProfile)
{
    TempTree profile(L"ferrolyn-profile");
    const std::wstring programs = profile.folder(L"Programs");
    const std::wstring desktop = profile.folder(L"Desktop");
    profile.folder(L"Programs\\Ferrolyn");
    profile.folder(L"Programs\\Deep\\Er");
    profile.folder(L"Programs\\GitHub, Inc");
    profile.folder(L"Desktop\\Sub");
    // Of these seven files four must be found. Top.LNK shows that the extension matches in any
    // case, readme.lnk.txt that .lnk must come last, and NotSearched.lnk that folders below the
    // desktop are not entered.
    for (const wchar_t* file : {L"Programs\\Ferrolyn\\Ferrolyn.lnk", L"Programs\\Top.LNK", L"Programs\\notes.txt",
                                     L"Programs\\Deep\\Er\\Nested.lnk", L"Desktop\\Ferrolyn.lnk",
                                     L"Desktop\\Sub\\NotSearched.lnk", L"Desktop\\readme.lnk.txt"})
        CHECK(WriteBytes(profile.path(file), "L"));

    std::vector<std::wstring> found = LegacyShortcutPaths(programs, desktop);
    // Programs first (recursive), then the desktop (one level).
    CHECK_EQ(found.size(), size_t(4));
    if (found.size() == 4) {
        CHECK_EQ(found.back(), profile.path(L"Desktop\\Ferrolyn.lnk"));
        // The order inside the programs folder depends on how the file system lists it, so that
        // part is sorted before comparing. Only the place of the desktop entry, at the end, is
        // fixed.
        std::vector<std::wstring> fromPrograms(found.begin(), found.end() - 1);
        std::sort(fromPrograms.begin(), fromPrograms.end());
        std::vector<std::wstring> expected{profile.path(L"Programs\\Deep\\Er\\Nested.lnk"),
                                           profile.path(L"Programs\\Ferrolyn\\Ferrolyn.lnk"), profile.path(L"Programs\\Top.LNK")};
        std::sort(expected.begin(), expected.end());
        CHECK(fromPrograms == expected);
    }
    // A folder that does not exist and a folder that is not given both yield an empty list.
    CHECK(LegacyShortcutPaths(profile.path(L"Missing"), std::nullopt).empty());
    CHECK(LegacyShortcutPaths(std::nullopt, std::nullopt).empty());

    // The removal deletes matching shortcut files and then the empty "GitHub, Inc" folder.
    CHECK(DeleteFileW(profile.path(L"Desktop\\Ferrolyn.lnk").c_str()));
    // RemoveDirectoryW succeeds only on an empty folder, so this also shows that nothing was put
    // there.
    CHECK(RemoveDirectoryW(profile.path(L"Programs\\GitHub, Inc").c_str()));
    // Sub\NotSearched.lnk and readme.lnk.txt are still on the desktop, and neither counts.
    CHECK_EQ(LegacyShortcutPaths(std::nullopt, desktop).size(), size_t(0));
}

TEST(KnownFoldersOfTheUser)
{
    const std::optional<std::wstring> programs = ProgramsFolder();
    const std::optional<std::wstring> desktop = DesktopFolder();
    CHECK(programs.has_value());
    CHECK(desktop.has_value());
    if (programs)
        CHECK(GetFileAttributesW(programs->c_str()) != INVALID_FILE_ATTRIBUTES);
}
