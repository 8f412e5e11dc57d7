// The one-line JSON argument the updater is started with.
#pragma once

#include <string>

struct StatusInfo;

// {"file_md5":..,"file_url":..,"vercode":..,"verdesc":..} from the status
// record, compact (members in key order, no blanks), quote, backslash and
// control characters escaped and every other character written as it is
// (UTF-8), followed by one "\n".
std::string BuildUpdaterArgument(const StatusInfo& status);
