// The FTP port check: whether the port is free, and which program holds it when it is not.
#include "main_unit.h"

#include <cstdint>
#include <optional>

#include "application.h"
#include "convert.h"
#include "path_compare.h"
#include "ports.h"
#include "strutils.h"

namespace main_unit {

namespace {

const char* const unable_to_obtain_path = "Unable to obtain path";

}  // namespace

bool zk_fz_port_check()
{
    if (zk_fz_port_free()) return true;
    const std::string path = zk_process_path(zk_netstat_port_pid(ftp_port));
    // The path as the server's loader keeps it, compared as Windows compares paths: a stack
    // started as d:\... has its own server's path in that spelling.
    if (same_path(path, fz_exe_path)) return true;
    plat::application().message_box("Unable to run Larkspire because!\r\n\r\nPort " + ftp_port +
                                    " in use by the following application:\r\n" + path +
                                    "\r\n\r\nCorrect this problem and try again.\r\nClosing Larkspire.");
    return false;
}

bool zk_fz_port_free() { return zk_port_bind_ok("0.0.0.0", ftp_port); }

bool zk_port_bind_ok(const std::string& IP, const std::string& Port)
{
    return plat::ports().sockets->bind_listen_ok(IP, Port);
}

// Reads the system's listener table rather than netstat's output, whose state word is printed
// in the language of Windows and so cannot be matched everywhere.
std::string zk_netstat_port_pid(const std::string& Port)
{
    for (const plat::TcpListener& listener : plat::ports().sockets->ipv4_listeners()) {
        if (std::to_string(listener.local_port) == Port) return std::to_string(listener.pid);
    }
    return "0";
}

std::string zk_process_path(const std::string& PID)
{
    const std::int32_t pid = plat::str_to_int(PID);
    const std::optional<std::string> path = plat::ports().processes->image_path(static_cast<std::uint32_t>(pid));
    if (!path) return unable_to_obtain_path;
    std::string trimmed = plat::trim(*path);
    return trimmed.empty() ? std::string(unable_to_obtain_path) : trimmed;
}

}  // namespace main_unit
