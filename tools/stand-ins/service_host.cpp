#include "service_host.h"

#include <windows.h>

#include "handles.h"
#include "stand_in.h"

namespace stand_in {

namespace {

// How long start and stop wait for the service to reach its state.
constexpr DWORD state_wait_ms = 20000;
// With 20000 and 100 the state is queried at waited 0, 100, … 20000, so 201 times with 200 sleeps;
// query time is not counted, so the real wait runs somewhat longer.
constexpr DWORD poll_ms = 100;

// Set while the process runs as a service; the service manager's callbacks carry no context.
HANDLE stop_requested_event = nullptr;

// Answers 1 so that a command can end with return failure(...); the line reads, for example,
// Cannot start the "NAME" service: then the system's text and the code.
int failure(const wchar_t* action, const std::wstring& name, DWORD code)
{
    say(std::wstring(L"Cannot ") + action + L" the " + in_quotes(name) + L" service: " + error_text(code));
    return 1;
}

// The service opened with the access, or an empty handle after saying why not.
win32::unique_schandle open_service(const std::wstring& name, DWORD access, const wchar_t* action)
{
    // Connect access is enough to open a service; the access that matters is asked of the service
    // itself. Any failure is said here already, so callers only return 1.
    const win32::unique_schandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) {
        failure(action, name, ::GetLastError());
        return {};
    }
    win32::unique_schandle service(::OpenServiceW(manager.get(), name.c_str(), access));
    if (!service) failure(action, name, ::GetLastError());
    return service;
}

const wchar_t* state_name(DWORD state)
{
    switch (state) {
        case SERVICE_STOPPED:
            return L"stopped";
        case SERVICE_START_PENDING:
            return L"starting";
        case SERVICE_STOP_PENDING:
            return L"stopping";
        case SERVICE_RUNNING:
            return L"running";
        case SERVICE_CONTINUE_PENDING:
            return L"continuing";
        case SERVICE_PAUSE_PENDING:
            return L"pausing";
        case SERVICE_PAUSED:
            return L"paused";
        default:
            return L"in an unknown state";
    }
}

// Polls until the service reports the wanted state or the wait is over, then says how it
// ended. Answers the exit code of the command.
int await_state(SC_HANDLE service, const std::wstring& name, DWORD wanted, const wchar_t* action)
{
    // Kept outside the loop so that once the wait runs out it still holds the last state read,
    // which the closing line names.
    SERVICE_STATUS status{};
    for (DWORD waited = 0;; waited += poll_ms) {
        if (!::QueryServiceStatus(service, &status)) return failure(L"query", name, ::GetLastError());
        if (status.dwCurrentState == wanted) {
            say(L"The " + in_quotes(name) + L" service is " + state_name(wanted) + L".");
            return 0;
        }
        // Checked after the query, so one more query happens at the end of the wait before giving
        // up.
        if (waited >= state_wait_ms) break;
        ::Sleep(poll_ms);
    }
    say(L"The " + in_quotes(name) + L" service did not " + action + L": it is " + state_name(status.dwCurrentState) +
        L".");
    return 1;
}

// Only while running does the service accept stop and shutdown, so the manager sends those
// controls only then and the final stopped report accepts none.
void report(SERVICE_STATUS_HANDLE handle, DWORD state, DWORD exit_code)
{
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    status.dwWin32ExitCode = exit_code;
    // A service has no console: when the manager refuses the report there is nobody to tell,
    // and the manager sees the state once the process ends.
    static_cast<void>(::SetServiceStatus(handle, &status));
}

// Stop and shutdown only set the manual-reset event service_main waits on, so a second stop finds
// it still set; interrogate needs no work, and other controls are refused.
DWORD WINAPI on_control(DWORD control, DWORD, void*, void*)
{
    switch (control) {
        case SERVICE_CONTROL_STOP:
        case SERVICE_CONTROL_SHUTDOWN:
            return ::SetEvent(stop_requested_event) ? NO_ERROR : ::GetLastError();
        case SERVICE_CONTROL_INTERROGATE:
            return NO_ERROR;
        default:
            return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

// Reports running at once, since there is nothing to set up, then blocks until a stop is asked;
// returning after the stopped report lets the dispatcher in run_as_service return.
void WINAPI service_main(DWORD argc, wchar_t** argv)
{
    const wchar_t* name = argc > 0 ? argv[0] : L"";
    const SERVICE_STATUS_HANDLE handle = ::RegisterServiceCtrlHandlerExW(name, on_control, nullptr);
    // Without a handle nothing can be reported; the dispatcher returns and the process ends.
    if (handle == nullptr) return;
    report(handle, SERVICE_RUNNING, NO_ERROR);
    const DWORD waited = ::WaitForSingleObject(stop_requested_event, INFINITE);
    report(handle, SERVICE_STOPPED, waited == WAIT_OBJECT_0 ? NO_ERROR : ::GetLastError());
}

}  // namespace

// The name serves as both service name and display name, and with no account given the service
// runs as LocalSystem. The handle asks only for status access, since it is only closed again.
int install_service(const std::wstring& name, const std::wstring& binary_path)
{
    say(L"Installing the " + in_quotes(name) + L" service");
    const win32::unique_schandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
    if (!manager) return failure(L"install", name, ::GetLastError());
    const win32::unique_schandle service(::CreateServiceW(
        manager.get(), name.c_str(), name.c_str(), SERVICE_QUERY_STATUS, SERVICE_WIN32_OWN_PROCESS,
        SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, binary_path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
    if (!service) return failure(L"install", name, ::GetLastError());
    say(L"The " + in_quotes(name) + L" service is installed.");
    return 0;
}

int remove_service(const std::wstring& name)
{
    say(L"Removing the " + in_quotes(name) + L" service");
    const auto service = open_service(name, DELETE, L"remove");
    if (!service) return 1;
    if (!::DeleteService(service.get())) return failure(L"remove", name, ::GetLastError());
    say(L"The " + in_quotes(name) + L" service is removed.");
    return 0;
}

int start_service(const std::wstring& name)
{
    say(L"Starting the " + in_quotes(name) + L" service");
    const auto service = open_service(name, SERVICE_START | SERVICE_QUERY_STATUS, L"start");
    if (!service) return 1;
    if (!::StartServiceW(service.get(), 0, nullptr)) {
        const DWORD code = ::GetLastError();
        // An already running service counts as started, so a repeated start answers 0 instead of
        // failing.
        if (code != ERROR_SERVICE_ALREADY_RUNNING) return failure(L"start", name, code);
        say(L"The " + in_quotes(name) + L" service is already running.");
        return 0;
    }
    return await_state(service.get(), name, SERVICE_RUNNING, L"start");
}

int stop_service(const std::wstring& name)
{
    say(L"Stopping the " + in_quotes(name) + L" service");
    const auto service = open_service(name, SERVICE_STOP | SERVICE_QUERY_STATUS, L"stop");
    if (!service) return 1;
    SERVICE_STATUS status{};
    // ControlService returns once the control is delivered, not when the service has stopped,
    // hence the wait below; a service not running counts as stopped.
    if (!::ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) {
        const DWORD code = ::GetLastError();
        if (code != ERROR_SERVICE_NOT_ACTIVE) return failure(L"stop", name, code);
        say(L"The " + in_quotes(name) + L" service is not running.");
        return 0;
    }
    return await_state(service.get(), name, SERVICE_STOPPED, L"stop");
}

int run_as_service()
{
    // Manual-reset and not yet set; its owner lives on this stack while the dispatcher runs, which
    // covers every use by service_main and on_control.
    const win32::unique_handle stop_requested(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!stop_requested) {
        say(L"Cannot run as a service: " + error_text(::GetLastError()));
        return 1;
    }
    stop_requested_event = stop_requested.get();
    // An own-process service: the manager starts the one entry whatever its name.
    wchar_t any_name[] = L"";
    const SERVICE_TABLE_ENTRYW table[] = {{any_name, service_main}, {nullptr, nullptr}};
    // Blocks until the service has reported stopped; in a process not started by the manager it
    // fails at once with ERROR_FAILED_SERVICE_CONTROLLER_CONNECT.
    const BOOL dispatched = ::StartServiceCtrlDispatcherW(table);
    const DWORD code = dispatched ? NO_ERROR : ::GetLastError();
    stop_requested_event = nullptr;
    if (dispatched) return 0;
    if (code == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) {
        say(L"This mode is for the service manager: install the service and start it.");
    } else {
        say(L"Cannot run as a service: " + error_text(code));
    }
    return 1;
}

}  // namespace stand_in
