// Deep-link hand-over data and the title-bar theme setting.

#include "test_runner.h"

#include "ferrolyn_win32/deep_link_forwarding.h"
#include "ferrolyn_win32/title_bar_theme.h"

using namespace ferrolyn::win32;

namespace {

const wchar_t kPersonalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
const wchar_t kLightTheme[] = L"AppsUseLightTheme";

// Keeps the user's value and puts it back afterwards.
class SavedThemeValue {
public:
    SavedThemeValue() { m_saved = ReadAppsUseLightTheme(); }
    ~SavedThemeValue()
    {
        if (m_saved)
            setDword(*m_saved);
        else
            remove();
    }
    static void setDword(DWORD value)
    {
        RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, kLightTheme, REG_DWORD, &value, sizeof(value));
    }
    static void setText(const wchar_t* text)
    {
        RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, kLightTheme, REG_SZ, text,
                        DWORD((wcslen(text) + 1) * sizeof(wchar_t)));
    }
    static void remove() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, kLightTheme); }

private:
    std::optional<DWORD> m_saved;
};

} // namespace

TEST(copy_data_that_is_a_link)
{
    std::wstring link = L"velk-ferrolyn://open?a=1";
    struct Row {
        const char* sentence;
        ULONG_PTR tag;
        DWORD bytes;
        const void* data;
        std::optional<std::wstring> expected;
    };
    const std::wstring tooLong(kMaxDeepLinkChars + 1, L'x');
    const Row rows[] = {
        {"a tagged link is taken", kDeepLinkCopyDataTag, DWORD(link.size() * 2), link.data(), link},
        {"no text is the hand-over without a link", kDeepLinkCopyDataTag, 0, nullptr, std::wstring()},
        {"another sender's tag is not a link", 0x1234, DWORD(link.size() * 2), link.data(), std::nullopt},
        {"an odd byte count is not UTF-16 text", kDeepLinkCopyDataTag, 3, link.data(), std::nullopt},
        {"a text beyond the limit is refused", kDeepLinkCopyDataTag, DWORD(tooLong.size() * 2), tooLong.data(),
         std::nullopt},
        {"a size without data is refused", kDeepLinkCopyDataTag, 4, nullptr, std::nullopt},
    };
    for (const Row& row : rows) {
        COPYDATASTRUCT data{row.tag, row.bytes, const_cast<void*>(row.data)};
        CHECK_ROW(row.sentence, LinkFromCopyData(&data) == row.expected);
    }
    CHECK(!LinkFromCopyData(nullptr));
}

TEST(apps_use_light_theme_setting)
{
    SavedThemeValue saved;
    SavedThemeValue::setDword(0);
    CHECK(ReadAppsUseLightTheme() == std::optional<DWORD>(0));
    SavedThemeValue::setDword(1);
    CHECK(ReadAppsUseLightTheme() == std::optional<DWORD>(1));
    SavedThemeValue::setText(L"0");
    CHECK(!ReadAppsUseLightTheme()); // only a REG_DWORD counts
    SavedThemeValue::remove();
    CHECK(!ReadAppsUseLightTheme());
}
