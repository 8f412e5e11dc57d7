// The line page: one card per line, rebuilt from the two line lists after
// every sign-in, the saved line chosen again, and choosing a line (the
// setting, the home page's line, the membership prompt, the question and
// the reconnect while connected).
#include <cwchar>
#include <string>

#include "client/services/account/ServiceRecords.h"
#include "client/services/account/SignInResults.h"
#include "client/services/system/SettingsFile.h"
#include "client/windows/AccountWindows.h"
#include "client/windows/ControlLookup.h"
#include "client/windows/MainWnd.h"
#include "client/windows/MsgBoxWnd.h"
#include "ui/controls/Option.h"
#include "ui/core/ContainerInterface.h"
#include "ui/core/Control.h"
#include "ui/core/DialogBuilder.h"

using namespace VexaUI;

namespace {

const wchar_t kLineRowLayout[] = L"line_row.xml";
const wchar_t kAutoLineFlag[] = L"img/flag_auto.png";
// Image descriptions of the flags are formatted into this many characters.
const int kFlagDescriptionSize = 512;

// Children of a line card, in the order line_row.xml makes them.
enum LineRowChild { kRowFlag = 0, kRowName = 1, kRowItem = 2 };

// The flag's path as an image description drawn inside the round frame.
// False for a path the description cannot carry: a quote would end the file
// name early and let the rest read as further fields, and a path too long
// for the description would be cut.
bool FlagDescription(const std::wstring& path, std::wstring& description)
{
    if (path.empty() || path.find_first_of(L"'\"") != std::wstring::npos) return false;
    wchar_t text[kFlagDescriptionSize] = {};
    const int written = std::swprintf(text, kFlagDescriptionSize, L"file='%ls' dest='2,2,37,37'", path.c_str());
    if (written < 0 || written >= kFlagDescriptionSize) return false;
    description = text;
    return true;
}

int ReadSavedLine()
{
    return static_cast<int>(GetPrivateProfileIntW(L"config", L"line", 0, SettingsFilePath().c_str()));
}

UINT_PTR LineTag(int lineId)
{
    return static_cast<UINT_PTR>(static_cast<INT_PTR>(lineId));
}

}  // namespace

void CMainWnd::OnNodeListOk(int /*code*/, std::wstring* /*message*/)
{
    if (CControlUI* tip = Find(L"no_line_tip")) tip->SetVisible(false);
    CControlUI* tile = Find(L"line_tile");
    IContainerUI* rows = AsContainer(tile);
    if (!rows) return;
    tile->SetVisible(true);
    // The old cards go, and the default item with them.
    defaultLineItem_ = nullptr;
    rows->RemoveAll();

    int savedLine = ReadSavedLine();
    if (CopyUserInfo().userType == "free") savedLine = 0;

    COptionUI* chosen = nullptr;
    CDialogBuilder builder;
    bool loaded = false;
    auto addRow = [&](const NodeInfo& line) -> COptionUI* {
        // The row is added to line_tile (and so to this window) by the builder
        // before its attributes are applied: the item joins its group there.
        CControlUI* row = loaded ? builder.Create(nullptr, &manager_, tile)
                                 : builder.Create(kLineRowLayout, nullptr, nullptr, &manager_, tile);
        loaded = true;
        COptionUI* item = AsOption(ChildAt(row, kRowItem));
        if (!item) return nullptr;
        if (CControlUI* flag = ChildAt(row, kRowFlag)) {
            std::wstring description;
            if (FlagDescription(line.iconPath, description)) {
                flag->SetBkImage(description.c_str());
                flag->SetUserData(line.iconPath.c_str());
            }
        }
        if (CControlUI* name = ChildAt(row, kRowName)) name->SetText(line.country_cn_name.c_str());
        item->SetTag(LineTag(line.country_id));
        if (line.country_id == savedLine) chosen = item;
        return item;
    };
    for (const NodeInfo& line : GetFreeNodeList()) {
        COptionUI* item = addRow(line);
        if (item && line.country_id == 0) defaultLineItem_ = item;
    }
    for (const NodeInfo& line : GetVipNodeList()) addRow(line);

    // A saved line that is not offered (or not allowed) gives the first card.
    if (!chosen) chosen = AsOption(ChildAt(rows->GetItemAt(0), kRowItem));
    // The choice runs inside the notification, possibly with a box; nothing
    // here is touched after it.
    if (chosen) chosen->Select(true, true);
}

void CMainWnd::OnNodeListFailed(int code, std::wstring* message)
{
    if (CControlUI* tip = Find(L"no_line_tip")) {
        tip->SetText(message ? message->c_str() : L"");
        tip->SetVisible(true);
    }
    // The cards stay behind the tip until the next list.
    if (CControlUI* tile = Find(L"line_tile")) tile->SetVisible(false);
    if (code == 400) {
        // Run only for the sign-in its result was for: the one now.
        PostForcedLogout(SignInGeneration(), message);
        return;
    }
    delete message;
}

void CMainWnd::ChooseLine(COptionUI* item)
{
    if (!item) return;
    // Read before any box: a rebuild while the box is open destroys the card.
    const int lineId = static_cast<int>(static_cast<INT_PTR>(item->GetTag()));
    CControlUI* row = item->GetParent();
    const CControlUI* nameLabel = ChildAt(row, kRowName);
    const CControlUI* flag = ChildAt(row, kRowFlag);
    const std::wstring name = nameLabel ? nameLabel->GetText().GetData() : L"";
    const std::wstring flagPath = flag ? flag->GetUserData().GetData() : L"";

    if (lineId != 0 && CopyUserInfo().userType == "free") {
        ShowUpgradePrompt(L"请升级高级会员，解锁高速无限制线路");
        if (defaultLineItem_) defaultLineItem_->Select(true, false);
        return;
    }
    ShownLine chosenLine;
    chosenLine.id = lineId;
    chosenLine.name = name;
    chosenLine.flag = flagPath;
    const int previousLine = ReadSavedLine();
    if (IsConnected()) {
        // The question is about the account signed in when it was asked: a
        // sign-out (and maybe the next sign-in) under it ends it, and its line
        // is none of the next account's.
        const unsigned signIn = SignInGeneration();
        const bool confirmed = ShowAccountMessageBox(m_hWnd, L"提示", L"正在加速中，是否切换线路重新加速？",
                                                     kMessageBoxTwoButtons, L"是的", L"取消") == kMessageBoxFirst;
        // Only the sign-in is compared, not the window's leave: a line the
        // user confirmed as the window leaves is still saved, and the next
        // start uses it; the leaving state keeps the tunnel off it.
        if (signIn != SignInGeneration()) return;
        // Declined: the list shows the new card while the old line stays in use.
        if (confirmed) {
            ShowLine(chosenLine);
            SwitchLine(lineId, previousLine);
        }
    } else {
        ShowLine(chosenLine);
        // A connect on its way has read the line it started with: the state
        // has the tunnel follow the new one once it is up.
        SwitchLine(lineId, previousLine);
    }
    CTabLayoutUI* tab = AsTabLayout(Find(L"maintab"));
    if (tab && tab->GetCurSel() == PAGE_LINE_SELECT) {
        SelectPage(PAGE_HOME);
        tab->RequestLayout();
    }
}

void CMainWnd::ShowLine(const ShownLine& line)
{
    wchar_t value[16] = {};
    std::swprintf(value, 16, L"%d", line.id);
    WritePrivateProfileStringW(L"config", L"line", value, SettingsFilePath().c_str());
    if (CControlUI* name = Find(L"line_name")) {
        name->SetText(line.name.c_str());
        name->SetTag(LineTag(line.id));
    }
    if (CControlUI* lineFlag = Find(L"line_flag")) lineFlag->SetBkImage(line.flag.c_str());
}

void CMainWnd::RestoreLineInUse()
{
    ShowLine(lineInUse_);
    IContainerUI* rows = AsContainer(Find(L"line_tile"));
    if (!rows) return;
    for (int i = 0; i < rows->GetCount(); ++i) {
        COptionUI* item = AsOption(ChildAt(rows->GetItemAt(i), kRowItem));
        // Without a notification: this is no new choice.
        if (item && item->GetTag() == LineTag(lineInUse_.id)) item->Select(true, false);
    }
}

void CMainWnd::ClearAccountRows()
{
    defaultLineItem_ = nullptr;
    if (IContainerUI* rows = AsContainer(Find(L"line_tile"))) rows->RemoveAll();
    if (IContainerUI* rows = AsContainer(Find(L"device_list"))) rows->RemoveAll();
    if (CControlUI* tip = Find(L"no_line_tip")) tip->SetVisible(false);
    if (CControlUI* tile = Find(L"line_tile")) tile->SetVisible(true);
    // The next account's list chooses its line again; until then the
    // automatic line is shown, not a line of the old account.
    if (CControlUI* line = Find(L"line_name")) {
        line->SetText(L"智能连接");
        line->SetTag(0);
    }
    if (CControlUI* lineFlag = Find(L"line_flag")) lineFlag->SetBkImage(kAutoLineFlag);
}
