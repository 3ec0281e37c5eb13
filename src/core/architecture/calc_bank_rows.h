#pragma once
// The calculation bank: the computed quantities of a project as display texts, one table
// per element type, with the masonry totals above the masonry table. Also the small text
// helpers that every architecture output shares.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/architecture/architecture_values.h"
#include "core/architecture/item_results.h"
#include "core/common/json.h"

namespace kalvoro::architecture {

// The masonry label of summary and procurement rows and of the share text.
inline const std::string _MASONRY_WALL_DISPLAY_LABEL = "Masonry Wall & Wall Finish";

struct CalcBankSpec {
  std::string key;    // the element type key of the tab
  std::string title;  // the tab's title
  std::vector<std::string> headers;
};

// The bank's tabs in display order.
inline const std::array<CalcBankSpec, 4> ARCHITECTURE_CALC_BANK_SPECS = {{
    {"masonry_wall",
     "Masonry Wall & Wall Finish",
     {"MARK/GROUP", "FLOOR", "NETT AREA (m2)", "SKIRTING (m)", "ADHESIVE (sak)", "PASIR (m3)", "SEMEN (sak)",
      "MASONRY (pcs)", "BATU SPLIT (m3)"}},
    {"ceiling",
     "Ceiling",
     {"MARK/GROUP", "FLOOR", "NETT AREA (m2)", "BOARD (lbr)", "MAIN (btg)", "SECONDARY (btg)", "HANGER (set)"}},
    {"paint",
     "Paint",
     {"MARK/GROUP", "FLOOR", "HOST", "GROSS AREA (m2)", "NETT AREA (m2)", "COATS", "PAINT (L)"}},
    {"opening",
     "Opening",
     {"MARK/GROUP", "FLOOR", "HOST", "WIDTH (m)", "HEIGHT (m)", "QTY", "AREA (m2)"}},
}};

// One row of a tab: a text per header, already formatted.
using CalcBankRow = std::vector<std::string>;

// The value read as a real in fixed notation with `decimals` decimals (a negative count
// counts as 0), rounded half to even on the exact value; a value that reads as no number
// gives _safe_text of it ("-" for nothing or an empty text, a word as itself).
std::string _fmt(const Json& value, int decimals = 2);

// The segment rows of a sketched masonry wall, each a copy with segment_mark, floor and
// type_name filled from the item where the row lacks the key (a present key, even an empty
// one, stays). Rows that are not maps are skipped; no rows gives an empty list.
std::vector<Json> _computed_masonry_segment_rows(const ArchitectureItemResult& item);

// A quantity of a masonry wall: its key in a segment row and in the wall's own data.
struct MasonryQuantityKey {
  std::string_view segment;
  std::string_view item;
};
// Calls visit with every segment row of a sketched wall as stored (without the keys that
// _computed_masonry_segment_rows fills in; the readers fall back to the wall's), or once
// with the wall's own data, and which of the two key families to read it with.
void _visit_masonry_sources(const ArchitectureItemResult& wall,
                            const std::function<void(const Json& source, bool is_segment_row)>& visit);
// The quantity from a source of _visit_masonry_sources; missing or empty counts 0.
double _masonry_quantity(const Json& source, bool is_segment_row, const MasonryQuantityKey& key);

// The rows of the tab `key` over the items of exactly that element type, in item order; a
// sketched wall gives one row per segment row in its place. Any other key gives no rows.
std::vector<CalcBankRow> build_architecture_calc_bank_rows(std::string_view key,
                                                           const std::vector<ArchitectureItemResult>& items);

// For "masonry_wall": "primary" and "secondary", the project's masonry totals (summed
// unrounded, the block count rounded last), also when there is no wall; any other key
// gives an empty map.
std::map<std::string, std::string> build_architecture_calc_bank_summary(
    std::string_view key, const std::vector<ArchitectureItemResult>& items);

}  // namespace kalvoro::architecture
