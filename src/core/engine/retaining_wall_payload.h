/*
 * Defines how a retaining wall's stored values are named, typed and defaulted, and holds one
 * wall's values in a struct built from those definitions. Each descriptor feeds the field of the
 * same name, and the struct lists its fields again in members, which fixes their order. Callers
 * can therefore handle the values as one uniform array, while header() picks out the five that
 * describe the item as a whole. A new key needs a descriptor, a field, an entry in members and a
 * higher count in the base class.
 */
#pragma once
// The retaining-wall payload ("retwall" items): its key table and its struct. Lengths
// are metres, diameters and spacings whole millimetres. The defaults are what the
// retaining-wall calculation reads for an absent key; the ranges are those of the
// retaining-wall form's fields.
//
// The form writes the stem and the base twice: under the keys the calculation reads
// (thick, heel_length, heel_thick, heel_b0_thick, heel_form_type, the bottom heel
// distribution bars) and under those the summary reads (base_width, stem_thick, b0_thick,
// form_type). The calculation reads none of the second set, so they carry no default.
#include <array>

#include "core/common/json.h"
#include "core/engine/element_header.h"
#include "core/engine/payload_keys.h"
#include "core/engine/payload_struct.h"

namespace kalvoro::engine {

namespace retaining_wall_keys {

// The quoted key is the name the value is stored under, so changing it cuts existing payloads off
// from their value, whereas the C++ name may change together with its uses. No text default is set
// here, while floor and grid fall back to a dash.
inline constexpr KeyDescriptor mark{.key = "retMark", .type = KeyType::text};
inline constexpr KeyDescriptor floor{.key = "retFloor", .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor grid{.key = "retGrid", .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor qty{.key = "retQty", .type = KeyType::whole, .number_default = 1, .range = {1, 9999}};
inline constexpr KeyDescriptor concrete{.key = "retConcrete", .type = KeyType::text, .text_default = "K250"};
// Designated initializers must follow the order in which KeyDescriptor declares its members, so
// unit comes before the default and the default before the range; another order does not compile.
inline constexpr KeyDescriptor length{
    .key = "retLength", .type = KeyType::real, .unit = "m", .number_default = 5, .range = {0.5, 100}};
inline constexpr KeyDescriptor height{
    .key = "retHeight", .type = KeyType::real, .unit = "m", .number_default = 3, .range = {0.5, 20}};
inline constexpr KeyDescriptor base_width{.key = "retBaseWidth", .type = KeyType::real, .unit = "m", .range = {0.5, 10}};
inline constexpr KeyDescriptor stem_thick{.key = "retStemThick", .type = KeyType::real, .unit = "m", .range = {0.1, 1}};
inline constexpr KeyDescriptor vert_dia_l1 = bar_diameter_key("ret_d_vert_l1", 13);
inline constexpr KeyDescriptor vert_spacing_l1 = bar_spacing_key("ret_s_vert_l1", 200);
inline constexpr KeyDescriptor hor_dia_l1 = bar_diameter_key("ret_d_hor_l1", 12);
inline constexpr KeyDescriptor hor_spacing_l1 = bar_spacing_key("ret_s_hor_l1", 200);
// The flag does not change the table: the four layer-2 bar keys below keep their place in the
// payload whether it is set or not.
inline constexpr KeyDescriptor layer2_enabled{.key = "retLayer2Enabled", .type = KeyType::flag};
// Absent layer-2 diameters are those of layer 1.
inline constexpr KeyDescriptor vert_dia_l2 = bar_diameter_key("ret_d_vert_l2", 0);
// Spacing does not follow layer 1 as the diameter does. With 16 mm bars at 150 mm in layer 1 and
// both vertical layer-2 keys absent, layer 2 has 16 mm bars at 200 mm.
inline constexpr KeyDescriptor vert_spacing_l2 = bar_spacing_key("ret_s_vert_l2", 200);
inline constexpr KeyDescriptor hor_dia_l2 = bar_diameter_key("ret_d_hor_l2", 0);
inline constexpr KeyDescriptor hor_spacing_l2 = bar_spacing_key("ret_s_hor_l2", 200);
// In the stored names of the heel bars, atas goes with the top fields and bawah with the bottom
// ones. Swapping two of these strings still compiles and would exchange the bars of the two faces.
inline constexpr KeyDescriptor heel_main_top_dia = bar_diameter_key("ret_h_d_ut_atas", 16);
inline constexpr KeyDescriptor heel_main_top_spacing = bar_spacing_key("ret_h_s_ut_atas", 150);
inline constexpr KeyDescriptor heel_main_bottom_dia = bar_diameter_key("ret_h_d_ut_bawah", 16);
inline constexpr KeyDescriptor heel_main_bottom_spacing = bar_spacing_key("ret_h_s_ut_bawah", 150);
inline constexpr KeyDescriptor heel_dist_top_dia = bar_diameter_key("ret_h_d_bg_atas", 12);
inline constexpr KeyDescriptor heel_dist_top_spacing = bar_spacing_key("ret_h_s_bg_atas", 200);
inline constexpr KeyDescriptor b0_thick{.key = "retB0Thick", .type = KeyType::real, .unit = "m", .range = {0.05, 0.3}};
inline constexpr KeyDescriptor form_type{.key = "retFormType", .type = KeyType::text};
inline constexpr KeyDescriptor b0_type{.key = "retB0Type", .type = KeyType::text};
// Default and range are split between the twin keys: this one has the 0.3 m default and no range,
// stem_thick has the range of 0.1 to 1 m and no default. A new default should therefore be checked
// against the range of the twin.
inline constexpr KeyDescriptor thick{.key = "retThick", .type = KeyType::real, .unit = "m", .number_default = 0.3};
inline constexpr KeyDescriptor heel_length{.key = "retHeelLen", .type = KeyType::real, .unit = "m", .number_default = 1.5};
inline constexpr KeyDescriptor heel_thick{.key = "retHeelThick", .type = KeyType::real, .unit = "m", .number_default = 0.4};
// The default of 0.05 m is also the lower end of the range given for b0_thick, so lowering it
// would take it outside what that key allows.
inline constexpr KeyDescriptor heel_b0_thick{
    .key = "retHeelB0Thick", .type = KeyType::real, .unit = "m", .number_default = 0.05};
// The default is a constant and does not look at form_type: with this key absent the value is
// batako, even if retFormType holds another text.
inline constexpr KeyDescriptor heel_form_type{.key = "retHeelFormType", .type = KeyType::text, .text_default = "batako"};
// The bottom distribution bars stand here, away from the top ones, in the struct and in members as
// well. Moving them up in members would change the order of a newly written payload.
inline constexpr KeyDescriptor heel_dist_bottom_dia = bar_diameter_key("ret_h_d_bg_bawah", 12);
inline constexpr KeyDescriptor heel_dist_bottom_spacing = bar_spacing_key("ret_h_s_bg_bawah", 200);
// Set on the items built from a sketch: the family mark and the sketch they came from.
inline constexpr KeyDescriptor base_mark{.key = "retBaseMark", .type = KeyType::text};
// A map value holds structured JSON instead of a single number or text, so unit, default and range
// have no use here.
inline constexpr KeyDescriptor sketch_payload{.key = "retwallSketchPayload", .type = KeyType::map};

}  // namespace retaining_wall_keys

// The 36 is the number of KeyValue fields below and of the entries in members; the three must
// change together. Passing the struct to its own base lets shared code return and handle the
// concrete payload type.
struct RetainingWallPayload : PayloadStruct<RetainingWallPayload, 36> {
  KeyValue mark{retaining_wall_keys::mark};
  KeyValue floor{retaining_wall_keys::floor};
  KeyValue grid{retaining_wall_keys::grid};
  KeyValue qty{retaining_wall_keys::qty};
  KeyValue concrete{retaining_wall_keys::concrete};
  KeyValue length{retaining_wall_keys::length};
  KeyValue height{retaining_wall_keys::height};
  KeyValue base_width{retaining_wall_keys::base_width};
  KeyValue stem_thick{retaining_wall_keys::stem_thick};
  KeyValue vert_dia_l1{retaining_wall_keys::vert_dia_l1};
  KeyValue vert_spacing_l1{retaining_wall_keys::vert_spacing_l1};
  KeyValue hor_dia_l1{retaining_wall_keys::hor_dia_l1};
  KeyValue hor_spacing_l1{retaining_wall_keys::hor_spacing_l1};
  KeyValue layer2_enabled{retaining_wall_keys::layer2_enabled};
  KeyValue vert_dia_l2{retaining_wall_keys::vert_dia_l2};
  KeyValue vert_spacing_l2{retaining_wall_keys::vert_spacing_l2};
  KeyValue hor_dia_l2{retaining_wall_keys::hor_dia_l2};
  KeyValue hor_spacing_l2{retaining_wall_keys::hor_spacing_l2};
  KeyValue heel_main_top_dia{retaining_wall_keys::heel_main_top_dia};
  KeyValue heel_main_top_spacing{retaining_wall_keys::heel_main_top_spacing};
  KeyValue heel_main_bottom_dia{retaining_wall_keys::heel_main_bottom_dia};
  KeyValue heel_main_bottom_spacing{retaining_wall_keys::heel_main_bottom_spacing};
  KeyValue heel_dist_top_dia{retaining_wall_keys::heel_dist_top_dia};
  KeyValue heel_dist_top_spacing{retaining_wall_keys::heel_dist_top_spacing};
  KeyValue b0_thick{retaining_wall_keys::b0_thick};
  KeyValue form_type{retaining_wall_keys::form_type};
  KeyValue b0_type{retaining_wall_keys::b0_type};
  KeyValue thick{retaining_wall_keys::thick};
  KeyValue heel_length{retaining_wall_keys::heel_length};
  KeyValue heel_thick{retaining_wall_keys::heel_thick};
  KeyValue heel_b0_thick{retaining_wall_keys::heel_b0_thick};
  KeyValue heel_form_type{retaining_wall_keys::heel_form_type};
  KeyValue heel_dist_bottom_dia{retaining_wall_keys::heel_dist_bottom_dia};
  KeyValue heel_dist_bottom_spacing{retaining_wall_keys::heel_dist_bottom_spacing};
  KeyValue base_mark{retaining_wall_keys::base_mark};
  KeyValue sketch_payload{retaining_wall_keys::sketch_payload};
  // The key values in table order, the order a new payload is written in.
  template <class Self>
  static auto members(Self& p) {
    // The element type follows Self: KeyValue* for a mutable payload, const KeyValue* for a const
    // one. The pointers lead into p itself, so they must not outlive it, and a copy of the payload
    // needs a list of its own.
    return std::array{&p.mark, &p.floor, &p.grid, &p.qty, &p.concrete, &p.length, &p.height, &p.base_width,
                      &p.stem_thick, &p.vert_dia_l1, &p.vert_spacing_l1, &p.hor_dia_l1, &p.hor_spacing_l1,
                      &p.layer2_enabled, &p.vert_dia_l2, &p.vert_spacing_l2, &p.hor_dia_l2, &p.hor_spacing_l2,
                      &p.heel_main_top_dia, &p.heel_main_top_spacing, &p.heel_main_bottom_dia,
                      &p.heel_main_bottom_spacing, &p.heel_dist_top_dia, &p.heel_dist_top_spacing, &p.b0_thick,
                      &p.form_type, &p.b0_type, &p.thick, &p.heel_length, &p.heel_thick, &p.heel_b0_thick,
                      &p.heel_form_type, &p.heel_dist_bottom_dia, &p.heel_dist_bottom_spacing, &p.base_mark,
                      &p.sketch_payload};
  }

  // The five values are matched by position and have the same type, so exchanging two of them,
  // such as floor and grid, would compile and mix up the item's header.
  HeaderValues header() const { return {mark, floor, grid, qty, concrete}; }
};

}  // namespace kalvoro::engine
