// A service manager with services whose state tests set, or change after a chosen number of
// checks, and with failures on demand. Service names are compared without regard to ASCII case,
// as the Windows service manager does. A service that does not exist makes service_running
// raise EOSError(1060, "The specified service does not exist as an installed service.").
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ports.h"

namespace fakes {

class FakeServiceManager : public plat::ServiceManager {
public:
    void add(const std::string& name, bool running = false);
    void remove(const std::string& name);
    void set_running(const std::string& name, bool running);
    bool exists(const std::string& name) const;  // without counting a check
    bool running(const std::string& name) const;

    // The manager cannot be opened: service_exists answers false, service_running raises
    // EOSError(code).
    void set_manager_unavailable(bool unavailable, std::uint32_t code = 5);
    // The service exists but cannot be opened for a status query: service_exists answers false,
    // service_running raises EOSError(code).
    void set_unqueryable(const std::string& name, std::uint32_t code = 5);
    // service_running of this service raises EOSError(code) (the query itself fails).
    void fail_running_query(const std::string& name, std::uint32_t code);
    // Takes back set_unqueryable and fail_running_query for that service.
    void clear_faults(const std::string& name);

    // Runs `change` right after the n-th check (service_exists or service_running call) of that
    // name has been answered; n counts from 1. A service_running call that raises counts as a
    // check too, and its change runs before the exception leaves.
    void after_checks(const std::string& name, int n, std::function<void()> change);
    // How many checks of that name have been answered so far.
    int checks(const std::string& name) const;

    // plat::ServiceManager
    bool service_exists(const std::string& name) override;
    bool service_running(const std::string& name) override;

private:
    struct Service {
        bool running = false;
        std::optional<std::uint32_t> unqueryable;  // the code OpenService fails with
        std::optional<std::uint32_t> query_fails;  // the code QueryServiceStatus fails with
    };
    Service* find(const std::string& name);
    const Service* find(const std::string& name) const;
    Service& existing(const std::string& name);
    void answered(const std::string& name);

    std::map<std::string, Service> services_;  // by lower-case name
    std::optional<std::uint32_t> manager_unavailable_;
    std::map<std::string, int> checks_;
    std::multimap<std::string, std::pair<int, std::function<void()>>> after_;
};

}  // namespace fakes
