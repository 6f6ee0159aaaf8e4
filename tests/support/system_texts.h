// The English texts Windows gives for the system error codes the doubles raise, as the Win32
// ports put them into their exceptions (FormatMessage's text without its line break).
#pragma once

#include <cstdint>
#include <string>

namespace fakes {

constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kErrorPathNotFound = 3;
constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kErrorSharingViolation = 32;
constexpr std::uint32_t kErrorDiskFull = 112;
constexpr std::uint32_t kErrorInvalidName = 123;
constexpr std::uint32_t kErrorUnableToRemoveReplaced = 1175;
constexpr std::uint32_t kErrorServiceDoesNotExist = 1060;

std::string system_text(std::uint32_t code);

}  // namespace fakes
