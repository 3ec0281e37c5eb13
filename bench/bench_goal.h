#pragma once
// The goal a benchmark is held to, shown beside its figure: the console report prints a
// run's label at the end of its line, so `make bench` reads "… 12.3 ms … goal ≤ 16 ms".
// Every benchmark that has a goal sets it once, before or after its timing loop:
//   kalvoro::bench::set_goal(state, kalvoro::bench::kFrameGoal);
//   kalvoro::bench::set_goal(state, "≤ 30 ms");
//   kalvoro::bench::set_goal(state, "≤ 1.5 × an empty window", "whole process");
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

namespace kalvoro::bench {

// One frame of a canvas: what a pointer move, wheel step or repaint may take.
inline constexpr std::string_view kFrameGoal = "≤ 16 ms";

// Labels the run "goal <goal>", followed by " · <note>" when a note says how it was run.
inline void set_goal(benchmark::State& state, std::string_view goal, std::string_view note = {}) {
  std::string label = "goal ";
  label += goal;
  if (!note.empty()) {
    label += " · ";
    label += note;
  }
  state.SetLabel(label);
}

}  // namespace kalvoro::bench
