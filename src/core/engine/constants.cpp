/*
 * Supplies starting field values for the element types and looks up entries in the cover, bend,
 * steel weight and concrete mix tables. The defaults are built once into a shared JSON table, two
 * types from a parsed literal and the rest from lists of keys and values, and both forms of
 * element_defaults read that one table. The lookups scan from the front for an exact match. How a
 * miss shows depends on the function: no value, zero, a null pointer, the first grade or a default
 * row.
 */
#include "core/engine/constants.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/architecture/ceiling_payload.h"
#include "core/architecture/floor_finish_payload.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/architecture/opening_payload.h"
#include "core/architecture/paint_payload.h"
#include "core/architecture/wall_finish_payload.h"
#include "core/engine/column_payload.h"
#include "core/engine/footing_payload.h"
#include "core/engine/retaining_wall_payload.h"
#include "core/engine/round_column_payload.h"
#include "core/engine/slab_payload.h"
#include "core/engine/stairs_payload.h"
#include "core/engine/wall_payload.h"

namespace kalvoro::engine {

namespace {

// The types whose payloads have no key table yet, written as JSON so that whole numbers
// stay integers and reals stay reals, as the forms expect, and the keys keep their order.
constexpr const char* kLiteralDefaults = R"JSON({
"beam": {"beamQty": 1, "beamConcrete": "K250", "beamLength": 4, "beamWidth": 0.3, "beamHeight": 0.5,
  "beamSupportCount": 2, "beamSlabThick": 0.12, "beamBarLength": 12, "beamHookType": 12,
  "beamSupportTopBar": 4, "beamSupportTopDia": 16, "beamSupportBotBar": 2, "beamSupportBotDia": 16,
  "beamSupportStirrupDia": 10, "beamSupportStirrupSpace": 100, "beamMidTopBar": 2, "beamMidTopDia": 16,
  "beamMidBotBar": 4, "beamMidBotDia": 16, "beamMidStirrupDia": 10, "beamMidStirrupSpace": 150,
  "beamTopBar": 4, "beamTopDia": 16, "beamBottomBar": 4, "beamBottomDia": 16, "beamStirrupDia": 10,
  "beamStirrupSpace": 0.15},
"tiebeam": {"tieQty": 1, "tieConcrete": "K250", "tieLength": 3, "tieWidth": 0.3, "tieHeight": 0.5,
  "tieSupportCount": 2, "tieBarLength": 12, "tieHookType": 12, "tieSupportTopBar": 4,
  "tieSupportTopDia": 13, "tieSupportBotBar": 4, "tieSupportBotDia": 13, "tieSupportStirrupDia": 10,
  "tieSupportStirrupSpace": 100, "tieMidTopBar": 2, "tieMidTopDia": 13, "tieMidBotBar": 4,
  "tieMidBotDia": 13, "tieMidStirrupDia": 10, "tieMidStirrupSpace": 150, "tieFormType": "batako",
  "tieB0Type": "screed_b0", "tieMainDia": 16, "tieMainBarTop": 4, "tieMainBarBot": 4,
  "tieStirrupDia": 10, "tieStirrupSpace": 0.15, "tieB0Thick": 0.05}
})JSON";

// One key with its starting value. The value's JSON kind follows the C++ literal it is written
// with: 3 becomes an integer, 3.0 a real, false a boolean and "K250" a string, so changing 3 to
// 3.0 changes the stored kind too.
struct DefaultValue {
  // Only a view of the name; the text behind it has to live until add has copied it into the
  // table.
  std::string_view key;
  Json value;
};

// The whole table in its stored order. The types with key tables name their keys through
// them; the keys spelled here are older names only new forms still receive (spacings in
// metres), which no table reads.
Json build_element_defaults() {
  // Parsed once for both literal types; the beam and tiebeam entries are copied out of it, so it
  // can go when the function returns.
  const Json literal = Json::parse(kLiteralDefaults);
  Json table = Json::object();
  // Writes one type's entry, key by key in list order. A key listed twice in one call keeps the
  // later value, which matters where names from a key table and names spelled by hand stand in the
  // same list.
  const auto add = [&table](std::string_view type, std::initializer_list<DefaultValue> values) {
    // The reference points into the table, so no other type may be added while it is in use; here
    // only the entry itself grows until the lambda returns.
    Json& entry = table[std::string(type)];
    // Starts from an empty object, so a type with an empty list would still be stored as an
    // object, and adding a type again would replace its entry instead of merging the two.
    entry = Json::object();
    for (const DefaultValue& value : values) entry[std::string(value.key)] = value.value;
  };
  // The two literal types are placed by hand, beam before the first add and tiebeam after the
  // last, because the order of these statements is the order in which types enter the table.
  table["beam"] = literal.at("beam");
  {
    namespace col = column_keys;
    // The sizes and bars stand twice: in the single stack row and again in the top-level keys, for
    // example 0.4 by 0.4 with 8 bars of 16. Change both together, or a new column starts with a
    // stack that disagrees with its own fields. Scales differ as well: tie_space is 0.15, while
    // the support and mid spacings are 100 and 150.
    add("column", {
      {col::qty.key, 1},
      {col::concrete.key, "K250"},
      // The first stack row, in the stack rows' own keys.
      {col::segments.key, Json::parse(R"([{"from_level": "GF", "to_level": "LT1", "height": 3.0, "width": 0.4,
        "depth": 0.4, "main_bar": 8, "main_dia": 16, "support_tie_dia": 10, "support_tie_space": 100,
        "mid_tie_dia": 10, "mid_tie_space": 150, "hook_dia": 10, "hook_count_x": 0, "hook_count_y": 0,
        "hook_support_space": 100, "hook_mid_space": 150}])")},
      {col::height.key, 3},
      {col::embed_depth.key, 0.0},
      {col::width.key, 0.4},
      {col::depth.key, 0.4},
      {col::main_bar.key, 8},
      {col::main_dia.key, 16},
      {col::support_tie_dia.key, 10},
      {col::support_tie_space.key, 100},
      {col::mid_tie_dia.key, 10},
      {col::mid_tie_space.key, 150},
      {col::hook_dia.key, 10},
      {col::hook_count_x.key, 0},
      {col::hook_count_y.key, 0},
      {col::hook_support_space.key, 100},
      {col::hook_mid_space.key, 150},
      {col::tie_dia.key, 10},
      {col::tie_space.key, 0.15}});
  }
  {
    namespace round_col = round_column_keys;
    // Has no stack row, and one pitch of 150 takes the place of the separate support and mid tie
    // spacings of the rectangular column; the hooks keep both spacings, 100 and 150.
    add("roundcolumn", {
      {round_col::qty.key, 1},
      {round_col::concrete.key, "K250"},
      {round_col::height.key, 3},
      {round_col::diameter.key, 0.5},
      {round_col::embed_depth.key, 0.0},
      {round_col::main_bar.key, 10},
      {round_col::main_dia.key, 16},
      {round_col::spiral_dia.key, 10},
      {round_col::pitch.key, 150},
      {round_col::hook_dia.key, 10},
      {round_col::hook_count_x.key, 0},
      {round_col::hook_count_y.key, 0},
      {round_col::hook_support_space.key, 100},
      {round_col::hook_mid_space.key, 150}});
  }
  {
    namespace wall = wall_keys;
    // The second layer is off but its bars are filled in, so a form that switches it on starts
    // from 10 at 200, like the first layer. The older names at the end repeat the same bars with
    // the spacing in metres: 0.2 for 200.
    add("wall", {
      {wall::qty.key, 1},
      {wall::concrete.key, "K250"},
      {wall::length.key, 5},
      {wall::height.key, 3},
      {wall::thick.key, 0.15},
      {wall::embed_depth.key, 0.0},
      {wall::layer2_enabled.key, false},
      {wall::vert_dia_l1.key, 10},
      {wall::vert_spacing_l1.key, 200},
      {wall::hor_dia_l1.key, 10},
      {wall::hor_spacing_l1.key, 200},
      {wall::vert_dia_l2.key, 10},
      {wall::vert_spacing_l2.key, 200},
      {wall::hor_dia_l2.key, 10},
      {wall::hor_spacing_l2.key, 200},
      {"wallVertDia", 10},
      {"wallHorizDia", 10},
      {"wallVertSpace", 0.2},
      {"wallHorizSpace", 0.2},
      {"wallVertDia2", 10},
      {"wallHorizDia2", 10},
      {"wallVertSpace2", 0.2},
      {"wallHorizSpace2", 0.2}});
  }
  {
    namespace mw = architecture::masonry_keys;
    // The mark MW-01 is also the host mark in the wall_finish and opening defaults, so renaming it
    // here means renaming it there.
    add("masonry_wall", {
      {mw::mark.key, "MW-01"},
      {mw::floor.key, "Lantai 1"},
      {mw::zone.key, "Zone A"},
      {mw::qty.key, 1},
      {mw::type_name.key, "AAC 100 + Plaster 2 Side"},
      {mw::length.key, 4.0},
      {mw::height.key, 3.0},
      {mw::thickness.key, 0.1},
      {mw::waste.key, 5.0},
      {mw::mortar_coeff.key, 8.0}});
  }
  {
    namespace ff = architecture::floor_finish_keys;
    // Sizes and waste are written as reals (4.0, 7.0) and the quantity as an integer, which keeps
    // their JSON kinds apart even where the number is whole.
    add("floor_finish", {
      {ff::mark.key, "FF-01"},
      {ff::floor.key, "Lantai 1"},
      {ff::zone.key, "Living Room"},
      {ff::qty.key, 1},
      {ff::type.key, "Homogeneous Tile 600x600"},
      {ff::length.key, 4.0},
      {ff::width.key, 5.0},
      {ff::waste.key, 7.0},
      {ff::skirting_length.key, 0.0}});
  }
  {
    namespace wf = architecture::wall_finish_keys;
    // Names the default masonry wall MW-01 as its host and is itself the host of the default paint
    // through the mark WF-01. The manual area starts at 0.0.
    add("wall_finish", {
      {wf::mark.key, "WF-01"},
      {wf::floor.key, "Lantai 1"},
      {wf::zone.key, "Bathroom"},
      {wf::qty.key, 1},
      {wf::host_mark.key, "MW-01"},
      {wf::type.key, "Wall Tile"},
      {wf::apply_side.key, "both"},
      {wf::manual_area.key, 0.0},
      {wf::waste.key, 7.0}});
  }
  {
    namespace ceil = architecture::ceiling_keys;
    // Uses the same floor, zone and 4.0 by 5.0 size as the floor_finish defaults, so a new ceiling
    // and a new floor finish start out describing the same room.
    add("ceiling", {
      {ceil::mark.key, "CL-01"},
      {ceil::floor.key, "Lantai 1"},
      {ceil::zone.key, "Living Room"},
      {ceil::qty.key, 1},
      {ceil::type.key, "Gypsum Board"},
      {ceil::length.key, 4.0},
      {ceil::width.key, 5.0},
      {ceil::drop.key, 0.1},
      {ceil::waste.key, 5.0}});
  }
  {
    namespace paint = architecture::paint_keys;
    // The host is given by two keys that must agree: the source holds a type name of this table,
    // wall_finish, and the mark is the default mark of that type, WF-01.
    add("paint", {
      {paint::mark.key, "PT-01"},
      {paint::floor.key, "Lantai 1"},
      {paint::zone.key, "Living Room"},
      {paint::qty.key, 1},
      {paint::host_source.key, "wall_finish"},
      {paint::host_mark.key, "WF-01"},
      {paint::type.key, "Interior Emulsion"},
      {paint::coverage.key, 10.0},
      {paint::coats.key, 2},
      {paint::manual_area.key, 0.0},
      {paint::waste.key, 10.0}});
  }
  {
    namespace op = architecture::opening_keys;
    // The host is again a pair, the type name masonry_wall and its default mark MW-01. The three
    // deduct switches are separate booleans and all start as true.
    add("opening", {
      {op::mark.key, "OP-01"},
      {op::floor.key, "Lantai 1"},
      {op::zone.key, "Living Room"},
      {op::qty.key, 1},
      {op::type.key, "Door"},
      {op::host_category.key, "masonry_wall"},
      {op::host_mark.key, "MW-01"},
      {op::width.key, 0.9},
      {op::height.key, 2.1},
      {op::sill_height.key, 0.0},
      {op::deduct_wall.key, true},
      {op::deduct_finish.key, true},
      {op::deduct_paint.key, true},
      {op::notes.key, ""}});
  }
  {
    namespace ret = retaining_wall_keys;
    // Here the older names do not mirror the newer keys: retVertDia is 12 at 0.2, while the first
    // vertical layer is 13 at 150. Do not derive one set from the other. As for the wall, the
    // second layer is off but has its bars filled in.
    add("retwall", {
      {ret::qty.key, 1},
      {ret::concrete.key, "K250"},
      {ret::height.key, 3},
      {ret::length.key, 5},
      {ret::base_width.key, 2.0},
      {ret::stem_thick.key, 0.3},
      {ret::layer2_enabled.key, false},
      {ret::vert_dia_l1.key, 13},
      {ret::vert_spacing_l1.key, 150},
      {ret::hor_dia_l1.key, 13},
      {ret::hor_spacing_l1.key, 200},
      {ret::vert_dia_l2.key, 13},
      {ret::vert_spacing_l2.key, 150},
      {ret::hor_dia_l2.key, 10},
      {ret::hor_spacing_l2.key, 200},
      {ret::b0_thick.key, 0.1},
      {ret::form_type.key, "plywood"},
      {ret::b0_type.key, "screed_b0"},
      {ret::heel_main_top_dia.key, 16},
      {ret::heel_main_top_spacing.key, 150},
      {ret::heel_main_bottom_dia.key, 13},
      {ret::heel_main_bottom_spacing.key, 150},
      {ret::heel_dist_top_dia.key, 10},
      {ret::heel_dist_top_spacing.key, 200},
      {ret::heel_dist_bottom_dia.key, 10},
      {ret::heel_dist_bottom_spacing.key, 200},
      {ret::thick.key, 0.2},
      {"retHeelLength", 1.5},
      {ret::heel_thick.key, 0.4},
      {"retHeelMainSpace", 0.15},
      {"retHeelMainDia", 16},
      {"retHeelDistSpace", 0.2},
      {"retHeelDistDia", 12},
      {ret::heel_form_type.key, "plywood"},
      {ret::heel_b0_thick.key, 0.05},
      {"retVertDia", 12},
      {"retHorizDia", 12},
      {"retVertSpace", 0.2},
      {"retHorizSpace", 0.2},
      {"retVertDia2", 12},
      {"retHorizDia2", 12},
      {"retVertSpace2", 0.2},
      {"retHorizSpace2", 0.2},
      {"retHeelMainDia2", 16},
      {"retHeelDistDia2", 12},
      {"retHeelMainSpace2", 0.15},
      {"retHeelDistSpace2", 0.2}});
  }
  {
    namespace foot = footing_keys;
    // Every key comes from the footing key table, with no older names, so all the bar spacings are
    // on the one scale of 150. The bottom bars start heavier than the top ones, 16 against 13, in
    // both directions.
    add("footing", {
      {foot::qty.key, 1},
      {foot::concrete.key, "K250"},
      {foot::length.key, 2.5},
      {foot::width.key, 2.5},
      {foot::thick.key, 0.3},
      {foot::top_x_dia.key, 13},
      {foot::top_x_spacing.key, 150},
      {foot::top_y_dia.key, 13},
      {foot::top_y_spacing.key, 150},
      {foot::bottom_x_dia.key, 16},
      {foot::bottom_x_spacing.key, 150},
      {foot::bottom_y_dia.key, 16},
      {foot::bottom_y_spacing.key, 150},
      {foot::form_type.key, "batako"},
      {foot::b0_thick.key, 0.05},
      {foot::b0_type.key, "screed_b0"}});
  }
  {
    namespace slab = slab_keys;
    // Top and bottom bars differ, 10 and 13 at 150, while the older names carry a single bar of 12
    // at 0.2 for both directions.
    add("slab", {
      {slab::qty.key, 1},
      {slab::concrete.key, "K250"},
      {slab::length.key, 5},
      {slab::width.key, 4},
      {slab::thick.key, 0.12},
      {slab::on_ground.key, false},
      {slab::top_x_dia.key, 10},
      {slab::top_x_spacing.key, 150},
      {slab::top_y_dia.key, 10},
      {slab::top_y_spacing.key, 150},
      {slab::bottom_x_dia.key, 13},
      {slab::bottom_x_spacing.key, 150},
      {slab::bottom_y_dia.key, 13},
      {slab::bottom_y_spacing.key, 150},
      {"slabBarDia", 12},
      {"slabSpaceX", 0.2},
      {"slabSpaceY", 0.2},
      {"slabDistDia", 10},
      {"slabDistSpace", 0.2},
      {slab::b0_thick.key, 0.05},
      {"slabBarDia2", 12},
      {"slabSpaceX2", 0.2},
      {"slabSpaceY2", 0.2}});
  }
  {
    namespace stairs = stairs_keys;
    // The span is a value of its own and is not worked out from the steps: 12 treads of 0.28 make
    // 3.36, yet the span starts at 3.5. The older names hold lighter bars than the newer keys, for
    // example a main bar of 10 at 0.15 against 13 at 150, so the two sets are not interchangeable.
    add("stairs", {
      {stairs::qty.key, 1},
      {stairs::concrete.key, "K250"},
      {stairs::model.key, "straight"},
      {stairs::input_mode.key, "manual"},
      {stairs::width.key, 1.2},
      {stairs::riser.key, 0.18},
      {stairs::tread.key, 0.28},
      {stairs::steps.key, 12},
      {stairs::span.key, 3.5},
      {stairs::thick.key, 0.15},
      {stairs::f1_main_top_dia.key, 13},
      {stairs::f1_main_top_spacing.key, 150},
      {stairs::f1_main_bottom_dia.key, 13},
      {stairs::f1_main_bottom_spacing.key, 150},
      {stairs::f1_dist_dia.key, 10},
      {stairs::f1_dist_spacing.key, 200},
      {stairs::f1_dist_top_dia.key, 10},
      {stairs::f1_dist_top_spacing.key, 200},
      {stairs::f1_dist_bottom_dia.key, 10},
      {stairs::f1_dist_bottom_spacing.key, 200},
      {"stairsMainDia", 10},
      {"stairsMainSpace", 0.15},
      {"stairsDistDia", 8},
      {"stairsDistSpace", 0.2},
      {stairs::landing_length.key, 1.5},
      {stairs::landing_width.key, 1.2},
      {stairs::landing_thick.key, 0.15},
      {stairs::land_main_top_dia.key, 13},
      {stairs::land_main_top_spacing.key, 150},
      {stairs::land_main_bottom_dia.key, 13},
      {stairs::land_main_bottom_spacing.key, 150},
      {stairs::land_dist_dia.key, 10},
      {stairs::land_dist_spacing.key, 200},
      {stairs::bordes_enabled.key, false},
      {stairs::bordes_manual.key, true},
      {stairs::flight2_manual.key, false},
      {"stairsLandMainDia", 10},
      {"stairsLandMainSpace", 0.15},
      {"stairsLandDistDia", 8},
      {"stairsLandDistSpace", 0.2},
      {"stairsMainDia2", 10},
      {"stairsMainSpace2", 0.15},
      {"stairsDistDia2", 8},
      {"stairsDistSpace2", 0.2},
      {"stairsLandMainDia2", 10},
      {"stairsLandMainSpace2", 0.15},
      {"stairsLandDistDia2", 8},
      {"stairsLandDistSpace2", 0.2}});
  }
  table["tiebeam"] = literal.at("tiebeam");
  return table;
}

}  // namespace

// The function-local static is built on the first call and shared afterwards; the language makes
// that first build run once even when threads arrive together. Callers get a read-only reference
// and must copy an entry before changing it.
const Json& element_defaults() {
  static const Json table = build_element_defaults();
  return table;
}

// A second name for the same table, not a copy. It is bound during static initialisation, so code
// in other source files that runs that early should call element_defaults(), which builds the
// table on demand.
const Json& ELEMENT_DEFAULTS = element_defaults();

// Gives one type's defaults. An unknown type yields a shared empty object, so the caller needs no
// null check but cannot tell an unknown type from one without defaults. Both possible results are
// static, so the reference stays valid after the call.
const Json& element_defaults(std::string_view element_key) {
  static const Json empty = Json::object();
  const Json& table = element_defaults();
  auto it = table.find(std::string(element_key));
  return it == table.end() ? empty : *it;
}

// A missing key gives no value instead of 0, which keeps an unknown key distinct from a listed
// cover of zero. The match is exact, including case, and the first of any duplicate entries wins.
std::optional<double> concrete_cover(std::string_view key) {
  for (const CoverEntry& entry : CONCRETE_COVER) {
    if (entry.key == key) return entry.cover;
  }
  return std::nullopt;
}

// Follows the same rule as concrete_cover: no value for an unlisted key, so the caller has to
// choose its own fallback.
std::optional<double> bend_allowance(std::string_view key) {
  for (const BendAllowanceEntry& entry : BEND_ALLOWANCE) {
    if (entry.key == key) return entry.value;
  }
  return std::nullopt;
}

// Matches the whole-number diameter exactly, with no interpolation or rounding to a neighbour. An
// unlisted diameter gives 0.0, so a weight multiplied by it comes out as zero without any error.
double steel_weight(int dia) {
  for (const SteelWeightEntry& entry : STEEL_WEIGHT) {
    if (entry.dia == dia) return entry.kg_per_m;
  }
  return 0.0;
}

// Returns a pointer into MIX_DESIGN, or null for an unknown grade; the caller does not own it. The
// loop has to bind entries by reference, since the address of a copy would dangle after the
// return.
const MixRow* mix_design(std::string_view grade) {
  for (const MixDesignEntry& entry : MIX_DESIGN) {
    if (entry.grade == grade) return &entry.row;
  }
  return nullptr;
}

// Keeps a known grade and replaces an unknown or empty one that is not listed with the first grade
// of MIX_DESIGN. The order of that table therefore decides the fallback, and the table must not be
// empty. The result is its own string, so it outlives the view passed in.
std::string safe_concrete_key(std::string_view key) {
  return std::string(mix_design(key) ? key : MIX_DESIGN.front().grade);
}

// Returns a copy of the row, or a default MixRow for an unknown grade. Unlike safe_concrete_key it
// does not fall back to the first grade; to get that row, pass the grade through safe_concrete_key
// first.
MixRow mix_row(std::string_view grade) {
  const MixRow* row = mix_design(grade);
  return row ? *row : MixRow{};
}

}  // namespace kalvoro::engine
