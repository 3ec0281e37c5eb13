#pragma once
// Engineering tables and defaults: fixed, read-only data. The order of entries is
// part of the data: the first MIX_DESIGN grade is the fallback grade, and the rules
// dialog lists every table in its stored order.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/json.h"
#include "core/engine/records.h"

namespace kalvoro::engine {

// Element key to concrete cover (m). Used only when the configured cover of the
// matching kind is 0.
struct CoverEntry {
  std::string_view key;
  double cover;
};
inline constexpr std::array<CoverEntry, 10> CONCRETE_COVER{{
    {"beam", 0.025},
    {"column", 0.025},
    {"roundcolumn", 0.025},
    {"slab", 0.025},
    {"wall", 0.025},
    {"retwall", 0.025},
    {"footing", 0.05},
    {"heel", 0.05},
    {"stairs", 0.02},
    {"tiebeam", 0.05},
}};

// Bend and hook allowances in bar diameters; "overlap" carries no value.
struct BendAllowanceEntry {
  std::string_view key;
  std::optional<double> value;
};
inline constexpr std::array<BendAllowanceEntry, 5> BEND_ALLOWANCE{{
    {"stirrupCorner", 2.0},
    {"stirrupHook", 6.0},
    {"mainBarHook", 12.0},
    {"mainBarBend", 0.0},
    {"overlap", std::nullopt},
}};

// Bar diameter (mm) to mass per metre (kg/m). 12 mm is not a listed main bar, but retaining-wall and
// slab defaults use it, so it carries its d²/162 mass like every other bar.
struct SteelWeightEntry {
  int dia;
  double kg_per_m;
};
inline constexpr std::array<SteelWeightEntry, 10> STEEL_WEIGHT{{
    {8, 0.395},
    {10, 0.617},
    {12, 0.888},
    {13, 1.042},
    {16, 1.578},
    {19, 2.226},
    {22, 2.984},
    {25, 3.853},
    {29, 5.185},
    {32, 6.313},
}};

// Concrete grade to the materials of one m³ (SNI 7656:2012) and f'c.
struct MixDesignEntry {
  std::string_view grade;
  MixRow row;
};
inline constexpr std::array<MixDesignEntry, 14> MIX_DESIGN{{
    {"K175", {6.0, 0.52, 0.67, 215, 17.5}},
    {"K200", {6.8, 0.52, 0.67, 215, 20}},
    {"K225", {7.4, 0.52, 0.67, 215, 22.5}},
    {"K250", {8.0, 0.49, 0.64, 215, 25}},
    {"K275", {8.6, 0.48, 0.63, 215, 27.5}},
    {"K300", {9.2, 0.46, 0.6, 215, 30}},
    {"K325", {9.8, 0.45, 0.58, 215, 32.5}},
    {"K350", {10.4, 0.43, 0.56, 215, 35}},
    {"K375", {10.8, 0.42, 0.55, 215, 37.5}},
    {"K400", {11.2, 0.41, 0.54, 215, 40}},
    {"K425", {11.6, 0.4, 0.53, 215, 42.5}},
    {"K450", {12.0, 0.39, 0.52, 220, 45}},
    {"K475", {12.4, 0.38, 0.51, 220, 47.5}},
    {"K500", {12.8, 0.37, 0.5, 220, 50}},
}};

// Concrete-block (batako) formwork.
inline constexpr double BATAKO_FACE = 0.08;  // m² of formwork face per block
inline constexpr double MORTAR_COEF = 0.02;  // m³ of mortar per m² of block formwork

// Plywood sheet.
inline constexpr double PANEL_WIDTH = 1.2;
inline constexpr double PANEL_HEIGHT = 2.4;
inline constexpr double PANEL_AREA = PANEL_WIDTH * PANEL_HEIGHT;

// Stock bar length, m.
inline constexpr double STANDARD_BAR_LENGTH = 12.0;

// Element type key to the default payload values a new form starts from, for the 15
// element types in their order. The calculations never read it: each has its own
// fallbacks for absent keys. Code that runs during static initialisation calls
// element_defaults(), which is ready on first use.
const Json& element_defaults();
extern const Json& ELEMENT_DEFAULTS;
// The defaults of one element type; an empty object for an unknown key.
const Json& element_defaults(std::string_view element_key);

// Lookups. Each reader that may meet a key outside a table gives its own fallback.
std::optional<double> concrete_cover(std::string_view key);
std::optional<double> bend_allowance(std::string_view key);
// 0 kg/m for a diameter not in the table.
double steel_weight(int dia);
// nullptr for a grade not in the table.
const MixRow* mix_design(std::string_view grade);
// The grade when MIX_DESIGN holds it, else the first grade ("K175").
std::string safe_concrete_key(std::string_view key);
// The grade's mix row, all zeros when the grade is not in MIX_DESIGN.
MixRow mix_row(std::string_view grade);

}  // namespace kalvoro::engine
