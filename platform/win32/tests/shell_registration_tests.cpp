// The URL-scheme keys and the start-at-login values, written under HKCU and
// read back from the registry.

#include "test_runner.h"

#include "ferrolyn_win32/runner_startup.h"
#include "ferrolyn_win32/shell_registration.h"

using namespace ferrolyn::win32;

namespace {

const std::wstring kScheme = L"velk-ferrolyn-wine-test";
// The keys build on one another, so they must stay in this order: constants in one source file are
// initialised from top to bottom. The scheme is appended directly, so any separator has to come
// from kClassesKey.
const std::wstring kSchemeKey = std::wstring(kClassesKey) + kScheme;
const std::wstring kCommandKey = kSchemeKey + L"\\shell\\open\\command";
const std::wstring kEntry = L"FerrolynWineTestEntry";

// Removes what a test wrote, before and after it.
struct CleanRegistry {
    // Cleaning at the start removes what an aborted run may have left, which could otherwise turn
    // an expected Registered into Unchanged.
    CleanRegistry() { clean(); }
    ~CleanRegistry() { clean(); }
    static void clean()
    {
        // The scheme key belongs to the test alone and goes with all its subkeys. The two keys
        // below are shared with other programs, so only the test's own value is deleted there.
        // Missing keys or values are ignored.
        RegDeleteTreeW(HKEY_CURRENT_USER, kSchemeKey.c_str());
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kEntry.c_str());
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kStartupApprovedRunKey, kEntry.c_str());
    }
};

} // namespace

TEST(url_scheme_keys_are_written_once)
{
    CleanRegistry clean;
    const std::wstring exe = L"C:\\Program Files\\Ferrolyn\\MARDEX.exe";
    std::wstring error;
    CHECK(RegisterUrlScheme(kScheme, exe, &error) == SchemeRegistration::Registered);
    CHECK_EQ(error, std::wstring());
    // An empty value name stands for the default value of the key.
    CHECK(ReadRegistryString(HKEY_CURRENT_USER, kSchemeKey, L"") == L"URL:" + kScheme + L" Protocol");
    // The value must exist and be empty. A missing value would be an empty optional, which does
    // not equal an empty string.
    CHECK(ReadRegistryString(HKEY_CURRENT_USER, kSchemeKey, L"URL Protocol") == std::wstring());
    CHECK(ReadRegistryString(HKEY_CURRENT_USER, kCommandKey, L"")
          == std::wstring(L"\"C:\\Program Files\\Ferrolyn\\MARDEX.exe\" \"%1\""));

    // A second start finds the same command and writes nothing: a value
    // changed behind its back stays as it is.
    RegSetKeyValueW(HKEY_CURRENT_USER, kSchemeKey.c_str(), L"URL Protocol", REG_SZ, L"x", 4);
    // The 4 bytes written above are one wide character and its null. The result is still
    // Unchanged, so the decision rests on the command and not on this value.
    CHECK(RegisterUrlScheme(kScheme, exe) == SchemeRegistration::Unchanged);
    CHECK(ReadRegistryString(HKEY_CURRENT_USER, kSchemeKey, L"URL Protocol") == std::wstring(L"x"));

    // A moved install rewrites both keys.
    CHECK(RegisterUrlScheme(kScheme, L"D:\\Ferrolyn\\MARDEX.exe") == SchemeRegistration::Registered);
    CHECK(ReadRegistryString(HKEY_CURRENT_USER, kCommandKey, L"") == std::wstring(L"\"D:\\Ferrolyn\\MARDEX.exe\" \"%1\""));
    // The rewrite also replaces the "x" from above with the empty text.
    CHECK(ReadRegistryString(HKEY_CURRENT_USER, kSchemeKey, L"URL Protocol") == std::wstring());
}

TEST(a_command_of_another_type_is_rewritten)
{
    CleanRegistry clean;
    const std::wstring command = UrlSchemeCommand(L"C:\\F\\MARDEX.exe");
    DWORD number = 7;
    // RegSetKeyValueW creates the missing keys on the way and sets the default value, here as a
    // number where text is expected.
    RegSetKeyValueW(HKEY_CURRENT_USER, kCommandKey.c_str(), nullptr, REG_DWORD, &number, sizeof(number));
    // A value of the wrong type reads as no value at all, so the registration below cannot take it
    // for the current command.
    CHECK(!ReadRegistryString(HKEY_CURRENT_USER, kCommandKey, L""));
    CHECK(RegisterUrlScheme(kScheme, L"C:\\F\\MARDEX.exe") == SchemeRegistration::Registered);
    CHECK(ReadRegistryString(HKEY_CURRENT_USER, kCommandKey, L"") == command);
}

TEST(startup_entry_values)
{
    CleanRegistry clean;
    const std::wstring command = StartupCommand(L"C:\\Program Files\\Ferrolyn\\MARDEX.exe");
    // The quotes keep a path with spaces together; unquoted, Windows could take "C:\Program" for
    // the program.
    CHECK_EQ(command, std::wstring(L"\"C:\\Program Files\\Ferrolyn\\MARDEX.exe\""));
    std::wstring error;
    CHECK(RegisterStartupEntry(kEntry, command, &error));
    CHECK_EQ(error, std::wstring());
    CHECK(ReadRegistryString(HKEY_CURRENT_USER, kRunKey, kEntry) == command);
    // One registration writes two values: the command under the Run key, checked above, and a
    // binary one under the approval key.
    const auto approved = ReadRegistryBinary(HKEY_CURRENT_USER, kStartupApprovedRunKey, kEntry);
    CHECK(approved.has_value());
    if (approved) {
        CHECK_EQ(approved->size(), std::size_t(12));
        CHECK(*approved == StartupApprovedEnabledValue());
        // The literal 2 is checked apart from StartupApprovedEnabledValue, since a mistake in that
        // function would change both sides of the comparison above and go unnoticed.
        CHECK_EQ(int((*approved)[0]), 2);
    }
    // The Run value is text, so it is not a binary value.
    CHECK(!ReadRegistryBinary(HKEY_CURRENT_USER, kRunKey, kEntry));
}

TEST(startup_entry_names)
{
    struct Row {
        const char* sentence;
        // A missing name and an empty one are different inputs, but both fall back to the file
        // name without its .exe extension.
        std::optional<std::wstring> product;
        std::wstring exe;
        std::wstring name;
    };
    const Row rows[] = {
        {"the product name wins", std::wstring(L"Ferrolyn"), L"C:\\F\\MARDEX.exe", L"Ferrolyn"},
        {"no product name: the file name", std::nullopt, L"C:\\F\\MARDEX.exe", L"MARDEX"},
        {".exe in any case", std::nullopt, L"C:\\F\\Mardex.EXE", L"Mardex"},
        {"an empty product name", std::wstring(), L"C:\\F\\MARDEX.exe", L"MARDEX"},
        {"no extension", std::nullopt, L"C:\\F\\MARDEX", L"MARDEX"},
    };
    for (const Row& row : rows)
        CHECK_ROW(row.sentence, StartupEntryName(row.product, row.exe) == row.name);

    // The test executable carries no version resource.
    CHECK(!ProductNameOf(OwnExecutablePath()));
    // A file that cannot be read gives no name either, so callers see a single kind of absence.
    CHECK(!ProductNameOf(L"C:\\no\\such\\file.exe"));
}
