// Identity names and argument text on Windows.

#include "test_runner.h"

#include "ferrolyn_win32/runner_startup.h"

using namespace ferrolyn::win32;

namespace {

std::wstring wide(std::u16string_view text)
{
    return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}

std::u16string utf16(std::wstring_view text)
{
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

} // namespace

TEST(app_user_model_id_examples)
{
    struct Row {
        const char* sentence;
        const wchar_t* path;
        const wchar_t* expected;
    };
    const Row rows[] = {
        {"spaces and brackets give single underscores", L"D:\\Apps\\My Client (test)\\MARDEX.exe",
         L"Mardex.Velk.My_Client_test"},
        {"leading and trailing runs vanish", L"C:\\__beta-2__\\MARDEX.exe", L"Mardex.Velk.beta_2"},
        {"punctuation only falls back to App", L"C:\\x\\--\\MARDEX.exe", L"Mardex.Velk.App"},
        {"no ASCII letters or digits falls back to App", L"C:\\\u00e9\u00e8\\MARDEX.exe", L"Mardex.Velk.App"},
    };
    for (const Row& row : rows)
        CHECK_ROW(row.sentence, wide(AppUserModelIdForPath(utf16(row.path))) == row.expected);
}

TEST(instance_mutex_name_example)
{
    CHECK_EQ(wide(InstanceMutexNameForPath(u"C:\\Apps\\Client\\MARDEX.exe")),
             std::wstring(L"mardex_velk_deeplink_C__Apps_Client_MARDEX.exe"));
}

TEST(own_names_come_from_the_executable_path)
{
    const std::wstring path = OwnExecutablePath();
    CHECK(!path.empty());
    const std::wstring name = BuildInstanceMutexName();
    CHECK(name.rfind(L"mardex_velk_deeplink_", 0) == 0);
    CHECK(name.find(L'\\') == std::wstring::npos);
    CHECK(name.find(L':') == std::wstring::npos);
    CHECK(name.size() == std::wstring_view(L"mardex_velk_deeplink_").size() + path.size());
}

TEST(utf8_from_wide)
{
    struct Row {
        const char* sentence;
        std::wstring text;
        std::string expected;
    };
    const Row rows[] = {
        {"ASCII passes unchanged", L"velk-ferrolyn://open?a=1", "velk-ferrolyn://open?a=1"},
        {"two- and three-byte characters", L"\u00e9\u20ac", "\xc3\xa9\xe2\x82\xac"},
        {"a surrogate pair becomes one four-byte character", std::wstring{L'a', wchar_t(0xD83D), wchar_t(0xDE00)},
         "a\xf0\x9f\x98\x80"},
        {"an unpaired high surrogate gives empty text", std::wstring{L'l', wchar_t(0xD83D)}, ""},
        {"a lone low surrogate gives empty text", std::wstring{wchar_t(0xDE00), L'x'}, ""},
        {"empty text stays empty", L"", ""},
    };
    for (const Row& row : rows) {
        CHECK_ROW(row.sentence, Utf8FromWide(row.text.c_str()) == row.expected);
        // The portable rule the Linux runner uses agrees with Windows.
        CHECK_ROW(row.sentence, Utf8FromUtf16(utf16(row.text)) == row.expected);
    }
    CHECK_EQ(Utf8FromWide(nullptr), std::string());
}

TEST(arguments_after_the_program)
{
    struct Row {
        const char* sentence;
        const wchar_t* commandLine;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"the program is left out", L"MARDEX.exe velk-ferrolyn://open?a=1 --x", {"velk-ferrolyn://open?a=1", "--x"}},
        {"a quoted program path with spaces", L"\"C:\\My Apps\\MARDEX.exe\" \"a b\"", {"a b"}},
        {"escaped quotes inside an argument", L"MARDEX.exe \"say \\\"hi\\\"\"", {"say \"hi\""}},
        {"non-ASCII arguments arrive as UTF-8", L"MARDEX.exe Tr\u00e4ger", {"Tr\xc3\xa4ger"}},
        {"an argument with an unpaired surrogate becomes empty and keeps its place",
         L"MARDEX.exe a\xD800 b", {"", "b"}},
        {"only the program: no arguments", L"MARDEX.exe", {}},
    };
    for (const Row& row : rows)
        CHECK_ROW(row.sentence, ArgumentsUtf8FromCommandLine(row.commandLine) == row.expected);
}
