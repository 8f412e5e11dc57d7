#include "client/services/tunnel/ConnectivityProbe.h"

#include <string>

#include "client/services/api/HttpTransport.h"
#include "client/services/system/LogFile.h"
#include "client/services/account/ServiceRecords.h"

const char kTunnelProxyUrl[] = "http://127.0.0.1:10709";
// Reached only through the tunnel: the proxy is asked for a tunnel to it.
const char kProbeTargetUrl[] = "https://www.google.com";

bool TestProxyConnectivity()
{
    int result;
    {
        CHttpClient client;
        result = client.ProbeViaProxy(std::string(kTunnelProxyUrl), std::string(kProbeTargetUrl));
    }
    if (result == 0) return true;
    AppLog.Write("user:%s, proxy probe err:%d", CopyUserInfo().userNumber.c_str(), result);
    return false;
}
