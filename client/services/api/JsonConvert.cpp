/*
 * Checks a value's stored type before calling the jsoncpp accessor, so kinds the accessor would
 * throw on take the default branch instead.
 */
#include "client/services/api/JsonConvert.h"

std::string JsonToString(const Json::Value& value)
{
    switch (value.type()) {
    case Json::stringValue:
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
        return value.asString();
    default:
        return std::string();
    }
}

int JsonToInt(const Json::Value& value)
{
    switch (value.type()) {
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
        return value.asInt();  // range-checked by jsoncpp
    // Text lands here even when it holds digits: "12" gives 0.
    default:
        return 0;
    }
}

bool JsonToBool(const Json::Value& value)
{
    switch (value.type()) {
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
        // Nothing is truncated first: 0.5 gives true, though JsonToInt makes it 0.
        return value.asBool();
    default:
        return false;
    }
}
