// Children described by attribute text, layouts that record the content size
// they hand to their scroll bars, and a table runner for arrangements.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "ui/controls/Container.h"
#include "ui/core/Control.h"
#include "ui/core/ValueParsing.h"

namespace layouttest {

using namespace VexaUI;

// A control whose measured size is set by the attribute "measure" (w,h);
// without it, it measures its fixed size as every control does.
class CSizedUI : public CControlUI {
public:
    LPCWSTR GetTypeName() const override { return L"Sized"; }
    CUISize MeasureSize(SIZE szAvailable) override
    {
        offered.push_back(szAvailable);
        return m_bMeasured ? CUISize(m_measured.cx, m_measured.cy) : CControlUI::MeasureSize(szAvailable);
    }
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override
    {
        if (wcscmp(pstrName, L"measure") == 0) {
            long v[2] = {0, 0};
            ParseNumberList(pstrValue, v, 2);
            m_measured = SIZE{int(v[0]), int(v[1])};
            m_bMeasured = true;
            return;
        }
        CControlUI::SetAttribute(pstrName, pstrValue);
    }
    std::vector<SIZE> offered;

private:
    SIZE m_measured = {0, 0};
    bool m_bMeasured = false;
};

// One call of UpdateScrollBars: the area the layout used and the content size.
struct TScrollCall {
    RECT area;
    int cx;
    int cy;
};

template <class Layout>
class CRecordingLayout : public Layout {
public:
    void UpdateScrollBars(RECT rcClient, int cxRequired, int cyRequired) override
    {
        calls.push_back(TScrollCall{rcClient, cxRequired, cyRequired});
        Layout::UpdateScrollBars(rcClient, cxRequired, cyRequired);
    }
    std::vector<TScrollCall> calls;
};

// A row of an arrangement table: the layout's attributes and rectangle, one
// attribute text per child, the rectangles expected for them (relative to
// the layout's top-left corner; hidden children are not checked and
// written as {0,0,0,0}) and the content size the layout reports.
struct TArrangeCase {
    const char* what;
    const wchar_t* layoutAttributes;
    RECT rc;
    std::vector<const wchar_t*> children;
    std::vector<RECT> expected;
    SIZE needed;
};

inline std::string Describe(const RECT& rc)
{
    return "(" + std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom) + ")";
}

// Builds the layout of the row without a manager, arranges it at its
// rectangle and checks every child and the reported content size.
template <class Layout>
void RunArrangeCase(const TArrangeCase& row)
{
    SCOPED_TRACE(row.what);
    CRecordingLayout<Layout> layout;
    for (const wchar_t* attributes : row.children) {
        auto* child = new CSizedUI;
        child->ApplyAttributes(attributes);
        ASSERT_TRUE(layout.Add(child));
    }
    layout.ApplyAttributes(row.layoutAttributes);
    // Gives the children their parent, which floating children are placed in.
    layout.SetManager(nullptr, nullptr, false);
    layout.Arrange(row.rc, false);
    ASSERT_EQ(row.expected.size(), size_t(layout.GetCount()));
    for (size_t i = 0; i < row.expected.size(); ++i) {
        CControlUI* child = layout.GetItemAt(int(i));
        if (!child->IsVisible()) continue;
        RECT got = child->GetPos();
        ::OffsetRect(&got, -row.rc.left, -row.rc.top);
        EXPECT_EQ(Describe(row.expected[i]), Describe(got)) << "child " << i;
    }
    ASSERT_EQ(1u, layout.calls.size()) << "one scroll-bar update per pass";
    EXPECT_EQ(row.needed.cx, layout.calls[0].cx) << "needed width";
    EXPECT_EQ(row.needed.cy, layout.calls[0].cy) << "needed height";
}

}  // namespace layouttest
