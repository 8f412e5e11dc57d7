// The configuration document of the tunnel program: log, the local HTTP
// proxy inbound on 127.0.0.1:10709, the proxy outbound made from a line's
// share link, the direct and block outbounds, and the routing rules of the
// global or smart mode. The caller writes the tree with Json::FastWriter.
// No <windows.h>: this file also builds natively.
#pragma once

#include <json/json.h>

#include <string>

// Fills "log", "inbounds" and "outbounds" of root from a trojan link.
// Returns false, with root unchanged, when the link is refused.
bool BuildTrojanConfig(std::string link, Json::Value* root);

// The same from a vmess link. Returns false, with root unchanged, when the
// base64 or the JSON is broken. Throws Json::LogicError, with root unchanged,
// when the decoded value is not an object or "port" / "aid" are not JSON
// strings; the connect worker reports that apart from a refused link.
bool BuildVmessConfig(std::string link, Json::Value* root);

// Writes the "routing" section of the mode into root. apiBaseUrl is the API
// base address in use; its host part (after "://", less one trailing "/";
// the whole text when it has no scheme) goes into the direct rule.
void AddRoutingSection(Json::Value* root, bool global, const std::string& apiBaseUrl);

// The same with the API base address in use by the client.
void AddRoutingSection(Json::Value* root, bool global);
