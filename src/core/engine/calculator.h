#pragma once
// The structural calculation engine: a few global settings and one calculation per
// element type. No Qt, no store, no state beyond the settings, so one calculator
// serves any number of elements in any order.
//
// Where things are defined:
//   calculator.cpp                      settings, payload readers and the shared primitives
//   beam_calculation.cpp                calculate_beam, calculate_tiebeam,
//                                       _build_beam_like_reinforcement
//   column_calculation.cpp,             calculate_column, calculate_round_column
//   round_column_calculation.cpp        (and their own helpers, as free functions there)
//   slab_calculation.cpp,               calculate_slab, calculate_wall, calculate_retwall,
//   wall_calculation.cpp,               calculate_footing, calculate_stairs,
//   footing_calculation.cpp,            _calculate_flight_steel, _calculate_slab_steel
//   stairs_calculation.cpp              (the last two serve only the stairs)
//   element_header.h                    the mark, floor, grid, quantity and concrete
//                                       reading that every calculation shares
//   element_registry.h                  the calculation of a stored type key
#include <string>
#include <string_view>

#include "core/common/json.h"
#include "core/engine/beam_payload.h"
#include "core/engine/constants.h"
#include "core/engine/footing_payload.h"
#include "core/engine/records.h"
#include "core/engine/retaining_wall_payload.h"
#include "core/engine/wall_payload.h"

namespace kalvoro::engine {

// ---- Payload readers of the element calculations -------------------------------
// A stored value is taken as stored; the fallback applies only when the key is
// absent. A value that is not a number makes the element's calculation fail with an
// InvalidInputError (the window lists it as a load warning) instead of computing a
// silent zero.

// Numbers (and booleans as 1/0) as themselves; absent -> fallback; anything else throws.
double payload_number(const Json& data, std::string_view key, double fallback);
// payload_number cut toward zero to a whole count.
int payload_count(const Json& data, std::string_view key, int fallback);
// Whole numbers where 0 or an empty value also means the fallback (hook type, support
// count): absent, null, "", 0 and false give the fallback; a number is cut toward zero;
// a text holding a whole number is read; anything else throws.
int payload_whole_or(const Json& data, std::string_view key, int fallback);
// Texts as stored; absent or null -> fallback; numbers in their usual text form.
std::string payload_text(const Json& data, std::string_view key, std::string_view fallback);
// Tolerant truth value ("true", "1", 1, true ...); absent -> fallback.
bool payload_flag(const Json& data, std::string_view key, bool fallback);

// The same rules on a value already found, nullptr standing for an absent key (the
// readings of a payload struct's KeyValues).
double stored_number(const Json* value, std::string_view key, double fallback);
int stored_count(const Json* value, std::string_view key, int fallback);
std::string stored_text(const Json* value, std::string_view fallback);
bool stored_flag(const Json* value, bool fallback);
int stored_whole_or(const Json* value, std::string_view key, int fallback);
// A KeyValue read as payload_whole_or reads it, its default the fallback.
inline int stored_whole_or(const KeyValue& value) {
  return stored_whole_or(value.stored_or_null(), value.key(), static_cast<int>(value.descriptor().number_default));
}

// ---- Results of the primitives -------------------------------------------------
struct SpliceInfo {
  bool needs_splicing = false;
  int num_bars = 1;
  double lap = 0.0;  // (num_bars - 1) × overlap per splice
};

struct StirrupLength {
  double netto_perimeter = 0.0;
  double bend_allowance = 0.0;
  double total_length = 0.0;  // cut length
};

struct ColumnHookLength {
  double effective_span = 0.0;
  double hook_allowance = 0.0;
  double total_length = 0.0;
};

struct SpiralGeometry {
  int dia = 0;                      // mm
  double core_diameter = 0.0;       // m
  double perimeter_per_turn = 0.0;  // m
  int turns = 0;
  double pitch = 0.0;               // m
  double hook_length = 0.0;         // m
  double total_length = 0.0;        // one column, m
  double column_height = 0.0;       // m
};

// Named arguments of the beam-like detailing engine (lengths and spacings in m,
// diameters in mm).
struct BeamLikeInput {
  double total_length = 0.0;
  double width = 0.0;
  double height = 0.0;
  int qty = 1;
  double cover = 0.025;
  double bar_length_std = STANDARD_BAR_LENGTH;
  int hook_type_d = 12;
  int support_count = 2;
  int support_top_bar = 0;
  int support_top_dia = 0;
  int support_bot_bar = 0;
  int support_bot_dia = 0;
  int mid_top_bar = 0;
  int mid_top_dia = 0;
  int mid_bot_bar = 0;
  int mid_bot_dia = 0;
  int support_stirrup_dia = 0;
  double support_stirrup_space = 0.0;
  int mid_stirrup_dia = 0;
  double mid_stirrup_space = 0.0;
  // The detailing length of each span of a sketched member; empty: support_count − 1
  // equal spans over total_length.
  std::vector<double> span_lengths;
};

struct BeamLikeReinforcement {
  SteelList steel;
  StirrupData stirrup;
  double lap_length = 0.0;  // the longest lap of the bar lines
  bool use_hook = true;
  int hook_type = 12;
  double bar_length_std = STANDARD_BAR_LENGTH;
};

class Calculator {
 public:
  // Settings. The window sets loss_stirrup_enabled (always false) directly.
  int steel_grade = 390;                  // fy, MPa
  bool loss_stirrup_enabled = false;
  double splice_overlap_factor = 1.3;     // lap = factor × development length
  double cover_above_ground_m = 0.025;    // 0 = not configured: the table row applies
  double cover_buried_m = 0.07;

  void set_steel_grade(int grade) { steel_grade = grade; }
  int get_steel_grade() const { return steel_grade; }
  // Empty, zero, negative or unreadable values store 1.3.
  void set_splice_overlap_factor(const Json& factor);
  // Centimetres; each max(0, value) with empty as 0; unreadable gives 2.5 / 7.0.
  void set_cover_defaults(const Json& cover_above_ground_cm, const Json& cover_buried_cm);

  // ---- Covers and grades -------------------------------------------------------
  double _default_cover(bool is_buried, std::string_view fallback_key = "beam") const;
  static std::string _format_cover_label(double cover_m);
  static std::string safe_concrete_key(std::string_view key);
  static double get_standard_bar_length() { return STANDARD_BAR_LENGTH; }

  // ---- Development and lap lengths (dia mm, fc and fy MPa, results m) ----------
  // The splice factor in use: 1.3 when the stored factor is 0.
  double effective_splice_factor() const;
  // SNI 2847:2019 development length; throws InvalidInputError when fc <= 0.
  double get_lapping_length(double dia, double fc, double fy, double lambda_val = 1.0,
                            bool is_top_bar = false) const;
  // The class is accepted; the global factor stands for both classes.
  double get_overlap_length(double dia, double fc, double fy, double lambda_val = 1.0,
                            std::string_view splice_class = "B", bool is_top_bar = false) const;
  static double get_ld_40d(double dia);
  double get_main_bar_overlap_length(double dia) const;

  // ---- Splices and counts --------------------------------------------------------
  // run_len is the net run plus zone laps (no hooks, no splice laps). Throws when a
  // splice is needed and bar_len_std <= 0.
  static SpliceInfo get_splice_info(double run_len, double bar_len_std, double overlap_per_splice);
  // floor(length / spacing) + 1 with no tolerance; 0 for a spacing <= 0 or non-finite values.
  static int calculate_bar_qty(double length, double spacing, double cover = 0.0);
  static int calculate_stirrup_count(double element_length, double spacing, double cover = 0.0);

  // ---- Lengths of one piece ------------------------------------------------------
  static StirrupLength calculate_stirrup_length(double width, double height, double cover, double dia);
  static ColumnHookLength calculate_column_hook_length(double span_dim, double cover, double dia);
  // Spiral diameter and pitch in mm; throws InvalidInputError when pitch <= 0.
  static SpiralGeometry calculate_spiral(double column_height, double column_dia, int spiral_dia,
                                         double pitch, double cover, double hook_d = 6.0);

  // ---- Beam-like detailing (beams and tie beams) ---------------------------------
  BeamLikeReinforcement _build_beam_like_reinforcement(const BeamLikeInput& input) const;

  // ---- Element calculations: payload in, result out ------------------------------
  // Each throws (InvalidInputError and the like) when the payload cannot be computed.
  CalculationResult calculate_beam(const Json& data) const;
  CalculationResult calculate_beam(const BeamPayload& data) const;
  CalculationResult calculate_tiebeam(const Json& data) const;
  CalculationResult calculate_tiebeam(const TieBeamPayload& data) const;
  CalculationResult calculate_column(const Json& data) const;
  // A column normalised with its family, given the sketch row position that the
  // normalisation found for it (see normalize_column_group_sources).
  CalculationResult calculate_column(const Json& data, std::size_t sketch_row) const;
  CalculationResult calculate_round_column(const Json& data) const;
  CalculationResult calculate_slab(const Json& data) const;
  CalculationResult calculate_wall(const Json& data) const;
  CalculationResult calculate_wall(const WallPayload& data) const;
  CalculationResult calculate_retwall(const Json& data) const;
  CalculationResult calculate_retwall(const RetainingWallPayload& data) const;
  CalculationResult calculate_footing(const Json& data) const;
  CalculationResult calculate_footing(const FootingPayload& data) const;
  CalculationResult calculate_stairs(const Json& data) const;

  // Stair bar lines (spacings in m): the four lines of a flight ...
  SteelList _calculate_flight_steel(double slope_length, double width, double cover,
                                    double bar_length_std, double fc, double fy, int qty,
                                    int main_top_dia, double main_top_space, int dist_top_dia,
                                    double dist_top_space, int main_bot_dia, double main_bot_space,
                                    int dist_bot_dia, double dist_bot_space,
                                    const std::string& prefix) const;
  // ... and the three lines of a landing.
  SteelList _calculate_slab_steel(double length, double width, double cover, double bar_length_std,
                                  double fc, double fy, int qty, int main_top_dia,
                                  double main_top_space, int main_bot_dia, double main_bot_space,
                                  int dist_dia, double dist_space, const std::string& prefix) const;
};

}  // namespace kalvoro::engine
