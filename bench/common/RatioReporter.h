#pragma once
// Runs the registered benchmarks and prints, after the usual table, the ratios between pairs of
// them measured in the same run (the machines are shared and noisy; ratios travel better).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::vector<double>> cpuNsPerIteration;  // every repetition of each
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) cpuNsPerIteration[r.run_name.str()].push_back(r.GetAdjustedCPUTime());
    ConsoleReporter::ReportRuns(runs);
  }
  double median(const std::string& name) const {
    auto it = cpuNsPerIteration.find(name);
    if (it == cpuNsPerIteration.end() || it->second.empty()) return 0;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
  }
};

// pairs: {label, numerator benchmark name, denominator benchmark name}. Each benchmark runs five
// times, interleaved with the others, unless --benchmark_repetitions says otherwise; the ratios
// are of the medians.
inline int runWithRatios(int argc, char** argv,
                         const std::vector<std::tuple<std::string, std::string, std::string>>& pairs) {
  std::vector<char*> args(argv, argv + argc);
  static char repetitions[] = "--benchmark_repetitions=5";
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  bool given = false;
  for (char* a : args) given = given || std::string(a).rfind("--benchmark_repetitions", 0) == 0;
  // Repetitions of the benchmarks run in a shuffled order, so a busy spell slows both sides alike.
  if (!given) args.push_back(repetitions), args.push_back(interleave);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nratios of medians (same run):\n");
  for (auto& [label, num, den] : pairs) {
    double a = reporter.median(num), b = reporter.median(den);
    if (a <= 0 || b <= 0) continue;
    std::printf("  %-48s %8.2fx\n", label.c_str(), a / b);
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
