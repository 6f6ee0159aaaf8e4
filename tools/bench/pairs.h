// Paired runs: a piece of work and its floor, timed side by side so that a slow moment of a shared
// machine falls on both, and told as the ratio of the two.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
};

inline Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    Spread s;
    if (n == 0) return s;
    s.min = values.front();
    s.max = values.back();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return s;
}

struct PairedResult {
    Spread floor_ms;
    Spread work_ms;
    Spread ratio;
};

inline double time_ms(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// `runs` pairs after one untimed warm-up of each. `prepare` runs untimed before every timed
// piece; which of the two goes first alternates from pair to pair.
inline PairedResult paired(int runs, const std::function<void()>& prepare, const std::function<void()>& floor,
                           const std::function<void()>& work)
{
    prepare();
    floor();
    prepare();
    work();
    std::vector<double> f, w, r;
    for (int i = 0; i < runs; ++i) {
        double tf = 0, tw = 0;
        if (i % 2 == 0) {
            prepare();
            tf = time_ms(floor);
            prepare();
            tw = time_ms(work);
        } else {
            prepare();
            tw = time_ms(work);
            prepare();
            tf = time_ms(floor);
        }
        f.push_back(tf);
        w.push_back(tw);
        r.push_back(tw / tf);
    }
    return {spread(f), spread(w), spread(r)};
}

inline std::string size_text(double bytes)
{
    char out[32];
    if (bytes >= 1e6) {
        std::snprintf(out, sizeof out, "%.1f MB", bytes / 1e6);
    } else {
        std::snprintf(out, sizeof out, "%.0f KB", bytes / 1e3);
    }
    return out;
}

inline std::string ms_text(double ms)
{
    char out[32];
    std::snprintf(out, sizeof out, ms < 10 ? "%.2f ms" : "%.0f ms", ms);
    return out;
}

inline std::string ratio_text(const Spread& r)
{
    char out[64];
    std::snprintf(out, sizeof out, "%5.2fx  [%.2f .. %.2f]", r.median, r.min, r.max);
    return out;
}

}  // namespace bench
