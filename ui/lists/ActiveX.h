// The host of one COM ActiveX control (an OLE object) inside a framework
// window: creation by class, ProgID or a named DLL, the site, in-place
// activation, and keeping the object's place and visibility with the control.
#pragma once

#include <windows.h>
#include <ole2.h>

#include "ui/core/Control.h"
#include "ui/core/UIString.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

class CActiveXCtrl;

class CActiveXUI : public CControlUI, public IMessageFilterUI {
public:
    // Puts the thread in a single-threaded apartment for the control's life.
    CActiveXUI();
    // Releases the hosted object (this class's release), then CoUninitialize.
    ~CActiveXUI() override;

    LPCWSTR GetTypeName() const override;
    // This control for "ActiveX", else the base's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    UINT GetInputFlags() override;
    // The framework window for a windowless object, the host window of a
    // windowed one; null before in-place activation.
    HWND GetHostWindow() const override;
    // Creates the object at the first arrangement (unless a creation was
    // already tried), then hands it its extent, rectangles and window place.
    void Arrange(RECT rc, bool bNeedInvalidate = true) override;
    // Moves a windowed object's window with the control.
    void Move(int dx, int dy, bool bNeedInvalidate = true) override;
    // Shows or hides a windowed object's window with the control.
    void SetVisible(bool bVisible = true) override;
    void SetVisibleByParent(bool bVisible) override;
    // "clsid", "modulename", "delaycreate"; other names go to the base.
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    // Draws a windowless object through its view; never the base layers.
    // Always true.
    bool Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;

    // Lets go of the object and its site and leaves the manager's filters.
    virtual void ReleaseHostedObject();
    // Creates the object, its site, and activates it in place; false when no
    // object could be made or it refused to start (the control stays empty).
    virtual bool CreateHostedObject();

    // Window messages for a windowless object: mouse where the object says it
    // is hit, keys while the control has the focus.
    LRESULT FilterMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

    // A braced class identifier or a ProgID (at most 99 characters are read);
    // text that converts to nothing is refused.
    void SetClassIdText(LPCWSTR pstrCLSID);
    // False for the null identifier. Otherwise the next creation uses it, at
    // once when delayed creation is off.
    bool SetClassId(REFCLSID clsid);
    CLSID GetClassId() const { return m_clsid; }
    // Off: the object is created as soon as a class is known.
    void SetDelayCreate(bool bDelayCreate);
    bool IsDelayCreate() const { return m_bDelayCreate; }
    // A DLL whose DllGetClassObject makes the object; the registered class
    // is used when the DLL cannot make it.
    void SetModuleName(LPCWSTR pstrText);
    const CUIString& GetModuleName() const { return m_sModuleName; }
    // E_POINTER for a null out pointer, E_PENDING while there is no object.
    HRESULT QueryHostedInterface(REFIID iid, void** ppRet);

protected:
    friend class CActiveXCtrl;
    friend class CActiveXWnd;

    // The size of the item rectangle in HIMETRIC, at the screen's resolution.
    SIZEL ItemExtent() const;
    // The site's window when the object lives in one of its own, else null.
    HWND ObjectWindow() const;

    CLSID m_clsid;
    CUIString m_sModuleName;
    bool m_bCreated;
    bool m_bDelayCreate;
    IOleObject* m_pUnk;
    CActiveXCtrl* m_pControl;
    HWND m_hwndHost;
    // CoInitialize succeeded, so the destructor owes a CoUninitialize.
    bool m_bComInitialized;
    // Counts the creations, so that one interrupted by its own notification
    // learns that another has run meanwhile.
    unsigned m_nCreation;
};

}  // namespace VexaUI
