#include "client/windows/UpdaterArgument.h"

#include <json/json.h>

#include "client/services/account/ServiceRecords.h"

std::string BuildUpdaterArgument(const StatusInfo& status)
{
    Json::Value update(Json::objectValue);
    update["vercode"] = status.winVersion;
    update["verdesc"] = status.winVersionDesc;
    update["file_url"] = status.winVersionUrl;
    update["file_md5"] = status.winVersionMd5;
    // The compact writer without indentation; unlike the older FastWriter it
    // leaves non-ASCII characters as they are instead of \u escapes.
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, update) + "\n";
}
