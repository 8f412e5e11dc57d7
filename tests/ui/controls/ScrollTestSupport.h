// Test containers for scrolling: one that records the scrolling steps its
// bars and keys call, and one that stacks its children and hands the bars
// the content's size after each arrangement, as a layout does.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/controls/Container.h"
#include "ui/controls/ScrollBar.h"

namespace scrolltest {

using namespace VexaUI;

inline std::wstring RectText(const RECT& rc)
{
    return std::to_wstring(rc.left) + L"," + std::to_wstring(rc.top) + L"," + std::to_wstring(rc.right) + L"," +
           std::to_wstring(rc.bottom);
}

// Records the scrolling operations called on it (and the events passed to
// it) instead of scrolling.
class CScrollLogUI : public CContainerUI {
public:
    void LineUp() override { log.push_back(L"LineUp"); }
    void LineDown() override { log.push_back(L"LineDown"); }
    void PageUp() override { log.push_back(L"PageUp"); }
    void PageDown() override { log.push_back(L"PageDown"); }
    void ScrollToTop() override { log.push_back(L"ScrollToTop"); }
    void ScrollToBottom() override { log.push_back(L"ScrollToBottom"); }
    void LineLeft() override { log.push_back(L"LineLeft"); }
    void LineRight() override { log.push_back(L"LineRight"); }
    void PageLeft() override { log.push_back(L"PageLeft"); }
    void PageRight() override { log.push_back(L"PageRight"); }
    void HomeLeft() override { log.push_back(L"HomeLeft"); }
    void EndRight() override { log.push_back(L"EndRight"); }
    void SetScrollPos(SIZE szPos, bool bMsg) override
    {
        log.push_back(L"SetScrollPos(" + std::to_wstring(szPos.cx) + L"," + std::to_wstring(szPos.cy) +
                      (bMsg ? L")" : L",quiet)"));
    }
    void HandleEvent(TUIEvent& event) override
    {
        events.push_back(event.Type);
        if (passEvents) CContainerUI::HandleEvent(event);
    }
    std::vector<std::wstring> log;
    std::vector<int> events;
    bool passEvents = false;
};

// Stacks its visible, non-floating children from the top of the client
// area, each as high as its fixed height and as wide as the area (or its
// fixed width when wider), shifted by the scroll positions; then gives the
// bars the content's size. onStep, when set, sees every scrolling step.
class CStackedContainerUI : public CContainerUI {
public:
    void Arrange(RECT rc, bool bNeedInvalidate = true) override
    {
        CControlUI::Arrange(rc, bNeedInvalidate);
        const RECT R = GetClientPos();
        const SIZE pos = GetScrollPos();
        int cx = R.right - R.left;
        int cy = 0;
        for (int i = 0; i < GetCount(); ++i) {
            CControlUI* child = GetItemAt(i);
            if (!child->IsVisible()) continue;
            if (child->IsFloat()) {
                ArrangeFloating(i);
                continue;
            }
            const int w = child->GetFixedWidth() > R.right - R.left ? child->GetFixedWidth() : R.right - R.left;
            const int top = R.top - pos.cy + cy;
            child->Arrange(RECT{R.left - pos.cx, top, R.left - pos.cx + w, top + child->GetFixedHeight()}, false);
            cy += child->GetFixedHeight();
            if (w > cx) cx = w;
        }
        ++passes;
        UpdateScrollBars(R, cx, cy);
    }
    void LineUp() override
    {
        Step(L"LineUp", [this] { CContainerUI::LineUp(); });
    }
    void LineDown() override
    {
        Step(L"LineDown", [this] { CContainerUI::LineDown(); });
    }
    void PageUp() override
    {
        Step(L"PageUp", [this] { CContainerUI::PageUp(); });
    }
    void PageDown() override
    {
        Step(L"PageDown", [this] { CContainerUI::PageDown(); });
    }
    void LineLeft() override
    {
        Step(L"LineLeft", [this] { CContainerUI::LineLeft(); });
    }
    void LineRight() override
    {
        Step(L"LineRight", [this] { CContainerUI::LineRight(); });
    }

    int passes = 0;
    std::function<void(const wchar_t*)> onStep;

private:
    void Step(const wchar_t* name, const std::function<void()>& run)
    {
        if (onStep) onStep(name);
        run();
    }
};

}  // namespace scrolltest
