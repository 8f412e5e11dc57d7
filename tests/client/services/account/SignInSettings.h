// The machine-wide inputs of a sign-in, set by the tests and put back
// afterwards: the registry values `setup`, `account`, `pwd` and `token` of
// the client's key, and CF_TEXT on the clipboard.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "client/services/api/ApiRequest.h"
#include "client/services/common/Registry.h"
#include "client/services/system/Clipboard.h"

namespace signintest {

// Remembers the values on construction and restores them (or deletes the
// ones that did not exist, and the key when it did not) on destruction; the
// clipboard is emptied at both ends.
class SignInSettings {
public:
    SignInSettings()
    {
        HKEY key = nullptr;
        keyExisted_ = RegOpenKeyExW(HKEY_CURRENT_USER, kClientRegistryKey, 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (key) RegCloseKey(key);
        for (const wchar_t* name : {L"setup", L"account", L"pwd", L"token"}) {
            Saved s;
            s.name = name;
            s.existed = ReadRegistryValue(HKEY_CURRENT_USER, kClientRegistryKey, name, REG_SZ, s.value);
            saved_.push_back(s);
            DeleteRegistryValue(HKEY_CURRENT_USER, kClientRegistryKey, name);
        }
        owner_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ClearClipboard();
    }
    ~SignInSettings()
    {
        ClearClipboard();
        if (owner_) DestroyWindow(owner_);
        for (const Saved& s : saved_) {
            if (s.existed) {
                Set(s.name.c_str(), s.value.c_str());
            } else {
                DeleteRegistryValue(HKEY_CURRENT_USER, kClientRegistryKey, s.name);
            }
        }
        // Whatever the workers wrote there goes with it.
        if (!keyExisted_) RegDeleteTreeW(HKEY_CURRENT_USER, kClientRegistryKey);
    }
    SignInSettings(const SignInSettings&) = delete;
    SignInSettings& operator=(const SignInSettings&) = delete;

    // Sets a REG_SZ value; null deletes it.
    static bool Set(const wchar_t* name, const wchar_t* value)
    {
        if (!value) {
            DeleteRegistryValue(HKEY_CURRENT_USER, kClientRegistryKey, name);
            return true;
        }
        return WriteRegistryValue(HKEY_CURRENT_USER, kClientRegistryKey, name, REG_SZ, value,
                                  static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
    }

    // Puts exactly these bytes on the clipboard as CF_TEXT (add the zero
    // yourself when the text should have one).
    bool SetClipboardBytes(const std::string& bytes)
    {
        if (!OpenClipboardWhenFree(owner_)) return false;
        EmptyClipboard();
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        void* target = block ? GlobalLock(block) : nullptr;
        if (target) {
            memcpy(target, bytes.data(), bytes.size());
            GlobalUnlock(block);
        }
        const bool set = target && SetClipboardData(CF_TEXT, block) != nullptr;
        if (!set && block) GlobalFree(block);
        CloseClipboard();
        return set;
    }

    bool ClearClipboard()
    {
        if (!OpenClipboardWhenFree(owner_)) return false;
        EmptyClipboard();
        CloseClipboard();
        return true;
    }

private:
    struct Saved {
        std::wstring name;
        bool existed = false;
        std::wstring value;
    };
    std::vector<Saved> saved_;
    bool keyExisted_ = false;
    HWND owner_ = nullptr;
};

}  // namespace signintest
