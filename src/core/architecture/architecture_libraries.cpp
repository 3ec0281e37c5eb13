/*
 * Holds the reference tables for walls, plasters and ceilings, turns a caller's key into a filled
 * row, and works out screed quantities and steel weight. Each table is a static built on the first
 * call of its accessor and handed out by reference, while the lookups return copies, so a caller
 * can alter its row without touching the table. A key that matches no row gets a default row
 * instead of an error. Ceiling keys may be redirected by an alias row, and wall names go through a
 * list of old names, before the values are read.
 */
#include "core/architecture/architecture_libraries.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "core/architecture/architecture_values.h"
#include "core/common/numbers.h"
#include "core/common/text.h"

namespace kalvoro::architecture {

namespace {

// These keys name the fallback rows. The lookups dereference them without a null check, so each
// must stay in its table, spelled exactly as here.
constexpr std::string_view kDefaultWallType = "AAC 100";
constexpr std::string_view kCustomPlasterProduct = "custom";
constexpr std::string_view kConventionalCeilingSystem = "conventional_hollow_system";

// Scans for an exact, case-sensitive key and returns null when there is none. The pointer leads
// into the library itself, so it holds only as long as that library does.
template <typename Row>
const Row* find_row(const Library<Row>& library, std::string_view key) {
  auto it = std::find_if(library.begin(), library.end(),
                         [key](const auto& entry) { return entry.first == key; });
  return it == library.end() ? nullptr : &it->second;
}

CeilingSystem ceiling_system_row(std::string_view key) {
  const CeilingSystem* row = find_row(ceiling_system_library(), key);
  return row ? *row : *find_row(ceiling_system_library(), kConventionalCeilingSystem);
}

}  // namespace

const Library<WallType>& wall_type_library() {
  // Rows are filled by position, so their values must follow the member order of WallType.
  static const Library<WallType> library{
      {"AAC 100", {"AAC Block", 0.6, 0.2, 8.0, 10.0, 0.1, 1.0}},
      {"Clay Brick 120", {"Clay Brick", 0.2, 0.05, 18.0, 0.0, 0.12, 1.0}},
      {"Clay Brick 120 Double Layer", {"Clay Brick", 0.2, 0.05, 18.0, 0.0, 0.24, 2.0}},
      {"Concrete Block 150", {"Concrete Block", 0.4, 0.2, 12.0, 0.0, 0.15, 1.0}},
  };
  return library;
}

const std::vector<std::pair<std::string, std::string>>& legacy_wall_type_aliases() {
  // Each pair is the old name, then the current one, which has to be a key of the wall type table
  // for its values to be found.
  static const std::vector<std::pair<std::string, std::string>> aliases{
      {"AAC 100 + Plaster 2 Side", "AAC 100"},
      {"Clay Brick 120 + Plaster 2 Side", "Clay Brick 120"},
      {"Concrete Block 150 + Plaster 2 Side", "Concrete Block 150"},
  };
  return aliases;
}

const Library<PlasterInstantProduct>& plaster_instant_product_library() {
  static const Library<PlasterInstantProduct> library{
      {"custom", {"Custom / Manual", 2.0, 10.0, 40.0}},
      {"mu_301", {"MU-301 PlasterPlus", 2.1, 10.0, 40.0}},
      {"sikawall_161", {"SikaWall-161 Plaster Mix", 4.0, 5.0, 40.0}},
      {"demix_a3", {"Demix A3 (Acian Plester)", 20.0, 1.5, 40.0}},
      {"prime_28", {"Prime Mortar 28", 2.6, 10.0, 50.0}},
      {"drymix_d200", {"Drymix D200", 2.5, 10.0, 40.0}},
      {"aplus_22", {"Aplus 22", 2.1, 10.0, 40.0}},
  };
  return library;
}

const Library<CeilingSystem>& ceiling_system_library() {
  static const Library<CeilingSystem> library = [] {
    CeilingSystem engineered{
        .label = "Engineered Furring System",
        .ceiling_type = "Gypsum Board Ceiling",
        .board_type = "Gypsum Board",
        .board_length_m = 2.4,
        .board_width_m = 1.2,
        .profile_length_m = 3.0,
        .main_profile = "Main Frame / Top Cross Rail x 3 m",
        .secondary_profile = "Furring / Secondary Frame x 3 m",
        .perimeter_profile = "Wall Angle / Perimeter",
        .main_spacing_mm = 1200.0,
        .secondary_spacing_9_mm = 406.0,
        .secondary_spacing_12_mm = 610.0,
        .hanger_spacing_mm = 1200.0,
        .first_hanger_offset_mm = 300.0,
        .screw_board_factor = 20.0,
        .screw_frame_factor = 12.0,
        .joint_tape_factor = 1.0,
        .joint_compound_factor = 0.35,
    };
    // Starts as a copy of the engineered row, so a change to a value not overridden below reaches
    // both systems.
    CeilingSystem conventional = engineered;
    conventional.label = "Conventional Hollow System";
    conventional.profile_length_m = 4.0;
    conventional.main_profile = "Hollow 20x40 x 4 m";
    conventional.secondary_profile = "Hollow 35x35 x 4 m";
    conventional.perimeter_profile = "Wall Angle / Hollow Perimeter";
    conventional.secondary_spacing_12_mm = 600.0;
    return Library<CeilingSystem>{
        {"engineered_furring_system", engineered},
        {"conventional_hollow_system", conventional},
        {"conventional_hollow_gypsum", CeilingSystem{.alias_to = "conventional_hollow_system"}},
    };
  }();
  return library;
}

// These references are bound during static initialisation. Code in another source file that runs
// that early should call the accessor functions, which build their table on demand.
const Library<WallType>& WALL_TYPE_LIBRARY = wall_type_library();
const std::vector<std::pair<std::string, std::string>>& LEGACY_WALL_TYPE_ALIASES =
    legacy_wall_type_aliases();
const Library<PlasterInstantProduct>& PLASTER_INSTANT_PRODUCT_LIBRARY =
    plaster_instant_product_library();
const Library<CeilingSystem>& CEILING_SYSTEM_LIBRARY = ceiling_system_library();

// The key is matched as given, without the trimming and lower-casing that ceiling keys get; an
// unknown one yields the "custom" row.
PlasterInstantProduct plaster_instant_product_defaults(std::string_view product_key) {
  const PlasterInstantProduct* row = find_row(plaster_instant_product_library(), product_key);
  return row ? *row : *find_row(plaster_instant_product_library(), kCustomPlasterProduct);
}

CeilingSystem ceiling_system_defaults(std::string_view system_key, double board_thickness_mm) {
  std::string key = _lower_text(trim_view(system_key));
  if (key.empty()) key = kConventionalCeilingSystem;
  CeilingSystem row = ceiling_system_row(key);
  std::string alias = _lower_text(trim_view(row.alias_to));
  // Follows one alias only, so an alias row must point at a row with real values.
  // "conventional_hollow_gypsum" ends with the values and the system_key of
  // "conventional_hollow_system". An unknown key has no alias to follow: it keeps its own text as
  // system_key over the conventional values.
  if (!alias.empty()) {
    row = ceiling_system_row(alias);
    key = alias;
  }
  row.system_key = key;
  // A thickness of 0 counts as not given and becomes 9 mm. Boards up to 9.5 mm take the 9 mm
  // spacing and thicker ones the 12 mm spacing: for the engineered system, 9 gives 406 and 12
  // gives 610.
  row.board_thickness_mm = board_thickness_mm == 0.0 ? 9.0 : board_thickness_mm;
  row.secondary_spacing_mm =
      row.board_thickness_mm <= 9.5 ? row.secondary_spacing_9_mm : row.secondary_spacing_12_mm;
  row.board_area_m2 = row.board_length_m * row.board_width_m;
  return row;
}

// Only old names are replaced; a name found in neither list comes back unchanged, so the caller
// must still expect a miss in the table.
std::string normalize_masonry_wall_type_name(const Json& name) {
  std::string text = _safe_text(name, kDefaultWallType);
  for (const auto& [old_name, current_name] : legacy_wall_type_aliases()) {
    if (old_name == text) return current_name;
  }
  return text;
}

WallType masonry_wall_type_defaults(const Json& name) {
  std::string type_name = normalize_masonry_wall_type_name(name);
  const WallType* row = find_row(wall_type_library(), type_name);
  WallType wall_type = row ? *row : *find_row(wall_type_library(), kDefaultWallType);
  // The row carries the requested name even when its values come from the default type. The name
  // is moved only now because the lookup above still reads it.
  wall_type.type_name = std::move(type_name);
  return wall_type;
}

// Splits the screed's dry volume by the mix ratio. For 10 m2 at 5 cm and "1:4", the wet volume is
// 0.5 m3 and the dry 0.665 m3, which gives 0.532 m3 of sand and 0.133 m3 of cement, or 191.52 kg,
// about 3.83 bags. Negative areas and thicknesses count as 0.
ScreedBreakdown floor_screed_breakdown(const Json& area_m2, const Json& thickness_cm,
                                       const Json& mix_ratio) {
  const double area = std::max(0.0, _safe_float(area_m2, 0.0));
  const double thickness_m = std::max(0.0, _safe_float(thickness_cm, 0.0)) / 100.0;
  const double wet_volume = area * thickness_m;

  std::string ratio = _safe_text(mix_ratio, "1:4");
  // Dropping the spaces lets "1 : 4" parse like "1:4". The lambda takes an unsigned char because
  // isspace is undefined for negative values.
  ratio.erase(std::remove_if(ratio.begin(), ratio.end(),
                             [](unsigned char c) { return std::isspace(c) != 0; }),
              ratio.end());
  std::vector<std::string> pieces = split(ratio, ':');
  double cement_part = 1.0;
  double sand_part = 4.0;
  if (pieces.size() >= 2) {
    std::optional<double> cement = parse_number(pieces[0]);
    std::optional<double> sand = parse_number(pieces[1]);
    // Both parts must parse, or the whole ratio stays 1:4, so a half-read ratio is never mixed
    // with a default. Pieces after the second are ignored, and cement counts as at least one part:
    // "0:3" is worked as 1:3.
    if (cement && sand) {
      cement_part = std::max(1.0, *cement);
      sand_part = std::max(0.0, *sand);
    }
  }
  const double total_parts = std::max(0.01, cement_part + sand_part);

  const double dry_volume = wet_volume * 1.33;
  const double cement_volume = dry_volume * cement_part / total_parts;
  const double sand_volume = dry_volume * sand_part / total_parts;
  const double cement_kg = cement_volume * 1440.0;
  return {
      .wet_volume_m3 = wet_volume,
      .sand_m3 = sand_volume,
      .cement_kg = cement_kg,
      .cement_bags = cement_kg > 0.0 ? cement_kg / 50.0 : 0.0,
  };
}

double _steel_unit_weight_kg_per_m(double diameter_mm) {
  const double d = std::max(0.0, diameter_mm);
  return d > 0.0 ? d * d / 162.0 : 0.0;
}

}  // namespace kalvoro::architecture
