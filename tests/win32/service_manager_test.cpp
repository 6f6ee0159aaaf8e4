// The real service-manager port against a real service: w32_service.exe, created, started,
// stopped and deleted by the test. Under Wine this needs the persistent session that
// tests/wine-session.sh provides.
#include <gtest/gtest.h>

#include <functional>

#include "errors.h"
#include "handles.h"
#include "system_error.h"
#include "test_support.h"
#include "wide_string.h"
#include "win32_ports.h"

namespace {

// Passes only when the call throws plat::EOSError with the given code and a message like "System
// error, (OS Code 1060):\r\n" followed by the system's text for that code; returning normally is a
// failure.
void expect_os_error(const std::function<void()>& call, DWORD code)
{
    try {
        call();
        ADD_FAILURE() << "no EOSError";
    } catch (const plat::EOSError& e) {
        EXPECT_EQ(e.code(), code);
        EXPECT_EQ(std::string(e.what()),
                  "System error, (OS Code " + std::to_string(code) + "):\r\n" + win32::system_message(code));
    }
}

TEST(ServiceManagerTest, AnUnknownServiceDoesNotExistAndCannotBeAskedWhetherItRuns)
{
    win32::ServiceManager services;
    EXPECT_FALSE(services.service_exists("brk_no_such_service"));
    expect_os_error([&] { services.service_running("brk_no_such_service"); }, ERROR_SERVICE_DOES_NOT_EXIST);
    // An empty name never counts as existing, and asking whether it runs throws with no particular
    // code required.
    EXPECT_FALSE(services.service_exists(""));
    EXPECT_THROW(services.service_running(""), plat::EOSError);
}

class RealServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.reset(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        ASSERT_TRUE(manager.valid()) << "no service manager: " << ::GetLastError();
        // The path is quoted for folders with blanks; without the trailing argument "service" the
        // helper does not run as a service.
        const std::wstring binary = L"\"" + win32::to_wide(w32test::helper_program("w32_service.exe")) + L"\" service";
        service.reset(::CreateServiceW(manager.get(), win32::to_wide(name).c_str(), win32::to_wide(name).c_str(),
                                       SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                                       SERVICE_ERROR_IGNORE, binary.c_str(), nullptr, nullptr, nullptr, nullptr,
                                       nullptr));
        ASSERT_TRUE(service.valid()) << "CreateServiceW failed: " << ::GetLastError();
    }
    void TearDown() override
    {
        // Nothing to undo when creation failed or the test already deleted the service and reset
        // the handle.
        if (!service) return;
        SERVICE_STATUS status{};
        ::ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
        wait_for(SERVICE_STOPPED);
        ::DeleteService(service.get());
    }
    // Polls the state with plain calls, up to 10 s.
    bool wait_for(DWORD state)
    {
        // 200 polls of 50 ms make the 10 s; a failed query ends the wait as false at once.
        for (int i = 0; i < 200; ++i) {
            SERVICE_STATUS status{};
            if (!::QueryServiceStatus(service.get(), &status)) return false;
            if (status.dwCurrentState == state) return true;
            ::Sleep(50);
        }
        return false;
    }

    // A name with a blank, as a stack's service names may have.
    const std::string name = "brk w32 test " + std::to_string(::GetCurrentProcessId());
    win32::unique_schandle manager;
    win32::unique_schandle service;
    win32::ServiceManager services;
};

TEST_F(RealServiceTest, ExistsAndRunsThroughItsLife)
{
    EXPECT_TRUE(services.service_exists(name));
    // Created but not yet started, the service exists yet does not run.
    EXPECT_FALSE(services.service_running(name));

    ASSERT_TRUE(::StartServiceW(service.get(), 0, nullptr)) << ::GetLastError();
    ASSERT_TRUE(wait_for(SERVICE_RUNNING));
    EXPECT_TRUE(services.service_running(name));
    EXPECT_TRUE(services.service_exists(name));
    // Names are looked up by the service manager without regard to case.
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(services.service_running(upper));

    SERVICE_STATUS status{};
    ASSERT_TRUE(::ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) << ::GetLastError();
    ASSERT_TRUE(wait_for(SERVICE_STOPPED));
    EXPECT_FALSE(services.service_running(name));

    // DeleteService only marks the service for deletion, which completes once its handles are
    // closed, so the handle is reset before the absence is checked; this also keeps TearDown from
    // touching it.
    ASSERT_TRUE(::DeleteService(service.get()));
    service.reset();
    EXPECT_FALSE(services.service_exists(name));
    expect_os_error([&] { services.service_running(name); }, ERROR_SERVICE_DOES_NOT_EXIST);
}

}  // namespace
