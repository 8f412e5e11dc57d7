// The e-mail dialog's check of an address before it is sent.
#pragma once

#include <string>

// True when every character is an ASCII letter, a digit, "@", ".", "+" or
// "_", and the text holds at least one "@" and one "."; their order, number
// and the parts between them are the service's to judge.
bool IsAcceptedEmailAddress(const std::wstring& address);
