#pragma once
// The reference of the reading benchmarks: every line of a file handed to strtod, as a reader
// that did nothing else would.

#include <cstdlib>
#include <cstring>
#include <string>

namespace morvane::bench {

inline double strtodScan(const std::string& text) {
    double sum = 0;
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end) {
        char* stop = nullptr;
        sum += std::strtod(p, &stop);
        const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        p = nl ? static_cast<const char*>(nl) + 1 : end;
    }
    return sum;
}

} // namespace morvane::bench
