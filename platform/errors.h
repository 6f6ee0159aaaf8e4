// The exceptions of the platform layer. Their messages are the texts a person sees in the
// programs' exception dialogs, so each is built in exactly one place.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace plat {

// Base of every exception the platform raises; what() is the message shown to the person.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A failed operating-system call. Code 0 means the call failed without telling why.
class EOSError : public Exception {
public:
    EOSError(std::uint32_t code, const std::string& system_text);
    std::uint32_t code() const { return code_; }

private:
    std::uint32_t code_;
};

// A file that cannot be opened for reading. The reason (the system's text) is appended to the
// message only when it is not empty: "Unable to open file "<path>"[: <reason>]".
class EFOpenError : public Exception {
public:
    explicit EFOpenError(const std::string& path, const std::string& reason = {});
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    std::string path_;
    std::string reason_;
};

// A file that cannot be created (or replaced) for writing:
// "Unable to create file "<path>"[: <reason>]".
class EFCreateError : public Exception {
public:
    explicit EFCreateError(const std::string& path, const std::string& reason = {});
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    std::string path_;
    std::string reason_;
};

// Text that is not a signed 32-bit integer: ""<text>" is an invalid integer".
class EConvertError : public Exception {
public:
    explicit EConvertError(const std::string& text);
};

// A program that cannot be started: "Failed to execute <command line> : <code>".
class EProcess : public Exception {
public:
    EProcess(const std::string& command_line, std::uint32_t code);
    std::uint32_t code() const { return code_; }

private:
    std::uint32_t code_;
};

// An invalid regular expression.
class ERegExpr : public Exception {
public:
    explicit ERegExpr(const std::string& message) : Exception(message) {}
};

}  // namespace plat
