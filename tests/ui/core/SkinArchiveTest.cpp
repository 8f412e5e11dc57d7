// The skin archive read from the test program's own resource: the five
// archive operations with right and wrong passwords, and layouts loaded
// through the process-wide archive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkinArchiveTestData.h"
#include "ui/core/SkinArchive.h"
#include "ui/core/WindowManager.h"
#include "ui/core/XmlParser.h"

using namespace VexaUI;

namespace {

// Reads one entry through the archive operations; "" when found but not
// unpacked, "(absent)" when not found.
std::string ReadEntry(HSKINARCHIVE archive, const wchar_t* name, DWORD bufferSlack = 0)
{
    int index = -1;
    DWORD size = 0;
    if (FindSkinArchiveEntry(archive, name, &index, &size) != SKINARCHIVE_OK) return "(absent)";
    // The extra byte keeps the buffer non-empty for an entry of size 0. bufferSlack shortens just
    // the size told to the unpacker, not the buffer, and must not exceed the entry's size, because
    // the DWORD subtraction would wrap.
    std::vector<BYTE> buffer(size + 1);
    const int rc = UnpackSkinArchiveEntry(archive, index, buffer.data(), size - bufferSlack);
    // SKINARCHIVE_MORE passes as well. The returned string spans the full size, zero-filled where
    // nothing was written, so an entry cut short still differs from its fixture.
    if (rc != SKINARCHIVE_OK && rc != SKINARCHIVE_MORE) return "(failed)";
    return std::string(reinterpret_cast<const char*>(buffer.data()), size);
}

}  // namespace

TEST(SkinArchive, OperationsTable)
{
    std::vector<BYTE> zip = skintest::EmbeddedArchive();
    ASSERT_FALSE(zip.empty()) << "resource ZIPRES 101 is missing";
    // The expected contents come from the plain fixture files. One that cannot be opened yields a
    // marker text, so its cases fail by mismatch.
    const std::string mainXml = skintest::Fixture(L"main.xml");
    const std::string storedXml = skintest::Fixture(L"stored.xml");
    const std::string aboutXml = skintest::Fixture(L"dialogs/about.xml");

    struct Case {
        const char* what;
        const char* password;
        const wchar_t* name;
        std::string expected;
    };
    // Listing works without the right password, unpacking a non-empty entry does not: a missing
    // name is absent under a wrong password too, while main.xml fails. Names match in any letter
    // case, and a backslash counts as a slash.
    const Case cases[] = {
        {"deflated entry", SKIN_TEST_PASSWORD, L"main.xml", mainXml},
        {"stored entry", SKIN_TEST_PASSWORD, L"stored.xml", storedXml},
        {"name in another letter case", SKIN_TEST_PASSWORD, L"MAIN.Xml", mainXml},
        {"entry in a folder, backslash", SKIN_TEST_PASSWORD, L"Dialogs\\about.XML", aboutXml},
        {"empty entry", SKIN_TEST_PASSWORD, L"empty.xml", ""},
        {"missing entry", SKIN_TEST_PASSWORD, L"missing.xml", "(absent)"},
        {"folder name alone", SKIN_TEST_PASSWORD, L"dialogs", "(absent)"},
        {"no password", nullptr, L"main.xml", "(failed)"},
        {"empty password", "", L"stored.xml", "(failed)"},
        {"wrong password (deflated)", SKIN_TEST_WRONG_PASSWORD, L"main.xml", "(failed)"},
        {"wrong password (stored)", SKIN_TEST_WRONG_PASSWORD, L"stored.xml", "(failed)"},
        {"wrong password passing the check byte (stored)", SKIN_TEST_WRONG_PASSWORD_PASSING_STORED, L"stored.xml",
         "(failed)"},
        {"wrong password passing the check byte (deflated)", SKIN_TEST_WRONG_PASSWORD_PASSING_DEFLATED, L"main.xml",
         "(failed)"},
        {"wrong password still lists entries", SKIN_TEST_WRONG_PASSWORD, L"missing.xml", "(absent)"},
    };
    for (const Case& c : cases) {
        // The password belongs to the handle, so each case opens its own archive. Opening has to
        // succeed with a wrong password too, as the rejection comes at unpacking.
        HSKINARCHIVE archive = OpenSkinArchiveFromMemory(zip.data(), static_cast<DWORD>(zip.size()), c.password);
        ASSERT_NE(archive, nullptr) << c.what;
        EXPECT_EQ(ReadEntry(archive, c.name), c.expected) << c.what;
        CloseSkinArchive(archive);
    }

    // This wrong password decrypts the stored entry's header to the right
    // check byte; the CRC of the unpacked bytes is what rejects it.
    {
        HSKINARCHIVE archive = OpenSkinArchiveFromMemory(zip.data(), static_cast<DWORD>(zip.size()),
                                                         SKIN_TEST_WRONG_PASSWORD_PASSING_STORED);
        int index = -1;
        DWORD size = 0;
        ASSERT_EQ(FindSkinArchiveEntry(archive, L"stored.xml", &index, &size), SKINARCHIVE_OK);
        std::vector<BYTE> buffer(size);
        // Called directly because ReadEntry folds the error codes into one text, and the code
        // itself is what counts here.
        EXPECT_EQ(UnpackSkinArchiveEntry(archive, index, buffer.data(), size), SKINARCHIVE_CORRUPT);
        CloseSkinArchive(archive);
    }

    // The same archive as a file, and a buffer one byte short.
    const std::wstring path = vexatest::BinaryPath(L"tests/ui/core/skin_test.zip");
    HSKINARCHIVE file = OpenSkinArchiveFile(path.c_str(), SKIN_TEST_PASSWORD);
    ASSERT_NE(file, nullptr) << "cannot open the archive file";
    EXPECT_EQ(ReadEntry(file, L"dialogs/about.xml"), aboutXml);
    // The short buffer is refused, and the full read after it through the same handle shows that
    // the failure leaves the archive usable.
    EXPECT_EQ(ReadEntry(file, L"main.xml", 1), "(failed)");
    EXPECT_EQ(ReadEntry(file, L"main.xml"), mainXml);
    CloseSkinArchive(file);

    // What cannot be opened gives no handle.
    const std::vector<BYTE> junk(zip.begin(), zip.begin() + zip.size() / 2);
    // A zip keeps its central directory at the end, so the first half of the bytes lacks it.
    EXPECT_EQ(OpenSkinArchiveFromMemory(junk.data(), static_cast<DWORD>(junk.size()), nullptr), nullptr);
    EXPECT_EQ(OpenSkinArchiveFromMemory(zip.data(), 0, nullptr), nullptr);
    EXPECT_EQ(OpenSkinArchiveFile(L"Z:\\no\\such\\skin.zip", nullptr), nullptr);
    CloseSkinArchive(nullptr);
}

TEST(SkinArchive, LayoutsWithTheRightPassword)
{
    // The client keeps its heap copy for the life of the process.
    static std::vector<BYTE> zip = skintest::EmbeddedArchive();
    ASSERT_FALSE(zip.empty()) << "resource ZIPRES 101 is missing";
    // The archive is process-wide state and the first one handed over stays in use, so an earlier
    // hand-over in this process would change what is loaded below.
    ASSERT_TRUE(CWindowManagerUI::GetSkinArchiveName().IsEmpty()) << "runs in a fresh process";
    CWindowManagerUI::SetSkinArchive(zip.data(), static_cast<DWORD>(zip.size()), SKIN_TEST_PASSWORD);
    EXPECT_STREQ(CWindowManagerUI::GetSkinArchiveName().GetData(), L"membuffer");
    EXPECT_STREQ(CWindowManagerUI::GetSkinArchivePassword(), SKIN_TEST_PASSWORD);
    EXPECT_TRUE(CWindowManagerUI::IsSkinArchiveCached());
    ASSERT_NE(CWindowManagerUI::GetCachedSkinArchive(), nullptr);

    struct Case {
        const wchar_t* name;
        const wchar_t* root;  // root name and its first attribute, or null
        // Empty for a layout that loads; where root is null, the message the failed load must
        // leave.
        const wchar_t* error;
    };
    const Case cases[] = {
        {L"main.xml", L"Window size=320,240", L""},
        {L"MAIN.XML", L"Window size=320,240", L""},
        {L"stored.xml", L"Window", L""},
        {L"dialogs/about.xml", L"Window caption=0,0,0,-1", L""},
        {L"missing.xml", nullptr, L"Could not find ziped file"},
        {L"empty.xml", nullptr, L"File is empty"},
    };
    // Run once after each hand-over. An ASSERT inside the lambda returns from the lambda alone, so
    // after a failure there the test body goes on.
    auto loadAll = [&]() {
        for (const Case& c : cases) {
            CLayoutXml xml;
            const bool ok = xml.LoadFromFile(c.name);
            EXPECT_STREQ(xml.GetLastErrorMessage(), c.error) << c.name;
            ASSERT_EQ(ok, c.root != nullptr) << c.name;
            if (!ok) continue;
            CLayoutXmlNode root = xml.GetRoot();
            std::wstring seen = root.GetName();
            // For main.xml this gives Window, a space, then size=320,240. It takes attribute 0, so
            // the order of attributes in the fixture matters.
            if (root.HasAttributes())
                seen += std::wstring(L" ") + root.GetAttributeName(0) + L"=" + root.GetAttributeValue(0);
            EXPECT_EQ(seen, c.root) << c.name;
        }
    };
    loadAll();
    {
        CLayoutXml xml;
        ASSERT_TRUE(xml.LoadFromFile(L"main.xml"));
        // The label is the first child of the root's first child and the button its next sibling,
        // so reordering main.xml breaks these lookups.
        CLayoutXmlNode button = xml.GetRoot().GetChild().GetChild().GetSibling();
        wchar_t text[32];
        ASSERT_TRUE(button.GetAttributeValue(L"tooltip", text, 32));
        EXPECT_STREQ(text, L"<F5>");
        CLayoutXmlNode label = xml.GetRoot().GetChild().GetChild();
        ASSERT_TRUE(label.GetAttributeValue(L"text", text, 32));
        EXPECT_STREQ(text, L"Vexa VPN 智能连接");
    }

    // A second hand-over only replaces the stored password; the archive
    // opened first stays in use.
    CWindowManagerUI::SetSkinArchive(nullptr, 0, nullptr);
    EXPECT_EQ(CWindowManagerUI::GetSkinArchivePassword(), nullptr);
    EXPECT_STREQ(CWindowManagerUI::GetSkinArchiveName().GetData(), L"membuffer");
    // Entries still unpack although the stored password is now null, so the opened archive no
    // longer depends on that value.
    loadAll();
}
