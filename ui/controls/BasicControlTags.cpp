// The layout builder's tags for the basic controls and layouts. Each class
// gets its row when it exists; tags without a row stay unknown tags.
#include "ui/controls/Button.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/ChildLayout.h"
#include "ui/controls/Container.h"
#include "ui/controls/DateTime.h"
#include "ui/controls/Edit.h"
#include "ui/controls/HorizontalLayout.h"
#include "ui/controls/Label.h"
#include "ui/controls/Option.h"
#include "ui/controls/Progress.h"
#include "ui/controls/RichEdit.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/Slider.h"
#include "ui/controls/TabLayout.h"
#include "ui/controls/Text.h"
#include "ui/controls/TileLayout.h"
#include "ui/controls/VerticalLayout.h"
#include "ui/core/DialogBuilder.h"

namespace {

using namespace VexaUI;

// Each instantiation is a plain function returning CControlUI*, so the table below can hold one
// factory per class. T needs a default constructor and must derive from CControlUI.
template <class T>
CControlUI* Make()
{
    // The object comes back as a raw owning pointer, so the caller has to take it over.
    return new T;
}

// Two tags may share a factory: VBox and VerticalLayout both create a CVerticalLayoutUI, as HBox
// and HorizontalLayout both create a CHorizontalLayoutUI.
const TControlTag kBasicControlTags[] = {
    {L"Container", Make<CContainerUI>, nullptr},
    {L"ScrollBar", Make<CScrollBarUI>, nullptr},
    {L"VerticalLayout", Make<CVerticalLayoutUI>, nullptr},
    {L"VBox", Make<CVerticalLayoutUI>, nullptr},
    {L"HorizontalLayout", Make<CHorizontalLayoutUI>, nullptr},
    {L"HBox", Make<CHorizontalLayoutUI>, nullptr},
    {L"TileLayout", Make<CTileLayoutUI>, nullptr},
    {L"TabLayout", Make<CTabLayoutUI>, nullptr},
    {L"ChildLayout", Make<CChildLayoutUI>, nullptr},
    {L"Label", Make<CLabelUI>, nullptr},
    {L"Button", Make<CButtonUI>, nullptr},
    {L"Option", Make<COptionUI>, nullptr},
    {L"CheckBox", Make<CCheckBoxUI>, nullptr},
    {L"Text", Make<CTextUI>, nullptr},
    {L"Progress", Make<CProgressUI>, nullptr},
    {L"Slider", Make<CSliderUI>, nullptr},
    {L"Edit", Make<CEditUI>, nullptr},
    {L"RichEdit", Make<CRichEditUI>, nullptr},
    {L"DateTime", Make<CDateTimeUI>, nullptr},
};

// Runs before main in every program that links the controls.
const bool kRegistered = [] {
    // The count is taken from the array itself, so a new row needs no other change. This
    // initialiser must stay below the table, and AddVocabulary must not rely on globals of other
    // source files that may still be unconstructed.
    CDialogBuilder::AddVocabulary(kBasicControlTags, int(sizeof(kBasicControlTags) / sizeof(kBasicControlTags[0])));
    return true;
}();

}  // namespace
