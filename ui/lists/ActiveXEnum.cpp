// The container's enumerator: one object, handed out once until Reset.
#include "ui/lists/ActiveXEnum.h"

namespace VexaUI {

CActiveXEnum::CActiveXEnum(IUnknown* pUnk) : m_iPos(0), m_dwRef(1), m_pUnk(pUnk)
{
    if (m_pUnk) m_pUnk->AddRef();
}

CActiveXEnum::~CActiveXEnum()
{
    if (m_pUnk) m_pUnk->Release();
}

STDMETHODIMP CActiveXEnum::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (riid == IID_IUnknown || riid == IID_IEnumUnknown) *ppvObject = static_cast<IEnumUnknown*>(this);
    if (!*ppvObject) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXEnum::AddRef()
{
    return ULONG(++m_dwRef);
}

STDMETHODIMP_(ULONG) CActiveXEnum::Release()
{
    const LONG ref = --m_dwRef;
    if (ref == 0) delete this;
    return ULONG(ref);
}

STDMETHODIMP CActiveXEnum::Next(ULONG celt, IUnknown** rgelt, ULONG* pceltFetched)
{
    if (pceltFetched) *pceltFetched = 0;
    // Nothing is written for a null array, and a request for nothing
    // neither moves the position nor hands anything out.
    if (!rgelt) return E_POINTER;
    if (celt == 0) return S_OK;
    if (++m_iPos > 1) return S_FALSE;
    *rgelt = m_pUnk;
    if (m_pUnk) m_pUnk->AddRef();
    if (pceltFetched) *pceltFetched = 1;
    // S_OK promises every cell asked for; the callers then read them all.
    return celt == 1 ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXEnum::Skip(ULONG celt)
{
    m_iPos += LONG(celt);
    return S_OK;
}

STDMETHODIMP CActiveXEnum::Reset()
{
    m_iPos = 0;
    return S_OK;
}

STDMETHODIMP CActiveXEnum::Clone(IEnumUnknown** /*ppenum*/)
{
    return E_NOTIMPL;
}

}  // namespace VexaUI
