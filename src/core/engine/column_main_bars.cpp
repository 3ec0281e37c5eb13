/*
 * Works out the main bars of a column, as one item for a single level or as pieces followed up
 * through a stack. In a stack, bars are tracked as runs that stay open until a joint ends or
 * splices them, or the top is reached. Finished pieces go through _build_column_main_item, which
 * adds hooks, laps and standard-length splices. Heights are in metres from the bottom of the first
 * level, so an embedded start is negative.
 */
#include "core/engine/column_main_bars.h"

#include <algorithm>
#include <climits>
#include <string_view>
#include <unordered_set>
#include <cmath>
#include <utility>

#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/engine/calculator.h"
#include "core/engine/column_sources.h"

namespace kalvoro::engine {
namespace {

// Hook length per end in bar diameters: a 16 mm bar gets 192 mm.
constexpr double kMainBarHookDiameters = 12.0;

// A group of bars with one diameter and one starting height, still open at the top. Several runs
// can be open at once after the bar count has risen.
struct Run {
  int count = 0;
  int dia = 0;
  double start_z = 0.0;
  // The share of a lap that belongs to the lower end, half an overlap for bars that start at a
  // splice.
  double bottom_lap = 0.0;
  int bottom_hook = 0;
  std::string start_level;
  // Notes gathered at the joints the run passes; each piece later cut from the run carries them.
  std::vector<std::string> notes;
};

}  // namespace

// Checks both multiplications and then the int range. For example, 50000 × 50000 fits in long long
// but exceeds INT_MAX, so it throws rather than returning a wrapped count.
int column_count_product(long long a, long long b, long long c) {
  long long ab = 0;
  long long abc = 0;
  if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc) || abc > INT_MAX || abc < INT_MIN) {
    throw InvalidInputError("Jumlah besi kolom terlalu besar untuk dihitung.");
  }
  return static_cast<int>(abc);
}

SteelItemPtr _build_column_main_item(const Calculator& calculator, const ColumnMainItemArgs& args) {
  const double hook_per_end = kMainBarHookDiameters * args.dia / 1000.0;
  const double hooks = args.hook_ends * hook_per_end;
  const double overlap = calculator.get_main_bar_overlap_length(args.dia);
  // The splice decision sees the net length plus the given laps, but not the hooks. Hooks join
  // only the total length: 4 m net of a 16 mm bar with two hooks and no lap comes to 4.384 m.
  const SpliceInfo splice = Calculator::get_splice_info(args.len_net + args.lap_extra, args.bar_len_std, overlap);
  const double lap = args.lap_extra + splice.lap;

  SteelItem item;
  item.type = args.label + " (" + std::to_string(args.count) + "D" + std::to_string(args.dia) + ")";
  item.dia = args.dia;
  item.qty = column_count_product(args.count, args.qty);
  item.len = args.len_net + lap + hooks;
  item.len_net = args.len_net;
  item.hook = hooks;
  item.hook_detail = args.hook_ends >= 1 ? "12D (" + format_fixed(hook_per_end * 1000.0, 0) + "mm/ujung)" : "-";
  item.lap = lap;
  item.overlap_per_splice = overlap;
  // Bars laid end to end have one splice fewer than there are bars.
  item.splice_count = splice.num_bars - 1;
  item.num_bars = splice.num_bars;
  item.needs_splicing = splice.needs_splicing;
  item.is_hook_mode = args.hook_ends >= 1;
  item.ld = Calculator::get_ld_40d(args.dia);
  item.is_top_bar = false;
  item.detail_note = args.detail_note;
  return make_steel_item(std::move(item));
}

// Trims the parts, drops blanks and repeats, and joins the rest in first-seen order with " | ".
// The views point into `parts`, which must stay unchanged until the text is built.
std::string _compose_detail_note(const std::vector<std::string>& parts) {
  // A tall stack hands over thousands of parts: duplicates are found by hash, not by scan.
  std::vector<std::string_view> kept;
  std::unordered_set<std::string_view> seen;
  size_t length = 0;
  for (const std::string& part : parts) {
    std::string_view text = trim_view(part);
    if (text.empty() || !seen.insert(text).second) continue;
    kept.push_back(text);
    length += text.size() + 3;
  }
  std::string out;
  out.reserve(length);
  for (std::string_view text : kept) {
    if (!out.empty()) out += " | ";
    out += text;
  }
  return out;
}

MainBarWording rectangular_main_bar_wording() {
  MainBarWording wording;
  wording.label_prefix = "Tul. Utama";
  wording.continue_text = [](long long count) { return _column_continue_mapping_text(count); };
  // Returns several parts instead of one text, so the caller can append the termination note
  // before joining them.
  wording.dead_texts = [](long long dead) {
    return std::vector<std::string>{_column_dead_mapping_text(dead), "Batang sudut tetap lanjut"};
  };
  return wording;
}

MainBarWording round_main_bar_wording() {
  MainBarWording wording;
  wording.label_prefix = "Tul. Longitudinal";
  wording.continue_text = [](long long count) { return std::to_string(count) + " batang lanjut"; };
  wording.dead_texts = [](long long dead) { return std::vector<std::string>{std::to_string(dead) + " batang mati"}; };
  return wording;
}

// Walks the joints from bottom to top. Equal diameters let bars run on and only the change in
// count matters; a change of diameter ends every open run at a splice and starts a new one. What
// is still open after the last joint is closed at the top.
MainBarRuns _calculate_column_main_bar_runs(const Calculator& calculator, const std::vector<MainBarLevel>& levels,
                                            int qty, double embedment, const MainBarWording& wording) {
  MainBarRuns out;
  if (levels.empty()) return out;
  const double bar_len_std = Calculator::get_standard_bar_length();

  auto finalize_piece = [&](const Run& run, int count, double end_z, double top_lap, int top_hook,
                            const std::string& label, const std::string& note) {
    // Drops pieces without bars or without length, such as a run that would end where it starts
    // because a level has zero height. The negated comparison rejects NaN too.
    if (count <= 0 || !(end_z > run.start_z)) return;
    std::vector<std::string> parts = run.notes;
    parts.push_back(note);
    ColumnMainItemArgs args;
    args.label = label;
    args.dia = run.dia;
    args.count = count;
    args.qty = qty;
    args.len_net = end_z - run.start_z;
    args.lap_extra = run.bottom_lap + top_lap;
    args.hook_ends = run.bottom_hook + top_hook;
    args.bar_len_std = bar_len_std;
    args.detail_note = _compose_detail_note(parts);
    out.pieces.push_back(_build_column_main_item(calculator, args));
  };

  std::vector<Run> runs;
  // The first run starts below the base by the embedment, with a hook and no lap at its foot.
  runs.push_back(Run{levels[0].main_bar, levels[0].main_dia, -embedment, 0.0, 1, levels[0].from_level, {}});
  int active = levels[0].main_bar;  // the bars of all runs together, kept as they change

  // Closes `dead` bars at the joint, taking them from the last run backward.
  auto close_dead_bars = [&](int dead, double joint_z, const std::string& level, const std::string& dead_note) {
    // The newest bars end first. With runs of 8 and 4 and 6 bars to close, the run of 4 is closed
    // and removed, then 2 come off the first run, leaving 6 active.
    while (dead > 0 && !runs.empty()) {
      Run& run = runs.back();
      const int take = std::min(dead, run.count);
      // Ending bars stop at the joint with one top hook and no lap.
      finalize_piece(run, take, joint_z, 0.0, 1, wording.label_prefix + " Mati transisi " + level, dead_note);
      run.count -= take;
      active -= take;
      dead -= take;
      if (run.count <= 0) runs.pop_back();
    }
  };

  double joint_z = 0.0;
  for (std::size_t k = 0; k + 1 < levels.size(); ++k) {
    const MainBarLevel& lower = levels[k];
    const MainBarLevel& upper = levels[k + 1];
    joint_z += std::max(0.0, lower.height);
    // Splices sit at mid-height of the upper level: a 3 m level below a 4 m level puts the joint
    // at 3 m and the splice at 5 m.
    const double splice_z = joint_z + std::max(0.0, upper.height) / 2.0;
    const int current = active;
    const int next = upper.main_bar;
    const int d1 = lower.main_dia;
    const int d2 = upper.main_dia;
    const std::string& level = upper.from_level;
    const std::string terminate = "Terminasi di " + level + " + 12D";

    if (d1 == d2) {
      if (next < current) {
        const int dead = current - next;
        const std::string continue_note =
            _compose_detail_note({wording.continue_text(next), "Lanjut ke " + upper.to_level});
        std::vector<std::string> dead_parts = wording.dead_texts(dead);
        dead_parts.push_back(terminate);
        const std::string dead_note = _compose_detail_note(dead_parts);
        out.transitions.push_back(Json{{"level", level},
                                       {"mode", "reduce_same_dia"},
                                       {"from_count", current},
                                       {"to_count", next},
                                       {"from_dia", d1},
                                       {"to_dia", d2},
                                       {"continue_note", continue_note},
                                       {"dead_note", dead_note},
                                       {"splice_rule", "level+12D"}});
        close_dead_bars(dead, joint_z, level, dead_note);
        // Added after the closing above, so only the surviving runs carry the note.
        for (Run& run : runs) run.notes.push_back(continue_note);
      } else if (next > current) {
        // Only the extra bars form a new run: going from 8 to 12 adds a run of 4, starting at the
        // splice height with half an overlap and no hook. The older runs continue untouched.
        runs.push_back(
            Run{next - current, d1, splice_z, calculator.get_main_bar_overlap_length(d1) / 2.0, 0, level, {}});
        active = next;
      }
      continue;
    }

    // The smaller diameter of the two sets the lap for both sides of the splice.
    const int splice_dia = std::min(d1, d2);
    const double lap = calculator.get_main_bar_overlap_length(splice_dia);
    const int continuing = std::min(current, next);
    const int dead = current - continuing;
    // The half lap in diameters for the notes: a factor of 1.0 gives 20 and 1.3 gives 26.
    const long long half_lap = static_cast<long long>(std::nearbyint(20.0 * calculator.effective_splice_factor()));
    const std::string splice_text = std::to_string(half_lap) + "D" + std::to_string(splice_dia);
    const std::string continue_note =
        _compose_detail_note({"Transisi " + level + " @ 0,5H", wording.continue_text(continuing)});
    std::vector<std::string> dead_parts = wording.dead_texts(dead);
    dead_parts.push_back(terminate);
    const std::string dead_note = _compose_detail_note(dead_parts);
    const std::string lower_note = _compose_detail_note({continue_note, "Splice bawah " + splice_text});
    const std::string upper_note = _compose_detail_note({continue_note, "Splice atas " + splice_text});
    out.transitions.push_back(Json{{"level", level},
                                   {"mode", "change_dia"},
                                   {"from_count", current},
                                   {"to_count", next},
                                   {"from_dia", d1},
                                   {"to_dia", d2},
                                   {"continue_note", continue_note},
                                   {"dead_note", dead_note},
                                   {"splice_rule", "0.5H"},
                                   {"lower_splice_note", lower_note},
                                   {"upper_splice_note", upper_note},
                                   {"lap_dia", splice_dia}});
    // Comes before the splice loop, which must see only the bars that carry on. With no dead bars
    // the call does nothing.
    close_dead_bars(dead, joint_z, level, dead_note);
    int remaining = continuing;
    // Each surviving run yields its own piece, because starting heights and notes differ between
    // runs.
    for (const Run& run : runs) {
      const int take = std::min(run.count, remaining);
      finalize_piece(run, take, splice_z, lap / 2.0, 0, wording.label_prefix + " Sambungan bawah " + level, lower_note);
      remaining -= take;
    }
    // No bar of the old diameter passes the splice, so one run with the full upper count replaces
    // them all. Its half lap and that of the lower pieces make up one whole lap.
    runs.clear();
    active = 0;
    if (next > 0) {
      runs.push_back(Run{next, d2, splice_z, lap / 2.0, 0, level, {upper_note}});
      active = next;
    }
  }

  const double top_z = joint_z + std::max(0.0, levels.back().height);
  const std::string& top_level = levels.back().to_level;
  // The remaining bars end at the top with a hook; a run that has lasted from the base therefore
  // has two.
  for (const Run& run : runs) {
    finalize_piece(run, run.count, top_z, 0.0, 1, wording.label_prefix + " Lanjut " + run.start_level + "-" + top_level,
                   _compose_detail_note({wording.continue_text(run.count), "Terminasi atas 12D ke " + top_level}));
  }
  return out;
}

void fill_column_result_defaults(CalculationResult& result, const std::string& type, double cover) {
  result.type = type;
  result.formwork_type = "plywood";
  result.unit = "bh";
  result.use_hook = true;
  result.hook_type = 12;
  result.bar_length_std = Calculator::get_standard_bar_length();
  result.has_heel = false;
  result.cover_type = Calculator::_format_cover_label(cover);
}

// Adds one item hooked at both ends. Without bars it returns early, leaving the steel list and lap
// length as they were.
void add_single_level_main_bars(const Calculator& calculator, CalculationResult& result, const std::string& label,
                                int dia, int count, int qty, double len_net) {
  if (count <= 0) return;
  ColumnMainItemArgs args;
  args.label = label;
  args.dia = dia;
  args.count = count;
  args.qty = qty;
  args.len_net = len_net;
  args.hook_ends = 2;
  args.bar_len_std = result.bar_length_std;
  SteelItemPtr item = _build_column_main_item(calculator, args);
  result.lap_length = item->lap;
  result.steel.push_back(item);
}

void apply_main_bar_runs(CalculationResult& result, MainBarRuns runs) {
  result.steel = std::move(runs.pieces);
  result.column_transitions = std::move(runs.transitions);
  // Keeps the longest lap among the pieces. It reads the result's own list because the pieces have
  // been moved out of `runs`.
  for (const SteelItemPtr& piece : result.steel) result.lap_length = std::max(result.lap_length, piece->lap);
}

}  // namespace kalvoro::engine
