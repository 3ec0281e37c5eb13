/*
 * Turns computed results into one chat message in two passes: the first adds each item to a
 * ShareTotals, the second prints lines from it and from engine::aggregate_project_data. Each
 * result is paired by index with its stored payload, which helps decide whether its working floor
 * is screed or plastic sheeting and how thick it is. Cement, sand, split and main steel carry the
 * loss percentages, while the screed volume and plastic area are summed without them. Ordered maps
 * keep the steel lines sorted by diameter whatever the order of the items.
 */
#include "core/reports/share_text.h"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/engine/aggregation.h"
#include "core/engine/beam_payload.h"
#include "core/engine/constants.h"
#include "core/engine/export_items.h"
#include "core/engine/footing_payload.h"
#include "core/engine/retaining_wall_payload.h"
#include "core/engine/slab_payload.h"
#include "core/reports/structure_rows.h"

namespace kalvoro::reports {

namespace {

using engine::CalculationResult;
using export_utils::_fmt;
using export_utils::_safe_float;
using export_utils::_safe_text;

// The payload keys of the working floor, each list in the order its kind is looked for.
constexpr std::string_view B0_TYPE_KEYS[] = {
    engine::tie_beam_keys::b0_type.key, engine::retaining_wall_keys::b0_type.key, engine::footing_keys::b0_type.key};
constexpr std::string_view ON_GROUND_KEYS[] = {engine::slab_keys::on_ground.key, engine::beam_keys::on_ground.key};
constexpr std::string_view B0_THICKNESS_KEYS[] = {engine::retaining_wall_keys::heel_b0_thick.key,
                                                  engine::retaining_wall_keys::b0_thick.key,
                                                  engine::tie_beam_keys::b0_thick.key,
                                                  engine::footing_keys::b0_thick.key,
                                                  engine::slab_keys::b0_thick.key,
                                                  engine::beam_keys::b0_thick.key};

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Returns a reference, either into raw_items, which must outlive it, or to a static empty object.
// With an empty payload the floor kind can still follow from the item's type.
const Json& payload_of(const Json& raw_items, size_t index) {
  static const Json empty = Json::object();
  if (!raw_items.is_array() || index >= raw_items.size()) return empty;
  const Json& row = raw_items[index];
  if (!row.is_object()) return empty;
  const Json* data = find_key(row, "data");
  return data != nullptr && data->is_object() ? *data : empty;
}

struct MainSteel {
  double length_with_loss = 0.0;
  double weight_with_loss = 0.0;
};

struct SpiralCount {
  long long units = 0;
  long long turns = 0;
};

// What the share text sums besides the project totals.
struct ShareTotals {
  double cement = 0.0;
  double sand = 0.0;
  double split = 0.0;
  double screed_volume = 0.0;
  double plastic_area = 0.0;
  std::map<int, MainSteel> main_steel;
  std::map<std::pair<int, std::string>, long long> stirrups;
  std::map<int, SpiralCount> spirals;
};

void add_materials(ShareTotals& totals, double volume, const engine::MixRow& mix) {
  totals.cement += volume * mix.cement;
  totals.sand += volume * mix.sand;
  totals.split += volume * mix.gravel;
}

// Adds one item to the totals. fc and fs are multipliers, not percentages: 10 m3 of concrete at 5
// % loss enters the materials as 10.5.
void add_result(ShareTotals& totals, const CalculationResult& item, const Json& payload, double fc, double fs) {
  add_materials(totals, item.volume * fc, mix_or_fallback(_safe_text(item.concrete, "K225")));

  double b0 = item.b0_volume;
  if (b0 > 0.0) {
    // Any mode but "plastik_cor", an empty one included, takes the screed branch.
    if (_resolve_item_b0_mode(item, payload) == "plastik_cor") {
      // Plastic sheeting is counted by area; without a thickness it counts nowhere.
      double thickness = _resolve_item_b0_thickness(item, payload);
      // A volume of 0.5 m3 at a thickness of 0.05 m gives 10 m2.
      if (thickness > 0.0) totals.plastic_area += b0 / thickness;
    } else {
      // The volume stays net while its materials include the loss: 2 m3 at 5 % adds 2 here and
      // materials for 2.1 below.
      totals.screed_volume += b0;
      add_materials(totals, b0 * fc, b0_mix());
    }
  }

  for (const auto& line : _collect_steel_items(item)) {
    if (line->dia <= 0) continue;
    // Ten bars of 4 m at 5 % loss give 42 m. The weight is taken from this length, so the loss
    // must not be applied to it again.
    double length = line->qty * line->len * fs;
    auto& steel = totals.main_steel[line->dia];
    steel.length_with_loss += length;
    steel.weight_with_loss += length * engine::steel_weight(line->dia);
  }

  for (const auto& entry : export_utils::_iter_stirrup_segments(item)) {
    // Pieces are counted without loss. A new pair of diameter and size starts at zero in the map;
    // entries without a diameter are dropped at printing.
    totals.stirrups[{entry.dia, _stirrup_size(item, &entry)}] += entry.count;
  }

  if (item.spiral && item.spiral->dia > 0) {
    // A quantity below one counts as one unit. Three units of 20 turns give 60 turns, and the cast
    // below widens the product beyond int.
    long long units = std::max(1, item.qty);
    auto& spiral = totals.spirals[item.spiral->dia];
    spiral.units += units;
    spiral.turns += static_cast<long long>(item.spiral->turns) * units;
  }
}

}  // namespace

std::string _normalize_lantai_kerja_type(const Json& value) {
  std::string kind = ascii_lower(trim(to_text(value, "")));
  if (kind == "screed_b0" || kind == "screed") return "screed_b0";
  if (kind == "plastik_cor" || kind == "plastic_cor" || kind == "plastik") return "plastik_cor";
  // Unknown text is kept, and when not empty it still ends the search in _resolve_item_b0_mode.
  return kind;
}

// Goes from explicit to indirect evidence: a kind written in the payload, an on-ground flag, then
// the item's type, which counts only with B0 volume. A payload that names plastic therefore wins
// over an on-ground flag.
std::string _resolve_item_b0_mode(const CalculationResult& item, const Json& payload) {
  for (const std::string_view key : B0_TYPE_KEYS) {
    const Json* value = find_key(payload, key);
    if (value == nullptr) continue;
    std::string kind = _normalize_lantai_kerja_type(*value);
    if (!kind.empty()) return kind;
  }
  for (const std::string_view key : ON_GROUND_KEYS) {
    if (value_bool(payload, key, false)) return "screed_b0";
  }
  if (item.b0_volume > 0.0) {
    std::string type = ascii_lower(item.type);
    for (const char* family : {"slab", "beam", "retaining wall", "footing", "tie beam"}) {
      // The match is by substring, so "beam" alone also covers "tie beam", and a type may carry
      // other words around the family name.
      if (contains(type, family)) return "screed_b0";
    }
  }
  return "";
}

double _resolve_item_b0_thickness(const CalculationResult& /*item*/, const Json& payload) {
  for (const std::string_view key : B0_THICKNESS_KEYS) {
    const Json* value = find_key(payload, key);
    if (value == nullptr) continue;
    double thickness = _safe_float(value, 0.0);
    // add_result divides by this value, so zero, negative, NaN and infinite readings are passed
    // over and the next key is tried.
    if (std::isfinite(thickness) && thickness > 0.0) return thickness;
  }
  return 0.0;
}

std::string build_project_whatsapp_message(const Json& project, const std::vector<CalculationResult>& items,
                                           const engine::LossFactors& loss, const engine::ReuseFactors& reuse,
                                           const Json& raw_items) {
  if (items.empty()) throw InvalidInputError("Belum ada item untuk diringkas ke WhatsApp.");
  const Json project_map = project.is_object() ? project : Json::object();

  auto totals = engine::aggregate_project_data(items, loss, reuse);
  double fc = 1.0 + loss.concrete / 100.0;
  double fs = 1.0 + loss.steel / 100.0;

  ShareTotals share;
  // Matching is by position alone; a row out of order would lend its floor kind and thickness to
  // another item.
  for (size_t i = 0; i < items.size(); ++i) add_result(share, items[i], payload_of(raw_items, i), fc, fs);

  std::vector<std::string> lines;
  lines.emplace_back("*DRAVIK ESTIMATOR*");
  lines.emplace_back("Ringkasan Output Proyek");
  lines.emplace_back("");
  lines.emplace_back("*DATA PROYEK*");
  lines.push_back("- Nama: " + _safe_text(find_key(project_map, "name")));
  lines.push_back("- Lokasi: " + _safe_text(find_key(project_map, "location")));
  lines.push_back("- Tanggal: " + _safe_text(find_key(project_map, "date")));
  lines.emplace_back("");

  lines.emplace_back("*1. BETON*");
  lines.push_back("- Volume beton: " + _fmt(totals.volume_nett, 3) + " m3");
  lines.push_back("- Pasir: " + _fmt(share.sand, 3) + " m3");
  lines.push_back("- Semen: " + _fmt(share.cement, 2) + " zak");
  lines.push_back("- Batu split: " + _fmt(share.split, 3) + " m3");
  lines.push_back(share.screed_volume > 0.0 ? "- Volume B0: " + _fmt(share.screed_volume, 3) + " m3"
                                            : std::string("- Volume B0: -"));
  if (share.plastic_area > 0.0) lines.push_back("- Luas plastik cor: " + _fmt(share.plastic_area, 2) + " m2");
  lines.emplace_back("");

  double steel_total = 0.0;
  // This total comes from the aggregation and is computed apart from share.main_steel, which feeds
  // the lines per diameter below.
  for (const auto& [dia, entry] : totals.steel_by_dia) steel_total += entry.total_weight_with_loss;
  lines.emplace_back("*2. BESI BETON*");
  lines.push_back("- Total besi: " + _fmt(steel_total, 2) + " kg");
  lines.emplace_back("- Besi utama per diameter:");
  for (const auto& [dia, steel] : share.main_steel) {
    // Bars are rounded up once per diameter over the whole project: with 12 m bars, 42 m makes 3.5
    // and shows 4. Rounding per item would count each item's remainder as a full bar.
    auto bars = checked_count(std::ceil(steel.length_with_loss / engine::STANDARD_BAR_LENGTH));
    lines.push_back("  - D" + std::to_string(dia) + ": " + _fmt(steel.weight_with_loss, 2) + " kg | " +
                    std::to_string(bars) + " btg");
  }
  if (share.main_steel.empty()) lines.emplace_back("  - -");
  lines.emplace_back("- Stirrup per ukuran/dia:");
  bool any_stirrup = false;
  for (const auto& [key, count] : share.stirrups) {
    const auto& [dia, size] = key;
    if (dia <= 0) continue;
    // Set only when a line is printed: the map may hold nothing but entries without a diameter,
    // and the placeholder must then still appear.
    any_stirrup = true;
    std::string size_text = size.empty() || size == "-" ? "tanpa size" : size;
    lines.push_back("  - D" + std::to_string(dia) + " | " + size_text + ": " + std::to_string(count) + " bh");
  }
  if (!any_stirrup) lines.emplace_back("  - -");
  // Without spirals the heading is left out as well, unlike the two lists above, which show a
  // dash.
  if (!share.spirals.empty()) {
    lines.emplace_back("- Spiral/helix:");
    for (const auto& [dia, spiral] : share.spirals) {
      lines.push_back("  - D" + std::to_string(dia) + ": " + std::to_string(spiral.units) + " unit | " +
                      std::to_string(spiral.turns) + " turns");
    }
  }
  lines.emplace_back("");

  lines.emplace_back("*3. FORMWORK*");
  lines.push_back("- Luas formwork: " + _fmt(totals.formwork_with_loss, 2) + " m2");
  lines.push_back("- Jumlah plywood: " + std::to_string(totals.plywood.to_buy) + " lbr");
  lines.push_back("- Luas batako: " + _fmt(totals.formwork_by_type.batako_with_loss, 2) + " m2");
  lines.push_back("- Jumlah batako: " + std::to_string(totals.batako.pieces) + " pcs");
  lines.emplace_back("");
  lines.emplace_back("_Catatan: material mengikuti setting loss aktif project._");
  return join(lines, "\n");
}

}  // namespace kalvoro::reports
