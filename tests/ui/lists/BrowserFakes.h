// Small stand-ins for the web browser and the page it would load, for the
// events that no page ever raises here (no browser engine is installed).
// Written in C with sparse tables: only the methods the control calls exist.
#pragma once

#include <windows.h>
#include <ole2.h>

#ifdef __cplusplus
extern "C" {
#endif

// A class the tests register (CoRegisterClassObject) for the fake browser.
// {6C1B7F4A-2E1D-4B8C-9A55-0D3E7F21A010}
#define FAKE_BROWSER_CLSID_TEXT L"{6C1B7F4A-2E1D-4B8C-9A55-0D3E7F21A010}"

// Each line of what the fakes were asked, in order ("browser:Navigate2 url",
// "doc:SetUIHandler", "event:Invoke 1 get 0 args" ...).
const wchar_t* FakeJournal(void);
void FakeJournalClear(void);

// The factory of the fake browser: an OLE object that activates in place
// (windowed, through the site), offers IWebBrowser2 (Navigate2, get_Document,
// put_Silent), the DWebBrowserEvents2 connection point and an in-place active
// object whose TranslateAccelerator takes every key.
IClassFactory* FakeBrowserFactory(void);
// A fake browser that is not hosted: the browser object of a frame.
IDispatch* FakeBrowserCreate(void);
// The sink the last Advise received, or null (no reference added).
IUnknown* FakeBrowserSink(void);
// Fake browsers still alive.
LONG FakeBrowserCount(void);

// A page: its document (IHTMLDocument2 with ICustomDoc), whose parent window
// gives a script-error event with errorLine, errorCharacter, errorCode,
// errorMessage and errorUrl. get_Document of every fake browser returns it
// while it lives.
IUnknown* FakePageCreate(void);
// The UI handler the document was given (no reference added), or null.
IUnknown* FakePageUiHandler(IUnknown* page);

#ifdef __cplusplus
}
#endif
