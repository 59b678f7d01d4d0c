#include "ferrolyn_win32/toast_notifications.h"

#include "com_ptr.h"
#include "ferrolyn_win32/shell_registration.h"

#include <inspectable.h>
#include <objbase.h>
#include <propvarutil.h>
#include <roapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <winstring.h>

#include <array>
#include <cwctype>

namespace ferrolyn::win32 {

namespace toast_abi {

// The Windows Runtime interfaces a toast needs, declared in their vtable
// order up to the last method called here.
struct IXmlDocumentIO : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE LoadXml(HSTRING xml) = 0;
};

struct IToastNotification : IInspectable {};

struct IToastNotification2 : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE put_Tag(HSTRING value) = 0;
};

struct IToastNotifier : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE Show(IToastNotification* notification) = 0;
};

struct IToastNotificationFactory : IInspectable {
    // `content` is the document's IXmlDocument.
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotification(IInspectable* content, IToastNotification** value) = 0;
};

struct IToastNotificationManagerStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotifier(IToastNotifier** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotifierWithId(HSTRING applicationId, IToastNotifier** result) = 0;
};

constexpr GUID kXmlDocumentIOId = {0x6CD0E74E, 0xEE65, 0x4489, {0x9E, 0xBF, 0xCA, 0x43, 0xE8, 0x7B, 0xA6, 0x37}};
constexpr GUID kXmlDocumentId = {0xF7F3A506, 0x1E87, 0x42D6, {0xBC, 0xFB, 0xB8, 0xC8, 0x09, 0xFA, 0x54, 0x94}};
constexpr GUID kToastNotification2Id = {0x9DFB9FD1, 0x143A, 0x490E, {0x90, 0xBF, 0xB9, 0xFB, 0xA7, 0x13, 0x2D, 0xE7}};
constexpr GUID kToastNotificationFactoryId = {0x04124B20, 0x82C6, 0x4229, {0xB1, 0x09, 0xFD, 0x9E, 0xD4, 0x66, 0x2B, 0x53}};
constexpr GUID kToastNotificationManagerStaticsId = {0x50AC103F, 0xD235, 0x4598, {0xBB, 0xEF, 0x98, 0xFE, 0x4D, 0x1A, 0x3A, 0xD4}};

} // namespace toast_abi

namespace {

const PROPERTYKEY kToastAppIdKey = {{0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}}, 5};
const PROPERTYKEY kToastActivatorKey = {{0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}}, 26};

constexpr DWORD kToastPathChars = 32768;

// An HSTRING released on every path.
class RuntimeString {
public:
    explicit RuntimeString(const std::wstring& text)
    {
        m_ok = SUCCEEDED(WindowsCreateString(text.c_str(), UINT32(text.size()), &m_string));
    }
    ~RuntimeString() { WindowsDeleteString(m_string); }
    RuntimeString(const RuntimeString&) = delete;
    RuntimeString& operator=(const RuntimeString&) = delete;
    bool ok() const { return m_ok; }
    HSTRING get() const { return m_string; }

private:
    HSTRING m_string = nullptr;
    bool m_ok = false;
};

std::wstring LowerToast(std::wstring text)
{
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(c));
    return text;
}

std::wstring HexCode(HRESULT hr)
{
    wchar_t buffer[16] = {};
    swprintf(buffer, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    return buffer;
}

void SetError(std::wstring* error, const std::wstring& step, HRESULT hr)
{
    if (error)
        *error = step + L" failed (" + HexCode(hr) + L")";
}

// The GUID of "xxxxxxxx-..." or "{xxxxxxxx-...}".
std::optional<GUID> ParseGuid(const std::wstring& text)
{
    std::wstring braced = text;
    if (braced.empty() || braced.front() != L'{')
        braced = L"{" + braced + L"}";
    GUID guid;
    if (braced.size() != 38 || FAILED(CLSIDFromString(braced.c_str(), &guid)))
        return std::nullopt;
    return guid;
}

std::wstring BracedGuid(const GUID& guid)
{
    wchar_t buffer[40] = {};
    StringFromGUID2(guid, buffer, 40);
    return buffer;
}

bool IsReservedDeviceName(const std::wstring& name)
{
    static constexpr std::array<const wchar_t*, 4> kPlain = {L"CON", L"PRN", L"AUX", L"NUL"};
    std::wstring upper;
    for (wchar_t c : name)
        upper += wchar_t(std::towupper(c));
    for (const wchar_t* plain : kPlain)
        if (upper == plain)
            return true;
    return upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT")) && upper[3] >= L'1'
           && upper[3] <= L'9';
}

bool SameShortcut(const std::wstring& shortcutPath, const std::wstring& executablePath, const std::wstring& iconPath,
                  const std::wstring& appId, const GUID& activator)
{
    const auto current = ReadToastShortcut(shortcutPath);
    if (!current || !current->target || LowerToast(*current->target) != LowerToast(executablePath))
        return false;
    if (current->appUserModelId != appId || !current->activator || !IsEqualGUID(*current->activator, activator))
        return false;
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.outVoid()))
        || FAILED(link->QueryInterface(IID_IPersistFile, file.outVoid()))
        || FAILED(file->Load(shortcutPath.c_str(), STGM_READ)))
        return false;
    wchar_t icon[MAX_PATH + 1] = {};
    int index = 0;
    return SUCCEEDED(link->GetIconLocation(icon, MAX_PATH, &index)) && LowerToast(icon) == LowerToast(iconPath);
}

bool WriteShortcut(const std::wstring& shortcutPath, const std::wstring& executablePath, const std::wstring& iconPath,
                   const std::wstring& appId, const GUID& activator, std::wstring* error)
{
    ComPtr<IShellLinkW> link;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.outVoid());
    if (FAILED(hr)) {
        SetError(error, L"create shell link", hr);
        return false;
    }
    if (FAILED(hr = link->SetPath(executablePath.c_str())) || FAILED(hr = link->SetIconLocation(iconPath.c_str(), 0))) {
        SetError(error, L"set shortcut target", hr);
        return false;
    }
    ComPtr<IPropertyStore> store;
    if (FAILED(hr = link->QueryInterface(IID_IPropertyStore, store.outVoid()))) {
        SetError(error, L"open shortcut properties", hr);
        return false;
    }
    PROPVARIANT id;
    PropVariantInit(&id);
    id.vt = VT_LPWSTR;
    id.pwszVal = const_cast<wchar_t*>(appId.c_str()); // SetValue copies it
    PROPVARIANT clsid;
    PropVariantInit(&clsid);
    GUID activatorCopy = activator;
    clsid.vt = VT_CLSID;
    clsid.puuid = &activatorCopy;
    if (FAILED(hr = store->SetValue(kToastAppIdKey, id)) || FAILED(hr = store->SetValue(kToastActivatorKey, clsid))
        || FAILED(hr = store->Commit())) {
        SetError(error, L"set shortcut properties", hr);
        return false;
    }
    ComPtr<IPersistFile> file;
    if (FAILED(hr = link->QueryInterface(IID_IPersistFile, file.outVoid()))
        || FAILED(hr = file->Save(shortcutPath.c_str(), TRUE))) {
        SetError(error, L"save shortcut", hr);
        return false;
    }
    return true;
}

// Activation of a runtime class or its factory failed: the class is missing
// unless COM itself was not set up on this thread.
ToastShowResult ActivationFailure(std::wstring* error, const std::wstring& step, HRESULT hr)
{
    SetError(error, step, hr);
    return hr == CO_E_NOTINITIALIZED ? ToastShowResult::Failed : ToastShowResult::NoToastPlatform;
}

} // namespace

std::optional<std::wstring> StartMenuProgramsFolder()
{
    PWSTR folder = nullptr;
    std::optional<std::wstring> result;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Programs, 0, nullptr, &folder)) && folder && folder[0] != L'\0')
        result = std::wstring(folder);
    CoTaskMemFree(folder);
    return result;
}

std::wstring ToastShortcutPath(const std::wstring& programsFolder, const std::wstring& appName)
{
    std::wstring name = appName;
    for (wchar_t& c : name)
        if (c < 32 || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos)
            c = L'_';
    for (auto it = name.begin(); it != name.end() && (*it == L'.' || *it == L' '); ++it)
        *it = L'_';
    for (auto it = name.rbegin(); it != name.rend() && (*it == L'.' || *it == L' '); ++it)
        *it = L'_';
    if (name.empty())
        name = L"Notifications";
    if (IsReservedDeviceName(name))
        name += L'_';
    std::wstring folder = programsFolder;
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.pop_back();
    return folder + L"\\" + name + L".lnk";
}

std::wstring ToastAppKeyPath(const std::wstring& appUserModelId)
{
    return std::wstring(kClassesKey) + L"AppUserModelId\\" + appUserModelId;
}

bool IsUsableAppUserModelId(const std::wstring& appUserModelId)
{
    if (appUserModelId.empty() || appUserModelId.size() > 128)
        return false;
    for (wchar_t c : appUserModelId)
        if (c <= L' ' || c == L'\\')
            return false;
    return true;
}

ToastRegistration RegisterToastApp(const ToastIdentity& identity, const std::wstring& executablePath,
                                   const std::wstring& shortcutPath, std::wstring* error)
{
    if (!IsUsableAppUserModelId(identity.appUserModelId)) {
        if (error)
            *error = L"unusable AppUserModelID";
        return ToastRegistration::Failed;
    }
    const std::optional<GUID> activator = ParseGuid(identity.activatorGuid);
    if (!activator) {
        if (error)
            *error = L"unreadable activator GUID";
        return ToastRegistration::Failed;
    }
    const std::wstring clsid = BracedGuid(*activator);
    const std::wstring appKey = ToastAppKeyPath(identity.appUserModelId);
    const std::wstring serverKey = std::wstring(kClassesKey) + L"CLSID\\" + clsid + L"\\LocalServer32";
    const std::wstring serverCommand = L"\"" + executablePath + L"\"";

    bool changed = false;
    if (ReadRegistryString(HKEY_CURRENT_USER, appKey, L"DisplayName") != identity.appName
        || ReadRegistryString(HKEY_CURRENT_USER, appKey, L"IconUri") != identity.iconPath
        || ReadRegistryString(HKEY_CURRENT_USER, appKey, L"CustomActivator") != clsid) {
        if (!WriteRegistryStrings(appKey,
                                  {{L"DisplayName", identity.appName},
                                   {L"IconUri", identity.iconPath},
                                   {L"CustomActivator", clsid}},
                                  error))
            return ToastRegistration::Failed;
        changed = true;
    }
    if (ReadRegistryString(HKEY_CURRENT_USER, serverKey, L"") != serverCommand) {
        if (!WriteRegistryStrings(serverKey, {{nullptr, serverCommand}}, error))
            return ToastRegistration::Failed;
        changed = true;
    }
    if (!SameShortcut(shortcutPath, executablePath, identity.iconPath, identity.appUserModelId, *activator)) {
        if (!WriteShortcut(shortcutPath, executablePath, identity.iconPath, identity.appUserModelId, *activator, error))
            return ToastRegistration::Failed;
        changed = true;
    }
    return changed ? ToastRegistration::Registered : ToastRegistration::Unchanged;
}

std::optional<ToastShortcutIdentity> ReadToastShortcut(const std::wstring& shortcutPath)
{
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.outVoid()))
        || FAILED(link->QueryInterface(IID_IPersistFile, file.outVoid()))
        || FAILED(file->Load(shortcutPath.c_str(), STGM_READ)))
        return std::nullopt;
    ToastShortcutIdentity identity;
    std::wstring target(kToastPathChars, L'\0');
    if (SUCCEEDED(link->GetPath(target.data(), int(target.size()), nullptr, SLGP_RAWPATH)) && target[0] != L'\0')
        identity.target = std::wstring(target.c_str());
    ComPtr<IPropertyStore> store;
    if (SUCCEEDED(link->QueryInterface(IID_IPropertyStore, store.outVoid()))) {
        PROPVARIANT value;
        PropVariantInit(&value);
        if (SUCCEEDED(store->GetValue(kToastAppIdKey, &value)) && value.vt == VT_LPWSTR && value.pwszVal)
            identity.appUserModelId = std::wstring(value.pwszVal);
        PropVariantClear(&value);
        if (SUCCEEDED(store->GetValue(kToastActivatorKey, &value)) && value.vt == VT_CLSID && value.puuid)
            identity.activator = *value.puuid;
        PropVariantClear(&value);
    }
    return identity;
}

ToastShowResult ShowToastXml(const std::wstring& appUserModelId, const std::wstring& xml, std::int32_t toastNumber,
                             std::wstring* error, const ToastRuntimeClasses& classes)
{
    using namespace toast_abi;
    if (!IsUsableAppUserModelId(appUserModelId)) {
        if (error)
            *error = L"unusable AppUserModelID";
        return ToastShowResult::Failed;
    }
    const RuntimeString managerName(classes.manager);
    const RuntimeString notificationName(classes.notification);
    const RuntimeString documentName(classes.xmlDocument);
    const RuntimeString appId(appUserModelId);
    const RuntimeString content(xml);
    const RuntimeString tag(std::to_wstring(toastNumber));
    if (!managerName.ok() || !notificationName.ok() || !documentName.ok() || !appId.ok() || !content.ok() || !tag.ok()) {
        SetError(error, L"create runtime strings", E_OUTOFMEMORY);
        return ToastShowResult::Failed;
    }

    ComPtr<IToastNotificationManagerStatics> manager;
    HRESULT hr = RoGetActivationFactory(managerName.get(), kToastNotificationManagerStaticsId, manager.outVoid());
    if (FAILED(hr) || !manager)
        return ActivationFailure(error, L"toast manager", hr);
    ComPtr<IToastNotificationFactory> factory;
    hr = RoGetActivationFactory(notificationName.get(), kToastNotificationFactoryId, factory.outVoid());
    if (FAILED(hr) || !factory)
        return ActivationFailure(error, L"toast factory", hr);
    ComPtr<IInspectable> document;
    hr = RoActivateInstance(documentName.get(), document.out());
    if (FAILED(hr) || !document)
        return ActivationFailure(error, L"xml document", hr);
    ComPtr<IXmlDocumentIO> documentIO;
    ComPtr<IInspectable> documentContent;
    if (FAILED(hr = document->QueryInterface(kXmlDocumentIOId, documentIO.outVoid()))
        || FAILED(hr = document->QueryInterface(kXmlDocumentId, documentContent.outVoid())))
        return ActivationFailure(error, L"xml document interfaces", hr);

    if (FAILED(hr = documentIO->LoadXml(content.get()))) {
        SetError(error, L"load toast xml", hr);
        return ToastShowResult::Failed;
    }
    ComPtr<IToastNotifier> notifier;
    if (FAILED(hr = manager->CreateToastNotifierWithId(appId.get(), notifier.out())) || !notifier) {
        SetError(error, L"create notifier", hr);
        return ToastShowResult::Failed;
    }
    ComPtr<IToastNotification> toast;
    if (FAILED(hr = factory->CreateToastNotification(documentContent.get(), toast.out())) || !toast) {
        SetError(error, L"create toast", hr);
        return ToastShowResult::Failed;
    }
    // Older Windows has no tags: the toast is still shown.
    ComPtr<IToastNotification2> tagged;
    if (SUCCEEDED(toast->QueryInterface(kToastNotification2Id, tagged.outVoid())) && tagged)
        tagged->put_Tag(tag.get());
    if (FAILED(hr = notifier->Show(toast.get()))) {
        SetError(error, L"show toast", hr);
        return ToastShowResult::Failed;
    }
    return ToastShowResult::Shown;
}

} // namespace ferrolyn::win32
