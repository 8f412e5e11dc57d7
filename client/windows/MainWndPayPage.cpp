// The pay page of the membership prompts.
#include <string>

#include "client/services/account/ServiceRecords.h"
#include "client/services/common/TextUtil.h"
#include "client/windows/MainWnd.h"
#include "client/windows/WebLinks.h"

void CMainWnd::OpenPayPage() {
  const StatusInfo status = CopyStatusInfo();
  if (!status.payUrl.empty()) OpenWebPageWithToken(Utf8ToWide(status.payUrl));
}
