#pragma once
// The structure summary: the project's current results as one section per structural
// element type, one row per element (one per span of a sketched beam or tie beam) with
// its concrete, formwork and rebar quantities without and with loss, its key dimensions,
// and a status from two checks: completeness (the element's own input has its sizes,
// bars and spacings) and connections (the host marks that beams, slabs and walls name
// exist and lie on the same floor).
//
// Pure computation over the results and their source_data payloads; it never fails on
// missing or malformed values: every read falls back to its default, which the checks
// then report ("<= 0", "belum diisi", "kosong").
#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "core/engine/element_registry.h"
#include "core/engine/records.h"

namespace kalvoro::engine {

inline constexpr std::string_view STATUS_OK = "OK";
inline constexpr std::string_view STATUS_CHECK = "PERLU CEK";         // something to check
inline constexpr std::string_view STATUS_INCOMPLETE = "BELUM LENGKAP"; // input incomplete

// One summarised element.
struct StructureSummaryRow {
  std::string element_key;
  std::string title;
  std::string mark;   // the result's mark, else its code, else "-"
  std::string floor;  // "-" when empty
  std::string grid;   // "-" when empty
  long long qty = 0;
  double concrete_nett_m3 = 0.0;
  double concrete_with_loss_m3 = 0.0;
  double formwork_nett_m2 = 0.0;
  double formwork_with_loss_m2 = 0.0;
  double rebar_nett_kg = 0.0;
  double rebar_with_loss_kg = 0.0;
  std::string status = std::string(STATUS_OK);
  std::string warning;              // messages joined by "; "
  Json details = Json::object();    // key dimensions, by section
  Json source_data = Json::object();
  // The stored item; the span rows of a sketched beam carry the id of the whole item.
  std::optional<long long> source_item_id;
};

// One element type.
struct StructureSummarySection {
  std::string key;
  std::string title;
  std::vector<StructureSummaryRow> rows;
  long long total_items = 0;
  double total_concrete_nett_m3 = 0.0;
  double total_concrete_with_loss_m3 = 0.0;
  double total_formwork_nett_m2 = 0.0;
  double total_formwork_with_loss_m2 = 0.0;
  double total_rebar_nett_kg = 0.0;
  double total_rebar_with_loss_kg = 0.0;
};

namespace structure_summary {
constexpr std::size_t structure_type_count() {
  std::size_t count = 0;
  for (const ElementType& type : ELEMENT_TYPES) count += type.scope == ElementScope::structure ? 1 : 0;
  return count;
}
}  // namespace structure_summary

// The structural element types, in the registry's order.
inline constexpr std::array<std::string_view, structure_summary::structure_type_count()> STRUCTURE_SUMMARY_ORDER =
    [] {
      std::array<std::string_view, structure_summary::structure_type_count()> keys{};
      std::size_t next = 0;
      for (const ElementType& type : ELEMENT_TYPES) {
        if (type.scope == ElementScope::structure) keys[next++] = type.key;
      }
      return keys;
    }();

// Section key to title, in STRUCTURE_SUMMARY_ORDER.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, STRUCTURE_SUMMARY_ORDER.size()>
    STRUCTURE_SUMMARY_TITLES = [] {
      std::array<std::pair<std::string_view, std::string_view>, STRUCTURE_SUMMARY_ORDER.size()> titles{};
      for (std::size_t i = 0; i < titles.size(); ++i) {
        titles[i] = {STRUCTURE_SUMMARY_ORDER[i], find_element_type(STRUCTURE_SUMMARY_ORDER[i])->summary_title};
      }
      return titles;
    }();

// The title of a section key; "" for a key that is not a section.
std::string_view structure_summary_title(std::string_view key);

// All structural sections, in STRUCTURE_SUMMARY_ORDER, empty ones included.
struct StructureSummarySections {
  std::vector<StructureSummarySection> sections;

  // Throws NotFoundError for a key that is not a section.
  const StructureSummarySection& at(std::string_view key) const;
  StructureSummarySection* find(std::string_view key);
  const StructureSummarySection* find(std::string_view key) const;
  auto begin() const { return sections.begin(); }
  auto end() const { return sections.end(); }
  size_t size() const { return sections.size(); }
};

// A status with its warning text.
struct WarningState {
  std::string status = std::string(STATUS_OK);
  std::string warning;
};

// Per element type key: lower-cased trimmed mark -> the mark as written and the floor.
struct StructureMarkEntry {
  std::string mark;
  std::string floor;  // "-" when empty
};
using StructureMarkIndex = std::map<std::string, std::map<std::string, StructureMarkEntry>>;

// The summary of the project's results. Absent factors take their defaults.
StructureSummarySections build_structure_summary_sections(
    const std::vector<CalculationResult>& items,
    const std::optional<LossFactors>& loss = std::nullopt,
    const std::optional<ReuseFactors>& reuse = std::nullopt);

// ---- the steps, also usable alone -------------------------------------------------

// Sketched beams and tie beams of more than one span split into their span results.
std::vector<CalculationResult> _summary_structure_items(const std::vector<CalculationResult>& items);
// The result's element_key, else a key read from its type text.
std::string _normalize_structure_element_key(const CalculationResult& item);
// Key dimensions of the element.
Json _detail_summary_for_structure_item(const CalculationResult& item);
// The completeness check.
WarningState _structure_warning_for_item(const CalculationResult& item);
// Marks of the unsplit results by element type; of two equal marks the later wins.
StructureMarkIndex _build_structure_mark_index(const std::vector<CalculationResult>& items);
// The connection check (all its messages are cautions).
WarningState _structure_connection_warning_for_item(const CalculationResult& item,
                                                    const StructureMarkIndex& mark_index);
// The worst status (unknown statuses rank as "OK"), the warnings joined by "; ".
WarningState _merge_warning_states(const std::vector<WarningState>& states);
// "K1; K2\nK3,," gives K1, K2, K3: semicolons and line breaks count as commas.
std::vector<std::string> _parse_host_mark_list(const Json& value);

// The summary's own converters.
namespace structure_summary {
// Absent, null or "" gives the default; otherwise the value as a real, the default when
// it does not convert.
double _to_float(const Json* value, double fallback = 0.0);
// The same for whole numbers: a real is cut toward zero, a text must spell a whole number
// ("150" reads 150, "150.0" gives the default).
long long _to_int(const Json* value, long long fallback = 0);
// The value as trimmed text (absent counts as empty) is empty or "-".
bool _is_blank_text(const Json* value);
}  // namespace structure_summary

}  // namespace kalvoro::engine
