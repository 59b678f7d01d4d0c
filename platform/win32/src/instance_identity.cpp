#include "../include/ferrolyn_win32/instance_identity.h"

namespace ferrolyn::win32 {

namespace {

bool isAsciiAlphanumeric(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

std::u16string SanitizedFolderName(std::u16string_view folderName)
{
    std::u16string out;
    out.reserve(folderName.size());
    for (const char16_t c : folderName) {
        if (isAsciiAlphanumeric(c))
            out.push_back(c);
        else if (!out.empty() && out.back() != u'_')
            out.push_back(u'_');
    }
    while (!out.empty() && out.back() == u'_')
        out.pop_back();
    if (out.empty())
        out = kAppUserModelIdFallback;
    return out;
}

std::u16string AppUserModelIdForPath(std::u16string_view executablePath)
{
    const auto lastSep = executablePath.rfind(u'\\');
    const std::u16string_view folderPath =
        lastSep == std::u16string_view::npos ? std::u16string_view() : executablePath.substr(0, lastSep);
    const auto folderSep = folderPath.rfind(u'\\');
    const std::u16string_view folderName =
        folderSep == std::u16string_view::npos ? folderPath : folderPath.substr(folderSep + 1);
    std::u16string id(kAppUserModelIdPrefix);
    id += SanitizedFolderName(folderName);
    return id;
}

std::u16string InstanceMutexNameForPath(std::u16string_view executablePath)
{
    std::u16string name(kInstanceMutexPrefix);
    name += executablePath;
    for (char16_t& c : name) {
        if (c == u'\\' || c == u':')
            c = u'_';
    }
    return name;
}

std::string Utf8FromUtf16(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (isHighSurrogate(text[i])) {
            if (i + 1 >= text.size() || !isLowSurrogate(text[i + 1]))
                return {};
            cp = 0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (isLowSurrogate(text[i])) {
            return {};
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

} // namespace ferrolyn::win32
