/*
 * Parses a decimal signed 32-bit integer by hand.
 */
#include "convert.h"

#include <cstdint>

#include "errors.h"

namespace plat {

std::int32_t str_to_int(const std::string& text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // "", "+" and "-" throw.
    if (i == text.size()) throw EConvertError(text);
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') throw EConvertError(text);
        value = value * 10 + (c - '0');
        // The bound lets "-2147483648" through and keeps int64 from overflowing; "2147483648"
        // fails later.
        if (value > 2147483648LL) throw EConvertError(text);
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) throw EConvertError(text);
    return static_cast<std::int32_t>(value);
}

}  // namespace plat
