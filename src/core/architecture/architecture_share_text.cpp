/*
 * Composes a plain text message from the project data, the summary totals and one line per item,
 * using the asterisks and underscores that WhatsApp shows as bold and italics. The lines are
 * gathered in reading order and joined at the end. Counts per title are made here, while
 * quantities, units and areas per title come from summarize_architecture_items.
 */
#include "core/architecture/architecture_share_text.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "core/architecture/calc_bank_rows.h"
#include "core/common/errors.h"
#include "core/common/text.h"

namespace kalvoro::architecture {

namespace {

// A blank title falls back to the element type. The counts below use this same name as their key.
std::string title_of(const ArchitectureItemResult& item) {
  return _safe_text(item.title, _safe_text(item.element_type));
}

std::string item_line(const ArchitectureItemResult& item) {
  const std::string unit = trim(item.unit);
  std::string quantity = _fmt(item.primary_qty, 2);
  if (!unit.empty()) quantity += " " + unit;
  std::vector<std::string> parts = {title_of(item), _safe_text(item.mark), _safe_text(item.floor), quantity};
  // The net area is added only when it says something new: a unit of "M2" counts as m2 and gets no
  // such part, while an item measured in m3 with a net area above 0 does.
  if (item.area_net > 0.0 && _lower_text(unit) != "m2") parts.push_back("Nett " + _fmt(item.area_net, 2) + " m2");
  return "- " + join(parts, " | ");
}

}  // namespace

std::string build_architecture_whatsapp_message(const Json& project,
                                                const std::vector<ArchitectureItemResult>& items) {
  if (items.empty()) throw InvalidInputError("Belum ada item architecture untuk diringkas ke WhatsApp.");
  const ArchitectureSummary summary = summarize_architecture_items(items);

  std::map<std::string, long long> counts;
  // A new title starts at 0 in the map, so the first item brings it to 1.
  for (const ArchitectureItemResult& item : items) ++counts[title_of(item)];

  std::vector<std::string> lines = {
      "*DRAVIK ESTIMATOR*",
      "Ringkasan Output Architecture",
      "",
      "*DATA PROYEK*",
      "- Nama: " + _safe_text(_payload_value(project, "name")),
      "- Lokasi: " + _safe_text(_payload_value(project, "location")),
      "- Tanggal: " + _safe_text(_payload_value(project, "date")),
      "",
      "*RINGKASAN*",
      "- Total item: " + std::to_string(summary.item_count),
      "- Total opening area: " + _fmt(summary.total_opening_area, 2) + " m2",
      "- " + _MASONRY_WALL_DISPLAY_LABEL + " nett: " + _fmt(summary.masonry_area_net, 2) + " m2",
      "- Masonry volume: " + _fmt(summary.masonry_volume, 3) + " m3",
      "",
      "*TOTAL PER ELEMEN*",
  };

  std::vector<std::string> titles;
  for (const auto& [title, total] : summary.totals_by_type) titles.push_back(title);
  std::sort(titles.begin(), titles.end());  // UTF-8 byte order is code point order
  for (const std::string& title : titles) {
    // Looked up through _safe_text because title_of built the keys that way; a title without a
    // match prints 0 items.
    auto count = counts.find(_safe_text(title));
    std::string line = "- " + title + ": " + std::to_string(count == counts.end() ? 0 : count->second) + " item | " +
                       _fmt(summary.totals_by_type.at(title), 3);
    auto unit = summary.units_by_type.find(title);
    // A missing or blank unit adds nothing, and the line then ends with the number.
    if (unit != summary.units_by_type.end() && !trim(unit->second).empty()) line += " " + trim(unit->second);
    lines.push_back(std::move(line));
  }

  lines.push_back("");
  lines.push_back("*DETAIL ITEM*");
  // Sorting pointers leaves the caller's list in its own order and copies no items.
  std::vector<const ArchitectureItemResult*> ordered;
  for (const ArchitectureItemResult& item : items) ordered.push_back(&item);
  // Title, then floor, then mark, all compared as text, so floor "10" comes before "2". The title
  // is the stored one without the fallback of title_of, so untitled items come first.
  auto sort_key = [](const ArchitectureItemResult* item) {
    return std::make_tuple(trim(item->title), trim(item->floor), trim(item->mark));
  };
  // Stable, so items equal in all three keep the order they were given in.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [&](const auto* a, const auto* b) { return sort_key(a) < sort_key(b); });
  for (const ArchitectureItemResult* item : ordered) lines.push_back(item_line(*item));

  lines.push_back("");
  lines.push_back("_Catatan: output architecture mengikuti item yang sudah tersimpan di project._");
  return join(lines, "\n");
}

}  // namespace kalvoro::architecture
