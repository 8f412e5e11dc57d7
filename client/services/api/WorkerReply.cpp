#include "client/services/api/WorkerReply.h"

#include <exception>

const wchar_t kDataParseErrorText[] = L"数据解析异常";

bool ParseReplyData(const std::string& text, Json::Value& data) {
  data = Json::Value();
  try {
    Json::Reader reader;
    return reader.parse(text, data, true);
  } catch (const std::exception&) {
    return false;
  }
}
