// The in-place frame handed to a hosted ActiveX object: the framework window,
// no tool space, no menus, and the one accelerator table of the frame.
#pragma once

#include <windows.h>
#include <ole2.h>

namespace VexaUI {

class CActiveXUI;

class CActiveXFrameWnd : public IOleInPlaceFrame {
public:
    // Starts with one reference, for the caller of GetWindowContext, and
    // makes the frame's accelerator table (one empty entry).
    explicit CActiveXFrameWnd(CActiveXUI* pOwner);
    CActiveXFrameWnd(const CActiveXFrameWnd&) = delete;
    CActiveXFrameWnd& operator=(const CActiveXFrameWnd&) = delete;

    // Valid while the frame lives; destroyed with it.
    HACCEL GetAcceleratorTable() const { return m_hAccel; }

    // --- IUnknown ---
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // --- IOleWindow ---
    STDMETHOD(GetWindow)(HWND* phwnd) override;
    STDMETHOD(ContextSensitiveHelp)(BOOL fEnterMode) override;

    // --- IOleInPlaceUIWindow ---
    STDMETHOD(GetBorder)(LPRECT lprectBorder) override;
    STDMETHOD(RequestBorderSpace)(LPCBORDERWIDTHS pborderwidths) override;
    STDMETHOD(SetBorderSpace)(LPCBORDERWIDTHS pborderwidths) override;
    // Keeps the new active object and lets go of the old one.
    STDMETHOD(SetActiveObject)(IOleInPlaceActiveObject* pActiveObject, LPCOLESTR pszObjName) override;

    // --- IOleInPlaceFrame ---
    STDMETHOD(InsertMenus)(HMENU hmenuShared, LPOLEMENUGROUPWIDTHS lpMenuWidths) override;
    STDMETHOD(SetMenu)(HMENU hmenuShared, HOLEMENU holemenu, HWND hwndActiveObject) override;
    STDMETHOD(RemoveMenus)(HMENU hmenuShared) override;
    STDMETHOD(SetStatusText)(LPCOLESTR pszStatusText) override;
    STDMETHOD(EnableModeless)(BOOL fEnable) override;
    STDMETHOD(TranslateAccelerator)(LPMSG lpmsg, WORD wID) override;

protected:
    // Only Release deletes the frame.
    virtual ~CActiveXFrameWnd();

    LONG m_dwRef;
    CActiveXUI* m_pOwner;
    IOleInPlaceActiveObject* m_pActiveObject;
    HACCEL m_hAccel;
};

}  // namespace VexaUI
