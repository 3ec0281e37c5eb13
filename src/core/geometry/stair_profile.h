#pragma once
// The stair profile: a whole stair between two floors described by floor height, rise,
// tread, step counts and landing, its derived geometry (the profile record the stair
// calculation and the structure summary read), the comfort review, the one-way sync into
// the stair form's manual fields, the seed from a manual snapshot and the output texts.
// All of it is pure, so the stair form and the tests share one set of rules.
//
// Lengths of the record are metres computed from the shown whole millimetres (divided by
// 1000), and the review compares those metres against its bounds, so a bound such as
// 2R + T = 570 mm is met exactly as the user typed it.
#include <string>
#include <vector>

#include "core/common/json.h"
#include "core/common/key_descriptor.h"

namespace kalvoro::stair_profile {

// The keys of the profile record ("stairsProfileData"), in the order it is written. Each
// number the stair calculation reads falls back when it is absent, empty or 0, so the
// readings are blank_is_unset; their fallbacks are the manual keys, given where they are read.
namespace profile_keys {

inline constexpr KeyDescriptor stair_type{.key = "stairType", .type = KeyType::text};
inline constexpr KeyDescriptor concrete{.key = "concrete", .type = KeyType::text};
inline constexpr KeyDescriptor floor_height{
    .key = "floorHeight", .type = KeyType::real, .unit = "m", .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor rise{
    .key = "rise", .type = KeyType::real, .unit = "m", .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor tread{
    .key = "tread", .type = KeyType::real, .unit = "m", .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor step_count{
    .key = "stepCount", .type = KeyType::whole, .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor flight1_step_count{
    .key = "flight1StepCount", .type = KeyType::whole, .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor flight2_step_count{
    .key = "flight2StepCount", .type = KeyType::whole, .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor total_step_count{
    .key = "totalStepCount", .type = KeyType::whole, .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor landing_length{
    .key = "landingLength", .type = KeyType::real, .unit = "m", .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor stair_width{
    .key = "stairWidth", .type = KeyType::real, .unit = "m", .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor waist_thickness{
    .key = "waistThickness", .type = KeyType::real, .unit = "m", .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor total_rise{
    .key = "totalRise", .type = KeyType::real, .unit = "m", .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor total_run{
    .key = "totalRun", .type = KeyType::real, .unit = "m", .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor flight1_run{
    .key = "flight1Run", .type = KeyType::real, .unit = "m", .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor flight2_run{
    .key = "flight2Run", .type = KeyType::real, .unit = "m", .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor flight1_slope{
    .key = "flight1Slope", .type = KeyType::real, .unit = "m", .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor flight2_slope{
    .key = "flight2Slope", .type = KeyType::real, .unit = "m", .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor slope_length{
    .key = "slopeLength", .type = KeyType::real, .unit = "m", .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor angle_deg{
    .key = "angleDeg", .type = KeyType::real, .unit = "deg", .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor height_gap{
    .key = "heightGap", .type = KeyType::real, .unit = "m", .reading = KeyReading::blank_is_unset};

}  // namespace profile_keys

// The manual stair keys that follow a profile (the stair payload's table takes them from
// here). The landing (and flight 2 of an L or U stair) is computed only with bordes_enabled;
// the run of flight 2, absent, is the span in manual mode and 0 with a profile.
namespace legacy_sync_keys {
inline constexpr KeyDescriptor flight2_length{
    .key = "flight2_length", .type = KeyType::real, .unit = "m", .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor bordes_enabled{.key = "bordes_enabled", .type = KeyType::flag};
inline constexpr KeyDescriptor flight2_manual{.key = "flight2_manual", .type = KeyType::flag};
inline constexpr KeyDescriptor bordes_manual{.key = "bordes_manual", .type = KeyType::flag};
}  // namespace legacy_sync_keys

// The keys of a profile's review (StairProfileReview), in the order it is stored.
namespace review_keys {
inline constexpr KeyDescriptor status{.key = "status", .type = KeyType::text};
inline constexpr KeyDescriptor color{.key = "color", .type = KeyType::text};
inline constexpr KeyDescriptor warnings{.key = "warnings", .type = KeyType::map};
inline constexpr KeyDescriptor blocking{.key = "blocking", .type = KeyType::flag};
}  // namespace review_keys


// The texts the form shows for a refused entry.
inline constexpr const char* kBlockingMessage =
    "Profile tangga belum selaras dengan floor height. Sesuaikan rise atau jumlah step terlebih dahulu.";
inline constexpr const char* kManualRunMessage = "Kombinasi jumlah step x tread tidak konsisten terhadap panjang span.";

// The profile inputs as the form shows them: millimetres and counts. The defaults are the
// start (and reset) values.
struct StairProfileInputs {
  std::string stair_type = "straight";  // "straight", "L" or "U"
  std::string concrete = "K250";
  double floor_height_mm = 3240.0;
  double width_mm = 1200.0;
  double rise_mm = 180.0;
  double tread_mm = 280.0;
  int step_count = 18;
  int flight1_steps = 9;
  int flight2_steps = 9;
  double landing_length_mm = 1500.0;
  double waist_mm = 150.0;
};

// The profile record (lengths in metres, the angle in degrees).
struct StairProfile {
  std::string stair_type = "straight";
  std::string concrete = "K250";
  double floor_height = 0.0;
  double rise = 0.0;
  double tread = 0.0;
  int step_count = 0;
  int flight1_step_count = 0;
  int flight2_step_count = 0;
  int total_step_count = 0;
  double landing_length = 0.0;
  double stair_width = 0.0;
  double waist_thickness = 0.0;
  double total_rise = 0.0;
  double total_run = 0.0;
  double flight1_run = 0.0;
  double flight2_run = 0.0;
  double flight1_slope = 0.0;
  double flight2_slope = 0.0;
  double slope_length = 0.0;
  double angle_deg = 0.0;
  double height_gap = 0.0;  // floor height less total rise; positive below the floor

  // An L or U stair: two flights with a landing between them.
  bool multi_flight() const;
  // The record as stored in the payload, keys in their fixed order.
  Json to_json() const;
};

// The review of a profile: "OK", "PERLU CEK" or "BELUM SELARAS".
struct StairProfileReview {
  std::string status = "OK";
  std::string color = "#2f6b3f";
  std::vector<std::string> warnings;  // in rule order
  bool blocking = false;              // the height gap is more than 0.2 m
  // The review under review_keys, as stored.
  Json to_json() const;
};

// The four flags the manual payload of a profile stair takes from the profile.
struct LegacySync {
  double flight2_length = 0.0;  // m: the longer of the two flight runs
  bool bordes_enabled = false;
  bool flight2_manual = false;
  bool bordes_manual = true;
  Json to_json() const;
};

// The stair form's manual fields in metres: what the profile writes into them (the
// form's millimetre boxes keep whole millimetres and clamp to their ranges), and the
// snapshot the form takes of them when it enters profile mode.
struct ManualFields {
  std::string stair_model = "straight";
  std::string concrete = "K250";
  double width = 0.0;
  double riser = 0.0;
  double tread = 0.0;
  double span = 0.0;
  double thick = 0.0;
  int steps = 0;
  double landing_width = 0.0;
  double landing_thick = 0.0;
  double landing_length = 0.0;
};

// The manual fields that follow a profile (the landing at least 1.0 m long, so a straight
// profile gives 1.0), and the flags it leaves for the payload.
struct ManualSync : ManualFields {
  LegacySync legacy;
};

// The profile record of the inputs.
StairProfile _collect_stair_profile_payload(const StairProfileInputs& inputs);
// The comfort and consistency review of a record.
StairProfileReview _build_stair_profile_review(const StairProfile& profile);
// The manual field values and flags that follow the profile.
ManualSync _sync_profile_to_manual_fields(const StairProfile& profile);

// The profile inputs, keyed by the record's input keys, in metres: the start values, and
// the values "Seed from Manual" gives for a snapshot and the flight-2 length (m) shown
// before seeding. The seed leaves out the inputs it does not change.
Json _stair_profile_start_values();
Json _seed_stair_profile_from_manual(const ManualFields& manual, double flight2_length);

// Whether steps x tread stays between 0.4 and 1.8 times the span (shown millimetres; the
// bounds pass).
bool _manual_run_is_consistent(int steps, double tread_mm, double span_mm);

// The five output values as the "Output Geometry" group shows them.
struct StairProfileOutputTexts {
  std::string total_rise;
  std::string total_run;
  std::string slope_length;
  std::string angle;
  std::string height_gap;  // signed: "+0 mm", "+60 mm", "-40 mm"
};
StairProfileOutputTexts _stair_profile_output_texts(const StairProfile& profile);
// The status sentence of a review status.
std::string _stair_profile_status_text(const std::string& status);
// The warnings, one "- " line each (rich-text breaks), or the no-warning line.
std::string _stair_profile_warnings_html(const StairProfileReview& review);
// The profile preview as rich text.
std::string _stair_profile_preview_html(const StairProfile& profile, const StairProfileReview& review);
// "Type: STRAIGHT | Flights: 18 | Total Steps: 18 | Total Run: 5040 mm | Warnings: 0 | Status: OK".
std::string _stair_profile_summary_text(const StairProfile& profile, const StairProfileReview& review);

}  // namespace kalvoro::stair_profile
