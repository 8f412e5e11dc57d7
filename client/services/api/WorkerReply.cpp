/*
 * Supplies the text for unreadable data and passes reply parsing to ParseJsonText.
 */
#include "client/services/api/WorkerReply.h"

#include "client/services/api/ApiEnvelope.h"

const wchar_t kDataParseErrorText[] = L"数据解析异常";

bool ParseReplyData(const std::string& text, Json::Value& data)
{
    return ParseJsonText(text, data);
}
