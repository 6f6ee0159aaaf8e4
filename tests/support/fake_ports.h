// All doubles together: constructing a FakePorts installs them into plat::ports(), destroying it
// puts back what was there.
#pragma once

#include <string>

#include "fake_processes.h"
#include "fake_service_manager.h"
#include "fake_sockets.h"
#include "memory_file_system.h"
#include "ports.h"
#include "virtual_clock.h"

namespace fakes {

class FakeSystem : public plat::System {
public:
    std::string program_path = "C:\\Moorvale\\Halvorn.exe";
    std::string system_dir = "C:\\windows\\system32";
    std::string program_file_path() override { return program_path; }
    std::string system_folder() override { return system_dir; }
    // As a Western European code page: every character up to U+00FF, nothing beyond.
    bool ansi_code_page_holds(const std::string& text) override;
};

// MD5 through OpenSSL's libcrypto (the native tests only).
class RealDigest : public plat::Digest {
public:
    std::string md5_hex(const std::string& bytes) override;
};

class FakePorts {
public:
    FakePorts();
    ~FakePorts();
    FakePorts(const FakePorts&) = delete;
    FakePorts& operator=(const FakePorts&) = delete;

    MemoryFileSystem files;
    FakeServiceManager services;
    FakeProcesses processes;
    FakeSockets sockets;
    VirtualClock clock;
    RealDigest digest;
    FakeSystem system;

private:
    plat::Ports saved_;
};

}  // namespace fakes
