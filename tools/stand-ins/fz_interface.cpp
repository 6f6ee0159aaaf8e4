// Stands in for "FileZilla Server Interface.exe" in the tests and the demo: a small window that
// stays until it is closed or the process is ended.
#include <windows.h>

namespace {

constexpr wchar_t class_name[] = L"StandInFileZillaServerInterface";
constexpr wchar_t caption[] = L"FileZilla Server Interface (stand-in)";

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = instance;
    window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = class_name;
    if (::RegisterClassExW(&window_class) == 0) return 1;

    // The window belongs to the message loop below: closing it ends the loop and the program.
    const HWND window = ::CreateWindowExW(0, class_name, caption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                          420, 140, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    if (::CreateWindowExW(0, L"STATIC", L"Stands in for the FTP server's administration interface.",
                          WS_CHILD | WS_VISIBLE, 16, 16, 380, 40, window, nullptr, instance, nullptr) == nullptr) {
        return 1;
    }
    // The answer tells whether the window was visible before, which it was not.
    static_cast<void>(::ShowWindow(window, show));

    MSG message;
    BOOL got;
    while ((got = ::GetMessageW(&message, nullptr, 0, 0)) > 0) {
        static_cast<void>(::TranslateMessage(&message));  // answers whether a character message was made
        ::DispatchMessageW(&message);
    }
    return got < 0 ? 1 : static_cast<int>(message.wParam);
}
