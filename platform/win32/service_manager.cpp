/*
 * Answers two questions about a named service through the service control manager: whether it can
 * be opened for status queries, and whether it is running. Each call opens its own manager and
 * service handles, which close on return.
 */
#include <windows.h>

#include "handles.h"
#include "system_error.h"
#include "wide_string.h"
#include "win32_ports.h"

namespace win32 {

bool ServiceManager::service_exists(const std::string& name)
{
    const unique_schandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    // service_exists answers false on any failure to open, while service_running throws the
    // system's error instead.
    if (!manager) return false;
    const unique_schandle service(::OpenServiceW(manager.get(), to_wide(name).c_str(), SERVICE_QUERY_STATUS));
    return service.valid();
}

bool ServiceManager::service_running(const std::string& name)
{
    const unique_schandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) throw_os_error(::GetLastError());
    const unique_schandle service(::OpenServiceW(manager.get(), to_wide(name).c_str(), SERVICE_QUERY_STATUS));
    if (!service) throw_os_error(::GetLastError());
    SERVICE_STATUS status{};
    if (!::QueryServiceStatus(service.get(), &status)) throw_os_error(::GetLastError());
    return status.dwCurrentState == SERVICE_RUNNING;
}

}  // namespace win32
