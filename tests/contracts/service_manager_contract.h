// The ServiceManager contract and what a side provides to run it.
#pragma once

#include <cstdint>
#include <string>

#include "contract_support.h"
#include "ports.h"

namespace contracts {

class ServicesEnv {
public:
    virtual ~ServicesEnv() = default;
    virtual plat::ServiceManager& services() = 0;
    // The text the port's EOSError carries for a system error code.
    virtual std::string system_text(std::uint32_t code) = 0;
    // A service name of this test alone that no service has yet.
    virtual std::string fresh_name() = 0;
    // Manage a test service of that name; each returns once the service manager shows the new
    // state, false when it cannot (the test is then skipped or fails). The environment deletes
    // whatever test service is left when it ends.
    virtual bool create_service(const std::string& name) = 0;  // installed, stopped
    virtual bool start_service(const std::string& name) = 0;
    virtual bool stop_service(const std::string& name) = 0;
    virtual bool delete_service(const std::string& name) = 0;
    // A test service of that name that stays in a pending state: one that was started and never
    // reports running, or one that was running and never ends the stop it was asked for. False
    // when this side cannot make one.
    enum class Pending { start, stop };
    virtual bool hold_pending(const std::string& name, Pending state) = 0;
};

}  // namespace contracts

class ServiceManagerContract : public contracts::ContractTest<contracts::ServicesEnv> {};
