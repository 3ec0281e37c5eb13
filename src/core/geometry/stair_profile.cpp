/*
 * Derives a stair's full geometry from a handful of typed measures, judges it against comfort
 * limits, and carries the result into records, manual form values and display texts. Inputs become
 * a profile first; the review, the manual sync and the texts all read that profile and do not
 * change it. The preview and summary also need the review, which must come from the same profile
 * or the figures and the status would disagree. Seeding runs the other way, from manual values
 * back to profile inputs. Nothing is kept between calls.
 */
#include "core/geometry/stair_profile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/common/form_values.h"
#include "core/common/numbers.h"
#include "core/common/text.h"

namespace kalvoro::stair_profile {

namespace {

namespace keys = profile_keys;

// The descriptor's key is a string view, so it is copied into a string to index the record.
void put(Json& record, const KeyDescriptor& key, Json value) { record[std::string(key.key)] = std::move(value); }

// Equals the default colour in StairProfileReview; change the two together so that a default
// review and a passed one look alike.
constexpr const char* kColorOk = "#2f6b3f";
constexpr const char* kColorCheck = "#9a6b15";
constexpr const char* kColorBlocked = "#a33c32";

// The review's bounds, in metres and degrees; every bound is an allowed value.
constexpr double kGapTolerance = 0.03;
// A gap between the two limits warns without blocking: 0.10 m gives a warning, 0.25 m blocks. Keep
// this above kGapTolerance, so that a blocking review also carries the gap warning.
constexpr double kGapBlocking = 0.2;
constexpr double kRiseMin = 0.15, kRiseMax = 0.19;
constexpr double kTreadMin = 0.25, kTreadMax = 0.32;
constexpr double kStrideMin = 0.57, kStrideMax = 0.65;
constexpr double kAngleMin = 25.0, kAngleMax = 40.0;
constexpr double kWidthMin = 1.0;
constexpr double kWaistMin = 0.12;
// Flights of 11 and 7 steps still pass; 12 and 7 give a warning.
constexpr int kFlightDifferenceMax = 4;

// A straight profile still gives the manual landing its smallest length.
constexpr double kLandingLengthMin = 1.0;
// The manual run may be this share of the span, and no further.
constexpr double kRunShareMin = 0.4, kRunShareMax = 1.8;

// The match is exact and in capitals; any other text, a lowercase "l" included, is handled as a
// single flight.
bool is_multi_flight_type(const std::string& type) { return type == "L" || type == "U"; }

std::string mm(double metres) { return form_values::_mm_text_from_m(Json(metres)); }
std::string mm_unit(double metres) { return mm(metres) + " mm"; }
std::string bold(const std::string& text) { return "<b>" + text + "</b>"; }
std::string angle_text(double degrees) { return format_fixed(degrees, 1) + " deg"; }
std::string type_text(const StairProfile& profile) { return ascii_upper(profile.stair_type); }

}  // namespace

// Worked out from stair_type at each call, so the answer follows the field and there is no second
// flag to keep in step.
bool StairProfile::multi_flight() const { return is_multi_flight_type(stair_type); }

// Writes the fields as they stand and recomputes nothing, so after changing an input the derived
// values must be collected again before storing.
Json StairProfile::to_json() const {
  Json record = Json::object();
  put(record, keys::stair_type, stair_type);
  put(record, keys::concrete, concrete);
  put(record, keys::floor_height, floor_height);
  put(record, keys::rise, rise);
  put(record, keys::tread, tread);
  put(record, keys::step_count, step_count);
  put(record, keys::flight1_step_count, flight1_step_count);
  put(record, keys::flight2_step_count, flight2_step_count);
  put(record, keys::total_step_count, total_step_count);
  put(record, keys::landing_length, landing_length);
  put(record, keys::stair_width, stair_width);
  put(record, keys::waist_thickness, waist_thickness);
  put(record, keys::total_rise, total_rise);
  put(record, keys::total_run, total_run);
  put(record, keys::flight1_run, flight1_run);
  put(record, keys::flight2_run, flight2_run);
  put(record, keys::flight1_slope, flight1_slope);
  put(record, keys::flight2_slope, flight2_slope);
  put(record, keys::slope_length, slope_length);
  put(record, keys::angle_deg, angle_deg);
  put(record, keys::height_gap, height_gap);
  return record;
}

Json StairProfileReview::to_json() const {
  Json record = Json::object();
  put(record, review_keys::status, status);
  put(record, review_keys::color, color);
  put(record, review_keys::warnings, warnings);
  put(record, review_keys::blocking, blocking);
  return record;
}

Json LegacySync::to_json() const {
  Json record = Json::object();
  put(record, legacy_sync_keys::flight2_length, flight2_length);
  put(record, legacy_sync_keys::bordes_enabled, bordes_enabled);
  put(record, legacy_sync_keys::flight2_manual, flight2_manual);
  put(record, legacy_sync_keys::bordes_manual, bordes_manual);
  return record;
}

// Works in dependent steps: metres and counts first, then rise and runs, then slopes, angle and
// gap. The start values give 18 x 0.18 = 3.24 m of rise, 18 x 0.28 = 5.04 m of run, a slope of
// about 5.99 m, an angle of about 32.7 degrees and no gap.
StairProfile _collect_stair_profile_payload(const StairProfileInputs& inputs) {
  StairProfile p;
  p.stair_type = inputs.stair_type.empty() ? std::string("straight") : inputs.stair_type;
  p.concrete = inputs.concrete.empty() ? std::string("K250") : inputs.concrete;
  p.floor_height = inputs.floor_height_mm / 1000.0;
  p.rise = inputs.rise_mm / 1000.0;
  p.tread = inputs.tread_mm / 1000.0;
  p.step_count = inputs.step_count;
  // Must follow the assignment of stair_type, which multi_flight reads.
  const bool multi = p.multi_flight();
  // A straight stair puts all its steps in flight 1 and leaves flight 2 and the landing at 0, so
  // the run formulas below serve both kinds. An L stair with the start values has 9 + 9 steps and
  // a total run of 2.52 + 2.52 + 1.5 = 6.54 m.
  p.flight1_step_count = multi ? inputs.flight1_steps : inputs.step_count;
  p.flight2_step_count = multi ? inputs.flight2_steps : 0;
  p.total_step_count = multi ? p.flight1_step_count + p.flight2_step_count : inputs.step_count;
  p.landing_length = multi ? inputs.landing_length_mm / 1000.0 : 0.0;
  p.stair_width = inputs.width_mm / 1000.0;
  p.waist_thickness = inputs.waist_mm / 1000.0;
  p.total_rise = p.rise * p.total_step_count;
  p.flight1_run = p.tread * p.flight1_step_count;
  p.flight2_run = p.tread * p.flight2_step_count;
  p.total_run = p.flight1_run + p.flight2_run + p.landing_length;
  // The slope is the hypotenuse of a flight's own rise and run: 9 steps of 0.18 by 0.28 m give
  // 1.62 and 2.52 m, so about 3.00 m. The landing is flat and counts in the total run but not in
  // the slope length.
  p.flight1_slope = std::sqrt(std::pow(p.rise * p.flight1_step_count, 2) + std::pow(p.flight1_run, 2));
  p.flight2_slope =
      multi ? std::sqrt(std::pow(p.rise * p.flight2_step_count, 2) + std::pow(p.flight2_run, 2)) : 0.0;
  p.slope_length = multi ? p.flight1_slope + p.flight2_slope : p.flight1_slope;
  // A tread of 0 would divide by zero; the angle is then 0, which the review reports as below its
  // range.
  p.angle_deg = p.tread > 0.0 ? std::atan(p.rise / p.tread) * (180.0 / std::numbers::pi) : 0.0;
  // Against a floor of 3.24 m, 17 steps of 0.18 leave +0.18 m and 19 steps leave -0.18 m.
  p.height_gap = p.floor_height - p.total_rise;
  return p;
}

// Each rule is tested on its own, so one profile can collect several warnings, listed in the order
// of the tests.
StairProfileReview _build_stair_profile_review(const StairProfile& p) {
  StairProfileReview review;
  auto& warnings = review.warnings;
  // Stopping short of the floor and overshooting it are judged alike.
  const double gap = std::abs(p.height_gap);
  if (gap > kGapTolerance) warnings.emplace_back("Total rise belum sama dengan floor height.");
  if (p.rise < kRiseMin || p.rise > kRiseMax) warnings.emplace_back("Rise di luar kisaran nyaman 15-19 cm.");
  if (p.tread < kTreadMin || p.tread > kTreadMax) warnings.emplace_back("Tread di luar kisaran nyaman 25-32 cm.");
  // The start values give 2 x 0.18 + 0.28 = 0.64 m, just inside the upper limit.
  const double stride = 2.0 * p.rise + p.tread;
  if (stride < kStrideMin || stride > kStrideMax) {
    warnings.emplace_back("Rumus kenyamanan 2R + T berada di luar kisaran 57-65 cm.");
  }
  if (p.angle_deg < kAngleMin || p.angle_deg > kAngleMax) {
    warnings.emplace_back("Sudut tangga di luar kisaran nyaman 25-40 derajat.");
  }
  if (p.stair_width < kWidthMin) warnings.emplace_back("Lebar tangga kurang dari 1.00 m.");
  if (p.waist_thickness < kWaistMin) warnings.emplace_back("Waist thickness kurang dari 12 cm.");
  if (p.multi_flight() && std::abs(p.flight1_step_count - p.flight2_step_count) > kFlightDifferenceMax) {
    warnings.emplace_back("Selisih step Flight-1 dan Flight-2 cukup besar, sebaiknya dicek.");
  }
  // Tested before the warnings, because a blocking gap has already added one and would otherwise
  // end up with the milder status.
  review.blocking = gap > kGapBlocking;
  if (review.blocking) {
    // _stair_profile_status_text compares these status words literally, so a changed spelling here
    // must be changed there too.
    review.status = "BELUM SELARAS";
    review.color = kColorBlocked;
  } else if (!warnings.empty()) {
    review.status = "PERLU CEK";
    review.color = kColorCheck;
  } else {
    review.status = "OK";
    review.color = kColorOk;
  }
  return review;
}

// The manual fields describe one flight, so span and steps come from flight 1 and not from the
// totals; flight 2 is passed on through the legacy values.
ManualSync _sync_profile_to_manual_fields(const StairProfile& p) {
  ManualSync sync;
  sync.stair_model = p.stair_type;
  sync.concrete = p.concrete;
  sync.width = p.stair_width;
  sync.riser = p.rise;
  sync.tread = p.tread;
  sync.span = p.flight1_run;
  sync.thick = p.waist_thickness;
  sync.steps = p.flight1_step_count;
  // The profile has no landing width or thickness of its own, so the stair's width and waist stand
  // in for them.
  sync.landing_width = p.stair_width;
  sync.landing_thick = p.waist_thickness;
  // Raises a short landing as well as a missing one: 0.8 m on an L stair also becomes 1.0.
  sync.landing_length = std::max(p.landing_length, kLandingLengthMin);
  // With 9 and 11 steps of 0.28 m the runs are 2.52 and 3.08 m, and 3.08 is taken. A straight
  // stair has a flight 2 run of 0, so its flight 1 run is used.
  sync.legacy.flight2_length = std::max(p.flight2_run, p.flight1_run);
  // The two manual flags are not set here and keep the defaults of LegacySync.
  sync.legacy.bordes_enabled = p.multi_flight();
  return sync;
}

Json _stair_profile_start_values() {
  // Reads the struct's own defaults, so a new start value needs changing only there.
  const StairProfileInputs start;
  Json record = Json::object();
  put(record, keys::stair_type, start.stair_type);
  put(record, keys::concrete, start.concrete);
  put(record, keys::floor_height, start.floor_height_mm / 1000.0);
  put(record, keys::stair_width, start.width_mm / 1000.0);
  put(record, keys::rise, start.rise_mm / 1000.0);
  put(record, keys::tread, start.tread_mm / 1000.0);
  put(record, keys::step_count, start.step_count);
  put(record, keys::flight1_step_count, start.flight1_steps);
  put(record, keys::flight2_step_count, start.flight2_steps);
  put(record, keys::landing_length, start.landing_length_mm / 1000.0);
  put(record, keys::waist_thickness, start.waist_mm / 1000.0);
  return record;
}

// Takes the step counts from the manual fields and works the floor height out from them, so the
// seeded values start without a height gap. For an L or U stair, m.steps counts flight 1 alone.
Json _seed_stair_profile_from_manual(const ManualFields& m, double flight2_length) {
  Json values = Json::object();
  if (is_multi_flight_type(m.stair_model)) {
    // The manual fields hold no step count for flight 2, so it is estimated from its length: 2.5 /
    // 0.28 = 8.9 gives 9 steps. A tread of 0 gives 0, which the minimum of 3 below then replaces.
    const double flight2_steps = m.tread > 0.0 ? round_half_even(flight2_length / m.tread, 0) : 0.0;
    const int count = std::max(3, static_cast<int>(flight2_steps));
    put(values, keys::stair_type, m.stair_model);
    put(values, keys::concrete, m.concrete);
    put(values, keys::floor_height, m.riser * (m.steps + count));
    put(values, keys::stair_width, m.width);
    put(values, keys::rise, m.riser);
    put(values, keys::tread, m.tread);
    put(values, keys::flight1_step_count, m.steps);
    put(values, keys::flight2_step_count, count);
    put(values, keys::landing_length, m.landing_length);
    put(values, keys::waist_thickness, m.thick);
    return values;
  }
  // Any model other than L or U is seeded as straight; the flight counts and the landing length
  // are left out, so they stay unchanged.
  put(values, keys::stair_type, "straight");
  put(values, keys::concrete, m.concrete);
  put(values, keys::floor_height, m.riser * m.steps);
  put(values, keys::stair_width, m.width);
  put(values, keys::rise, m.riser);
  put(values, keys::tread, m.tread);
  put(values, keys::step_count, m.steps);
  put(values, keys::waist_thickness, m.thick);
  return values;
}

// For a span of 6000 mm the run may be 2400 to 10800: 18 x 280 = 5040 passes, 8 x 280 = 2240 does
// not. With a span of 0 only a run of 0 passes.
bool _manual_run_is_consistent(int steps, double tread_mm, double span_mm) {
  const double run = steps * tread_mm;
  return !(run < kRunShareMin * span_mm || run > kRunShareMax * span_mm);
}

StairProfileOutputTexts _stair_profile_output_texts(const StairProfile& p) {
  StairProfileOutputTexts texts;
  texts.total_rise = mm_unit(p.total_rise);
  texts.total_run = mm_unit(p.total_run);
  texts.slope_length = mm_unit(p.slope_length);
  texts.angle = angle_text(p.angle_deg);
  // A gap that rounds to no whole millimetre reads "+0 mm", never "-0 mm".
  const std::string gap = mm(std::abs(p.height_gap));
  texts.height_gap = (p.height_gap < 0.0 && gap != "0" ? "-" : "+") + gap + " mm";
  return texts;
}

std::string _stair_profile_status_text(const std::string& status) {
  if (status == "BELUM SELARAS") return "Profile belum selaras dan perlu diperbaiki sebelum disimpan.";
  if (status == "PERLU CEK") return "Profile dapat dipakai, tetapi ada beberapa hal yang sebaiknya dicek.";
  // Reached by "OK" and by any status not matched above.
  return "Profile konsisten dan siap diterjemahkan ke calculation engine lama.";
}

std::string _stair_profile_warnings_html(const StairProfileReview& review) {
  if (review.warnings.empty()) return "- Tidak ada warning geometry.";
  std::vector<std::string> lines;
  for (const std::string& warning : review.warnings) lines.push_back("- " + warning);
  return join(lines, "<br>");
}

std::string _stair_profile_preview_html(const StairProfile& p, const StairProfileReview& review) {
  const bool multi = p.multi_flight();
  std::string run_line = "Flight-1 Run: " + bold(mm_unit(p.flight1_run));
  std::string slope_line = "Flight-1 Slope: " + bold(mm_unit(p.flight1_slope));
  // A straight stair would show only zeros for these parts, so they are left out.
  if (multi) {
    run_line += " | Flight-2 Run: " + bold(mm_unit(p.flight2_run)) + " | Landing: " + bold(mm_unit(p.landing_length));
    slope_line += " | Flight-2 Slope: " + bold(mm_unit(p.flight2_slope));
  }
  // Added after the flight 2 part so that the angle closes the line for both kinds of stair.
  slope_line += " | Angle: " + bold(angle_text(p.angle_deg));
  // The height gap goes straight through mm_unit here, without the plus sign that
  // _stair_profile_output_texts puts in front.
  const std::vector<std::string> lines = {
      "Floor Height: " + bold(mm_unit(p.floor_height)),
      "Rise x Total Steps: " + bold(mm(p.rise) + " mm x " + std::to_string(p.total_step_count)) + " = " +
          bold(mm_unit(p.total_rise)),
      run_line,
      "Total Run: " + bold(mm_unit(p.total_run)),
      "Width: " + bold(mm_unit(p.stair_width)) + " | Waist: " + bold(mm_unit(p.waist_thickness)),
      slope_line,
      "2R + T: " + bold(mm_unit(2.0 * p.rise + p.tread)) + " | Height Gap: " + bold(mm_unit(p.height_gap)),
  };
  // Rich text takes the line height per block, so every line carries it.
  const std::string line_style = "line-height:160%;";
  std::string html = "<div style=\"font-size:12px; color:#203d63;\">";
  html += "<div style=\"" + line_style + " font-weight:700; margin-bottom:6px;\">" + type_text(p) +
          " Stair Profile</div>";
  for (const std::string& line : lines) html += "<div style=\"" + line_style + "\">" + line + "</div>";
  // Sentence and colour both come from the review, so they match its status.
  html += "<div style=\"" + line_style + " font-weight:700; margin-top:6px; color:" + review.color + ";\">" +
          _stair_profile_status_text(review.status) + "</div>";
  html += "</div>";
  return html;
}

// An L or U stair lists its flights as "9 + 9" beside a total of 18; a straight one shows the same
// count in both places. Warnings appear only as a number, their texts being left to
// _stair_profile_warnings_html.
std::string _stair_profile_summary_text(const StairProfile& p, const StairProfileReview& review) {
  const std::string flights = p.multi_flight()
                                  ? std::to_string(p.flight1_step_count) + " + " + std::to_string(p.flight2_step_count)
                                  : std::to_string(p.step_count);
  return "Type: " + type_text(p) + " | Flights: " + flights + " | Total Steps: " + std::to_string(p.total_step_count) +
         " | Total Run: " + mm_unit(p.total_run) + " | Warnings: " + std::to_string(review.warnings.size()) +
         " | Status: " + review.status;
}

}  // namespace kalvoro::stair_profile
