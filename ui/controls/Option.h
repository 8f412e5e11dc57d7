// A button with a selected state: a radio button in a named group of its
// window, a toggle without one. Selection changes are reported with
// "selectchanged".
#pragma once

#include <windows.h>

#include "ui/controls/Button.h"

namespace VexaUI {

class COptionUI : public CButtonUI {
public:
    COptionUI();
    // Leaves its group.
    ~COptionUI() override;

    LPCWSTR GetTypeName() const override;
    // This option for "Option", else the button's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // The button's activation ("click"); then a grouped option selects
    // itself and an option without a group toggles, both notifying. False
    // (and no change) when the button refuses.
    bool Activate() override;
    // The base operation; attached with init, an option with a group joins it.
    void SetManager(CWindowManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
    // The control's setter; disabling leaves only the selected bit.
    void SetEnabled(bool bEnable = true) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    // Without a fixed height: (fixed width, font height + 8); the text is
    // never measured. Otherwise the fixed size.
    CUISize MeasureSize(SIZE szAvailable) override;
    // Focused, hot, then selected background colour when set, else the
    // normal one; disabled: the disabled colour when set.
    void PaintBkColor(HDC hDC) override;
    // Enabled and selected: the selected (hot) image; otherwise the button's
    // images without the pushed one. The option's fore image on top.
    void PaintStateImage(HDC hDC) override;
    // Enabled and selected: the selected text colour when set, else the text
    // colour; otherwise the button's colours without the pushed one.
    void PaintText(HDC hDC) override;

    // Changes the selection. Nothing when unchanged. A newly selected option
    // of a group unselects the other members silently and, with bNotify,
    // raises "selectchanged"; an unselected grouped option raises nothing;
    // an option without a group raises it either way with bNotify. Without a
    // manager only the flag changes.
    virtual void Select(bool bSelect, bool bNotify = true);
    bool IsSelected() const { return m_bSelected; }

    CUIString GetGroup() const { return m_sGroupName; }
    // Leaves the old group and joins the new one (while attached); an empty
    // name means no group.
    void SetGroup(LPCWSTR pStrGroupName);

    LPCWSTR GetSelectedImage() const { return m_diSelected.sDrawString.GetData(); }
    void SetSelectedImage(LPCWSTR pStrImage);
    LPCWSTR GetSelectedHotImage() const { return m_diSelectedHot.sDrawString.GetData(); }
    void SetSelectedHotImage(LPCWSTR pStrImage);
    // The option's own fore image, drawn over everything (not the control's).
    LPCWSTR GetForeImage() const { return m_diOptionFore.sDrawString.GetData(); }
    void SetForeImage(LPCWSTR pStrImage);
    void SetSelectedBkColor(DWORD dwColor) { m_dwSelectedBkColor = dwColor; }
    DWORD GetSelectedBkColor() const { return m_dwSelectedBkColor; }
    void SetSelectedTextColor(DWORD dwColor) { m_dwSelectedTextColor = dwColor; }
    DWORD GetSelectedTextColor() const { return m_dwSelectedTextColor; }

private:
    void JoinGroup();
    void LeaveGroup();

    bool m_bSelected;
    CUIString m_sGroupName;
    // The manager whose group list holds this option, so that it leaves the
    // list it is in even after being detached.
    CWindowManagerUI* m_pGroupManager;
    DWORD m_dwSelectedBkColor;
    DWORD m_dwSelectedTextColor;
    TImageSpec m_diSelected;
    TImageSpec m_diSelectedHot;
    TImageSpec m_diOptionFore;
};

}  // namespace VexaUI
