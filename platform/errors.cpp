/*
 * Composes the text of each platform exception in its constructor and keeps the OS code, path or
 * reason beside it.
 */
#include "errors.h"

namespace plat {

namespace {
std::string os_message(std::uint32_t code, const std::string& system_text)
{
    // With code 0 the system text is ignored and a fixed sentence is used.
    if (code == 0) return "An operating system call failed.";
    // Code 5 with "Access is denied." gives "System error, (OS Code 5):" then a line break and
    // that text.
    return "System error, (OS Code " + std::to_string(code) + "):\r\n" + system_text;
}

std::string with_reason(std::string message, const std::string& reason)
{
    // An empty reason adds no colon.
    if (!reason.empty()) message += ": " + reason;
    return message;
}
}  // namespace

EOSError::EOSError(std::uint32_t code, const std::string& system_text)
    : Exception(os_message(code, system_text)), code_(code)
{
}

EFOpenError::EFOpenError(const std::string& path, const std::string& reason)
    : Exception(with_reason("Unable to open file \"" + path + "\"", reason)), path_(path), reason_(reason)
{
}

EFCreateError::EFCreateError(const std::string& path, const std::string& reason)
    : Exception(with_reason("Unable to create file \"" + path + "\"", reason)), path_(path), reason_(reason)
{
}

EConvertError::EConvertError(const std::string& text) : Exception("\"" + text + "\" is an invalid integer") {}

// A command line "app.exe" and code 2 give "Failed to execute app.exe : 2".
EProcess::EProcess(const std::string& command_line, std::uint32_t code)
    : Exception("Failed to execute " + command_line + " : " + std::to_string(code)), code_(code)
{
}

}  // namespace plat
