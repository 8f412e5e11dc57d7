// The line list: GET /v1/node after a sign-in rebuilds FreeNodeList (the
// automatic line alone) and VipNodeList (the service's lines, highest
// country_sort first), and makes each line's flag a local file.
#pragma once

#include <json/json.h>

#include <vector>

#include "client/services/account/ServiceRecords.h"

// Flag tiles are this many pixels square.
constexpr int kFlagImageSize = 35;

// The one entry of FreeNodeList: country_id 0, "智能连接", flag from the skin.
NodeInfo MakeAutoNode();

// Inserts node before the first entry with a smaller country_sort, so equal
// keys keep their arrival order; at the end only when its country_id is above
// 0 (a line that sorts last must name a real country).
void InsertNodeBySort(NodeInfoList& list, const NodeInfo& node);

// Reads one "vip" element (an object) into node, icon path included; flags
// are not fetched. Throws Json::LogicError for a number outside 32 bits.
void ReadNodeInfo(const Json::Value& element, NodeInfo& node);

// Fetches the missing flags of lines read by ReadNodeInfo, all at the same
// time and within timeoutMs together, so a flag host that stalls costs only
// its own flags; then switches the icon path of each SVG flag to its PNG twin.
void FetchNodeFlags(std::vector<NodeInfo>& nodes, long timeoutMs);

// The lines of a reply's data object in VipNodeList order, flags fetched
// within kDownloadTimeoutMs for all of them together.
// False for data that is not an object, a "vip" that is neither absent, null
// nor an array, an element that is not an object, or a number outside 32 bits.
bool BuildVipNodeList(const Json::Value& data, NodeInfoList& lines);

// WorkerProc of the main window (SignInParam of the sign-in whose lists it
// fetches). Posts OnNodeListOk, or OnNodeListFailed with 400 for an expired
// sign-in and 0 otherwise, for that sign-in (SignInResults.h): after a
// sign-out it neither sends, writes the lists nor reaches a handler.
void NodeListWorker(void* param);
