// The contract suites of the ports: one suite per port of ports.h, written once and run against
// every side that implements the port, so that the test doubles and the real Windows ports give
// the same answers.
//
// How a side runs a suite:
//   1. Derive an environment from the suite's interface (FilesEnv, ServicesEnv, ProcessesEnv,
//      SocketsEnv, DigestEnv, ClockEnv) with a default constructor. A fresh one is made for every
//      test and destroyed after it, so it can own the port and clean up what the test made.
//      Where a side cannot show a behaviour, the matching call answers false (or nothing) and
//      the tests that need it are skipped with the reason.
//   2. Instantiate the suite once per environment, in one .cpp of the side's test program:
//          #include "contracts.h"
//          struct MemoryFilesEnv : contracts::FilesEnv { ... };
//          BRK_CONTRACT(Memory, FileSystemContract, MemoryFilesEnv);
//      The suites are GoogleTest value-parameterised tests; BRK_CONTRACT is a plain
//      INSTANTIATE_TEST_SUITE_P. A suite a program does not instantiate is left out silently.
//   3. Link the CMake target brk_contracts (an object library: the suites' tests are compiled
//      into the program that links it).
//
// The suites assert the exceptions' texts exactly; the system's reason texts come from the
// environment (system_text), because Windows and Wine word them differently.
#pragma once

#include "contract_support.h"
#include "digest_contract.h"
#include "file_system_contract.h"
#include "processes_contract.h"
#include "service_manager_contract.h"
#include "sockets_contract.h"
