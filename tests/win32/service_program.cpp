// A Windows service for the service-manager tests. The test creates it with CreateServiceW,
// naming this program with the argument "service"; the service manager then starts it, and it
// runs until it is told to stop. With a second argument it stays in a pending state instead:
// "start-pending" never reports running, "stop-pending" never ends a stop it was asked for. Such
// a service ends once the test sets the event named by pending_end_event() (or by itself after
// two minutes): a pending service takes no stop control, and one whose process is ended from
// outside stays pending in Wine's service manager.
#include <windows.h>
//
#include <shellapi.h>

#include <string>

namespace {
SERVICE_STATUS_HANDLE status_handle = nullptr;
HANDLE stop_event = nullptr;
enum class Mode { normal, start_pending, stop_pending } mode = Mode::normal;
constexpr DWORD pending_for_ms = 120000;

void report(DWORD state)
{
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    status.dwWaitHint = state == SERVICE_RUNNING || state == SERVICE_STOPPED ? 0 : pending_for_ms;
    if (!::SetServiceStatus(status_handle, &status)) ::OutputDebugStringW(L"w32_service: SetServiceStatus failed");
}

DWORD WINAPI control(DWORD code, DWORD, void*, void*)
{
    if (code == SERVICE_CONTROL_STOP || code == SERVICE_CONTROL_SHUTDOWN) {
        report(SERVICE_STOP_PENDING);
        if (mode == Mode::stop_pending) return NO_ERROR;
        if (!::SetEvent(stop_event)) return ::GetLastError();
        return NO_ERROR;
    }
    return code == SERVICE_CONTROL_INTERROGATE ? NO_ERROR : ERROR_CALL_NOT_IMPLEMENTED;
}

void WINAPI service_main(DWORD argc, wchar_t** argv)
{
    const wchar_t* name = argc > 0 ? argv[0] : L"";
    status_handle = ::RegisterServiceCtrlHandlerExW(name, control, nullptr);
    if (status_handle == nullptr) return;
    stop_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (stop_event == nullptr) {
        report(SERVICE_STOPPED);
        return;
    }
    if (mode != Mode::normal) {
        const HANDLE end =
            ::CreateEventW(nullptr, TRUE, FALSE, (L"Global\\brk-pending-end-" + std::wstring(name)).c_str());
        report(mode == Mode::start_pending ? SERVICE_START_PENDING : SERVICE_RUNNING);
        ::WaitForSingleObject(end, pending_for_ms);
        report(SERVICE_STOPPED);
        return;
    }
    report(SERVICE_RUNNING);
    // Told to stop, or the wait itself broke: either way the service ends here.
    ::WaitForSingleObject(stop_event, INFINITE);
    report(SERVICE_STOPPED);
}
}  // namespace

int main()
{
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    const bool service_mode = argv != nullptr && (argc == 2 || argc == 3) && std::wstring(argv[1]) == L"service";
    if (service_mode && argc == 3) {
        const std::wstring pending = argv[2];
        mode = pending == L"start-pending"  ? Mode::start_pending
               : pending == L"stop-pending" ? Mode::stop_pending
                                            : Mode::normal;
    }
    ::LocalFree(argv);
    if (!service_mode) return 2;
    wchar_t empty[] = L"";
    const SERVICE_TABLE_ENTRYW table[] = {{empty, service_main}, {nullptr, nullptr}};
    return ::StartServiceCtrlDispatcherW(table) ? 0 : static_cast<int>(::GetLastError());
}
