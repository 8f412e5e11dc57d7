/*
 * Builds the settings path, holding the records' lock while ProgramDirectory is read.
 */
#include "client/services/system/SettingsFile.h"

#include "client/services/account/ServiceRecords.h"

std::wstring SettingsFilePath()
{
    RecordsLockGuard guard;
    return ProgramDirectory + L"configuration.ini";
}
