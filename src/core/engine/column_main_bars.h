#pragma once
// Main bars of columns: one piece of main bar with its hooks, laps and splices, the
// detail notes, and the main-bar runs of a stack. A run is a set of bars running up
// the stack together; at each joint bars continue, stop with a hook (fewer bars of the
// same diameter) or splice half a level above the joint (a new diameter). The
// rectangular and round stacks share the rules and differ only in their texts.
#include <functional>
#include <string>
#include <vector>

#include "core/common/json.h"
#include "core/engine/records.h"

namespace kalvoro::engine {

class Calculator;

struct ColumnMainItemArgs {
  std::string label;
  int dia = 0;
  int count = 0;
  int qty = 1;
  double len_net = 0.0;
  double lap_extra = 0.0;
  int hook_ends = 0;
  double bar_len_std = 12.0;
  std::string detail_note;
};

// A product of counts (bars or ties per column, tiers, columns) as a count; a product
// beyond the int range fails with an InvalidInputError instead of wrapping around.
int column_count_product(long long a, long long b, long long c = 1);

// One piece: hooks of 12 diameters per hook end, splices on the stock bar.
SteelItemPtr _build_column_main_item(const Calculator& calculator, const ColumnMainItemArgs& args);

// The parts trimmed, empty parts and repeats of an earlier part dropped, joined by
// " | ". Parts are compared whole: a joined part is not split.
std::string _compose_detail_note(const std::vector<std::string>& parts);

// The wording of a stack's main-bar notes and piece labels.
struct MainBarWording {
  std::string label_prefix;                                       // "Tul. Utama", "Tul. Longitudinal"
  std::function<std::string(long long)> continue_text;            // bars that go on
  std::function<std::vector<std::string>(long long)> dead_texts;  // bars that stop
};
MainBarWording rectangular_main_bar_wording();
MainBarWording round_main_bar_wording();

// One level of a stack as the main-bar runs see it.
struct MainBarLevel {
  std::string from_level;
  std::string to_level;
  double height = 0.0;
  int main_bar = 0;
  int main_dia = 0;
};

struct MainBarRuns {
  SteelList pieces;               // in the order closed
  std::vector<Json> transitions;  // one map per joint where the count falls or the diameter changes
};

// The runs of a stack (at least one level) for qty columns with embedment e (m).
MainBarRuns _calculate_column_main_bar_runs(const Calculator& calculator, const std::vector<MainBarLevel>& levels,
                                            int qty, double embedment, const MainBarWording& wording);

// ---- Shared by the rectangular and round column results ------------------------------
// The fields every column result sets alike: the given type, plywood formwork, "bh",
// hooks of 12 diameters, the standard bar length, no heel, the cover label.
void fill_column_result_defaults(CalculationResult& result, const std::string& type, double cover);

// The main bars of a single-level column: one piece of `count` bars over len_net with a
// hook at both ends, whose lap becomes the result's lap length. No bars, no piece.
void add_single_level_main_bars(const Calculator& calculator, CalculationResult& result, const std::string& label,
                                int dia, int count, int qty, double len_net);

// A stack's runs as the result's steel and transitions; the lap length is the longest lap.
void apply_main_bar_runs(CalculationResult& result, MainBarRuns runs);

}  // namespace kalvoro::engine
