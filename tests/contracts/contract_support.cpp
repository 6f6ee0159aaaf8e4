/*
 * Compares Windows paths loosely and polls for slow results in the contract tests. same_path folds
 * each character before comparing, and eventually retries a check every 20 ms.
 */
#include "contract_support.h"

namespace contracts {

namespace {
char fold(char c)
{
    if (c == '/') return '\\';
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

bool same_path(const std::string& a, const std::string& b)
{
    // Folding keeps the length, so paths of different sizes can never match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        // A zero timeout still runs the check once.
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace contracts
