#pragma once
// The stairs payload ("stairs" items): its key table and its struct. Lengths are metres,
// diameters and spacings whole millimetres. The defaults are what the stairs calculation
// reads for an absent key; the ranges are those of the stair form's fields.
//
// The form writes a few values twice: the flight-1 distribution bars under f1_d_bg/f1_s_bg
// and under the _atas/_bawah pairs the calculation reads, the landing bars under land_ and
// bd_, and flight 1's bars again for flight 2 (f2_).
#include <array>

#include "core/common/json.h"
#include "core/engine/element_header.h"
#include "core/engine/payload_keys.h"
#include "core/engine/payload_struct.h"
#include "core/geometry/stair_profile.h"

namespace kalvoro::engine {

namespace stairs_keys {

// The spacings the form's fields take: main bars 100 to 300 mm, distribution bars 150 to 400.
inline constexpr KeyRange kMainSpacingRange{100, 300};
inline constexpr KeyRange kDistributionSpacingRange{150, 400};
constexpr KeyDescriptor stair_spacing_key(std::string_view key, double fallback, KeyRange range) {
  return {.key = key, .type = KeyType::whole, .unit = "mm", .number_default = fallback, .range = range};
}

inline constexpr KeyDescriptor mark{.key = "stairsMark", .type = KeyType::text};
inline constexpr KeyDescriptor model{.key = "stair_model", .type = KeyType::text, .text_default = "straight"};
inline constexpr KeyDescriptor floor{.key = "stairsFloor", .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor grid{.key = "stairsGrid", .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor qty{.key = "stairsQty", .type = KeyType::whole, .number_default = 1, .range = {1, 9999}};
inline constexpr KeyDescriptor input_mode{.key = "stairsInputMode", .type = KeyType::text, .text_default = "manual"};
inline constexpr KeyDescriptor concrete{.key = "stairsConcrete", .type = KeyType::text, .text_default = "K225"};
inline constexpr KeyDescriptor width{.key = "stairsWidth", .type = KeyType::real, .unit = "m", .range = {0.8, 3}};
inline constexpr KeyDescriptor riser{.key = "stairsRiser",
                                     .type = KeyType::real,
                                     .unit = "m",
                                     .range = {0.1, 0.25},
                                     .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor tread{.key = "stairsTread",
                                     .type = KeyType::real,
                                     .unit = "m",
                                     .range = {0.2, 0.35},
                                     .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor span{.key = "stairsSpan", .type = KeyType::real, .unit = "m", .range = {1, 10}};
inline constexpr KeyDescriptor thick{.key = "stairsThick", .type = KeyType::real, .unit = "m", .range = {0.1, 0.25}};
inline constexpr KeyDescriptor steps{
    .key = "stairsSteps", .type = KeyType::whole, .range = {3, 50}, .reading = KeyReading::blank_is_unset};
// Flight 1: its main bars at the top and the bottom, and the one distribution setting the
// form shows for both layers (the calculation reads the copies below).
inline constexpr KeyDescriptor f1_main_top_dia = bar_diameter_key("f1_d_ut_atas", 10);
inline constexpr KeyDescriptor f1_main_top_spacing = stair_spacing_key("f1_s_ut_atas", 150, kMainSpacingRange);
inline constexpr KeyDescriptor f1_main_bottom_dia = bar_diameter_key("f1_d_ut_bawah", 10);
inline constexpr KeyDescriptor f1_main_bottom_spacing = stair_spacing_key("f1_s_ut_bawah", 150, kMainSpacingRange);
inline constexpr KeyDescriptor f1_dist_dia = bar_diameter_key("f1_d_bg", 0);
inline constexpr KeyDescriptor f1_dist_spacing = stair_spacing_key("f1_s_bg", 0, kDistributionSpacingRange);
inline constexpr KeyDescriptor landing_length{.key = "stairsLandingLength",
                                              .type = KeyType::real,
                                              .unit = "m",
                                              .range = {1, 5},
                                              .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor landing_width{
    .key = "stairsLandingWidth", .type = KeyType::real, .unit = "m", .range = {0.8, 3}};
inline constexpr KeyDescriptor landing_thick{
    .key = "stairsLandingThick", .type = KeyType::real, .unit = "m", .range = {0.1, 0.25}};
// The landing's bars as the form shows them; the calculation reads their bd_ copies.
inline constexpr KeyDescriptor land_main_top_dia = bar_diameter_key("land_d_ut_atas", 0);
inline constexpr KeyDescriptor land_main_top_spacing = stair_spacing_key("land_s_ut_atas", 0, kMainSpacingRange);
inline constexpr KeyDescriptor land_main_bottom_dia = bar_diameter_key("land_d_ut_bawah", 0);
inline constexpr KeyDescriptor land_main_bottom_spacing = stair_spacing_key("land_s_ut_bawah", 0, kMainSpacingRange);
inline constexpr KeyDescriptor land_dist_dia = bar_diameter_key("land_d_bg", 0);
inline constexpr KeyDescriptor land_dist_spacing = stair_spacing_key("land_s_bg", 0, kDistributionSpacingRange);
// Flight 1's distribution bars as the calculation reads them.
inline constexpr KeyDescriptor f1_dist_top_dia = bar_diameter_key("f1_d_bg_atas", 8);
inline constexpr KeyDescriptor f1_dist_bottom_dia = bar_diameter_key("f1_d_bg_bawah", 8);
inline constexpr KeyDescriptor f1_dist_top_spacing = bar_spacing_key("f1_s_bg_atas", 200);
inline constexpr KeyDescriptor f1_dist_bottom_spacing = bar_spacing_key("f1_s_bg_bawah", 200);
// The landing (and flight 2 of an L or U stair) is computed only with bordes_enabled;
// with bordes_manual its bars are the bd_ keys, else flight 1's. Absent bd_ and f2_ values
// are flight 1's.
inline constexpr KeyDescriptor bordes_enabled = stair_profile::legacy_sync_keys::bordes_enabled;
inline constexpr KeyDescriptor bordes_manual = stair_profile::legacy_sync_keys::bordes_manual;
inline constexpr KeyDescriptor bd_main_top_dia = bar_diameter_key("bd_d_ut_atas", 0);
inline constexpr KeyDescriptor bd_main_top_spacing = bar_spacing_key("bd_s_ut_atas", 0);
inline constexpr KeyDescriptor bd_main_bottom_dia = bar_diameter_key("bd_d_ut_bawah", 0);
inline constexpr KeyDescriptor bd_main_bottom_spacing = bar_spacing_key("bd_s_ut_bawah", 0);
inline constexpr KeyDescriptor bd_dist_dia = bar_diameter_key("bd_d_bg", 0);
inline constexpr KeyDescriptor bd_dist_spacing = bar_spacing_key("bd_s_bg", 0);
// The run of flight 2; absent, it is the span in manual mode and 0 with a profile.
inline constexpr KeyDescriptor flight2_length = stair_profile::legacy_sync_keys::flight2_length;
inline constexpr KeyDescriptor flight2_manual = stair_profile::legacy_sync_keys::flight2_manual;
// Flight 2's bars, read only with flight2_manual.
inline constexpr KeyDescriptor f2_main_top_dia = bar_diameter_key("f2_d_ut_atas", 0);
inline constexpr KeyDescriptor f2_main_top_spacing = bar_spacing_key("f2_s_ut_atas", 0);
inline constexpr KeyDescriptor f2_main_bottom_dia = bar_diameter_key("f2_d_ut_bawah", 0);
inline constexpr KeyDescriptor f2_main_bottom_spacing = bar_spacing_key("f2_s_ut_bawah", 0);
inline constexpr KeyDescriptor f2_dist_top_dia = bar_diameter_key("f2_d_bg_atas", 0);
inline constexpr KeyDescriptor f2_dist_bottom_dia = bar_diameter_key("f2_d_bg_bawah", 0);
inline constexpr KeyDescriptor f2_dist_top_spacing = bar_spacing_key("f2_s_bg_atas", 0);
inline constexpr KeyDescriptor f2_dist_bottom_spacing = bar_spacing_key("f2_s_bg_bawah", 0);
// The profile mode's records: the profile (its geometry takes precedence) and its review.
inline constexpr KeyDescriptor profile_data{.key = "stairsProfileData", .type = KeyType::map};
inline constexpr KeyDescriptor profile_review{.key = "stairsProfileReview", .type = KeyType::map};

}  // namespace stairs_keys

struct StairsPayload : PayloadStruct<StairsPayload, 52> {
  KeyValue mark{stairs_keys::mark};
  KeyValue model{stairs_keys::model};
  KeyValue floor{stairs_keys::floor};
  KeyValue grid{stairs_keys::grid};
  KeyValue qty{stairs_keys::qty};
  KeyValue input_mode{stairs_keys::input_mode};
  KeyValue concrete{stairs_keys::concrete};
  KeyValue width{stairs_keys::width};
  KeyValue riser{stairs_keys::riser};
  KeyValue tread{stairs_keys::tread};
  KeyValue span{stairs_keys::span};
  KeyValue thick{stairs_keys::thick};
  KeyValue steps{stairs_keys::steps};
  KeyValue f1_main_top_dia{stairs_keys::f1_main_top_dia};
  KeyValue f1_main_top_spacing{stairs_keys::f1_main_top_spacing};
  KeyValue f1_main_bottom_dia{stairs_keys::f1_main_bottom_dia};
  KeyValue f1_main_bottom_spacing{stairs_keys::f1_main_bottom_spacing};
  KeyValue f1_dist_dia{stairs_keys::f1_dist_dia};
  KeyValue f1_dist_spacing{stairs_keys::f1_dist_spacing};
  KeyValue landing_length{stairs_keys::landing_length};
  KeyValue landing_width{stairs_keys::landing_width};
  KeyValue landing_thick{stairs_keys::landing_thick};
  KeyValue land_main_top_dia{stairs_keys::land_main_top_dia};
  KeyValue land_main_top_spacing{stairs_keys::land_main_top_spacing};
  KeyValue land_main_bottom_dia{stairs_keys::land_main_bottom_dia};
  KeyValue land_main_bottom_spacing{stairs_keys::land_main_bottom_spacing};
  KeyValue land_dist_dia{stairs_keys::land_dist_dia};
  KeyValue land_dist_spacing{stairs_keys::land_dist_spacing};
  KeyValue f1_dist_top_dia{stairs_keys::f1_dist_top_dia};
  KeyValue f1_dist_bottom_dia{stairs_keys::f1_dist_bottom_dia};
  KeyValue f1_dist_top_spacing{stairs_keys::f1_dist_top_spacing};
  KeyValue f1_dist_bottom_spacing{stairs_keys::f1_dist_bottom_spacing};
  KeyValue bordes_enabled{stairs_keys::bordes_enabled};
  KeyValue bordes_manual{stairs_keys::bordes_manual};
  KeyValue bd_main_top_dia{stairs_keys::bd_main_top_dia};
  KeyValue bd_main_top_spacing{stairs_keys::bd_main_top_spacing};
  KeyValue bd_main_bottom_dia{stairs_keys::bd_main_bottom_dia};
  KeyValue bd_main_bottom_spacing{stairs_keys::bd_main_bottom_spacing};
  KeyValue bd_dist_dia{stairs_keys::bd_dist_dia};
  KeyValue bd_dist_spacing{stairs_keys::bd_dist_spacing};
  KeyValue flight2_length{stairs_keys::flight2_length};
  KeyValue flight2_manual{stairs_keys::flight2_manual};
  KeyValue f2_main_top_dia{stairs_keys::f2_main_top_dia};
  KeyValue f2_main_top_spacing{stairs_keys::f2_main_top_spacing};
  KeyValue f2_main_bottom_dia{stairs_keys::f2_main_bottom_dia};
  KeyValue f2_main_bottom_spacing{stairs_keys::f2_main_bottom_spacing};
  KeyValue f2_dist_top_dia{stairs_keys::f2_dist_top_dia};
  KeyValue f2_dist_bottom_dia{stairs_keys::f2_dist_bottom_dia};
  KeyValue f2_dist_top_spacing{stairs_keys::f2_dist_top_spacing};
  KeyValue f2_dist_bottom_spacing{stairs_keys::f2_dist_bottom_spacing};
  KeyValue profile_data{stairs_keys::profile_data};
  KeyValue profile_review{stairs_keys::profile_review};
  // The key values in table order, the order a new payload is written in.
  template <class Self>
  static auto members(Self& p) {
    return std::array{&p.mark, &p.model, &p.floor, &p.grid, &p.qty, &p.input_mode, &p.concrete, &p.width, &p.riser,
                      &p.tread, &p.span, &p.thick, &p.steps, &p.f1_main_top_dia, &p.f1_main_top_spacing,
                      &p.f1_main_bottom_dia, &p.f1_main_bottom_spacing, &p.f1_dist_dia, &p.f1_dist_spacing,
                      &p.landing_length, &p.landing_width, &p.landing_thick, &p.land_main_top_dia,
                      &p.land_main_top_spacing, &p.land_main_bottom_dia, &p.land_main_bottom_spacing, &p.land_dist_dia,
                      &p.land_dist_spacing, &p.f1_dist_top_dia, &p.f1_dist_bottom_dia, &p.f1_dist_top_spacing,
                      &p.f1_dist_bottom_spacing, &p.bordes_enabled, &p.bordes_manual, &p.bd_main_top_dia,
                      &p.bd_main_top_spacing, &p.bd_main_bottom_dia, &p.bd_main_bottom_spacing, &p.bd_dist_dia,
                      &p.bd_dist_spacing, &p.flight2_length, &p.flight2_manual, &p.f2_main_top_dia,
                      &p.f2_main_top_spacing, &p.f2_main_bottom_dia, &p.f2_main_bottom_spacing, &p.f2_dist_top_dia,
                      &p.f2_dist_bottom_dia, &p.f2_dist_top_spacing, &p.f2_dist_bottom_spacing, &p.profile_data,
                      &p.profile_review};
  }

  HeaderValues header() const { return {mark, floor, grid, qty, concrete}; }
};

// The stair profile record ("stairsProfileData") the profile mode stores; its keys are
// spelled in the profile's own table.
namespace stairs_profile_keys = stair_profile::profile_keys;

struct StairsProfileRecord : PayloadStruct<StairsProfileRecord, 21> {
  KeyValue stair_type{stairs_profile_keys::stair_type};
  KeyValue concrete{stairs_profile_keys::concrete};
  KeyValue floor_height{stairs_profile_keys::floor_height};
  KeyValue rise{stairs_profile_keys::rise};
  KeyValue tread{stairs_profile_keys::tread};
  KeyValue step_count{stairs_profile_keys::step_count};
  KeyValue flight1_step_count{stairs_profile_keys::flight1_step_count};
  KeyValue flight2_step_count{stairs_profile_keys::flight2_step_count};
  KeyValue total_step_count{stairs_profile_keys::total_step_count};
  KeyValue landing_length{stairs_profile_keys::landing_length};
  KeyValue stair_width{stairs_profile_keys::stair_width};
  KeyValue waist_thickness{stairs_profile_keys::waist_thickness};
  KeyValue total_rise{stairs_profile_keys::total_rise};
  KeyValue total_run{stairs_profile_keys::total_run};
  KeyValue flight1_run{stairs_profile_keys::flight1_run};
  KeyValue flight2_run{stairs_profile_keys::flight2_run};
  KeyValue flight1_slope{stairs_profile_keys::flight1_slope};
  KeyValue flight2_slope{stairs_profile_keys::flight2_slope};
  KeyValue slope_length{stairs_profile_keys::slope_length};
  KeyValue angle_deg{stairs_profile_keys::angle_deg};
  KeyValue height_gap{stairs_profile_keys::height_gap};
  // The key values in table order, the order a new payload is written in.
  template <class Self>
  static auto members(Self& p) {
    return std::array{&p.stair_type, &p.concrete, &p.floor_height, &p.rise, &p.tread, &p.step_count,
                      &p.flight1_step_count, &p.flight2_step_count, &p.total_step_count, &p.landing_length,
                      &p.stair_width, &p.waist_thickness, &p.total_rise, &p.total_run, &p.flight1_run, &p.flight2_run,
                      &p.flight1_slope, &p.flight2_slope, &p.slope_length, &p.angle_deg, &p.height_gap};
  }

};

}  // namespace kalvoro::engine
