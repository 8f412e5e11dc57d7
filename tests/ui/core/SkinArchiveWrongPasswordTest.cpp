// Layouts from a skin archive handed over with a wrong password. A program
// of its own, since the first hand-over of a process stays in force.
#include <gtest/gtest.h>

#include <vector>

#include "SkinArchiveTestData.h"
#include "ui/core/WindowManager.h"
#include "ui/core/XmlParser.h"

using namespace VexaUI;

TEST(SkinArchive, LayoutsWithAWrongPassword)
{
    static std::vector<BYTE> zip = skintest::EmbeddedArchive();
    ASSERT_FALSE(zip.empty()) << "resource ZIPRES 101 is missing";
    // This password decrypts the stored entry's header to the right check
    // byte, so only the CRC tells it is wrong.
    CWindowManagerUI::SetSkinArchive(zip.data(), static_cast<DWORD>(zip.size()),
                                     SKIN_TEST_WRONG_PASSWORD_PASSING_STORED);
    struct Case {
        const wchar_t* name;
        const wchar_t* error;
    };
    const Case cases[] = {
        {L"stored.xml", L"Could not unzip file"},
        {L"main.xml", L"Could not unzip file"},
        {L"Dialogs/About.xml", L"Could not unzip file"},
        {L"missing.xml", L"Could not find ziped file"},
        {L"empty.xml", L"File is empty"},
    };
    for (const Case& c : cases) {
        CLayoutXml xml;
        EXPECT_FALSE(xml.LoadFromFile(c.name)) << c.name;
        EXPECT_FALSE(xml.IsValid()) << c.name;
        EXPECT_STREQ(xml.GetLastErrorMessage(), c.error) << c.name;
    }
}
