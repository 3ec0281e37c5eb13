#pragma once
// Value records of the structural engine. Results are never stored: the window
// rebuilds them from the stored payloads after every change.
//
// Units: lengths m, areas m², volumes m³, masses kg, bar diameters whole mm,
// spacings inside results m, percentages as plain numbers (5.0 means 5 %).
#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/common/json.h"

namespace kalvoro::engine {

// Waste percentages; a net quantity q becomes q × (1 + p / 100).
struct LossFactors {
  double concrete = 5.0;  // concrete and B0 volume
  double steel = 5.0;     // reinforcement length and mass
  double formwork = 10.0; // formwork area
};

// How often one formwork piece is used (both at least 1).
struct ReuseFactors {
  int plywood = 8;
  int wood = 15;
};

// One bar line: bars of one diameter and one cut length.
struct SteelItem {
  std::string type;       // schedule label
  int dia = 0;            // mm
  int qty = 0;            // bars for all elements of the result
  double len = 0.0;       // cut length of one bar: run + laps + hooks (+ bend legs)
  double len_net = 0.0;   // net run of one bar
  double hook = 0.0;      // total hook length of one bar
  std::string hook_detail = "-";
  double lap = 0.0;       // zone laps plus splice laps of one bar
  double overlap_per_splice = 0.0;
  int splice_count = 0;   // always num_bars - 1
  int num_bars = 1;       // stock bars joined into one run
  bool needs_splicing = false;
  bool is_hook_mode = false;
  double ld = 0.0;        // development length used for this line
  bool is_top_bar = false;
  // The 0-based span of a sketched beam that a zone line lies in (an internal-support
  // line: the span left of its support); -1 for a line over the member or over equal spans.
  int span = -1;
  std::string position;   // "atas"/"bawah", "ut_atas", "ut_bawah", "bg_atas", "bg_bawah", "bg"
  std::string direction;  // "X"/"Y", "vert"/"hor"
  std::string component;  // "wall" for wall bars
  int layer = 1;
  bool is_layer2 = false;
  std::string detail_note;
};

// Bar lines are shared between the lists of one result (a slab's top lines stand in
// `steel` and in `steel_layer1`); a record shared by two lists is one object, and
// every reader that needs all bars takes each pointer once.
using SteelItemPtr = std::shared_ptr<SteelItem>;
using SteelList = std::vector<SteelItemPtr>;

inline SteelItemPtr make_steel_item(SteelItem item) {
  return std::make_shared<SteelItem>(std::move(item));
}

// One stirrup, tie or cross-tie zone as aggregation, summary and reports read it.
struct StirrupEntry {
  std::string type;       // "STIRRUP SUPPORT", "STIRRUP MIDSPAN", "BEGEL ..." ...
  std::string zone;       // "support" or "midspan"
  int dia = 0;            // mm
  int count = 0;          // pieces for all elements of the result
  double space = 0.0;     // m
  double length = 0.0;    // cut length of one piece, m
  double width = 0.0;
  double height = 0.0;
  double cover = 0.0;
  // Column lines only ("" when not given).
  std::string segment;
  std::string from_level;
  std::string to_level;
  std::string axis;       // cross-ties: "x" or "y"
  int count_per_tier = 0; // cross-ties per tier
};

// One zone of a result's stirrups or ties: its diameter, count, spacing, cut length and
// zone name ("support" or "midspan"), and for beams and tie beams the breakdown the
// per-span reports split the zone by (0 and empty where a member has none).
struct StirrupZone {
  int dia = 0;           // mm
  int count = 0;         // pieces for all elements of the result
  double space = 0.0;    // m
  double length = 0.0;   // cut length of one piece, m
  std::string zone;
  // Support zones: the end zones' counts and lengths, each internal support's and all of
  // them, the number of supports.
  int count_left = 0;
  int count_right = 0;
  int count_internal_each = 0;
  int count_internal_total = 0;
  int support_count = 0;
  double zone_left_length = 0.0;
  double zone_right_length = 0.0;
  double zone_internal_length = 0.0;
  // Midspan zones: each span's count (equal spans), the number of spans, the zone length.
  int count_each_span = 0;
  int span_count = 0;
  double zone_length = 0.0;
  // A member detailed span by span: each span's count in span order.
  std::vector<int> span_counts;
};

// The stirrups or ties of a result; a zone is absent when the result has none.
struct StirrupData {
  std::optional<StirrupZone> support;
  std::optional<StirrupZone> midspan;
  int total_count = 0;
  double cover = 0.025;
  double width = 0.0;
  double height = 0.0;
  double nett_weight = 0.0;
  double weight_with_loss = 0.0;  // always equal to nett_weight; loss comes from aggregation
  bool loss_applied = false;
};

// The spiral of a round column.
struct SpiralData {
  int dia = 0;
  int turns = 0;
  double pitch = 0.0;               // m
  double core_diameter = 0.0;
  double perimeter_per_turn = 0.0;
  double total_length = 0.0;        // ONE column, all turns plus hooks
  double hook_length = 0.0;
  double nett_weight = 0.0;         // all columns of the result
  double weight_with_loss = 0.0;    // always equal to nett_weight
  bool loss_applied = false;
};

// One row of the mix design: materials of one m³ and the grade's strength.
struct MixRow {
  double cement = 0.0;  // bags of 50 kg per m³
  double sand = 0.0;    // m³ per m³
  double gravel = 0.0;  // m³ per m³
  double water = 0.0;   // litres per m³
  double fc = 0.0;      // f'c, MPa
};

// Everything computed for one element entry.
struct CalculationResult {
  std::string code;
  std::string mark;
  std::string floor;
  std::string grid;
  int qty = 0;
  std::string type;
  std::string concrete;
  double volume = 0.0;
  SteelList steel;
  SteelList steel_layer1;
  SteelList steel_layer2;
  SteelList heel_steel;
  SteelList heel_layer2;
  std::optional<StirrupData> stirrup;
  std::vector<StirrupEntry> stirrup_segments;
  std::vector<Json> column_transitions;
  std::optional<SpiralData> spiral;
  double formwork = 0.0;
  double formwork_heel = 0.0;
  std::string formwork_type = "plywood";
  std::string heel_formwork_type = "plywood";
  double b0_volume = 0.0;
  double b0_thickness = 0.0;
  MixRow mix;
  std::string unit = "bh";
  bool use_hook = false;
  std::optional<int> hook_type;
  double bar_length_std = 12.0;
  double lap_length = 0.0;
  std::string item_shape;
  std::string custom_profile_name;
  bool has_heel = false;
  double heel_length = 0.0;
  double heel_thickness = 0.0;
  std::string cover_type = "2.5cm";
  double volume_wall = 0.0;
  double volume_heel = 0.0;
  bool on_ground = false;
  std::string stair_model;
  bool has_bordes = false;
  bool has_layer2 = false;
  double volume_flight1 = 0.0;
  double volume_bordes = 0.0;
  double volume_flight2 = 0.0;
  // The step prisms standing on both flights' waist slabs (volume_flight1 and 2 are the
  // waists alone).
  double volume_steps = 0.0;
  // Set by the window after the calculation.
  std::string element_key;
  Json source_data = Json::object();
  std::optional<long long> source_item_id;
  // Set by the live column overlay: the result is a column of the column form's sketch as
  // it stands, not yet INPUT; stored_source_data is the payload of the stored item it
  // stands in for (null when the column is not stored at all).
  bool from_live_draft = false;
  Json stored_source_data = nullptr;
};

// The bar records of one result already walked; kept from result to result by a caller
// that walks many, so that nothing is allocated per result: a short list is searched, a
// long one hashed.
class TakenBars {
 public:
  void clear() {
    few_.clear();
    many_.clear();
  }
  // Whether the record is new (and now taken).
  bool take(const SteelItem* bar) {
    if (!many_.empty()) return many_.insert(bar).second;
    if (std::find(few_.begin(), few_.end(), bar) != few_.end()) return false;
    few_.push_back(bar);
    if (few_.size() > kFew) many_.insert(few_.begin(), few_.end());
    return true;
  }

 private:
  static constexpr std::size_t kFew = 64;
  std::vector<const SteelItem*> few_;
  std::unordered_set<const SteelItem*> many_;
};

// visit(bar) for each record of `lists` in their order, once each (a record shared by two
// lists is one object), skipping null ones; `taken` is cleared first.
template <class Visit>
void for_each_bar_once(std::initializer_list<const SteelList*> lists, TakenBars& taken, Visit&& visit) {
  taken.clear();
  for (const SteelList* list : lists) {
    for (const SteelItemPtr& bar : *list) {
      if (bar && taken.take(bar.get())) visit(bar);
    }
  }
}

// Every bar line of a result once, walking steel, steel_layer1, steel_layer2,
// heel_steel and heel_layer2 and skipping records already taken.
SteelList unique_steel_items(const CalculationResult& result);

// The stirrup lines of a result: segment(entry) for each of its stirrup segments when it
// has any, else zone(zone key, zone) for each present zone of its stirrup data
// ("support", then "midspan").
template <class Segment, class Zone>
void for_each_stirrup_line(const CalculationResult& result, Segment&& segment, Zone&& zone) {
  if (!result.stirrup_segments.empty()) {
    for (const StirrupEntry& entry : result.stirrup_segments) segment(entry);
    return;
  }
  if (!result.stirrup) return;
  if (result.stirrup->support) zone("support", *result.stirrup->support);
  if (result.stirrup->midspan) zone("midspan", *result.stirrup->midspan);
}

// The stirrup entries of a result (its lines as for_each_stirrup_line walks them): a zone's
// entry has the stirrup's width, height and cover and is typed by zone_type(zone key).
std::vector<StirrupEntry> stirrup_entries(const CalculationResult& result,
                                          const std::function<std::string(const char* zone)>& zone_type);

// Totals of one bar diameter in a project.
struct SteelDiaTotals {
  int dia = 0;
  long long total_qty = 0;
  double total_length = 0.0;
  double total_length_with_loss = 0.0;
  double total_weight = 0.0;
  double total_weight_with_loss = 0.0;
  long long bars_std = 0;  // stock bars of STANDARD_BAR_LENGTH
};

struct FormworkByType {
  double plywood_nett = 0.0;
  double plywood_with_loss = 0.0;
  double batako_nett = 0.0;
  double batako_with_loss = 0.0;
};

// Pieces needed and pieces to buy after reuse.
struct MaterialCount {
  long long total = 0;
  long long to_buy = 0;
};

struct BatakoTotals {
  long long pieces = 0;
  double mortar = 0.0;  // m³
};

// What calculate_formwork_materials gives.
struct FormworkMaterials {
  MaterialCount plywood;
  MaterialCount wood;
};

// The project totals.
struct AggregatedTotals {
  int item_count = 0;
  double volume_nett = 0.0;
  double volume_with_loss = 0.0;
  double b0_nett = 0.0;
  double b0_with_loss = 0.0;
  double formwork_nett = 0.0;
  double formwork_with_loss = 0.0;
  FormworkByType formwork_by_type;
  std::map<int, SteelDiaTotals> steel_by_dia;  // ascending diameter
  bool has_loss_stirrup = false;
  double std_bar_length = 12.0;
  LossFactors loss;
  ReuseFactors reuse;
  MaterialCount plywood;
  MaterialCount wood;
  BatakoTotals batako;
};

}  // namespace kalvoro::engine
