// The Digest and Clock contracts and what a side provides to run them.
#pragma once

#include <cstdint>

#include "contract_support.h"
#include "ports.h"

namespace contracts {

class DigestEnv {
public:
    virtual ~DigestEnv() = default;
    virtual plat::Digest& digest() = 0;
};

class ClockEnv {
public:
    virtual ~ClockEnv() = default;
    virtual plat::Clock& clock() = 0;
    // The time as this side counts it, in milliseconds (a virtual clock gives its virtual time).
    virtual std::uint64_t now_ms() = 0;
};

}  // namespace contracts

class DigestContract : public contracts::ContractTest<contracts::DigestEnv> {};
class ClockContract : public contracts::ContractTest<contracts::ClockEnv> {};
