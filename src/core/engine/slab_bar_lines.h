#pragma once
// Small helpers shared by the plate-like element calculations (slab, wall, retaining
// wall, footing, stairs): straight bar lines on stock bars, counts scaled by the element
// quantity and whole-millimetre texts.
#include <string>
#include <string_view>

#include "core/common/json.h"
#include "core/engine/calculator.h"
#include "core/engine/constants.h"
#include "core/engine/records.h"

namespace kalvoro::engine {

// count × quantity cut toward zero (the quantity may be a real as stored), kept in int range.
int scaled_count(int count, double qty);

// Metres (or millimetres) as a whole number of millimetres for bar texts: 0.156 -> "156".
std::string whole_mm_text_from_m(double metres);
std::string whole_mm_text(double millimetres);

// The largest lap of the lines, 0 without lines.
double largest_lap(const SteelList& lines);

// Reads a number where absent, null, "" or 0 mean "not set": gives the fallback then;
// any other value is read as payload_number does.
double number_or_fallback(const Json& data, std::string_view key, double fallback);
// The same on a value already found, nullptr standing for an absent key.
double stored_number_or_fallback(const Json* value, std::string_view key, double fallback);

// What a straight bar line is made of. cut_before_laps is the run the splices are counted
// on (net length plus hooks or legs); len = cut_before_laps + splice laps.
struct StraightBar {
  std::string type;
  int dia = 0;
  int qty = 0;
  double len_net = 0.0;
  double cut_before_laps = 0.0;
  double overlap_per_splice = 0.0;
  double ld = 0.0;
  double bar_length_std = STANDARD_BAR_LENGTH;
};

// A SteelItem with the splice data of get_splice_info on the stock bar length.
SteelItem straight_bar_item(const StraightBar& bar);

}  // namespace kalvoro::engine
