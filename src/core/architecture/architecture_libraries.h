#pragma once
// The product knowledge of the architecture engine: masonry wall types (and the older
// names that carried the plaster in the name), instant plaster products and ceiling
// systems; the cement-sand layer of a screed or conventional plaster; the weight of a bar.
//
// The tables are constant and keep their order (the combo boxes list them so). Every
// lookup hands out a copy of a row, which the caller may change freely.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/json.h"

namespace kalvoro::architecture {

struct WallType {
  std::string core_material;
  double module_width = 0.0;       // m, face length of one block or brick
  double module_height = 0.0;      // m
  double mortar_coeff = 0.0;       // kg of mortar or adhesive per m2 of net wall and layer
  double coverage_per_bag = 0.0;   // m2 of wall per bag of thin-bed adhesive; 0: laid in mortar
  double default_thickness = 0.0;  // m
  double layer_factor = 1.0;       // leaves of blocks across the thickness
  // Set by masonry_wall_type_defaults: the normalised name asked for (empty in the table).
  std::string type_name;
};

struct PlasterInstantProduct {
  std::string label;
  double coverage_per_bag = 0.0;        // m2 per bag at the reference thickness
  double reference_thickness_mm = 0.0;
  double bag_weight_kg = 0.0;
};

// A ceiling system row. The alias row carries only alias_to; the defaults of the other
// fields are the values the ceiling calculation assumes when a row lacks them.
struct CeilingSystem {
  std::string label;
  std::string ceiling_type;
  std::string board_type;
  double board_length_m = 2.4;
  double board_width_m = 1.2;
  double profile_length_m = 0.0;
  std::string main_profile;
  std::string secondary_profile;
  std::string perimeter_profile;
  double main_spacing_mm = 0.0;
  double secondary_spacing_9_mm = 406.0;   // boards up to 9.5 mm thick
  double secondary_spacing_12_mm = 600.0;  // thicker boards
  double hanger_spacing_mm = 0.0;
  double first_hanger_offset_mm = 0.0;
  double screw_board_factor = 0.0;         // pieces per m2
  double screw_frame_factor = 0.0;         // pieces per m2
  double joint_tape_factor = 0.0;          // m per m2
  double joint_compound_factor = 0.0;      // kg per m2
  std::string alias_to;
  // Set by ceiling_system_defaults (zero in the table).
  std::string system_key;
  double board_thickness_mm = 0.0;
  double secondary_spacing_mm = 0.0;
  double board_area_m2 = 0.0;
};

template <typename Row>
using Library = std::vector<std::pair<std::string, Row>>;

extern const Library<WallType>& WALL_TYPE_LIBRARY;
extern const std::vector<std::pair<std::string, std::string>>& LEGACY_WALL_TYPE_ALIASES;
extern const Library<PlasterInstantProduct>& PLASTER_INSTANT_PRODUCT_LIBRARY;
extern const Library<CeilingSystem>& CEILING_SYSTEM_LIBRARY;

// The ready tables, for code that runs while the program's statics are still being set up.
const Library<WallType>& wall_type_library();
const std::vector<std::pair<std::string, std::string>>& legacy_wall_type_aliases();
const Library<PlasterInstantProduct>& plaster_instant_product_library();
const Library<CeilingSystem>& ceiling_system_library();

// The row of exactly that key; the "custom" row for any other key (no case folding).
PlasterInstantProduct plaster_instant_product_defaults(std::string_view product_key);

// The resolved system row (key trimmed and lower-cased, empty meaning
// "conventional_hollow_system"; one level of alias followed; an unknown key keeps its
// name with the conventional values) with system_key, board_thickness_mm (0 gives 9.0),
// secondary_spacing_mm (the 9 mm spacing up to 9.5 mm, else the 12 mm one) and
// board_area_m2 filled in.
CeilingSystem ceiling_system_defaults(std::string_view system_key, double board_thickness_mm = 9.0);

// The name as trimmed text ("AAC 100" when blank), replaced by its current name when it
// is an older name; any other name comes back unchanged.
std::string normalize_masonry_wall_type_name(const Json& name);

// The row of the normalised name, the "AAC 100" row when the library lacks it, with
// type_name the normalised name (so an unknown name keeps its own name).
WallType masonry_wall_type_defaults(const Json& name);

// A cement-sand layer (floor screed or conventional plaster).
struct ScreedBreakdown {
  double wet_volume_m3 = 0.0;
  double sand_m3 = 0.0;
  double cement_kg = 0.0;
  double cement_bags = 0.0;  // of 50 kg
};

// Area in m2, thickness in cm, mix ratio "cement : sand" ("1:4" when blank; a ratio that
// does not read as two numbers counts as 1:4, the cement part is at least 1 and the sand
// part at least 0). Never fails.
ScreedBreakdown floor_screed_breakdown(const Json& area_m2, const Json& thickness_cm,
                                       const Json& mix_ratio = "1:4");

// d * d / 162 kg per metre; 0.0 for a diameter of 0 or less.
double _steel_unit_weight_kg_per_m(double diameter_mm);

}  // namespace kalvoro::architecture
