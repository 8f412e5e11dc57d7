// AddRoutingSection with the API base address in use. Kept apart from
// TunnelConfig.cpp, which builds natively without the client's records.
#include "client/services/api/ApiRequest.h"
#include "client/services/account/ServiceRecords.h"
#include "client/services/tunnel/TunnelConfig.h"

void AddRoutingSection(Json::Value* root, bool global)
{
    std::string apiBaseUrl;
    {
        RecordsLockGuard lock;
        apiBaseUrl = PrimaryApiHost;
    }
    AddRoutingSection(root, global, apiBaseUrl);
}
