// Toast set-up against the real registry and shell link of the prefix, and
// showing a toast where the runtime classes are missing.

#include "test_runner.h"

#include "ferrolyn_win32/runner_startup.h"
#include "ferrolyn_win32/shell_registration.h"
#include "ferrolyn_win32/toast_notifications.h"

#include <objbase.h>
#include <propvarutil.h>
#include <shobjidl.h>

#include <cstdio>

using namespace ferrolyn::win32;

namespace toast_tests_detail {

constexpr wchar_t kActivator[] = L"4b6d2c1e-8a7f-5d3b-9c2e-1f0a6b5d4c3e";

std::wstring TempFolderPath()
{
    wchar_t base[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, base);
    std::wstring path = std::wstring(base) + L"ferrolyn-toast-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(path.c_str(), nullptr);
    return path;
}

// The test's own AppUserModelId and CLSID keys, removed afterwards.
struct ToastKeys {
    std::wstring appId;
    ~ToastKeys()
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, ToastAppKeyPath(appId).c_str());
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\CLSID\\{4B6D2C1E-8A7F-5D3B-9C2E-1F0A6B5D4C3E}");
    }
};

// Wine's shell link keeps property values it cannot give back.
bool ShellReadsToastProperties(const std::wstring& shortcut)
{
    const auto identity = ReadToastShortcut(shortcut);
    const bool reads = identity && identity->appUserModelId.has_value();
    if (!reads)
        std::printf("  note: this shell cannot read shortcut properties; id and CLSID checks skipped\n");
    return reads;
}

} // namespace toast_tests_detail

using namespace toast_tests_detail;

TEST(toast_shortcut_names_stay_inside_the_programs_folder)
{
    struct Row {
        const char* sentence;
        const wchar_t* folder;
        const wchar_t* appName;
        const wchar_t* expected;
    };
    const Row rows[] = {
        {"a plain name", L"C:\\Start\\Programs", L"Ferrolyn (QA)", L"C:\\Start\\Programs\\Ferrolyn (QA).lnk"},
        {"a trailing separator on the folder", L"C:\\Start\\Programs\\", L"Ferrolyn", L"C:\\Start\\Programs\\Ferrolyn.lnk"},
        {"separators and a parent step", L"C:\\P", L"..\\..\\Startup\\x", L"C:\\P\\___.._Startup_x.lnk"},
        {"a forward slash and a drive colon", L"C:\\P", L"a/b:c", L"C:\\P\\a_b_c.lnk"},
        {"characters a file name cannot hold", L"C:\\P", L"<\"|?*>", L"C:\\P\\______.lnk"},
        {"a control character", L"C:\\P", L"A\tB", L"C:\\P\\A_B.lnk"},
        {"trailing dots and blanks", L"C:\\P", L"Ferrolyn. ", L"C:\\P\\Ferrolyn__.lnk"},
        {"an empty name", L"C:\\P", L"", L"C:\\P\\Notifications.lnk"},
        {"a device name", L"C:\\P", L"con", L"C:\\P\\con_.lnk"},
        {"a numbered device name", L"C:\\P", L"LPT3", L"C:\\P\\LPT3_.lnk"},
        {"a name that only starts like a device", L"C:\\P", L"Console", L"C:\\P\\Console.lnk"},
    };
    for (const Row& row : rows)
        CHECK_ROW(row.sentence, ToastShortcutPath(row.folder, row.appName) == row.expected);
}

TEST(toast_app_ids_the_shell_takes)
{
    CHECK(IsUsableAppUserModelId(L"Velk.FerrolynQA"));
    CHECK(IsUsableAppUserModelId(std::wstring(128, L'a')));
    CHECK(!IsUsableAppUserModelId(L""));
    CHECK(!IsUsableAppUserModelId(std::wstring(129, L'a')));
    CHECK(!IsUsableAppUserModelId(L"Velk.Ferrolyn QA"));
    CHECK(!IsUsableAppUserModelId(L"Velk\\..\\Other"));
}

TEST(toast_registration_writes_the_app_key_activator_and_shortcut)
{
    InitialiseComApartment();
    ToastKeys keys{L"Velk.FerrolynWineTest"};
    const std::wstring folder = TempFolderPath();
    const std::wstring exe = OwnExecutablePath();
    const std::wstring icon = folder + L"\\banner_on_light.png";
    const std::wstring shortcut = ToastShortcutPath(folder, L"Ferrolyn (QA)");
    const ToastIdentity identity{L"Ferrolyn (QA)", keys.appId, kActivator, icon};

    std::wstring error;
    CHECK_EQ(int(RegisterToastApp(identity, exe, shortcut, &error)), int(ToastRegistration::Registered));
    CHECK_EQ(error, std::wstring());
    const std::wstring appKey = ToastAppKeyPath(keys.appId);
    CHECK_EQ(appKey, std::wstring(L"Software\\Classes\\AppUserModelId\\Velk.FerrolynWineTest"));
    CHECK(ReadRegistryString(HKEY_CURRENT_USER, appKey, L"DisplayName") == std::optional<std::wstring>(L"Ferrolyn (QA)"));
    CHECK(ReadRegistryString(HKEY_CURRENT_USER, appKey, L"IconUri") == std::optional<std::wstring>(icon));
    CHECK(ReadRegistryString(HKEY_CURRENT_USER, appKey, L"CustomActivator")
          == std::optional<std::wstring>(L"{4B6D2C1E-8A7F-5D3B-9C2E-1F0A6B5D4C3E}"));
    CHECK(ReadRegistryString(HKEY_CURRENT_USER,
                             L"Software\\Classes\\CLSID\\{4B6D2C1E-8A7F-5D3B-9C2E-1F0A6B5D4C3E}\\LocalServer32", L"")
          == std::optional<std::wstring>(L"\"" + exe + L"\""));

    const auto written = ReadToastShortcut(shortcut);
    CHECK(written.has_value());
    if (written) {
        CHECK(written->target.has_value());
        if (written->target)
            CHECK_EQ(*written->target, exe);
    }
    const bool reads = ShellReadsToastProperties(shortcut);
    if (reads) {
        CHECK(written->appUserModelId == std::optional<std::wstring>(keys.appId));
        GUID expected;
        CLSIDFromString(L"{4B6D2C1E-8A7F-5D3B-9C2E-1F0A6B5D4C3E}", &expected);
        CHECK(written->activator && IsEqualGUID(*written->activator, expected));
        // Everything in place: nothing is written again.
        CHECK_EQ(int(RegisterToastApp(identity, exe, shortcut)), int(ToastRegistration::Unchanged));
    }

    // A new display name is written again; the shortcut keeps its target.
    ToastIdentity renamed = identity;
    renamed.appName = L"Ferrolyn";
    CHECK_EQ(int(RegisterToastApp(renamed, exe, shortcut)), int(ToastRegistration::Registered));
    CHECK(ReadRegistryString(HKEY_CURRENT_USER, appKey, L"DisplayName") == std::optional<std::wstring>(L"Ferrolyn"));

    DeleteFileW(shortcut.c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST(toast_registration_refuses_unusable_identities)
{
    InitialiseComApartment();
    const std::wstring folder = TempFolderPath();
    const std::wstring shortcut = ToastShortcutPath(folder, L"Refused");
    struct Row {
        const char* sentence;
        ToastIdentity identity;
        const wchar_t* error;
    };
    const Row rows[] = {
        {"an id with a backslash", {L"X", L"Velk\\Other", kActivator, L"C:\\i.png"}, L"unusable AppUserModelID"},
        {"an empty id", {L"X", L"", kActivator, L"C:\\i.png"}, L"unusable AppUserModelID"},
        {"a GUID that is not one", {L"X", L"Velk.X", L"not-a-guid", L"C:\\i.png"}, L"unreadable activator GUID"},
    };
    for (const Row& row : rows) {
        std::wstring error;
        CHECK_ROW(row.sentence, RegisterToastApp(row.identity, OwnExecutablePath(), shortcut, &error)
                                    == ToastRegistration::Failed);
        CHECK_ROW(row.sentence, error == row.error);
    }
    CHECK(!ReadToastShortcut(shortcut).has_value());
    CHECK(!ReadRegistryString(HKEY_CURRENT_USER, ToastAppKeyPath(L"Velk.X"), L"DisplayName").has_value());
    RemoveDirectoryW(folder.c_str());
}

TEST(a_toast_without_its_runtime_classes_is_not_shown)
{
    InitialiseComApartment();
    const std::wstring xml = L"<toast activationType=\"protocol\" launch=\"ferrolyn://notification?notificationId=n1\">"
                             L"<visual><binding template=\"ToastGeneric\"><text>Order</text></binding></visual></toast>";
    struct Row {
        const char* sentence;
        ToastRuntimeClasses classes;
        const wchar_t* errorStart;
    };
    const Row rows[] = {
        {"no toast manager", {L"Ferrolyn.Missing.Manager", ToastRuntimeClasses{}.notification, ToastRuntimeClasses{}.xmlDocument},
         L"toast manager failed"},
        {"no toast class", {ToastRuntimeClasses{}.manager, L"Ferrolyn.Missing.Toast", ToastRuntimeClasses{}.xmlDocument},
         nullptr},
        {"no xml document", {ToastRuntimeClasses{}.manager, ToastRuntimeClasses{}.notification, L"Ferrolyn.Missing.Xml"},
         nullptr},
    };
    for (const Row& row : rows) {
        std::wstring error;
        CHECK_ROW(row.sentence, ShowToastXml(L"Velk.FerrolynWineTest", xml, 42, &error, row.classes)
                                    == ToastShowResult::NoToastPlatform);
        CHECK_ROW(row.sentence, !error.empty());
        if (row.errorStart)
            CHECK_ROW(row.sentence, error.starts_with(row.errorStart));
    }
    std::wstring error;
    CHECK_EQ(int(ShowToastXml(L"bad id", xml, 42, &error)), int(ToastShowResult::Failed));
    CHECK_EQ(error, std::wstring(L"unusable AppUserModelID"));
}

TEST(a_toast_with_the_real_runtime_classes_is_shown_or_reported_missing)
{
    InitialiseComApartment();
    std::wstring error;
    const ToastShowResult result = ShowToastXml(
        L"Velk.FerrolynWineTest",
        L"<toast activationType=\"protocol\" launch=\"ferrolyn://notification?notificationId=n2\"><visual>"
        L"<binding template=\"ToastGeneric\"><text>A &amp; B</text></binding></visual></toast>",
        7, &error);
    // Wine has no toast runtime; a Windows desktop shows it.
    CHECK(result == ToastShowResult::Shown || result == ToastShowResult::NoToastPlatform);
    if (result == ToastShowResult::NoToastPlatform)
        std::printf("  note: no toast runtime here (%s)\n", ferrolyn::win32::test::describe(error).c_str());
}
