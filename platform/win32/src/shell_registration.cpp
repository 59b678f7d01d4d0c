#include "ferrolyn_win32/shell_registration.h"

#include <cwctype>

namespace ferrolyn::win32 {

namespace {

// Closes the key on every path.
class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    HKEY* out() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

std::wstring Describe(const wchar_t* step, const std::wstring& key, LONG code)
{
    return std::wstring(step) + L" " + key + L" failed (" + std::to_wstring(code) + L")";
}

LONG SetString(HKEY key, const wchar_t* name, const std::wstring& value)
{
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          DWORD((value.size() + 1) * sizeof(wchar_t)));
}


std::optional<std::vector<BYTE>> ReadValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                                           DWORD* type)
{
    RegistryKey key;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_QUERY_VALUE, key.out()) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD size = 0;
    if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::vector<BYTE> data(size);
    if (size > 0
        && RegQueryValueExW(key.get(), valueName.c_str(), nullptr, type, data.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    data.resize(size);
    return data;
}

} // namespace

bool WriteRegistryStrings(const std::wstring& subKey, const std::vector<std::pair<const wchar_t*, std::wstring>>& values,
              std::wstring* error)
{
    RegistryKey key;
    LONG code = RegCreateKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.out(),
                                nullptr);
    if (code != ERROR_SUCCESS) {
        if (error)
            *error = Describe(L"create", subKey, code);
        return false;
    }
    for (const auto& [name, value] : values) {
        code = SetString(key.get(), name, value);
        if (code != ERROR_SUCCESS) {
            if (error)
                *error = Describe(L"set value in", subKey, code);
            return false;
        }
    }
    return true;
}

std::optional<std::wstring> ReadRegistryString(HKEY root, const std::wstring& subKey, const std::wstring& valueName)
{
    DWORD type = 0;
    const auto data = ReadValue(root, subKey, valueName, &type);
    if (!data || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    std::wstring text(reinterpret_cast<const wchar_t*>(data->data()), data->size() / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

std::optional<std::vector<BYTE>> ReadRegistryBinary(HKEY root, const std::wstring& subKey, const std::wstring& valueName)
{
    DWORD type = 0;
    auto data = ReadValue(root, subKey, valueName, &type);
    if (!data || type != REG_BINARY)
        return std::nullopt;
    return data;
}

std::wstring UrlSchemeCommand(const std::wstring& executablePath)
{
    return L"\"" + executablePath + L"\" \"%1\"";
}

SchemeRegistration RegisterUrlScheme(const std::wstring& scheme, const std::wstring& executablePath,
                                     std::wstring* error)
{
    const std::wstring schemeKey = kClassesKey + scheme;
    const std::wstring commandKey = schemeKey + L"\\shell\\open\\command";
    const std::wstring command = UrlSchemeCommand(executablePath);
    if (ReadRegistryString(HKEY_CURRENT_USER, commandKey, L"") == command)
        return SchemeRegistration::Unchanged;
    if (!WriteRegistryStrings(schemeKey, {{nullptr, L"URL:" + scheme + L" Protocol"}, {L"URL Protocol", L""}}, error))
        return SchemeRegistration::Failed;
    if (!WriteRegistryStrings(commandKey, {{nullptr, command}}, error))
        return SchemeRegistration::Failed;
    return SchemeRegistration::Registered;
}

std::vector<BYTE> StartupApprovedEnabledValue()
{
    std::vector<BYTE> value(12, 0x00);
    value[0] = 0x02;
    return value;
}

bool RegisterStartupEntry(const std::wstring& name, const std::wstring& command, std::wstring* error)
{
    if (!WriteRegistryStrings(kRunKey, {{name.c_str(), command}}, error))
        return false;
    RegistryKey key;
    LONG code = RegCreateKeyExW(HKEY_CURRENT_USER, kStartupApprovedRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                key.out(), nullptr);
    if (code != ERROR_SUCCESS) {
        if (error)
            *error = Describe(L"create", kStartupApprovedRunKey, code);
        return false;
    }
    const std::vector<BYTE> value = StartupApprovedEnabledValue();
    code = RegSetValueExW(key.get(), name.c_str(), 0, REG_BINARY, value.data(), DWORD(value.size()));
    if (code != ERROR_SUCCESS) {
        if (error)
            *error = Describe(L"set value in", kStartupApprovedRunKey, code);
        return false;
    }
    return true;
}

std::optional<std::wstring> ProductNameOf(const std::wstring& executablePath)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(executablePath.c_str(), &handle);
    if (size == 0)
        return std::nullopt;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(executablePath.c_str(), 0, size, block.data()))
        return std::nullopt;

    wchar_t subBlock[64] = L"\\StringFileInfo\\040904b0\\ProductName";
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    UINT translationBytes = 0;
    if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                       &translationBytes)
        && translationBytes >= sizeof(Translation)) {
        swprintf(subBlock, 64, L"\\StringFileInfo\\%04x%04x\\ProductName", translations[0].language,
                 translations[0].codePage);
    }
    wchar_t* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), subBlock, reinterpret_cast<void**>(&text), &length) || !text || length == 0)
        return std::nullopt;
    std::wstring name(text);
    const auto first = name.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos)
        return std::nullopt;
    const auto last = name.find_last_not_of(L" \t\r\n");
    return name.substr(first, last - first + 1);
}

std::wstring StartupEntryName(const std::optional<std::wstring>& productName, const std::wstring& executablePath)
{
    if (productName && !productName->empty())
        return *productName;
    const auto slash = executablePath.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? executablePath : executablePath.substr(slash + 1);
    if (name.size() >= 4) {
        std::wstring tail = name.substr(name.size() - 4);
        for (wchar_t& c : tail)
            c = wchar_t(std::towlower(c));
        if (tail == L".exe")
            name.resize(name.size() - 4);
    }
    return name;
}

std::wstring StartupCommand(const std::wstring& executablePath)
{
    return L"\"" + executablePath + L"\"";
}

} // namespace ferrolyn::win32
