// What the workers share after ParseApiResponse: reading the reply's data text
// as JSON, and handing a heap failure text to a window that may be gone.
#pragma once

#include <json/json.h>

#include <string>

#include "client/services/common/MsgDispatch.h"

// Appended to a worker's prefix when the reply's data cannot be read.
extern const wchar_t kDataParseErrorText[];

// Parses the data text (comments allowed) into data; false when it is not
// exactly one JSON value in UTF-8 (ParseJsonText). Never throws.
bool ParseReplyData(const std::string& text, Json::Value& data);

// Posts a new heap copy of text to the window; when nothing was queued (the
// worker was stopped or the window is gone) the copy is freed again.
template <class T>
void PostHeapText(T* const& instance, typename CMsgDispatch<T>::UiTaskHandler handler, int code,
                  const std::wstring& text)
{
    std::wstring* message = new std::wstring(text);
    if (!PostToInstance(instance, handler, code, message)) delete message;
}
