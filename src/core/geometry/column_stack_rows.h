#pragma once
// One level of a column stack, as the column calculations read it from a payload's stack
// list and as the column forms collect it from their stack tables. The readers here are
// the calculations' own: every value is read tolerantly, so a stack never fails to read.
// The forms' tables read by their own rules (column_stack_table.h), where a diameter a
// cell does not give is -1.
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"

namespace kalvoro {

// The keys of a stack segment row: a rectangular row holds the levels, the sizes and
// every bar key but the spiral's; a round row the levels, height, diameter, the main bars,
// the spiral and the cross-tie keys. The rows below read them and write them in this order.
namespace column_stack_keys {

inline constexpr std::string_view from_level = "from_level";
inline constexpr std::string_view to_level = "to_level";
inline constexpr std::string_view height = "height";
inline constexpr std::string_view width = "width";
inline constexpr std::string_view depth = "depth";
inline constexpr std::string_view diameter = "diameter";
inline constexpr std::string_view main_bar = "main_bar";
inline constexpr std::string_view main_dia = "main_dia";
inline constexpr std::string_view support_tie_dia = "support_tie_dia";
inline constexpr std::string_view support_tie_space = "support_tie_space";
inline constexpr std::string_view mid_tie_dia = "mid_tie_dia";
inline constexpr std::string_view mid_tie_space = "mid_tie_space";
inline constexpr std::string_view spiral_dia = "spiral_dia";
inline constexpr std::string_view pitch = "pitch";
inline constexpr std::string_view hook_dia = "hook_dia";
inline constexpr std::string_view hook_count_x = "hook_count_x";
inline constexpr std::string_view hook_count_y = "hook_count_y";
inline constexpr std::string_view hook_support_space = "hook_support_space";
inline constexpr std::string_view hook_mid_space = "hook_mid_space";

}  // namespace column_stack_keys

// A level of a rectangular or custom-profile column stack (lengths in m, bars in mm).
struct ColumnStackSegmentRow {
  std::string from_level;
  std::string to_level;
  double height = 0.0;
  double width = 0.0;
  double depth = 0.0;
  int main_bar = 0;
  int main_dia = 0;
  int support_tie_dia = 0;
  double support_tie_space = 0.0;  // spacings in mm
  int mid_tie_dia = 0;
  double mid_tie_space = 0.0;
  int hook_dia = 0;
  int hook_count_x = 0;  // cross-ties per tier along x
  int hook_count_y = 0;
  double hook_support_space = 0.0;
  double hook_mid_space = 0.0;

  // The record's keys in table order; whole spacings are written as integers.
  Json to_json() const;
};

// A level of a round column stack (height and diameter in m, bars and pitch in mm).
struct RoundStackSegmentRow {
  std::string from_level;
  std::string to_level;
  double height = 0.0;
  double diameter = 0.0;
  int main_bar = 0;
  int main_dia = 0;
  int spiral_dia = 0;
  double pitch = 0.0;
  // Cross-ties: the forms keep them with every level; the calculations read none.
  int hook_dia = 0;
  int hook_count_x = 0;
  int hook_count_y = 0;
  double hook_support_space = 0.0;
  double hook_mid_space = 0.0;

  // The record's keys in table order; a whole pitch or spacing is written as an integer.
  Json to_json() const;
};

// The map entries of a stack list, bottom first; a level without names takes "L{i-1}"
// and "L{i}", i being the entry's 1-based position in the list (skipped entries count).
std::vector<ColumnStackSegmentRow> read_column_stack_segments(const Json& segments);
std::vector<RoundStackSegmentRow> read_round_stack_segments(const Json& segments);

Json stack_segments_json(const std::vector<ColumnStackSegmentRow>& rows);
Json stack_segments_json(const std::vector<RoundStackSegmentRow>& rows);

}  // namespace kalvoro
