#include "core/engine/constants.h"

namespace kalvoro::engine {

namespace {

// Written as JSON so that whole numbers stay integers and reals stay reals, as the
// forms expect, and the keys keep their order.
constexpr const char* kElementDefaults = R"JSON({
"beam": {"beamQty": 1, "beamConcrete": "K250", "beamLength": 4, "beamWidth": 0.3, "beamHeight": 0.5,
  "beamSupportCount": 2, "beamSlabThick": 0.12, "beamBarLength": 12, "beamHookType": 12,
  "beamSupportTopBar": 4, "beamSupportTopDia": 16, "beamSupportBotBar": 2, "beamSupportBotDia": 16,
  "beamSupportStirrupDia": 10, "beamSupportStirrupSpace": 100, "beamMidTopBar": 2, "beamMidTopDia": 16,
  "beamMidBotBar": 4, "beamMidBotDia": 16, "beamMidStirrupDia": 10, "beamMidStirrupSpace": 150,
  "beamTopBar": 4, "beamTopDia": 16, "beamBottomBar": 4, "beamBottomDia": 16, "beamStirrupDia": 10,
  "beamStirrupSpace": 0.15},
"column": {"colQty": 1, "colConcrete": "K250",
  "colSegments": [{"from_level": "GF", "to_level": "LT1", "height": 3.0, "width": 0.4, "depth": 0.4,
    "main_bar": 8, "main_dia": 16, "support_tie_dia": 10, "support_tie_space": 100, "mid_tie_dia": 10,
    "mid_tie_space": 150, "hook_dia": 10, "hook_count_x": 0, "hook_count_y": 0,
    "hook_support_space": 100, "hook_mid_space": 150}],
  "colHeight": 3, "colEmbedDepth": 0.0, "colWidth": 0.4, "colDepth": 0.4, "colMainBar": 8,
  "colMainDia": 16, "colSupportTieDia": 10, "colSupportTieSpace": 100, "colMidTieDia": 10,
  "colMidTieSpace": 150, "colHookDia": 10, "colHookCountX": 0, "colHookCountY": 0,
  "colHookSupportSpace": 100, "colHookMidSpace": 150, "colTieDia": 10, "colTieSpace": 0.15},
"roundcolumn": {"roundColQty": 1, "roundColConcrete": "K250", "roundColHeight": 3,
  "roundColDiameter": 0.5, "roundColEmbedDepth": 0.0, "roundColMainBar": 10, "roundColMainDia": 16,
  "roundColSpiralDia": 10, "roundColPitch": 150, "roundColHookDia": 10, "roundColHookCountX": 0,
  "roundColHookCountY": 0, "roundColHookSupportSpace": 100, "roundColHookMidSpace": 150},
"wall": {"wallQty": 1, "wallConcrete": "K250", "wallLength": 5, "wallHeight": 3, "wallThick": 0.15,
  "wallEmbedDepth": 0.0, "wallLayer2Enabled": false, "wall_d_vert_l1": 10, "wall_s_vert_l1": 200,
  "wall_d_hor_l1": 10, "wall_s_hor_l1": 200, "wall_d_vert_l2": 10, "wall_s_vert_l2": 200,
  "wall_d_hor_l2": 10, "wall_s_hor_l2": 200, "wallVertDia": 10, "wallHorizDia": 10,
  "wallVertSpace": 0.2, "wallHorizSpace": 0.2, "wallVertDia2": 10, "wallHorizDia2": 10,
  "wallVertSpace2": 0.2, "wallHorizSpace2": 0.2},
"masonry_wall": {"mwMark": "MW-01", "mwFloor": "Lantai 1", "mwZone": "Zone A", "mwQty": 1,
  "mwTypeName": "AAC 100 + Plaster 2 Side", "mwLength": 4.0, "mwHeight": 3.0, "mwThickness": 0.1,
  "mwWaste": 5.0, "mwMortarCoeff": 8.0},
"floor_finish": {"ffMark": "FF-01", "ffFloor": "Lantai 1", "ffZone": "Living Room", "ffQty": 1,
  "ffType": "Homogeneous Tile 600x600", "ffLength": 4.0, "ffWidth": 5.0, "ffWaste": 7.0,
  "ffSkirtingLength": 0.0},
"wall_finish": {"wfMark": "WF-01", "wfFloor": "Lantai 1", "wfZone": "Bathroom", "wfQty": 1,
  "wfHostMark": "MW-01", "wfType": "Wall Tile", "wfApplySide": "both", "wfManualArea": 0.0,
  "wfWaste": 7.0},
"ceiling": {"ceilMark": "CL-01", "ceilFloor": "Lantai 1", "ceilZone": "Living Room", "ceilQty": 1,
  "ceilType": "Gypsum Board", "ceilLength": 4.0, "ceilWidth": 5.0, "ceilDrop": 0.1, "ceilWaste": 5.0},
"paint": {"paintMark": "PT-01", "paintFloor": "Lantai 1", "paintZone": "Living Room", "paintQty": 1,
  "paintHostSource": "wall_finish", "paintHostMark": "WF-01", "paintType": "Interior Emulsion",
  "paintCoverage": 10.0, "paintCoats": 2, "paintManualArea": 0.0, "paintWaste": 10.0},
"opening": {"opMark": "OP-01", "opFloor": "Lantai 1", "opZone": "Living Room", "opQty": 1,
  "opType": "Door", "opHostCategory": "masonry_wall", "opHostMark": "MW-01", "opWidth": 0.9,
  "opHeight": 2.1, "opSillHeight": 0.0, "opDeductWall": true, "opDeductFinish": true,
  "opDeductPaint": true, "opNotes": ""},
"retwall": {"retQty": 1, "retConcrete": "K250", "retHeight": 3, "retLength": 5, "retBaseWidth": 2.0,
  "retStemThick": 0.3, "retLayer2Enabled": false, "ret_d_vert_l1": 13, "ret_s_vert_l1": 150,
  "ret_d_hor_l1": 13, "ret_s_hor_l1": 200, "ret_d_vert_l2": 13, "ret_s_vert_l2": 150,
  "ret_d_hor_l2": 10, "ret_s_hor_l2": 200, "retB0Thick": 0.1, "retFormType": "plywood",
  "retB0Type": "screed_b0", "ret_h_d_ut_atas": 16, "ret_h_s_ut_atas": 150, "ret_h_d_ut_bawah": 13,
  "ret_h_s_ut_bawah": 150, "ret_h_d_bg_atas": 10, "ret_h_s_bg_atas": 200, "ret_h_d_bg_bawah": 10,
  "ret_h_s_bg_bawah": 200, "retThick": 0.2, "retHeelLength": 1.5, "retHeelThick": 0.4,
  "retHeelMainSpace": 0.15, "retHeelMainDia": 16, "retHeelDistSpace": 0.2, "retHeelDistDia": 12,
  "retHeelFormType": "plywood", "retHeelB0Thick": 0.05, "retVertDia": 12, "retHorizDia": 12,
  "retVertSpace": 0.2, "retHorizSpace": 0.2, "retVertDia2": 12, "retHorizDia2": 12,
  "retVertSpace2": 0.2, "retHorizSpace2": 0.2, "retHeelMainDia2": 16, "retHeelDistDia2": 12,
  "retHeelMainSpace2": 0.15, "retHeelDistSpace2": 0.2},
"footing": {"footQty": 1, "footConcrete": "K250", "footLength": 2.5, "footWidth": 2.5,
  "footThick": 0.3, "foot_d_atas_x": 13, "foot_s_atas_x": 150, "foot_d_atas_y": 13,
  "foot_s_atas_y": 150, "foot_d_bawah_x": 16, "foot_s_bawah_x": 150, "foot_d_bawah_y": 16,
  "foot_s_bawah_y": 150, "footFormType": "batako", "footB0Thick": 0.05, "footB0Type": "screed_b0"},
"slab": {"slabQty": 1, "slabConcrete": "K250", "slabLength": 5, "slabWidth": 4, "slabThick": 0.12,
  "slabOnGround": false, "slab_d_atas_x": 10, "slab_s_atas_x": 150, "slab_d_atas_y": 10,
  "slab_s_atas_y": 150, "slab_d_bawah_x": 13, "slab_s_bawah_x": 150, "slab_d_bawah_y": 13,
  "slab_s_bawah_y": 150, "slabBarDia": 12, "slabSpaceX": 0.2, "slabSpaceY": 0.2, "slabDistDia": 10,
  "slabDistSpace": 0.2, "slabB0Thick": 0.05, "slabBarDia2": 12, "slabSpaceX2": 0.2,
  "slabSpaceY2": 0.2},
"stairs": {"stairsQty": 1, "stairsConcrete": "K250", "stair_model": "straight",
  "stairsInputMode": "manual", "stairsWidth": 1.2, "stairsRiser": 0.18, "stairsTread": 0.28,
  "stairsSteps": 12, "stairsSpan": 3.5, "stairsThick": 0.15, "f1_d_ut_atas": 13, "f1_s_ut_atas": 150,
  "f1_d_ut_bawah": 13, "f1_s_ut_bawah": 150, "f1_d_bg": 10, "f1_s_bg": 200, "f1_d_bg_atas": 10,
  "f1_s_bg_atas": 200, "f1_d_bg_bawah": 10, "f1_s_bg_bawah": 200, "stairsMainDia": 10,
  "stairsMainSpace": 0.15, "stairsDistDia": 8, "stairsDistSpace": 0.2, "stairsLandingLength": 1.5,
  "stairsLandingWidth": 1.2, "stairsLandingThick": 0.15, "land_d_ut_atas": 13, "land_s_ut_atas": 150,
  "land_d_ut_bawah": 13, "land_s_ut_bawah": 150, "land_d_bg": 10, "land_s_bg": 200,
  "bordes_enabled": false, "bordes_manual": true, "flight2_manual": false, "stairsLandMainDia": 10,
  "stairsLandMainSpace": 0.15, "stairsLandDistDia": 8, "stairsLandDistSpace": 0.2,
  "stairsMainDia2": 10, "stairsMainSpace2": 0.15, "stairsDistDia2": 8, "stairsDistSpace2": 0.2,
  "stairsLandMainDia2": 10, "stairsLandMainSpace2": 0.15, "stairsLandDistDia2": 8,
  "stairsLandDistSpace2": 0.2},
"tiebeam": {"tieQty": 1, "tieConcrete": "K250", "tieLength": 3, "tieWidth": 0.3, "tieHeight": 0.5,
  "tieSupportCount": 2, "tieBarLength": 12, "tieHookType": 12, "tieSupportTopBar": 4,
  "tieSupportTopDia": 13, "tieSupportBotBar": 4, "tieSupportBotDia": 13, "tieSupportStirrupDia": 10,
  "tieSupportStirrupSpace": 100, "tieMidTopBar": 2, "tieMidTopDia": 13, "tieMidBotBar": 4,
  "tieMidBotDia": 13, "tieMidStirrupDia": 10, "tieMidStirrupSpace": 150, "tieFormType": "batako",
  "tieB0Type": "screed_b0", "tieMainDia": 16, "tieMainBarTop": 4, "tieMainBarBot": 4,
  "tieStirrupDia": 10, "tieStirrupSpace": 0.15, "tieB0Thick": 0.05}
})JSON";

}  // namespace

const Json& element_defaults() {
  static const Json table = Json::parse(kElementDefaults);
  return table;
}

const Json& ELEMENT_DEFAULTS = element_defaults();

const Json& element_defaults(std::string_view element_key) {
  static const Json empty = Json::object();
  const Json& table = element_defaults();
  auto it = table.find(std::string(element_key));
  return it == table.end() ? empty : *it;
}

std::optional<double> concrete_cover(std::string_view key) {
  for (const CoverEntry& entry : CONCRETE_COVER) {
    if (entry.key == key) return entry.cover;
  }
  return std::nullopt;
}

std::optional<double> bend_allowance(std::string_view key) {
  for (const BendAllowanceEntry& entry : BEND_ALLOWANCE) {
    if (entry.key == key) return entry.value;
  }
  return std::nullopt;
}

double steel_weight(int dia) {
  for (const SteelWeightEntry& entry : STEEL_WEIGHT) {
    if (entry.dia == dia) return entry.kg_per_m;
  }
  return 0.0;
}

const MixRow* mix_design(std::string_view grade) {
  for (const MixDesignEntry& entry : MIX_DESIGN) {
    if (entry.grade == grade) return &entry.row;
  }
  return nullptr;
}

std::string safe_concrete_key(std::string_view key) {
  return std::string(mix_design(key) ? key : MIX_DESIGN.front().grade);
}

MixRow mix_row(std::string_view grade) {
  const MixRow* row = mix_design(grade);
  return row ? *row : MixRow{};
}

}  // namespace kalvoro::engine
