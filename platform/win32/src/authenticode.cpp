#include "ferrolyn_win32/authenticode.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

namespace ferrolyn::win32 {

namespace {

std::optional<std::wstring> SignerName(HANDLE state)
{
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(state);
    if (!provider)
        return std::nullopt;
    CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (!signer)
        return std::nullopt;
    CRYPT_PROVIDER_CERT* cert = WTHelperGetProvCertFromChain(signer, 0);
    if (!cert || !cert->pCert)
        return std::nullopt;
    wchar_t name[256] = {};
    const DWORD length = CertGetNameStringW(cert->pCert, CERT_NAME_ATTR_TYPE, 0,
                                            const_cast<char*>(szOID_COMMON_NAME), name, 256);
    if (length <= 1)
        return std::nullopt;
    return std::wstring(name);
}

} // namespace

AuthenticodeCheck VerifyAuthenticode(const std::wstring& path)
{
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = path.c_str();

    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_REVOCATION_CHECK_NONE;

    const HWND noWindow = static_cast<HWND>(INVALID_HANDLE_VALUE);
    AuthenticodeCheck result;
    result.status = static_cast<std::uint32_t>(WinVerifyTrust(noWindow, &action, &data));
    if (result.status == 0 && data.hWVTStateData)
        result.signer = SignerName(data.hWVTStateData);

    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(noWindow, &action, &data);
    return result;
}

} // namespace ferrolyn::win32

namespace ferrolyn::win32 {

HANDLE HoldFileUnchanged(const std::wstring& path)
{
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace ferrolyn::win32
