// GDI+ text takes the window font as a wide LOGFONT: a Chinese face name
// survives an ANSI code page that cannot hold it. Run with LC_ALL pinned to
// a Western locale (code page 1252).
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "ui/controls/GdiplusHeaders.h"
#include "ui/controls/TextEffect.h"

using namespace VexaUI;
using namespace controlstest;

namespace {

std::wstring FamilyOf(Gdiplus::GpFont* font)
{
    Gdiplus::GpFontFamily* family = nullptr;
    WCHAR name[LF_FACESIZE] = {};
    if (Gdiplus::DllExports::GdipGetFamily(font, &family) != Gdiplus::Ok) return L"<no family>";
    Gdiplus::DllExports::GdipGetFamilyName(family, name, LANG_NEUTRAL);
    Gdiplus::DllExports::GdipDeleteFontFamily(family);
    return name;
}

}  // namespace

TEST(LabelEffectFont, ChineseFaceNameSurvives)
{
    ASSERT_EQ(1252u, ::GetACP()) << "run with LC_ALL=en_US.UTF-8";
    CHost host;
    HFONT yahei = host.manager->AddFont(3, L"微软雅黑", 16, false, false, false, false);
    ASSERT_NE(nullptr, yahei);
    HDC dc = ::CreateCompatibleDC(nullptr);
    // The family GDI+ itself finds for the name (the prefix maps it to a
    // CJK font).
    Gdiplus::GpFontFamily* expected = nullptr;
    ASSERT_EQ(Gdiplus::Ok, Gdiplus::DllExports::GdipCreateFontFamilyFromName(L"微软雅黑", nullptr, &expected));
    WCHAR expectedName[LF_FACESIZE] = {};
    Gdiplus::DllExports::GdipGetFamilyName(expected, expectedName, LANG_NEUTRAL);
    Gdiplus::DllExports::GdipDeleteFontFamily(expected);

    Gdiplus::GpFont* font = CreateTextFont(dc, yahei);
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(std::wstring(expectedName), FamilyOf(font));
    Gdiplus::DllExports::GdipDeleteFont(font);

    // The ANSI LOGFONT loses the name in this code page: the face becomes
    // question marks and GDI+ finds no such family.
    LOGFONTA lfa = {};
    ASSERT_NE(0, ::GetObjectA(yahei, sizeof(lfa), &lfa));
    Gdiplus::GpFont* ansi = nullptr;
    if (Gdiplus::DllExports::GdipCreateFontFromLogfontA(dc, &lfa, &ansi) == Gdiplus::Ok) {
        EXPECT_NE(std::wstring(expectedName), FamilyOf(ansi));
        Gdiplus::DllExports::GdipDeleteFont(ansi);
    }

    // Without a font the DC's own is used.
    font = CreateTextFont(dc, nullptr);
    EXPECT_NE(nullptr, font);
    if (font) Gdiplus::DllExports::GdipDeleteFont(font);
    ::DeleteDC(dc);
}
