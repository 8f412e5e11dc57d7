// Callable handlers and the handler lists a control consults before its
// window's listeners.
#pragma once

#include <string.h>

#include "ui/core/UIPtrArray.h"

namespace VexaUI {

// The callable a delegate remembers, kept as its own bytes so that a
// pointer to member function is never squeezed through void*. Two delegates
// with equal bytes call the same code.
struct TDelegateFunction {
    unsigned char bytes[2 * sizeof(void*)];

    bool operator==(const TDelegateFunction& other) const { return memcmp(bytes, other.bytes, sizeof(bytes)) == 0; }
};

class CDelegateBase {
public:
    template <typename F>
    CDelegateBase(void* pObject, F pFn) : m_pObject(pObject)
    {
        static_assert(sizeof(F) <= sizeof(m_function.bytes), "callable too large");
        memset(m_function.bytes, 0, sizeof(m_function.bytes));
        memcpy(m_function.bytes, &pFn, sizeof(F));
    }
    CDelegateBase(const CDelegateBase& rhs) = default;
    virtual ~CDelegateBase() {}
    // A new heap copy of the same kind of delegate.
    virtual CDelegateBase* Copy() const = 0;

    // Same object and same function; the kind of delegate is not compared.
    bool operator==(const CDelegateBase& rhs) const
    {
        return m_pObject == rhs.m_pObject && m_function == rhs.m_function;
    }
    bool operator()(void* param) { return Invoke(param); }

    const TDelegateFunction& GetFunction() const { return m_function; }
    void* GetObject() const { return m_pObject; }

    virtual bool Invoke(void* param) = 0;

private:
    void* m_pObject;
    TDelegateFunction m_function;
};

// A free function bool (void*).
class CDelegateStatic : public CDelegateBase {
public:
    typedef bool (*Fn)(void*);

    explicit CDelegateStatic(Fn pFn) : CDelegateBase(nullptr, pFn), m_pFn(pFn) {}
    CDelegateStatic(const CDelegateStatic& rhs) = default;
    CDelegateBase* Copy() const override { return new CDelegateStatic(*this); }
    bool Invoke(void* param) override { return m_pFn(param); }

private:
    Fn m_pFn;
};

// A member function bool (T::*)(void*) called on one object.
template <class T>
class CDelegate : public CDelegateBase {
public:
    typedef bool (T::*Fn)(void*);

    CDelegate(T* pObj, Fn pFn) : CDelegateBase(pObj, pFn), m_pObj(pObj), m_pFn(pFn) {}
    CDelegate(const CDelegate& rhs) = default;
    CDelegateBase* Copy() const override { return new CDelegate(*this); }
    bool Invoke(void* param) override { return (m_pObj->*m_pFn)(param); }

private:
    T* m_pObj;
    Fn m_pFn;
};

inline CDelegateStatic MakeStaticDelegate(bool (*pFn)(void*))
{
    return CDelegateStatic(pFn);
}

template <class T>
CDelegate<T> MakeDelegate(T* pObject, bool (T::*pFn)(void*))
{
    return CDelegate<T>(pObject, pFn);
}

// Owns copies of the delegates added to it.
class CDelegateList {
public:
    CDelegateList() {}
    ~CDelegateList();
    // The copies are owned by exactly one list.
    CDelegateList(const CDelegateList&) = delete;
    CDelegateList& operator=(const CDelegateList&) = delete;

    // Appends a copy unless an equal delegate is already in the list; the
    // caller keeps its own delegate.
    void Add(const CDelegateBase& d);
    void operator+=(const CDelegateBase& d) { Add(d); }
    bool HasHandlers() const { return m_aDelegates.GetSize() > 0; }
    // Calls the delegates in order until one answers false (then false);
    // true when all answered true or the list is empty. Delegates added by a
    // handler during the walk are not called in that walk. A handler that
    // deletes the list (its control destroyed) ends the walk with false:
    // nothing of the list or its owner may be used after that.
    bool Invoke(void* param);
    bool operator()(void* param) { return Invoke(param); }

private:
    CUIPtrArray m_aDelegates;
    // The flag of the innermost walk under way, or null; the destructor
    // sets it.
    bool* m_pWalkDeleted = nullptr;
};

}  // namespace VexaUI
