/*
 * Keeps services in a map keyed by their ASCII-lower-cased name, with optional failure codes for
 * each service and for the whole manager. Both query methods look the service up and settle their
 * answer or failure first, then call answered(), which counts the check and runs the changes
 * scheduled for that count before the answer returns or the exception is raised. A scheduled
 * change therefore affects later checks but not the check that set it off.
 */
#include "fake_service_manager.h"

#include <stdexcept>

#include "errors.h"
#include "system_texts.h"

namespace fakes {

namespace {
std::string key(std::string name)
{
    for (char& c : name) {
        // Only A to Z are folded, so "SVC" and "svc" share a key while bytes outside ASCII stay as
        // they are.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

// The message comes from system_text for the same code, so the exception carries a code and its
// matching text.
[[noreturn]] void raise(std::uint32_t code) { throw plat::EOSError(code, system_text(code)); }
}  // namespace

FakeServiceManager::Service* FakeServiceManager::find(const std::string& name)
{
    auto it = services_.find(key(name));
    return it == services_.end() ? nullptr : &it->second;
}

const FakeServiceManager::Service* FakeServiceManager::find(const std::string& name) const
{
    auto it = services_.find(key(name));
    return it == services_.end() ? nullptr : &it->second;
}

FakeServiceManager::Service& FakeServiceManager::existing(const std::string& name)
{
    Service* service = find(name);
    // A missing service here is a mistake in the test's set-up, so it is raised as
    // std::logic_error rather than as an OS error.
    if (!service) throw std::logic_error("FakeServiceManager: no service " + name);
    return *service;
}

// operator[] creates a default entry for a new name; for an existing service only `running`
// changes and its faults stay.
void FakeServiceManager::add(const std::string& name, bool running) { services_[key(name)].running = running; }

void FakeServiceManager::remove(const std::string& name) { services_.erase(key(name)); }

void FakeServiceManager::set_running(const std::string& name, bool running) { existing(name).running = running; }

bool FakeServiceManager::exists(const std::string& name) const { return find(name) != nullptr; }

bool FakeServiceManager::running(const std::string& name) const
{
    const Service* service = find(name);
    return service && service->running;
}

void FakeServiceManager::set_manager_unavailable(bool unavailable, std::uint32_t code)
{
    manager_unavailable_ = unavailable ? std::optional<std::uint32_t>(code) : std::nullopt;
}

void FakeServiceManager::set_unqueryable(const std::string& name, std::uint32_t code)
{
    // Setting a fault on an unknown name creates that service, not running, through operator[].
    services_[key(name)].unqueryable = code;
}

void FakeServiceManager::fail_running_query(const std::string& name, std::uint32_t code)
{
    services_[key(name)].query_fails = code;
}

void FakeServiceManager::clear_faults(const std::string& name)
{
    if (Service* service = find(name)) {
        service->unqueryable.reset();
        service->query_fails.reset();
    }
}

void FakeServiceManager::after_checks(const std::string& name, int n, std::function<void()> change)
{
    after_.emplace(key(name), std::make_pair(n, std::move(change)));
}

int FakeServiceManager::checks(const std::string& name) const
{
    auto it = checks_.find(key(name));
    return it == checks_.end() ? 0 : it->second;
}

void FakeServiceManager::answered(const std::string& name)
{
    const std::string k = key(name);
    // The count for each key starts at 1 on its first check, matching after_checks' n.
    const int n = ++checks_[k];
    // Each change runs once; it may add further changes or alter services while it runs.
    for (;;) {
        // The range is looked up again on every pass because a change may add or erase entries in
        // after_; two changes registered for the same count both run, one per pass.
        auto range = after_.equal_range(k);
        auto due = range.first;
        while (due != range.second && due->second.first != n) ++due;
        if (due == range.second) break;
        // Moved out and erased before it runs, so the change cannot run twice and its own edits to
        // after_ cannot touch the entry being run.
        std::function<void()> change = std::move(due->second.second);
        after_.erase(due);
        if (change) change();
    }
}

bool FakeServiceManager::service_exists(const std::string& name)
{
    const Service* service = find(name);
    // An unqueryable service is still in the map but answers false here, as an unavailable manager
    // does.
    const bool result = !manager_unavailable_ && service && !service->unqueryable;
    answered(name);
    return result;
}

bool FakeServiceManager::service_running(const std::string& name)
{
    std::optional<std::uint32_t> failure;
    bool result = false;
    const Service* service = find(name);
    // Failures take priority in this order: manager, missing service, open, query; a missing
    // service under an unavailable manager raises the manager's code.
    if (manager_unavailable_) {
        failure = manager_unavailable_;
    } else if (!service) {
        failure = kErrorServiceDoesNotExist;
    } else if (service->unqueryable) {
        failure = service->unqueryable;
    } else if (service->query_fails) {
        failure = service->query_fails;
    } else {
        result = service->running;
    }
    // answered() runs before the raise, so a change due at this count takes effect even when the
    // check throws.
    answered(name);
    if (failure) raise(*failure);
    return result;
}

}  // namespace fakes
