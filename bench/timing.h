#pragma once
// Small timing helpers shared by the benchmark programs: clocks, medians, table output.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace bench {

inline double nowNs(clockid_t clock) {
    timespec ts;
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}
/// Wall time in nanoseconds (monotonic).
inline double wallNs() { return nowNs(CLOCK_MONOTONIC); }
/// CPU time of the calling thread in nanoseconds.
inline double threadCpuNs() { return nowNs(CLOCK_THREAD_CPUTIME_ID); }

inline double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

inline void printRow(const char *name, const std::vector<double> &ns, double unit,
                     const char *unitName) {
    std::printf("%-44s n=%-6zu median %10.3f %s   min %10.3f   p90 %10.3f\n", name, ns.size(),
                median(ns) / unit, unitName, *std::min_element(ns.begin(), ns.end()) / unit,
                percentile(ns, 0.9) / unit);
}

} // namespace bench
