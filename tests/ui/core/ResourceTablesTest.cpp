// The font, image, default-attribute and language tables.
#include "ui/core/ImageSpec.h"
#include "ui/core/Renderer.h"
#include "ui/core/ResourceTables.h"
#include "ui/core/ValueParsing.h"

#include "tests/ui/core/ImageTestUtil.h"

#include <gtest/gtest.h>

#include <string>

using namespace VexaUI;
using namespace imagetest;

namespace {

// Asks GDI for the description behind the handle, so the checks see the font that was really
// created and not the table's record of it.
LOGFONTW FontOf(HFONT f)
{
    LOGFONTW lf = {};
    ::GetObjectW(f, sizeof(lf), &lf);
    return lf;
}

// Two table sets as a window sees them: own for the window, shared for the process. ctx takes
// their addresses and the DC, so it has to stay the last member, since members are initialised in
// declaration order.
struct Tables {
    TResourceTables own, shared;
    HDC dc = ::CreateCompatibleDC(nullptr);
    TResourceContext ctx{&own, &shared, dc, false};
    // The last argument picks the process-wide table, so own starts without a default font; the
    // first checks of the Fonts test need that.
    Tables() { ctx.SetDefaultFont(L"Tahoma", 11, false, false, false, false, true); }
    ~Tables() { ::DeleteDC(dc); }
};

}  // namespace

TEST(ResourceTables, Fonts)
{
    Tables t;
    TResourceContext& ctx = t.ctx;
    HFONT shared = t.shared.DefaultFontInfo.hFont;
    ASSERT_TRUE(shared);
    // No default font of the window's own: the process-wide one.
    EXPECT_EQ(shared, ctx.GetFont(-1));
    EXPECT_EQ(shared, ctx.GetFont(7));
    EXPECT_NE(0, ctx.GetDefaultFontRecord()->tm.tmHeight);  // measured on use

    HFONT first = ctx.AddFont(1, L"Arial", 12, false, false, false, false, false);
    HFONT second = ctx.AddFont(1, L"Arial", 14, true, true, true, true, false);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(0u, ::GetObjectType(first));  // the replaced font was deleted
    EXPECT_EQ(second, ctx.GetFont(1));
    LOGFONTW stock = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(stock), &stock);
    const LOGFONTW lf = FontOf(second);
    EXPECT_EQ(stock.lfWeight + 700, lf.lfWeight);  // added to the stock weight
    // A negative lfHeight asks GDI for a character height of 14 units; a positive one would mean
    // the cell height, which includes internal leading.
    EXPECT_EQ(-14, lf.lfHeight);
    EXPECT_TRUE(lf.lfUnderline && lf.lfItalic && lf.lfStrikeOut);
    EXPECT_EQ(DEFAULT_CHARSET, lf.lfCharSet);

    TFontRecord* info = ctx.GetFontInfoByHandle(second);
    EXPECT_EQ(14, info->iSize);
    EXPECT_NE(0, info->tm.tmHeight);
    // A handle in neither table: the default font record.
    HFONT other = ctx.AddFont(2, L"Arial", 9, false, false, false, false, true);
    EXPECT_EQ(&t.shared.DefaultFontInfo, ctx.GetFontInfoByHandle(HFONT(::GetStockObject(SYSTEM_FONT))));
    EXPECT_EQ(other, ctx.GetFont(2));  // found in the process-wide table
    EXPECT_EQ(9, ctx.GetFontInfo(2)->iSize);
    EXPECT_EQ(&t.shared.DefaultFontInfo, ctx.GetFontInfo(3));

    EXPECT_EQ(second, ctx.FindFont(L"Arial", 14, true, true, true, true));
    EXPECT_EQ(nullptr, ctx.FindFont(L"arial", 14, true, true, true, true));  // case-sensitive face
    EXPECT_EQ(other, ctx.FindFont(L"Arial", 9, false, false, false, false));

    // A face name longer than the platform's field is cut and terminated.
    const std::wstring longFace(40, L'X');
    HFONT cut = ctx.AddFont(3, longFace.c_str(), 10, false, false, false, false, false);
    ASSERT_TRUE(cut);
    EXPECT_EQ(std::wstring(31, L'X'), std::wstring(FontOf(cut).lfFaceName));

    // The window's own default font wins once it has one.
    ASSERT_TRUE(ctx.SetDefaultFont(L"Arial", 20, false, false, false, false, false));
    EXPECT_EQ(t.own.DefaultFontInfo.hFont, ctx.GetFont(-1));
    EXPECT_EQ(20, ctx.GetDefaultFontRecord()->iSize);

    // This empties the id table and deletes its fonts but leaves the window's default font alive,
    // which is why id 1 then resolves to the default of size 20 and not to the process-wide
    // Tahoma.
    RemoveAllFonts(t.own);
    EXPECT_EQ(0u, ::GetObjectType(second));
    EXPECT_EQ(t.own.DefaultFontInfo.hFont, ctx.GetFont(1));
    EXPECT_EQ(83, t.own.m_CustomFonts.GetBucketCount());
}

// A process-wide SetColor also updates the window's colour if that one equals the process-wide
// colour before the change. The calls build on one another, so their order matters.
TEST(ResourceTables, ColoursFollowTheProcessWideOnes)
{
    Tables t;
    EXPECT_EQ(0xFF000000u, t.own.dwDefaultFontColor);
    t.ctx.SetColor(&TResourceTables::dwDefaultFontColor, 0xFF111111, true);  // window still equal: follows
    EXPECT_EQ(0xFF111111u, t.own.dwDefaultFontColor);
    t.ctx.SetColor(&TResourceTables::dwDefaultFontColor, 0xFF222222, false);  // the window's own value
    // The window holds 0xFF222222 and the process-wide table still 0xFF111111. They differ, so
    // just the process-wide value moves on to 0xFF333333.
    t.ctx.SetColor(&TResourceTables::dwDefaultFontColor, 0xFF333333, true);
    EXPECT_EQ(0xFF222222u, t.own.dwDefaultFontColor);
    EXPECT_EQ(0xFF333333u, t.shared.dwDefaultFontColor);
}

TEST(ResourceTables, ImagesAndTheDescriptionsThatHoldThem)
{
    Tables t;
    TResourceContext& ctx = t.ctx;
    EXPECT_EQ(nullptr, ctx.AddImage(L"", nullptr, 0, false, false));
    EXPECT_EQ(nullptr, ctx.AddImage(L"no-such-picture.png", nullptr, 0, false, false));
    EXPECT_EQ(nullptr, ctx.GetImage(L"no-such-picture.png"));

    // Colours are loaded by value, also when they start with a digit.
    TImageRecord* half = ctx.GetImageEx(L"80FF0000", L"*COLOR*", 0, true);
    ASSERT_TRUE(half);
    // Pixels are stored premultiplied: red 0xFF times alpha 0x80 over 0xFF gives 0x80, so 80FF0000
    // becomes 80800000.
    EXPECT_EQ(0x80800000u, PixelAt(half->pBits, 1, 0, 0));
    EXPECT_TRUE(half->bUseHSL);
    ASSERT_TRUE(half->pSrcBits);
    EXPECT_EQ(0x80800000u, PixelAt(half->pSrcBits, 1, 0, 0));
    EXPECT_TRUE(half->sResType == L"*COLOR*");
    EXPECT_EQ(half, ctx.GetImage(L"80FF0000"));
    // The lookup goes by name before anything is loaded, so the differing HSL argument changes
    // nothing and the same record comes back.
    EXPECT_EQ(half, ctx.GetImageEx(L"80FF0000", L"*COLOR*", 0, false));  // found, not loaded again

    // An image stored process-wide is found from the window.
    TImageRecord* red = ctx.AddImage(L"FFFF0000", L"*COLOR*", 0xFF00FF00, false, true);
    ASSERT_TRUE(red);
    EXPECT_EQ(red, ctx.GetImage(L"FFFF0000"));
    EXPECT_EQ(0xFF00FF00u, red->dwMask);
    EXPECT_EQ(nullptr, red->pSrcBits);

    // A description keeps its record only while the table does.
    TImageSpec spec;
    // A colour image is 1 by 1 pixel, so the right edge of 9 in this source rectangle comes down
    // to 1.
    spec.sDrawString = L"color='FF0000FF' source='0,0,9,9'";
    const RECT rc = {0, 0, 4, 4};
    // A null DC is enough here: the call parses sDrawString, loads the image and stores the record
    // in spec, and those results are what the test reads.
    ASSERT_TRUE(CRenderer::DrawImageSpec(nullptr, &ctx, rc, rc, spec));
    TImageRecord* blue = spec.pImageInfo;
    ASSERT_TRUE(blue);
    EXPECT_EQ(1, spec.rcBmpPart.right);  // cut at the image's size
    EXPECT_TRUE(spec.sImageName == L"FF0000FF");

    // Both blue and spec.pImageInfo dangle after this call, so neither may be followed until the
    // next draw has looked the name up again.
    TImageRecord* replaced = ctx.AddImage(L"FF0000FF", L"*COLOR*", 0, false, false);  // frees the old record
    ASSERT_TRUE(replaced);
    ASSERT_TRUE(CRenderer::DrawImageSpec(nullptr, &ctx, rc, rc, spec));
    EXPECT_EQ(replaced, spec.pImageInfo);

    RemoveAllImages(t.own);
    EXPECT_EQ(nullptr, ctx.GetImage(L"80FF0000"));
    ASSERT_TRUE(CRenderer::DrawImageSpec(nullptr, &ctx, rc, rc, spec));  // loaded again
    EXPECT_EQ(ctx.GetImage(L"FF0000FF"), spec.pImageInfo);
    EXPECT_EQ(0xFF0000FFu, PixelAt(spec.pImageInfo->pBits, 1, 0, 0));
}

TEST(ResourceTables, DefaultAttributesAndLanguageTexts)
{
    Tables t;
    // Passing false stores in the window's table, true in the process-wide one; a lookup covers
    // both, and control names are compared with their letter case.
    t.ctx.AddDefaultAttributes(L"Button", L"height=\"30\"", false);
    t.ctx.AddDefaultAttributes(L"Button", L"height=\"40\"", false);  // the last one wins
    t.ctx.AddDefaultAttributes(L"Label", L"textcolor=\"#FF000000\"", true);
    EXPECT_STREQ(L"height=\"40\"", t.ctx.GetDefaultAttributes(L"Button"));
    EXPECT_STREQ(L"textcolor=\"#FF000000\"", t.ctx.GetDefaultAttributes(L"Label"));
    EXPECT_EQ(nullptr, t.ctx.GetDefaultAttributes(L"button"));
    RemoveAllDefaultAttributes(t.own);
    EXPECT_EQ(nullptr, t.ctx.GetDefaultAttributes(L"Button"));

    // The language calls are static and do not depend on t, so texts set here remain for later
    // tests in the same process. Id 4 has to stay unset for the checks below.
    TResourceContext::AddMultiLanguageString(3, L"连接");
    TResourceContext::AddMultiLanguageString(0, L"zero");
    TResourceContext::AddMultiLanguageString(5, L"[%{5}%{3}]");  // holds tokens itself
    TResourceContext::AddMultiLanguageString(6, L"old");
    TResourceContext::AddMultiLanguageString(6, L"new");
    EXPECT_STREQ(L"new", TResourceContext::GetMultiLanguageString(6));
    EXPECT_EQ(nullptr, TResourceContext::GetMultiLanguageString(4));
    // In %%{6}% the first percent sign has no brace after it and is copied, %{6} turns into new,
    // and the last sign is copied, giving %new%. A token without a closing brace or with an
    // unknown id stays as it stands.
    struct Row {
        const wchar_t* in;
        const wchar_t* out;
    } rows[] = {
        {L"%{3}: %{3}", L"连接: 连接"},   {L"%{4} stays", L"%{4} stays"}, {L"%{} uses id 0", L"zero uses id 0"},
        {L"%{5}", L"[%{5}%{3}]"},  // inserted text is not expanded again
        {L"50% {3} %{3", L"50% {3} %{3"}, {L"%%{6}%", L"%new%"},          {L"", L""},
    };
    for (const Row& row : rows) {
        CUIString text(row.in);
        TResourceContext::ReplaceLanguageTokens(text);
        EXPECT_STREQ(row.out, text.GetData()) << "in: " << testing::PrintToString(std::wstring(row.in));
    }
}

TEST(ValueParsing, NumberListsColoursAndFlags)
{
    // The text -1,x,7 is read as follows: -1, then its comma is skipped; x gives 0 and is itself
    // skipped like a separator; the comma after it gives 0 and is skipped; then 7. The result is
    // 4, so it counts filled slots and not valid numbers.
    struct Row {
        const wchar_t* text;
        long v[4];
        int read;
    } rows[] = {
        {L"400,300", {400, 300, 0, 0}, 2},
        {L"1,2,3,4,5", {1, 2, 3, 4}, 4},
        {L"10", {10, 0, 0, 0}, 1},      // never read past the text
        {L"-1,x,7", {-1, 0, 0, 7}, 4},  // "x" reads as 0, then one character is skipped
        {L"", {0, 0, 0, 0}, 0},
    };
    for (const Row& row : rows) {
        // The 9s show that slots the text does not reach are set to 0 and not left alone.
        long v[4] = {9, 9, 9, 9};
        EXPECT_EQ(row.read, ParseNumberList(row.text, v, 4));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(row.v[i], v[i]) << i;
    }
    EXPECT_EQ(0xFF112233u, ParseColorValue(L"#FF112233"));
    EXPECT_EQ(0xFF112233u, ParseColorValue(L"FF112233"));
    EXPECT_TRUE(ParseBoolValue(L"TRUE"));
    EXPECT_TRUE(ParseBoolValue(L"true"));
    EXPECT_FALSE(ParseBoolValue(L"truex"));
    EXPECT_FALSE(ParseBoolValue(L"1"));
}

TEST(ValueParsing, AlignmentWordsKeepTheOtherFlags)
{
    // These flags must come through both calls unchanged. DT_LEFT and DT_TOP are 0, so left and
    // top work by clearing bits: left applied to center, right and vcenter leaves DT_VCENTER.
    const UINT other = DT_SINGLELINE | DT_END_ELLIPSIS;
    struct Row {
        const wchar_t* text;
        UINT before;
        UINT align;   // after ApplyAlignValue
        UINT valign;  // after ApplyVAlignValue
    } rows[] = {
        {L"left", DT_CENTER | DT_RIGHT | DT_VCENTER, DT_VCENTER, DT_CENTER | DT_RIGHT | DT_VCENTER},
        {L"right", DT_CENTER, DT_RIGHT, DT_CENTER},
        // Every word present counts, in the order left, center, right.
        {L"right center", 0, DT_RIGHT, 0},
        {L"top", DT_VCENTER | DT_BOTTOM | DT_RIGHT, DT_VCENTER | DT_BOTTOM | DT_RIGHT, DT_RIGHT},
        // "vcenter" holds "center": an align of it centres horizontally too.
        {L"vcenter", DT_BOTTOM, DT_BOTTOM | DT_CENTER, DT_VCENTER},
        {L"bottom", DT_VCENTER, DT_VCENTER, DT_BOTTOM},
        {L"", DT_RIGHT | DT_BOTTOM, DT_RIGHT | DT_BOTTOM, DT_RIGHT | DT_BOTTOM},
    };
    for (const Row& row : rows) {
        UINT align = row.before | other;
        ApplyAlignValue(align, row.text);
        EXPECT_EQ(row.align | other, align) << row.text;
        UINT valign = row.before | other;
        ApplyVAlignValue(valign, row.text);
        EXPECT_EQ(row.valign | other, valign) << row.text;
    }
}
