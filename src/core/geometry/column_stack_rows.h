#pragma once
// One level of a column stack as the column calculations read it from a payload's
// stack list. The column form and sketches write these lists; every value is read
// tolerantly, so a stack never fails to read: unreadable values take their defaults.
#include <string>
#include <vector>

#include "core/common/json.h"

namespace kalvoro {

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
  double support_tie_space = 0.0;
  int mid_tie_dia = 0;
  double mid_tie_space = 0.0;
  int hook_dia = 0;
  int hook_count_x = 0;  // cross-ties per tier along x
  int hook_count_y = 0;
  double hook_support_space = 0.0;
  double hook_mid_space = 0.0;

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

  Json to_json() const;
};

// The map entries of a stack list, bottom first; a level without names takes "L{i-1}"
// and "L{i}", i being the entry's 1-based position in the list (skipped entries count).
std::vector<ColumnStackSegmentRow> read_column_stack_segments(const Json& segments);
std::vector<RoundStackSegmentRow> read_round_stack_segments(const Json& segments);

Json stack_segments_json(const std::vector<ColumnStackSegmentRow>& rows);
Json stack_segments_json(const std::vector<RoundStackSegmentRow>& rows);

}  // namespace kalvoro
