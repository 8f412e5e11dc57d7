// Figures of the framework's own work on the client's real skin, each beside
// a reference measured in the same run:
//   - building main.xml into a control tree, beside reading and parsing the
//     same layout files alone (what the build adds is the controls);
//   - a full repaint of the main page in a real window of its size, beside a
//     plain GDI fill of an off-screen bitmap and its BitBlt to the window;
//   - decoding the advertisement APNG into its frames, beside decoding the
//     same file's default image as a plain PNG of the same size.
// One line a row: BENCH, figure, value, reference, reference value, unit,
// detail (tab-separated). --smoke does few repetitions and asserts no time,
// but exits with 1 when a figure could not be measured; --apng names another
// animation; --hold keeps the main page on screen for a look.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ui/controls/Container.h"
#include "ui/core/DialogBuilder.h"
#include "ui/core/WindowManager.h"
#include "ui/core/WindowWnd.h"
#include "ui/core/XmlParser.h"
#include "ui/lists/ApngAnim.h"

using namespace VexaUI;

namespace {

// The client's archive password (client/windows/WinMain.cpp).
const char kSkinPassword[] = "Tz8#mW2k";
// The main page's size (main.xml's Window size).
const int kPageWidth = 708;
const int kPageHeight = 568;

double NowMs()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

double Median(std::vector<double> samples)
{
    if (samples.empty()) return -1;
    std::sort(samples.begin(), samples.end());
    const size_t mid = samples.size() / 2;
    return samples.size() % 2 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2;
}

// The median time of one call of work, over repetitions after one warm-up.
// Negative when a call fails.
double MedianMs(int repetitions, const std::function<bool()>& work)
{
    if (!work()) return -1;
    std::vector<double> samples;
    for (int i = 0; i < repetitions; ++i) {
        const double start = NowMs();
        if (!work()) return -1;
        samples.push_back(NowMs() - start);
    }
    return Median(samples);
}

void Row(const char* figure, double value, const char* reference, double referenceValue, const std::string& detail)
{
    std::printf("BENCH\t%s\t%.3f\t%s\t%.3f\tms\t%s\n", figure, value, reference, referenceValue, detail.c_str());
    std::fflush(stdout);
}

bool RegisterSkin()
{
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(101), L"ZIPRES");
    if (!found) return false;
    const void* bytes = ::LockResource(::LoadResource(module, found));
    const DWORD size = ::SizeofResource(module, found);
    if (!bytes || size == 0) return false;
    CWindowManagerUI::SetSkinArchive(bytes, size, kSkinPassword);
    return true;
}

// A real window whose manager holds what build returns.
class CBenchWindow : public CWindowWnd {
public:
    LPCWSTR GetWndClassName() const override { return L"VexaBenchWindow"; }
    UINT GetWndClassStyle() const override { return CS_DBLCLKS; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg == WM_CREATE) {
            manager.AttachWindow(m_hWnd);
            if (build) manager.AttachRoot(build(manager));
        }
        LRESULT lRes = 0;
        if (manager.HandleWindowMessage(uMsg, wParam, lParam, lRes)) return lRes;
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }
    ~CBenchWindow()
    {
        if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    }

    CWindowManagerUI manager;
    std::function<CControlUI*(CWindowManagerUI&)> build;
};

void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (CWindowManagerUI::TranslateThreadMessage(&msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

int CountControls(CControlUI* control)
{
    if (!control) return 0;
    int count = 1;
    if (auto* container = static_cast<IContainerUI*>(control->QueryByName(L"IContainer")))
        for (int i = 0; i < container->GetCount(); ++i) count += CountControls(container->GetItemAt(i));
    return count;
}

// The layout files main.xml is made of: itself and what it includes.
std::vector<std::wstring> MainLayoutFiles()
{
    std::vector<std::wstring> files{L"main.xml"};
    CLayoutXml xml;
    if (!xml.LoadFromFile(L"main.xml")) return {};
    std::function<void(CLayoutXmlNode)> walk = [&](CLayoutXmlNode node) {
        for (CLayoutXmlNode child = node.GetChild(); child.IsValid(); child = child.GetSibling()) {
            wchar_t source[MAX_PATH] = {};
            if (_wcsicmp(child.GetName(), L"Include") == 0 && child.GetAttributeValue(L"source", source, MAX_PATH))
                files.push_back(source);
            walk(child);
        }
    };
    walk(xml.GetRoot());
    return files;
}

bool BuildFigure(int repetitions)
{
    // Each build gets a fresh window and manager, as the client's window
    // does once; only the builder's call is timed.
    int controls = 0;
    std::vector<double> samples;
    for (int i = 0; i <= repetitions; ++i) {
        CBenchWindow window;
        double took = -1;
        window.build = [&](CWindowManagerUI& manager) {
            const double start = NowMs();
            CDialogBuilder builder;
            CControlUI* root = builder.Create(L"main.xml", nullptr, nullptr, &manager);
            took = NowMs() - start;
            controls = CountControls(root);
            return root;
        };
        if (!window.CreateAt(nullptr, L"bench", WS_POPUP, 0, 0, 0, kPageWidth, kPageHeight) || took < 0 ||
            controls <= 1) {
            samples.clear();
            break;
        }
        // The first build warms the archive's caches up.
        if (i > 0) samples.push_back(took);
    }
    const double build = samples.empty() ? -1 : Median(samples);
    const std::vector<std::wstring> files = MainLayoutFiles();
    const double parse = files.empty() ? -1 : MedianMs(repetitions, [&] {
        for (const std::wstring& file : files) {
            CLayoutXml xml;
            if (!xml.LoadFromFile(file.c_str())) return false;
        }
        return true;
    });
    Row("build main.xml into a control tree", build, "read and parse its layout files alone", parse,
        std::to_string(controls) + " controls from " + std::to_string(files.size()) + " files");
    return build >= 0 && parse >= 0;
}

// The main page's window stays on screen this long after its figure, for a
// person to look at (--hold <ms>).
DWORD g_holdMs = 0;

bool PaintFigure(int repetitions)
{
    CBenchWindow window;
    window.build = [](CWindowManagerUI& manager) {
        CDialogBuilder builder;
        return builder.Create(L"main.xml", nullptr, nullptr, &manager);
    };
    HWND hWnd = window.CreateAt(nullptr, L"bench", WS_POPUP, 0, 0, 0, kPageWidth, kPageHeight);
    if (!hWnd || !window.manager.GetRoot()) {
        Row("repaint the main page", -1, "GDI fill and BitBlt of the same area", -1, "no window");
        return false;
    }
    // The page the client shows once signed in.
    CControlUI* loading = window.manager.FindControlByName(L"loading_page");
    CControlUI* main = window.manager.FindControlByName(L"main_page");
    if (loading) loading->SetVisible(false);
    if (main) main->SetVisible(true);
    ::ShowWindow(hWnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(hWnd);
    Pump();

    RECT rc;
    ::GetClientRect(hWnd, &rc);
    const double paint = MedianMs(repetitions, [&] {
        ::InvalidateRect(hWnd, nullptr, FALSE);
        ::UpdateWindow(hWnd);
        ::GdiFlush();
        return window.manager.GetOffscreenBitmap() != nullptr;
    });

    // Before the reference draws over it.
    for (const DWORD start = ::GetTickCount(); ::GetTickCount() - start < g_holdMs; ::Sleep(10)) Pump();

    HDC screen = ::GetDC(hWnd);
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = rc.right;
    info.bmiHeader.biHeight = -rc.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = bitmap ? ::SelectObject(memory, bitmap) : nullptr;
    HBRUSH brush = ::CreateSolidBrush(RGB(0xF5, 0xF7, 0xFA));
    const double fill = !bitmap ? -1 : MedianMs(repetitions, [&] {
        ::FillRect(memory, &rc, brush);
        const BOOL ok = ::BitBlt(screen, 0, 0, rc.right, rc.bottom, memory, 0, 0, SRCCOPY);
        ::GdiFlush();
        return ok != FALSE;
    });
    ::DeleteObject(brush);
    if (old) ::SelectObject(memory, old);
    if (bitmap) ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(hWnd, screen);

    Row("repaint the main page", paint, "GDI fill and BitBlt of the same area", fill,
        std::to_string(rc.right) + "x" + std::to_string(rc.bottom) + " = " +
            std::to_string(long(rc.right) * rc.bottom) + " pixels");
    return paint >= 0 && fill >= 0;
}

// The player, with its frame count readable.
class CBenchApngUI : public CApngAnimUI {
public:
    int FrameCount() const { return m_aFrames.GetSize(); }
    UINT Width() const { return m_nFrameWidth; }
    UINT Height() const { return m_nFrameHeight; }
};

std::vector<BYTE> ReadFileBytes(const wchar_t* path)
{
    std::vector<BYTE> bytes;
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    const DWORD size = ::GetFileSize(file, nullptr);
    bytes.resize(size);
    DWORD read = 0;
    if (size == INVALID_FILE_SIZE || !::ReadFile(file, bytes.data(), size, &read, nullptr) || read != size)
        bytes.clear();
    ::CloseHandle(file);
    return bytes;
}

// The same file without its animation chunks: a plain PNG of the default
// image, as an image of the same size without animation would be.
std::vector<BYTE> WithoutAnimationChunks(const std::vector<BYTE>& png)
{
    if (png.size() < 8) return {};
    std::vector<BYTE> plain(png.begin(), png.begin() + 8);
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const size_t length =
            (size_t(png[at]) << 24) | (size_t(png[at + 1]) << 16) | (size_t(png[at + 2]) << 8) | size_t(png[at + 3]);
        if (length > png.size() - at - 12) return {};
        const char* type = reinterpret_cast<const char*>(&png[at + 4]);
        const bool animation =
            !std::memcmp(type, "acTL", 4) || !std::memcmp(type, "fcTL", 4) || !std::memcmp(type, "fdAT", 4);
        if (!animation) plain.insert(plain.end(), png.begin() + long(at), png.begin() + long(at + 12 + length));
        at += 12 + length;
    }
    return plain;
}

bool ApngFigure(int repetitions, const wchar_t* path)
{
    std::vector<BYTE> apng = ReadFileBytes(path);
    std::vector<BYTE> plain = WithoutAnimationChunks(apng);
    int frames = 0;
    UINT width = 0, height = 0;
    const double animated = apng.empty() ? -1 : MedianMs(repetitions, [&] {
        CBenchApngUI player;
        if (!player.BuildFrames(apng.data(), DWORD(apng.size()), 0)) return false;
        frames = player.FrameCount();
        width = player.Width();
        height = player.Height();
        return frames > 1;
    });
    UINT plainWidth = 0;
    const double still = plain.empty() ? -1 : MedianMs(repetitions, [&] {
        CBenchApngUI player;
        if (!player.BuildFrames(plain.data(), DWORD(plain.size()), 0)) return false;
        plainWidth = player.Width();
        return player.FrameCount() == 0;
    });
    Row("decode the advertisement APNG", animated, "decode a plain PNG of the same size", still,
        std::to_string(frames) + " frames of " + std::to_string(width) + "x" + std::to_string(height) + ", " +
            std::to_string(apng.size()) + " bytes (plain " + std::to_string(plain.size()) + ")");
    return animated >= 0 && still >= 0 && plainWidth == width;
}

}  // namespace

int main(int argc, char** argv)
{
    bool smoke = false;
    const wchar_t* apng = VEXA_BENCH_AD_APNG;
    std::wstring apngArgument;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) {
            smoke = true;
        } else if (std::strcmp(argv[i], "--hold") == 0 && i + 1 < argc) {
            g_holdMs = DWORD(std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--apng") == 0 && i + 1 < argc) {
            const std::string text = argv[++i];
            apngArgument.assign(text.begin(), text.end());
            apng = apngArgument.c_str();
        } else {
            std::fprintf(stderr, "usage: framework_bench [--smoke] [--apng <file>] [--hold <ms>]\n");
            return 2;
        }
    }
    CWindowManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    if (!RegisterSkin()) {
        std::fprintf(stderr, "framework_bench: the skin archive ZIPRES 101 is missing\n");
        return 1;
    }
    const int repetitions = smoke ? 3 : 41;
    bool ok = BuildFigure(repetitions);
    ok = PaintFigure(smoke ? 3 : 101) && ok;
    ok = ApngFigure(repetitions, apng) && ok;
    return ok ? 0 : 1;
}
