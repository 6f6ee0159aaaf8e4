/*
 * Drives another process's windows for tests. It finds top-level windows and dialogs by title,
 * class and process id through one EnumWindows match helper, and reads controls' class, text,
 * state and bounds. It posts input messages rather than sending them. Colours are read from the
 * screen DC. Ink boxes are asked of the target program through a registered message sent to its
 * "BrkForm" window. Screenshots copy screen pixels into a top-down DIB and encode them as PNG with
 * WIC. Failures raise std::runtime_error carrying a Win32 or HRESULT code.
 */
#include "ui_driver.h"

#include <objbase.h>
#include <wincodec.h>

#include <stdexcept>

#include "com_ptr.h"
#include "handles.h"
#include "wide_string.h"

namespace uidrv {

using win32::to_utf8;
using win32::to_wide;

namespace {

// Pause between polls in wait_until; a condition is seen at most about this late.
constexpr int poll_ms = 10;

// GetDC can return null, so every user checks dc before drawing, and the destructor releases only
// a non-null DC.
struct ScreenDc {
    HDC dc = ::GetDC(nullptr);
    ~ScreenDc()
    {
        if (dc) ::ReleaseDC(nullptr, dc);
    }
};

// The code defaults to the thread's last Win32 error; callers with an HRESULT or with no system
// error (0) pass their own code.
[[noreturn]] void fail(const std::string& what, DWORD code = ::GetLastError())
{
    throw std::runtime_error(what + " (error " + std::to_string(code) + ")");
}

void post(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (!::PostMessageW(hwnd, message, wparam, lparam)) fail("PostMessageW");
}

// The HRESULT is shown as an unsigned decimal, so failure codes appear as large positive numbers.
void check(HRESULT hr, const char* step)
{
    if (FAILED(hr)) fail(std::string("screenshot: ") + step, static_cast<DWORD>(hr));
}

}  // namespace

bool wait_until(const std::function<bool()>& done, int timeout_ms)
{
    // GetTickCount64 does not wrap, so the deadline comparison holds for any run length.
    const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
    for (;;) {
        if (done()) return true;
        // After the deadline, done is asked once more, so a condition met during the last sleep
        // still counts; a timeout of 0 calls done twice.
        if (::GetTickCount64() >= end) return done();
        ::Sleep(poll_ms);
    }
}

std::string window_text(HWND hwnd)
{
    wchar_t buffer[4096];
    DWORD_PTR copied = 0;
    // SMTO_ABORTIFHUNG with 2000 ms stops a hung window from blocking the driver; a failed or
    // timed-out call yields "", the same as an empty title. Text longer than the buffer is
    // truncated.
    if (!::SendMessageTimeoutW(hwnd, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                               2000, &copied)) {
        return {};
    }
    return to_utf8(std::wstring_view(buffer, static_cast<size_t>(copied)));
}

std::string class_name(HWND hwnd)
{
    wchar_t buffer[256];
    // A result of 0 means failure and gives an empty name.
    const int n = ::GetClassNameW(hwnd, buffer, static_cast<int>(std::size(buffer)));
    return n > 0 ? to_utf8(std::wstring_view(buffer, static_cast<size_t>(n))) : std::string{};
}

std::uint32_t process_of(HWND hwnd)
{
    // pid stays 0 if the window is gone.
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    return pid;
}

namespace {

// Passed through LPARAM because the enumeration callback is a capture-less lambda that can only
// reach state through that pointer.
struct TopSearch {
    std::function<bool(HWND)> match;
    HWND found = nullptr;
};

HWND find_top(const std::function<bool(HWND)>& match)
{
    TopSearch search{match, nullptr};
    ::EnumWindows(
        [](HWND hwnd, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<TopSearch*>(p);
            // Returning FALSE stops the enumeration at the first match; EnumWindows' FALSE result
            // is not treated as an error, and found stays null when nothing matched.
            if (!s->match(hwnd)) return TRUE;
            s->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

HWND find_window(const std::string& title, std::uint32_t pid)
{
    return find_top([&](HWND hwnd) {
        // Cheap checks run first and WM_GETTEXT last, since only it can wait up to 2 s; class
        // #32770 is excluded so a message box with the same title is never taken for the window.
        return ::IsWindowVisible(hwnd) && (pid == 0 || process_of(hwnd) == pid) && class_name(hwnd) != "#32770" &&
               window_text(hwnd) == title;
    });
}

RECT window_rect(HWND hwnd)
{
    RECT r{};
    if (!::GetWindowRect(hwnd, &r)) fail("GetWindowRect");
    return r;
}

Bounds client_size(HWND hwnd)
{
    RECT r{};
    if (!::GetClientRect(hwnd, &r)) fail("GetClientRect");
    // Client rectangles always start at 0,0, so right and bottom are already the size.
    return {0, 0, r.right - r.left, r.bottom - r.top};
}

std::vector<ControlInfo> list_controls(HWND top)
{
    struct Search {
        HWND top;
        std::vector<ControlInfo> found;
    } search{top, {}};
    ::EnumChildWindows(
        top,
        [](HWND hwnd, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            ControlInfo info;
            info.hwnd = hwnd;
            // Controls without an id report 0.
            info.id = ::GetDlgCtrlID(hwnd);
            info.window_class = class_name(hwnd);
            info.text = window_text(hwnd);
            info.enabled = ::IsWindowEnabled(hwnd) != FALSE;
            info.visible = ::IsWindowVisible(hwnd) != FALSE;
            RECT r{};
            ::GetWindowRect(hwnd, &r);
            ::MapWindowPoints(nullptr, s->top, reinterpret_cast<POINT*>(&r), 2);
            info.bounds = {r.left, r.top, r.right - r.left, r.bottom - r.top};
            s->found.push_back(std::move(info));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::optional<ControlInfo> control(HWND top, int id)
{
    // Every call re-enumerates and re-reads all texts; the first control with that id in
    // enumeration order wins.
    for (ControlInfo& c : list_controls(top)) {
        if (c.id == id) return std::move(c);
    }
    return std::nullopt;
}

COLORREF screen_color(HWND hwnd)
{
    const RECT r = window_rect(hwnd);
    ScreenDc screen;
    if (!screen.dc) fail("GetDC(screen)");
    // The pixel sampled is the centre of the window rectangle, frame included, so whatever lies on
    // top there is what gets reported.
    return ::GetPixel(screen.dc, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

HWND form_window_of(std::uint32_t pid)
{
    // The first BrkForm window of that process is used, visible or not.
    return find_top([&](HWND hwnd) { return process_of(hwnd) == pid && class_name(hwnd) == "BrkForm"; });
}

std::optional<InkBox> ink(HWND hwnd, InkOf what)
{
    // The id is registered once per driver process; the same name yields the same id in the
    // target.
    static const UINT message = ::RegisterWindowMessageW(win32::ui::ink_message_name);
    if (message == 0) fail("RegisterWindowMessageW");
    const HWND form = form_window_of(process_of(hwnd));
    if (!form) throw std::runtime_error("the program of window \"" + window_text(hwnd) + "\" has no form window");
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutW(form, message, reinterpret_cast<WPARAM>(hwnd), static_cast<LPARAM>(what),
                               SMTO_ABORTIFHUNG, 5000, &answer)) {
        fail("reading the ink of \"" + window_text(hwnd) + "\"");
    }
    // An answer of 0 means the program has no box to report.
    if (answer == 0) return std::nullopt;
    const auto packed = static_cast<std::uint64_t>(answer);
    // Four signed 16-bit fields sit low to high as left, top, right and bottom; 0x0014001200030002
    // gives 2, 3, 18, 20, and sign extension keeps negative offsets.
    auto field = [packed](int shift) { return static_cast<int>(static_cast<std::int16_t>(packed >> shift)); };
    return InkBox{field(0), field(16), field(32), field(48)};
}

void click(HWND button) { post(button, BM_CLICK, 0, 0); }

void mouse_click(HWND control)
{
    RECT r{};
    if (!::GetClientRect(control, &r)) fail("GetClientRect");
    // Client coordinates of the centre: an 80x24 control gets (40,12).
    const LPARAM centre = MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
    post(control, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    post(control, WM_LBUTTONUP, 0, centre);
}

void type_text(HWND edit, const std::string& text)
{
    // lParam 1 is a repeat count of one; each UTF-16 unit is posted alone, so a surrogate pair
    // arrives as two WM_CHARs.
    for (wchar_t ch : to_wide(text)) post(edit, WM_CHAR, ch, 1);
}

void select_all(HWND edit) { post(edit, EM_SETSEL, 0, -1); }

void press_key(HWND target, UINT virtual_key)
{
    const UINT scan = ::MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC);
    // lParam holds a repeat count of 1 and the scan code in bits 16–23.
    post(target, WM_KEYDOWN, virtual_key, 1 | (static_cast<LPARAM>(scan) << 16));
    // Bits 30 and 31 mark the key as previously down and now being released.
    post(target, WM_KEYUP, virtual_key, 1 | (static_cast<LPARAM>(scan) << 16) | (LPARAM{3} << 30));
}

HWND focused(HWND top)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // Focus belongs to a thread, so it is read for the thread that owns top.
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(top, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

void close_window(HWND hwnd) { post(hwnd, WM_CLOSE, 0, 0); }

HWND find_dialog(std::uint32_t pid)
{
    return find_top([&](HWND hwnd) {
        return ::IsWindowVisible(hwnd) && (pid == 0 || process_of(hwnd) == pid) && class_name(hwnd) == "#32770";
    });
}

std::string dialog_text(HWND dialog)
{
    // The message text of a message box is the static control with id 0xFFFF.
    HWND text = ::GetDlgItem(dialog, 0xFFFF);
    return text ? window_text(text) : std::string{};
}

bool press(HWND dialog, const std::string& caption)
{
    for (const ControlInfo& c : list_controls(dialog)) {
        if (c.window_class == "Button" || c.window_class == "BUTTON") {
            std::string text = c.text;
            // Mnemonic ampersands are stripped so "&OK" matches "OK".
            std::erase(text, '&');
            if (text == caption) {
                click(c.hwnd);
                return true;
            }
        }
    }
    return false;
}

void save_screenshot(const std::string& windows_path, HWND only)
{
    const int screen_w = ::GetSystemMetrics(SM_CXSCREEN), screen_h = ::GetSystemMetrics(SM_CYSCREEN);
    RECT area{0, 0, screen_w, screen_h};
    if (only) {
        const RECT w = window_rect(only);
        // The window rectangle is clipped to the primary screen, so a window partly off-screen
        // yields only its visible part.
        area = {std::max(0L, w.left), std::max(0L, w.top), std::min<LONG>(screen_w, w.right),
                std::min<LONG>(screen_h, w.bottom)};
    }
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) fail("screenshot: nothing of the window is on the screen", 0);

    // The screen's pixels, top-down BGRA.
    ScreenDc screen;
    if (!screen.dc) fail("GetDC(screen)");
    BITMAPINFO bmi{};
    // A negative height makes rows top-down as WIC expects; 32 bpp rows need no padding, so the
    // stride is width*4.
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    win32::unique_hbitmap bitmap(::CreateDIBSection(screen.dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) fail("CreateDIBSection");
    HDC memory = ::CreateCompatibleDC(screen.dc);
    if (!memory) fail("CreateCompatibleDC");
    HGDIOBJ old = ::SelectObject(memory, bitmap.get());
    const BOOL copied = ::BitBlt(memory, 0, 0, width, height, screen.dc, area.left, area.top, SRCCOPY);
    // The error is saved before SelectObject and DeleteDC can overwrite it.
    const DWORD copy_error = ::GetLastError();
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    if (!copied) fail("BitBlt", copy_error);
    auto* pixels = static_cast<BYTE*>(bits);
    // The alpha byte is not set by BitBlt; forcing it to 255 keeps the PNG from coming out
    // transparent.
    for (int i = 0; i < width * height; ++i) pixels[i * 4 + 3] = 255;

    // Encoded as PNG by WIC.
    const HRESULT init = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // CoUninitialize runs only after a successful CoInitializeEx. Declared before the COM
    // pointers, it is destroyed after them, so they are released while COM is still up.
    struct ComScope {
        bool on;
        ~ComScope()
        {
            if (on) ::CoUninitialize();
        }
    } com{SUCCEEDED(init)};
    win32::ui::com_ptr<IWICImagingFactory> factory;
    check(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                             reinterpret_cast<void**>(factory.put())),
          "factory");
    win32::ui::com_ptr<IWICStream> stream;
    check(factory->CreateStream(stream.put()), "stream");
    check(stream->InitializeFromFilename(to_wide(windows_path).c_str(), GENERIC_WRITE), "file");
    win32::ui::com_ptr<IWICBitmapEncoder> encoder;
    check(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put()), "encoder");
    check(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache), "encoder");
    win32::ui::com_ptr<IWICBitmapFrameEncode> frame;
    check(encoder->CreateNewFrame(frame.put(), nullptr), "frame");
    check(frame->Initialize(nullptr), "frame");
    check(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)), "size");
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    check(frame->SetPixelFormat(&format), "format");
    // SetPixelFormat may swap in the nearest format it supports, so the returned value is checked.
    if (format != GUID_WICPixelFormat32bppBGRA) fail("screenshot: PNG encoder refused 32-bit BGRA", 0);
    // Stride and buffer size: a 100x50 capture gives 400 and 20000 bytes.
    check(frame->WritePixels(static_cast<UINT>(height), static_cast<UINT>(width) * 4,
                             static_cast<UINT>(width) * 4 * static_cast<UINT>(height), pixels),
          "pixels");
    // The frame must be committed before the encoder.
    check(frame->Commit(), "commit");
    check(encoder->Commit(), "commit");
}

}  // namespace uidrv
