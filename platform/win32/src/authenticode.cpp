#include "ferrolyn_win32/authenticode.h"

#include <bcrypt.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

namespace ferrolyn::win32 {

namespace {

const CERT_CONTEXT* SignerCertificate(HANDLE state)
{
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(state);
    if (!provider)
        return nullptr;
    CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (!signer)
        return nullptr;
    CRYPT_PROVIDER_CERT* cert = WTHelperGetProvCertFromChain(signer, 0);
    return cert ? cert->pCert : nullptr;
}

std::optional<std::wstring> SignerName(const CERT_CONTEXT* cert)
{
    wchar_t name[256] = {};
    const DWORD length = CertGetNameStringW(cert, CERT_NAME_ATTR_TYPE, 0, const_cast<char*>(szOID_COMMON_NAME), name, 256);
    if (length <= 1)
        return std::nullopt;
    return std::wstring(name);
}

std::optional<std::string> Sha256Hex(const BYTE* data, DWORD size)
{
    BYTE hash[32] = {};
    DWORD length = sizeof(hash);
    if (!CryptHashCertificate2(BCRYPT_SHA256_ALGORITHM, 0, nullptr, data, size, hash, &length) || length != sizeof(hash))
        return std::nullopt;
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (BYTE b : hash) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 0x0f]);
    }
    return hex;
}

// The DER of the certificate's SubjectPublicKeyInfo, hashed.
std::optional<std::string> PublicKeySha256(const CERT_CONTEXT* cert)
{
    DWORD size = 0;
    CERT_PUBLIC_KEY_INFO* info = &cert->pCertInfo->SubjectPublicKeyInfo;
    if (!CryptEncodeObject(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, info, nullptr, &size) || size == 0)
        return std::nullopt;
    std::string der(size, '\0');
    if (!CryptEncodeObject(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, info, reinterpret_cast<BYTE*>(der.data()), &size))
        return std::nullopt;
    return Sha256Hex(reinterpret_cast<const BYTE*>(der.data()), size);
}

} // namespace

AuthenticodeCheck VerifyAuthenticode(const std::wstring& path, RevocationSource revocation)
{
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = path.c_str();

    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT;
    if (revocation == RevocationSource::cacheOnly)
        data.dwProvFlags |= WTD_CACHE_ONLY_URL_RETRIEVAL;

    const HWND noWindow = static_cast<HWND>(INVALID_HANDLE_VALUE);
    AuthenticodeCheck result;
    result.status = static_cast<std::uint32_t>(WinVerifyTrust(noWindow, &action, &data));
    if (result.status == 0 && data.hWVTStateData) {
        if (const CERT_CONTEXT* cert = SignerCertificate(data.hWVTStateData)) {
            result.signer = SignerName(cert);
            result.certificateSha256 = Sha256Hex(cert->pbCertEncoded, cert->cbCertEncoded);
            result.publicKeySha256 = PublicKeySha256(cert);
        }
    }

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
