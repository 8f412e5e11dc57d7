// The option: selection within a group of its window, activation, and the
// selected look.
#include "ui/controls/Option.h"

#include <cwchar>

#include "ui/core/DestroyWatch.h"
#include "ui/core/UIPtrArray.h"
#include "ui/core/ValueParsing.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

namespace {

// Hides the pushed bit of a button state while it lives: an option never
// shows its pushed image or text colour.
class CHidePushed {
public:
    // Only the pushed bit is remembered. The destructor ORs it back in, so changes made to the
    // other bits in between survive.
    explicit CHidePushed(UINT& state) : m_state(state), m_pushed(state & ButtonStatePushed)
    {
        m_state &= ~ButtonStatePushed;
    }
    ~CHidePushed() { m_state |= m_pushed; }
    CHidePushed(const CHidePushed&) = delete;
    CHidePushed& operator=(const CHidePushed&) = delete;

private:
    UINT& m_state;
    UINT m_pushed;
};

// Whether a manager still exists: attached managers are on the process's
// list until they are destroyed.
bool IsLiveManager(const CWindowManagerUI* manager)
{
    // The pointer is only looked up in the list, never dereferenced here, so it may belong to a
    // manager that is already gone. A negative index means not found.
    return CWindowManagerUI::GetManagers().Find(const_cast<CWindowManagerUI*>(manager)) >= 0;
}

}  // namespace

COptionUI::COptionUI() : m_bSelected(false), m_pGroupManager(nullptr), m_dwSelectedBkColor(0), m_dwSelectedTextColor(0)
{
}

COptionUI::~COptionUI()
{
    // The group list holds this option as a plain pointer, which would dangle if the option did
    // not take itself off.
    LeaveGroup();
}

LPCWSTR COptionUI::GetTypeName() const
{
    return L"Option";
}

void* COptionUI::QueryByName(LPCWSTR pstrName)
{
    // The answer is a COptionUI pointer passed as void*, so the caller must cast it back to
    // exactly COptionUI*, as Select does with the group's members.
    if (pstrName && wcscmp(pstrName, L"Option") == 0) return static_cast<COptionUI*>(this);
    return CButtonUI::QueryByName(pstrName);
}

void COptionUI::JoinGroup()
{
    if (m_sGroupName.IsEmpty() || !m_pManager) return;
    // Moved to another window, the option first leaves the old manager's list, so it is a member
    // in one window at a time.
    if (m_pGroupManager && m_pGroupManager != m_pManager) LeaveGroup();
    m_pManager->AddOptionGroup(m_sGroupName.GetData(), this);
    m_pGroupManager = m_pManager;
}

void COptionUI::LeaveGroup()
{
    CWindowManagerUI* manager = m_pGroupManager;
    // Cleared before anything else, so a second call finds no manager and does nothing.
    m_pGroupManager = nullptr;
    if (!manager || m_sGroupName.IsEmpty()) return;
    // A manager destroyed while the option was detached took its lists
    // with it.
    if (manager != m_pManager && !IsLiveManager(manager)) return;
    manager->RemoveOptionGroup(m_sGroupName.GetData(), this);
}

void COptionUI::SetGroup(LPCWSTR pStrGroupName)
{
    const CUIString name(pStrGroupName ? pStrGroupName : L"");
    if (m_sGroupName == name.GetData()) return;
    // The order matters: LeaveGroup looks the option up under the old name, so the name may change
    // only after it, and JoinGroup then uses the new one.
    LeaveGroup();
    m_sGroupName = name;
    JoinGroup();
}

void COptionUI::SetManager(CWindowManagerUI* pManager, CControlUI* pParent, bool bInit)
{
    CButtonUI::SetManager(pManager, pParent, bInit);
    // JoinGroup reads m_pManager, so it has to follow the base call.
    if (bInit) JoinGroup();
}

void COptionUI::Select(bool bSelect, bool bNotify)
{
    if (m_bSelected == bSelect) return;
    m_bSelected = bSelect;
    if (m_bSelected)
        m_uButtonState |= ButtonStateSelected;
    else
        m_uButtonState &= ~ButtonStateSelected;
    // Repainted before the notification goes out: its receiver may destroy
    // this option, which is not touched afterwards.
    Invalidate();
    if (!m_pManager) return;
    if (m_sGroupName.IsEmpty()) {
        if (bNotify) m_pManager->RaiseNotification(this, L"selectchanged");
        return;
    }
    // This is where the unselect calls made by the loop below end: a grouped option that loses its
    // selection neither notifies nor walks the group again.
    if (!m_bSelected) return;
    if (const CUIPtrArray* group = m_pManager->GetOptionGroup(m_sGroupName.GetData())) {
        // The walk uses a copy, so a change to the group's list meanwhile does not shift its
        // indexes.
        const CUIPtrArray members = *group;
        for (int i = 0; i < members.GetSize(); ++i) {
            auto* control = static_cast<CControlUI*>(members.GetAt(i));
            if (control == this) continue;
            auto* option = static_cast<COptionUI*>(control->QueryByName(L"Option"));
            if (option) option->Select(false, bNotify);
        }
    }
    // Raised last, when the other members are already unselected, so a listener finds this option
    // as the selected one.
    if (bNotify) m_pManager->RaiseNotification(this, L"selectchanged");
}

bool COptionUI::Activate()
{
    CDestroyWatch watch(this);
    const bool activated = CButtonUI::Activate();
    // A receiver of "click" may have destroyed the option.
    if (watch.Destroyed()) return activated;
    if (!activated) return false;
    // Clicking the selected option of a group again asks for the state it already has, so Select
    // returns early and no "selectchanged" follows the "click".
    if (!m_sGroupName.IsEmpty())
        Select(true, true);
    else
        Select(!m_bSelected, true);
    return true;
}

void COptionUI::SetEnabled(bool bEnable)
{
    // Calls the control's setter directly, passing over the button's, and then reads the resulting
    // state back through IsEnabled.
    CControlUI::SetEnabled(bEnable);
    if (!IsEnabled()) m_uButtonState = m_bSelected ? ButtonStateSelected : 0;
}

void COptionUI::SetSelectedImage(LPCWSTR pStrImage)
{
    SetStateImage(m_diSelected, pStrImage);
}

void COptionUI::SetSelectedHotImage(LPCWSTR pStrImage)
{
    SetStateImage(m_diSelectedHot, pStrImage);
}

void COptionUI::SetForeImage(LPCWSTR pStrImage)
{
    SetStateImage(m_diOptionFore, pStrImage);
}

void COptionUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    if (!pstrValue) pstrValue = L"";
    const CUIString name(pstrName);
    if (name == L"group") {
        SetGroup(pstrValue);
    } else if (name == L"selected") {
        // Exactly "true" selects; any other value, an empty one included, unselects. Notification
        // is on, so an attached option can raise "selectchanged" from here.
        Select(wcscmp(pstrValue, L"true") == 0, true);
    } else if (name == L"selectedimage") {
        SetSelectedImage(pstrValue);
    } else if (name == L"selectedhotimage") {
        SetSelectedHotImage(pstrValue);
    } else if (name == L"foreimage") {
        SetForeImage(pstrValue);
    } else if (name == L"selectedbkcolor") {
        SetSelectedBkColor(ParseColorValue(pstrValue));
    } else if (name == L"selectedtextcolor") {
        SetSelectedTextColor(ParseColorValue(pstrValue));
    } else {
        CButtonUI::SetAttribute(pstrName, pstrValue);
    }
}

CUISize COptionUI::MeasureSize(SIZE szAvailable)
{
    if (m_cxyFixed.cy != 0) return CControlUI::MeasureSize(szAvailable);
    TFontRecord* font = m_pManager ? m_pManager->GetFontInfo(m_iFont) : nullptr;
    // A font 16 high gives a height of 24; without a manager or font the height is 8.
    return CUISize(m_cxyFixed.cx, (font ? int(font->tm.tmHeight) : 0) + 8);
}

void COptionUI::PaintBkColor(HDC hDC)
{
    PaintStateBackground(hDC, m_bSelected ? m_dwSelectedBkColor : 0);
}

void COptionUI::PaintStateImage(HDC hDC)
{
    if (IsEnabled() && m_bSelected) {
        // A hot option tries its selected hot image first and falls back to the plain selected
        // one. If neither can be drawn, the button's images below are used.
        const bool drawn =
            ((m_uButtonState & ButtonStateHot) != 0 && DrawImage(hDC, m_diSelectedHot)) || DrawImage(hDC, m_diSelected);
        if (drawn) {
            DrawImage(hDC, m_diOptionFore);
            return;
        }
    }
    {
        // The inner block ends the hiding as soon as the button has painted, so the pushed bit is
        // back before the fore image is drawn.
        CHidePushed hide(m_uButtonState);
        CButtonUI::PaintStateImage(hDC);
    }
    DrawImage(hDC, m_diOptionFore);
}

void COptionUI::PaintText(HDC hDC)
{
    if (!IsEnabled() || !m_bSelected) {
        CHidePushed hide(m_uButtonState);
        CButtonUI::PaintText(hDC);
        return;
    }
    // The selected colour stands in for the text colour for this paint only;
    // the window defaults still fill a text colour of 0 for good.
    DWORD colour = 0;
    if (m_dwSelectedTextColor != 0) {
        const DWORD own = m_dwTextColor;
        m_dwTextColor = m_dwSelectedTextColor;
        TakeWindowTextColors();
        colour = m_dwTextColor;
        // Put back at once; otherwise the selected colour would stay as the text colour after the
        // option is unselected.
        m_dwTextColor = own;
    } else {
        TakeWindowTextColors();
        colour = m_dwTextColor;
    }
    PaintTextInColor(hDC, colour);
}

}  // namespace VexaUI
