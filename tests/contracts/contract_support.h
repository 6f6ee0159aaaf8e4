// What every contract suite shares: how a side hands in its environment, and small helpers.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

namespace contracts {

// One side of a contract: a name for the test output and a way to make a fresh environment for
// each test.
template <class Env>
struct Side {
    std::string name;
    std::function<std::unique_ptr<Env>()> make;
    friend void PrintTo(const Side& side, std::ostream* out) { *out << side.name; }
};

template <class Base, class Env>
Side<Base> make_side(const char* name)
{
    return {name, [] { return std::unique_ptr<Base>(std::make_unique<Env>()); }};
}

// The fixture of every suite: a fresh environment per test, dropped after it.
template <class Env>
class ContractTest : public ::testing::TestWithParam<Side<Env>> {
public:
    using Environment = Env;

protected:
    void SetUp() override { env_ = this->GetParam().make(); }
    void TearDown() override { env_.reset(); }
    Env& env() { return *env_; }

private:
    std::unique_ptr<Env> env_;
};

// The message of the exception E that `action` raises, or a text saying it raised none.
template <class E, class F>
std::string error_of(F&& action)
{
    try {
        action();
    } catch (const E& e) {
        return e.what();
    }
    return "(nothing raised)";
}

// Whether two Windows paths name the same entry: separators either way, ASCII letters compared
// without regard to case.
bool same_path(const std::string& a, const std::string& b);

// Polls `done` until it holds or `timeout` has passed; the real system finishes some things
// (a process ending) a moment after the call that asked for them.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace contracts

// Runs the contract suite `Suite` (FileSystemContract, ServiceManagerContract, ...) against the
// environment class `Env`, which derives from the suite's environment interface and has a
// default constructor. `Side` names the side in the test names (Memory, Win32, ...).
#define BRK_CONTRACT(Side, Suite, Env) \
    INSTANTIATE_TEST_SUITE_P(Side, Suite, ::testing::Values(::contracts::make_side<Suite::Environment, Env>(#Env)))
