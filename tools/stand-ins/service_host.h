// The Windows service side shared by the Apache-like and the MySQL-like stand-ins: the commands
// that install, remove, start and stop a service, and the service mode itself. Each command says
// what it did on standard output and answers the process exit code: 0 on success, 1 after it has
// said why it failed.
#pragma once

#include <string>

namespace stand_in {

// Creates an own-process, demand-start service that runs binary_path (the program path between
// double quotes, then its arguments).
int install_service(const std::wstring& name, const std::wstring& binary_path);

// Deletes the service (a running one goes once it has stopped, as Windows does it).
int remove_service(const std::wstring& name);

// Starts the service through the service manager and waits until it reports running.
int start_service(const std::wstring& name);

// Asks the service to stop and waits until it reports stopped.
int stop_service(const std::wstring& name);

// The program as the service manager started it: reports running and returns once the service
// has been told to stop. Answers 1 when the process was not started by the service manager.
int run_as_service();

}  // namespace stand_in
