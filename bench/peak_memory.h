#pragma once
// The peak resident memory of the benchmark process so far. It covers every benchmark run
// before it, so run one alone (--benchmark_filter) for the figure of its own action, or
// run the action apart (run_apart).
#include <cerrno>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace kalvoro::bench {

inline double peak_resident_mib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One action run in a process of its own: the seconds it timed, what the process held
// when it began and its peak.
struct ApartRun {
  double seconds = 0.0;
  double start_mib = 0.0;
  double peak_mib = 0.0;
};

// Runs `work` (which returns the seconds it timed) in a child process. The child hands
// its free heap back and starts its peak from what then stays resident (this program and
// the data of the benchmarks before, not their peaks), so that the peak is the action's
// own. Fails with std::runtime_error when the child fails.
template <class Work>
ApartRun run_apart(Work&& work) {
  int channel[2];
  if (::pipe(channel) != 0) throw std::runtime_error("no pipe for a run apart");
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(channel[0]);
    ::close(channel[1]);
    throw std::runtime_error("no child for a run apart");
  }
  if (child == 0) {
    ::close(channel[0]);
    int code = 0;
    try {
      ::malloc_trim(0);
      // The peak so far becomes what is resident now (the mark a fork copies is the
      // parent's resident size, left as it is where the reset is refused).
      if (std::FILE* peak = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", peak);
        std::fclose(peak);
      }
      ApartRun run;
      run.start_mib = peak_resident_mib();
      run.seconds = work();
      run.peak_mib = peak_resident_mib();
      const char* bytes = reinterpret_cast<const char*>(&run);
      for (size_t written = 0; written < sizeof run;) {
        const ssize_t n = ::write(channel[1], bytes + written, sizeof run - written);
        if (n <= 0) throw std::runtime_error("the run apart was not reported");
        written += static_cast<size_t>(n);
      }
    } catch (...) {
      code = 1;
    }
    ::_exit(code);
  }
  ::close(channel[1]);
  ApartRun run;
  char* bytes = reinterpret_cast<char*>(&run);
  size_t got = 0;
  while (got < sizeof run) {
    const ssize_t n = ::read(channel[0], bytes + got, sizeof run - got);
    if (n < 0 && errno == EINTR) continue;  // a signal is no end of the child's report
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (got != sizeof run || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the run apart failed");
  }
  return run;
}

}  // namespace kalvoro::bench
