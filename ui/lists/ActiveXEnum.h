// Enumerates the one object of an ActiveX host's container.
#pragma once

#include <windows.h>
#include <ole2.h>

namespace VexaUI {

class CActiveXEnum : public IEnumUnknown {
public:
    // Holds a reference to the object; starts with one reference itself.
    explicit CActiveXEnum(IUnknown* pUnk);
    CActiveXEnum(const CActiveXEnum&) = delete;
    CActiveXEnum& operator=(const CActiveXEnum&) = delete;

    // --- IUnknown ---
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // --- IEnumUnknown ---
    // The object once, then nothing: S_OK with one fetched while it is
    // handed out and all that was asked for, else S_FALSE.
    STDMETHOD(Next)(ULONG celt, IUnknown** rgelt, ULONG* pceltFetched) override;
    STDMETHOD(Skip)(ULONG celt) override;
    STDMETHOD(Reset)() override;
    STDMETHOD(Clone)(IEnumUnknown** ppenum) override;

protected:
    // Only Release deletes the enumerator.
    virtual ~CActiveXEnum();

    LONG m_iPos;
    LONG m_dwRef;
    IUnknown* m_pUnk;
};

}  // namespace VexaUI
