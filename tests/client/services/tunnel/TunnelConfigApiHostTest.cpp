// The routing section with the client's own API host in use: the direct
// rule names the primary host, not the fallback.
#include "client/services/api/ApiRequest.h"
#include "client/services/tunnel/TunnelConfig.h"

#include <gtest/gtest.h>

TEST(TunnelConfig, DirectRuleUsesPrimaryApiHost)
{
    SetApiHosts("https://api-one.vexa.example/", "https://api-two.vexa.example/");
    Json::Value root;
    AddRoutingSection(&root, false);
    SetApiHosts("", "");
    EXPECT_EQ("domain:api-one.vexa.example", root["routing"]["rules"][1]["domain"][0].asString());
    EXPECT_EQ(6u, root["routing"]["rules"].size());
}
