// The main window's notifications, dispatched by type and sender name in
// the order of the window's table: the first row whose name matches acts.
// The rows of the connection, the version check, the sign-in and the line
// and device lists call into their own files.
#include <string>

#include "client/services/account/ServiceRecords.h"
#include "client/services/common/TextUtil.h"
#include "client/windows/ControlLookup.h"
#include "client/windows/MainWnd.h"
#include "ui/controls/Option.h"
#include "ui/core/Control.h"

using namespace VexaUI;

namespace {

struct PageTab {
    const wchar_t* option;
    int page;
};

const PageTab kPageTabs[] = {
    {L"home_opt", PAGE_HOME},         {L"my_opt", PAGE_MY_ACCOUNT}, {L"msgcenter_opt", PAGE_MESSAGE_CENTER},
    {L"lost_opt", PAGE_LOST_CONTACT}, {L"set_opt", PAGE_SETTINGS},
};

}  // namespace

void CMainWnd::SelectPage(int page)
{
    if (CTabLayoutUI* tab = AsTabLayout(Find(L"maintab"))) tab->SelectItem(page, true);
    // A page shown without its tab (the way back to the home page after a
    // logout) also moves the tab's mark; otherwise the marked tab would show
    // the wrong page and could not be clicked back to its own. The line and
    // device pages keep the mark of the page they were opened from.
    for (const PageTab& pageTab : kPageTabs) {
        if (pageTab.page != page) continue;
        if (COptionUI* option = FindOption(pageTab.option)) option->Select(true, false);
    }
}

void CMainWnd::ReturnToPage(int page)
{
    SelectPage(page);
    if (CControlUI* tab = Find(L"maintab")) tab->RequestLayout();
}

void CMainWnd::OnNotify(TNotifyMsg& msg)
{
    if (msg.sType == L"windowinit") {
        OnWindowInit();
        return;
    }
    if (!msg.pSender) return;
    const CUIString name = msg.pSender->GetName();
    if (msg.sType == L"click") {
        OnClick(msg, name);
    } else if (msg.sType == L"link") {
        if (name == L"msg_center_text") OpenUrlWithToken(msg.pSender->GetUserData().GetData());
    } else if (msg.sType == L"selectchanged") {
        OnSelectChanged(msg, name);
    } else if (msg.sType == L"timer") {
        OnTimerNotify(msg, name);
    } else if (msg.sType == L"mouseenter" || msg.sType == L"mouseleave") {
        if (name == L"start_btn") OnStartButtonHover(msg.sType == L"mouseenter");
    }
}

void CMainWnd::OnClick(TNotifyMsg& msg, const CUIString& name)
{
    if (name == L"loading_close_btn") {
        Close(0);
    } else if (name == L"close_btn") {
        // The program stays in the notification area.
        Show(false, true);
    } else if (name == L"min_btn") {
        ShowWindow(m_hWnd, SW_MINIMIZE);
    } else if (name == L"copy_accountid_btn") {
        CopyAccountText();
    } else if (name == L"go_select_line") {
        SelectPage(PAGE_LINE_SELECT);
    } else if (name == L"start_btn") {
        OnStartClicked();
    } else if (name == L"return_home_page") {
        ReturnToPage(PAGE_HOME);
    } else if (name == L"return_my_page") {
        ReturnToPage(PAGE_MY_ACCOUNT);
    } else if (name == L"go_set_pwd") {
        OpenPasswordDialog();
    } else if (name == L"go_set_email") {
        OpenEmailDialog();
    } else if (name == L"go_unregist_user") {
        ConfirmCancelAccount();
    } else if (name == L"go_switch_user") {
        SwitchAccount();
    } else if (name == L"contact_service" || name == L"go_contact_service") {
        OpenUserDataLink(msg.pSender, true);
    } else if (name == L"check_version") {
        CheckVersion();
    } else if (name == L"go_tos") {
        OpenUrlWithToken(Utf8ToWide(CopyStatusInfo().termsUrl));
    } else if (name == L"go_privacy_policy") {
        OpenUrlWithToken(Utf8ToWide(CopyStatusInfo().privacyUrl));
    } else if (name == L"buy_btn") {
        OpenPayPage();
    } else if (name == L"del_device_btn") {
        ConfirmRemoveDevice(msg.pSender);
    } else if (name == L"go_device_list_btn") {
        SelectPage(PAGE_DEVICE_LIST);
    } else if (name == L"expire_tip") {
        OpenPayPage();
    } else if (name == L"ads_btn") {
        OpenUserDataLink(msg.pSender, true);
    } else if (name == L"go_official_website") {
        OpenUserDataLink(msg.pSender, false);
    } else if (name == L"go_connect_email") {
        CopySupportAddress();
    } else if (name == L"forever_url") {
        OpenUserDataLink(msg.pSender, false);
    }
}

void CMainWnd::OnSelectChanged(TNotifyMsg& msg, const CUIString& name)
{
    for (const PageTab& tab : kPageTabs) {
        if (name == tab.option) {
            SelectPage(tab.page);
            return;
        }
    }
    if (name == L"line_item_opt")
        ChooseLine(static_cast<COptionUI*>(msg.pSender->QueryByName(L"Option")));
    else if (name == L"proxy_mode_opt")
        OnRoutingSwitch();
    else if (name == L"boot_system_opt")
        OnAutoStartSwitch();
}

void CMainWnd::OnTimerNotify(TNotifyMsg& msg, const CUIString& name)
{
    if (name == L"main_page") {
        if (msg.wParam == TIMER_CONNECTION_WAIT) OnConnectionWaitTimer();
    } else if (name == L"connect_time") {
        OnConnectClockTimer(msg.wParam);
    } else if (name == L"copy_accountid_btn") {
        manager_.StopAllTimers(msg.pSender);
        msg.pSender->SetEnabled(true);
    } else if (name == L"start_btn") {
        OnStartButtonTimer(msg.wParam);
    } else if (name == L"copy_successed_tip") {
        manager_.StopAllTimers(msg.pSender);
        msg.pSender->SetVisible(false);
        if (CControlUI* copy = Find(L"go_connect_email")) copy->SetVisible(true);
    }
}
