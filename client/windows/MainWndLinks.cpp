// The main window's links to the service's web pages and its copy buttons:
// the pages that want the signed-in user carry the access token, and a copy
// gives 5 s of feedback on the button that made it.
#include <string>

#include "client/services/account/ServiceRecords.h"
#include "client/services/common/TextUtil.h"
#include "client/services/system/Clipboard.h"
#include "client/windows/MainWnd.h"
#include "client/windows/WebLinks.h"
#include "ui/core/Control.h"

using namespace VexaUI;

void CMainWnd::OpenUrlWithToken(const std::wstring& url)
{
    // A failed start is not reported.
    OpenWebPageWithToken(url);
}

void CMainWnd::OpenPayPage()
{
    OpenUrlWithToken(Utf8ToWide(CopyStatusInfo().payUrl));
}

void CMainWnd::OpenUserDataLink(CControlUI* sender, bool withToken)
{
    const std::wstring url = sender->GetUserData().GetData();
    if (url.empty()) return;
    if (withToken)
        OpenUrlWithToken(url);
    else
        OpenWebPage(url);
}

void CMainWnd::CopyAccountText()
{
    CControlUI* button = Find(L"copy_accountid_btn");
    if (!button) return;
    const UserInfo user = CopyUserInfo();
    SetClipboardText(Utf8ToWide(user.email.empty() ? user.userNumber : user.email));
    // Disabled, the button cannot copy again until its timer ends.
    manager_.StartTimer(button, TIMER_COPY_FEEDBACK, kCopyFeedbackMs);
    button->SetEnabled(false);
}

void CMainWnd::CopySupportAddress()
{
    CControlUI* tip = Find(L"copy_successed_tip");
    CControlUI* button = Find(L"go_connect_email");
    if (!tip || !button) return;
    SetClipboardText(kSupportEmail);
    tip->SetVisible(true);
    button->SetVisible(false);
    manager_.StartTimer(tip, TIMER_COPY_FEEDBACK, kCopyFeedbackMs);
}
