#pragma once
// The peak resident memory of the benchmark process so far. It covers every benchmark run
// before it, so run one alone (--benchmark_filter) for the figure of its own action.
#include <sys/resource.h>

namespace kalvoro::bench {

inline double peak_resident_mib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace kalvoro::bench
