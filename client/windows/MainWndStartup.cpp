// From the first "windowinit" to the main page: the status request, the
// version check at start-up, the guest sign-in or the login window, the
// user's texts, membership, advertisement and links, entering the main view
// and setting up the main page.
#include <string>

#include "client/services/account/AccountWorkers.h"
#include "client/services/account/NodeList.h"
#include "client/services/account/ServiceRecords.h"
#include "client/services/account/SignInResults.h"
#include "client/services/account/SignInWorkers.h"
#include "client/services/api/ApiRequest.h"
#include "client/services/api/StatusWorkers.h"
#include "client/services/common/FileUtil.h"
#include "client/services/common/TextUtil.h"
#include "client/services/system/SettingsFile.h"
#include "client/services/tunnel/SystemProxy.h"
#include "client/windows/ClientSettings.h"
#include "client/windows/ControlLookup.h"
#include "client/windows/ImageFileSize.h"
#include "client/windows/LoginWnd.h"
#include "client/windows/MainWnd.h"
#include "client/windows/MsgBoxWnd.h"
#include "client/windows/VersionCheck.h"
#include "client/windows/WebLinks.h"
#include "client/windows/WorkerNotStarted.h"
#include "client/windows/resource.h"
#include "ui/controls/Button.h"
#include "ui/controls/Label.h"
#include "ui/controls/Option.h"
#include "ui/controls/RichEdit.h"
#include "ui/core/ContainerInterface.h"
#include "ui/core/Control.h"
#include "ui/core/Renderer.h"
#include "ui/lists/ApngButton.h"
#include "ui/lists/GifButton.h"

using namespace VexaUI;

namespace {

// The window takes this size in EnterMainView, when a signed-in user replaces the loading page.
const int kMainViewWidth = 708;
const int kMainViewHeight = 568;
// The account text is fitted to its width, up to this.
const int kAccountTextMaxWidth = 190;
// Texts from the service and the registry are cut to the 255 characters a
// label of the window ever shows.
const size_t kShortTextMax = 255;
// Where the line choice sits with and without an advertisement below it.
const wchar_t kLinePosWithAd[] = L"100,366,382,428";
// Left, top, right, bottom. Both positions are 282 wide and 62 high; without an advertisement the
// line choice sits 40 lower, in the room left free.
const wchar_t kLinePosWithoutAd[] = L"100,406,382,468";

// Works on its own copy of the text, so the caller's string stays whole. A text of 300 characters
// comes back with 255, one of 255 or fewer unchanged.
std::wstring Cut(std::wstring text)
{
    if (text.size() > kShortTextMax) text.resize(kShortTextMax);
    return text;
}

// A missing file or key reads as 0, so a switch that was never saved counts as off.
int ReadSetting(const wchar_t* key)
{
    return static_cast<int>(GetPrivateProfileIntW(L"config", key, 0, SettingsFilePath().c_str()));
}

// The extension from the last "." on, in lower case ("" without one).
std::wstring LowerExtension(const std::wstring& path)
{
    // The dot stays in the result, as ShowAdvertisement compares it: "cache\ad.GIF" gives ".gif".
    const size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos) return std::wstring();
    std::wstring ext = path.substr(dot);
    for (wchar_t& c : ext) c = static_cast<wchar_t>(towlower(c));
    return ext;
}

}  // namespace

// Starts the chain of start-up steps. The status request runs on a worker and its answer comes
// back as OnStatusOk or OnStatusFailed; until then the loading page stays up.
void CMainWnd::OnWindowInit()
{
    SetIcon(IDI_WINDOW_ICON);
    SetForegroundWindow(m_hWnd);
    BringWindowToTop(m_hWnd);
    DisableConnectionProxy();
    CreateDirectoryRecursive(ProgramDirectory + L"cache");
    // Matches a whole folder name in this exact letter case. The exit is posted, so it runs after
    // this handler has returned, and no status request is started on this path.
    if (ProgramDirectory.find(L"\\Favorites\\") != std::wstring::npos) {
        ShowMessageBox(m_hWnd, L"Vexa VPN", L"Cannot run in favorites！", kMessageBoxOneButton, L"确定", L"取消");
        PostSelf(&CMainWnd::ConfirmExit);
        return;
    }
    // The number ApplyUserInfo saved at the last sign-in stands in until the next sign-in supplies
    // the current one.
    const std::wstring lastId = Cut(ReadClientValue(L"lastid"));
    SetText(L"anonymityID_lab", lastId.c_str());
    SetText(L"accountid_lab", (L"Account ID：" + lastId).c_str());
    // Given up like a failed status request: the loading page would wait for
    // ever.
    if (workers_.StartThread(&StatusWorker, SignInParam(SignInGeneration())) == 0)
        OnStatusFailed(0, new std::wstring(kWorkerNotStartedText));
}

// Ends in one of three ways: the update box and exit, a guest sign-in on a worker, or the login
// window.
void CMainWnd::OnStatusOk(int /*code*/, std::wstring* /*message*/)
{
    // The message slot carries the global StatusInfo: nothing to free.
    const StatusInfo status = CopyStatusInfo();
    if (IsNewerVersion(status.winVersion, kClientVersion)) {
        // The window may start to leave while the box is open, so IsClosing is asked only after it
        // returns. However the box is closed, the exit below follows.
        if (ShowMessageBox(m_hWnd, L"Vexa VPN", L"发现新版本，请更新后使用", kMessageBoxOneButton, L"立即更新",
                           L"取消") == kMessageBoxFirst &&
            !IsClosing())
            LaunchUpdater();
        // The client does not go on with an outdated version.
        ConfirmExit(0, nullptr);
        return;
    }
    // No saved account means a guest: the worker's result arrives as OnAutoLoginOk or
    // OnAutoLoginFailed. With a saved account the login window takes over.
    if (ReadClientValue(L"account").empty()) {
        SetText(L"loading_tip", L"正在进行游客登录");
        if (workers_.StartThread(&AutoLoginWorker, SignInParam(SignInGeneration())) == 0) {
            // On as after a failed guest sign-in: the login window.
            ShowNotStartedBox();
            // The handler frees the string it is given, so it must be a new one each time.
            OnAutoLoginFailed(0, new std::wstring(kWorkerNotStartedText));
        }
        // Needed on both paths: the guest sign-in is still running, or the failure handler has
        // already been through the login window. Falling through would open that window as well.
        return;
    }
    SignInWithLoginWindow();
}

void CMainWnd::OnStatusFailed(int code, std::wstring* message)
{
    // The text is copied and the message freed first, so the boxes below and the exit leave
    // nothing to clean up.
    const std::wstring text = message ? *message : std::wstring();
    delete message;
    SetText(L"loading_tip", text.c_str());
    if (CControlUI* anim = Find(L"loading_anim")) {
        if (auto* player = static_cast<CGifAnimUI*>(anim->QueryByName(L"GifAnim"))) player->Stop();
    }
    // Code 1 offers the website that ApplyUserInfo stored at an earlier sign-in, since this
    // request brought no address. Other codes, such as the 0 of a worker that did not start, only
    // show the text.
    if (code == 1) {
        if (ShowMessageBox(m_hWnd, L"Vexa VPN", text.c_str(), kMessageBoxOneButton, L"打开网址", L"取消") ==
                kMessageBoxFirst &&
            !IsClosing())
            OpenWebPage(ReadClientValue(L"officialwebsite"));
    } else {
        ShowMessageBox(m_hWnd, L"Vexa VPN", text.c_str(), kMessageBoxOneButton, L"确定", L"取消");
    }
    // Without a status there is no sign-in, so both boxes end here.
    ConfirmExit(0, nullptr);
}

void CMainWnd::OnAutoLoginOk(int /*code*/, std::wstring* /*message*/)
{
    ApplyUserInfo();
}

void CMainWnd::OnAutoLoginFailed(int /*code*/, std::wstring* message)
{
    // SwitchAccount takes an empty account or pwd for a guest, so this also decides how a later
    // switch is treated.
    DeleteClientValue(L"pwd");
    const std::wstring text = message ? *message : std::wstring();
    delete message;
    SetText(L"loading_tip", text.c_str());
    SignInWithLoginWindow();
}

void CMainWnd::SignInWithLoginWindow()
{
    // Returns only when the login window is done. False covers a window closed without a sign-in
    // and a main window that is already leaving; both end in the exit.
    if (SignInAtLoginWindow())
        ApplyUserInfo();
    else
        ConfirmExit(0, nullptr);
}

// Fills the pages from copies of the user and status records, so one call shows one consistent
// state. The list workers start last, after the token has been stored.
void CMainWnd::ApplyUserInfo()
{
    const UserInfo user = CopyUserInfo();
    // Only posts the set-up of the main page, so the texts below are in place before that page
    // appears.
    EnterMainView();
    const std::wstring number = Cut(Utf8ToWide(user.userNumber));
    const std::wstring email = Cut(Utf8ToWide(user.email));
    WriteClientValue(L"lastid", number);
    // The email is preferred; the number, with its prefix, is shown only for an account without
    // one.
    ShowAccountText(email.empty() ? L"Account ID：" + number : email);
    SetText(L"duetime_lab", Cut(Utf8ToWide(user.dueTime)).c_str());
    if (user.passwordSet) {
        SetText(L"set_pwd_title", L"修改密码");
        SetText(L"set_pwd_tip", L"您可通过旧密码来重新设置新的密码");
    } else {
        SetText(L"set_pwd_title", L"设置密码");
        SetText(L"set_pwd_tip", L"为了您的账户安全，请尽快设定密码");
    }
    if (email.empty()) {
        SetText(L"set_email_title", L"绑定邮箱");
        SetText(L"set_email_tip", L"为了您的账户安全，请尽快绑定邮箱");
    } else {
        SetText(L"set_email_title", L"修改邮箱");
        SetText(L"set_email_tip", email.c_str());
    }
    ShowMembership(user.userType, user.expire);
    // Stored at full length: Cut is for texts shown on labels, and a shortened token would be a
    // different one.
    WriteClientValue(L"token", Utf8ToWide(user.accessToken));

    const StatusInfo status = CopyStatusInfo();
    ShowAdvertisement(status.adImgPath, status.adimgUrl);
    const std::wstring site = Utf8ToWide(status.mainUrl);
    WriteClientValue(L"officialwebsite", site);
    // Only the label is cut. The stored address and the link's user data keep the full text, which
    // is what a click opens.
    SetText(L"official_website_lab", Cut(site).c_str());
    if (CControlUI* link = Find(L"go_official_website")) link->SetUserData(site.c_str());
    SetText(L"connect_email_lab", kSupportEmail);
    if (CControlUI* link = Find(L"go_connect_email")) link->SetUserData(kSupportEmail);
    if (CControlUI* link = Find(L"go_contact_service")) link->SetUserData(Utf8ToWide(status.serviceUrl).c_str());
    if (CControlUI* link = Find(L"forever_url")) link->SetUserData(Utf8ToWide(status.lossUrl).c_str());

    // The lists of this sign-in.
    const unsigned signIn = SignInGeneration();
    // Each request carries the number of the sign-in it was started for. A start that fails is
    // passed to OnNodeListFailed with code 0, which shows the tip and frees the text; code 400
    // would force a logout.
    const bool lines = workers_.StartThread(&NodeListWorker, SignInParam(signIn)) != 0;
    const bool devices = workers_.StartThread(&DeviceListWorker, SignInParam(signIn)) != 0;
    // Told once the main page is up; the line page says why it has no lines.
    if (!lines) PostSelf(&CMainWnd::OnNodeListFailed, 0, new std::wstring(kWorkerNotStartedText));
    // One call covers either list or both, so the user is told once.
    if (!lines || !devices) PostSelf(&CMainWnd::ShowNotStartedLater);
}

void CMainWnd::EnterMainView()
{
    // ReturnToLogin removes the icon, so every entry into the main view adds it again.
    trayIcon_.Add(L"Vexa VPN", m_hWnd);
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Half of the spare room goes on each side: a work area from 0,0 to 1920,1040 puts the window
    // at 606,236. SWP_NOZORDER makes the null second argument count for nothing.
    SetWindowPos(m_hWnd, nullptr, (work.right - work.left - kMainViewWidth) / 2,
                 (work.bottom - work.top - kMainViewHeight) / 2, kMainViewWidth, kMainViewHeight, SWP_NOZORDER);
    // After the current handler: the main page is set up once the user's
    // texts are in place.
    PostSelf(&CMainWnd::SetupMainPage);
}

void CMainWnd::ShowAccountText(const std::wstring& text)
{
    CControlUI* control = Find(L"accountid_lab");
    if (!control) return;
    control->SetText(text.c_str());
    auto* label = static_cast<CLabelUI*>(control->QueryByName(L"Label"));
    if (!label) return;
    // Measured with the label's own font and style, so the width is that of the text as drawn.
    const SIZE size = CRenderer::MeasureText(manager_.GetPaintDC(), &manager_, text.c_str(), label->GetFont(),
                                             label->GetTextStyle(), false, false, 0, 0, nullptr);
    // A text 120 wide gets a label of 120, one 260 wide gets 190.
    label->SetFixedWidth(size.cx < kAccountTextMaxWidth ? size.cx : kAccountTextMaxWidth);
}

void CMainWnd::ShowMembership(const std::string& userType, int expire)
{
    const bool free = userType == "free";
    SetText(L"buy_btn", free ? L"升级会员" : L"续订会员");
    // Stays null for a paid membership that has not run out, which hides the tip. An expire of 0
    // means the time is used up; a free user sees a tip either way.
    const wchar_t* tip = nullptr;
    if (free)
        tip = expire == 0 ? L"您的使用时间已过期，请升级高级会员" : L"请升级高级会员，解锁高速无限制线路";
    else if (expire == 0)
        tip = L"您的使用时间已过期，请续订高级会员";
    if (CControlUI* expireTip = Find(L"expire_tip")) {
        expireTip->SetText(tip ? tip : L"");
        expireTip->SetVisible(tip != nullptr);
    }
}

void CMainWnd::ShowAdvertisement(const std::wstring& imagePath, const std::wstring& link)
{
    CControlUI* line = Find(L"line_layout");
    CControlUI* container = Find(L"ads_container");
    // May be null when the page lacks the container; the line choice is still moved, but no button
    // is made.
    auto* ads = container ? static_cast<IContainerUI*>(container->QueryByName(L"IContainer")) : nullptr;
    // A new sign-in brings its own advertisement: the previous one goes.
    if (ads) ads->RemoveAll();
    if (imagePath.empty()) {
        if (line) line->SetAttribute(L"pos", kLinePosWithoutAd);
        return;
    }
    if (line) line->SetAttribute(L"pos", kLinePosWithAd);
    if (!ads) return;
    const std::wstring ext = LowerExtension(imagePath);
    // Both point at the same object: button for what all kinds share, player only for the animated
    // kinds. It stays null for a still image, which selects the background image at the end.
    CGifAnimUI* player = nullptr;
    CControlUI* button = nullptr;
    if (ext == L".gif") {
        auto* gif = new CGifButtonUI;
        player = gif;
        button = gif;
    } else if (ext == L".png" || ext == L".apng") {
        auto* apng = new CApngButtonUI;
        player = apng;
        button = apng;
    } else {
        button = new CButtonUI;
    }
    // OnClick finds the button by this name and opens its user data with the token; an empty link
    // opens nothing.
    button->SetName(L"ads_btn");
    button->SetUserData(link.c_str());
    button->SetFloat(true);
    // Until Add succeeds the button belongs to this method and must be deleted here. Afterwards it
    // is the container's, and the RemoveAll of the next call takes it away.
    if (!ads->Add(button)) {
        delete button;
        return;
    }
    // An image that cannot be read gives a button of no size in the middle.
    const SIZE image = ReadImageFileSize(imagePath);
    // The container is not null here, as ads came from it. An image 200 wide in a container of 300
    // runs from 50 to 250; one of 320 runs from -10 to 310, over both edges alike.
    const int x = (container->GetFixedWidth() - image.cx) / 2;
    const int y = (container->GetFixedHeight() - image.cy) / 2;
    const std::wstring pos = std::to_wstring(x) + L"," + std::to_wstring(y) + L"," + std::to_wstring(x + image.cx) +
                             L"," + std::to_wstring(y + image.cy);
    button->SetAttribute(L"pos", pos.c_str());
    if (player)
        player->SetAnimationImage(imagePath.c_str());
    else
        button->SetBkImage(imagePath.c_str());
}

// Posted by EnterMainView, so it runs again after each sign-in and must cope with a page that is
// already set up.
void CMainWnd::SetupMainPage(int /*code*/, std::wstring* /*message*/)
{
    if (CControlUI* loading = Find(L"loading_page")) loading->SetVisible(false);
    if (CControlUI* main = Find(L"main_page")) main->SetVisible(true);
    mainTab_ = AsTabLayout(Find(L"maintab"));
    SetText(L"version_lab", Utf8ToWide(kClientVersion).c_str());

    const struct {
        const wchar_t* option;
        const wchar_t* status;
        const wchar_t* key;
    } switches[] = {
        {L"boot_system_opt", L"boot_system_opt_status", L"open_boot_system"},
        {L"proxy_mode_opt", L"proxy_mode_opt_status", L"global_mode"},
    };
    for (const auto& s : switches) {
        const bool on = ReadSetting(s.key) == 1;
        // Set before the option: a changed option runs OnAutoStartSwitch or OnRoutingSwitch, which
        // write this label themselves. If the Run value cannot be changed, their "off" must be the
        // last word.
        if (CControlUI* status = Find(s.status)) {
            status->SetText(on ? L"on" : L"off");
            status->SetEnabled(on);
        }
        // Notifies only on a change, which writes the setting back.
        if (COptionUI* option = FindOption(s.option)) option->Select(on, true);
    }

    const StatusInfo status = CopyStatusInfo();
    if (status.userCancel == 1) {
        if (CControlUI* cancel = Find(L"go_unregist_user")) cancel->SetVisible(true);
    }
    ShowNotice(status.notice, status.noticeUrl);
    if (CControlUI* contact = Find(L"contact_service")) contact->SetUserData(Utf8ToWide(status.serviceUrl).c_str());
    HookStartButton();
    if (manager_.GetRoot()) manager_.GetRoot()->Invalidate();
}

void CMainWnd::ShowNotice(const std::string& notice, const std::string& noticeUrl)
{
    CControlUI* empty = Find(L"no_notice_tip");
    CControlUI* text = Find(L"msg_center_text");
    if (notice.empty()) {
        if (empty) empty->SetVisible(true);
        if (text) text->SetVisible(false);
        return;
    }
    if (empty) empty->SetVisible(false);
    if (!text) return;
    text->SetVisible(true);
    // Replaces the previous notice and its link line, so the text appended below follows this
    // notice alone.
    text->SetText(Utf8ToWide(notice).c_str());
    auto* rich = static_cast<CRichEditUI*>(text->QueryByName(L"RichEdit"));
    if (noticeUrl.empty() || !rich) return;
    // The notice's page follows on a line of its own, as a link whose click
    // the window hears as "link".
    const std::wstring url = Utf8ToWide(noticeUrl);
    rich->AppendText(L"\r\n", false);
    // A rich edit reports clicks on links only when this event is switched on.
    rich->SetEventMask(ENM_LINK);
    // Taken after the line break, so the selection, and with it the link format, covers the
    // address and not the notice.
    const long start = rich->GetTextLength();
    rich->AppendText(url.c_str(), false);
    rich->SetSel(start, rich->GetTextLength());
    CHARFORMAT2W link = {};
    link.cbSize = sizeof(link);
    // The mask names the attributes to change: without CFM_LINK the effect below would be ignored,
    // and the rest of the text's format is left alone.
    link.dwMask = CFM_LINK;
    link.dwEffects = CFE_LINK;
    rich->SetSelectionCharFormat(link);
    // Otherwise the address would stay selected after the formatting.
    rich->SetSelNone();
    // OnNotify opens this user data on "link" and does not read the address from the text.
    text->SetUserData(url.c_str());
}
