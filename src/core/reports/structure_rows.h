#pragma once
// The rows of the structural reports, shared by the workbook and the PDF report: the
// concrete rows with their mix-design materials, the bar bending schedule with its cut
// expressions, leftovers and the reuse of offcuts between bar lines, and the formwork
// rows. The concrete, schedule and formwork rows are built from the expanded results
// (export_utils::_expand_items_for_export: one result per span of a sketched beam or tie
// beam). The share text uses the bar-line gathering and the stirrup size text.
//
// Lengths in results are metres; the schedule shows whole millimetres, rounded half to
// even; the stock bar is 12000 mm. Row values keep whole numbers, reals and texts apart,
// as the workbook's number formats and the PDF's cell texts tell them apart.
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/engine/records.h"

namespace kalvoro::reports {

using engine::CalculationResult;
using engine::StirrupEntry;

// A row field: nothing, a whole number, a real (already rounded) or a text.
using RowValue = std::variant<std::monostate, long long, double, std::string>;
using ReportRow = std::vector<RowValue>;

inline constexpr long long kStockBarMm = 12000;

// Unrounded sums of the concrete rows' cement (bags), sand and gravel (m3), the
// materials of the B0 volumes shown in the rows included.
struct MaterialTotals {
  double cement = 0.0;
  double sand = 0.0;
  double split = 0.0;
};

struct ConcreteRows {
  std::vector<ReportRow> rows;  // NO, ELEMENT, AS/GRID, MUTU, VOLUME NETT, VOLUME + LOSS,
                                // SEMEN, PASIR, BATU SPLIT, B0 ("" when 0)
  ReportRow total;              // "TOTAL", "", "", "-", the sums
  MaterialTotals materials;
};

// Every bar line of a result once: steel, steel_layer1, steel_layer2, heel_steel,
// heel_layer2, a line shared by several lists taken at its first place.
engine::SteelList _collect_steel_items(const CalculationResult& item);

// "400 x 600", "VAR", "2000 x 1500 x 400", "Ø300", or "-" (custom column profiles add
// " | CUSTOM: NAME").
std::string _dimension_text(const CalculationResult& item);
// The longest net bar run (or the spiral length) in whole mm, "-" when not above 0.
std::string _span_mm_text(const CalculationResult& item);

// "7350", "12000 + 3000", "2x12000 + 3500" for a cut length (m) in n stock pieces.
std::string _cut_expr(double length_m, long long pieces);
// "{qty} x {offcut mm}" per bar, or "-" when nothing is left over.
std::string _main_leftover(double length_m, long long pieces, long long qty);
// Stock bars for `count` stirrups of `cut_mm`, and the leftover text "{bars} x {mm}".
std::pair<long long, std::string> _stirrup_usage(long long cut_mm, long long count);
// Inner size "{w} x {h}" of one stirrup entry, or of the result's stirrup data when no
// entry is given; "-" without either or when a side is not above 0.
std::string _stirrup_size(const CalculationResult& item, const StirrupEntry* entry = nullptr);

// The mix of a grade, else of "K225", else all zero.
engine::MixRow mix_or_fallback(const std::string& grade);
// The mix of a concrete working floor (B0): "K175", else "K225".
engine::MixRow b0_mix();

// Whether the result's B0 volume is shown in the concrete rows: tie beams, retaining
// walls and slabs on ground.
bool _is_screed_b0_item(const CalculationResult& item);

ConcreteRows _build_concrete_rows(const std::vector<CalculationResult>& expanded, const engine::LossFactors& loss);

// The bar bending schedule, 14 fields per row: NO, ELEMENT, AS/GRID, DIMENSI (mm),
// L BENTANG (mm) (on each result's first row only, "" below), SUB-ELEMENT, DIAMETER,
// WEIGHT (Kg), BATANG (PCS), CUTTING (mm), SIZE STIRRUP (mm), JUMLAH STIRRUP (Pcs),
// SISA POTONGAN, TERPAKE.
std::vector<ReportRow> _build_steel_rows(const std::vector<CalculationResult>& expanded);

// NO, ELEMENT, TYPE, FORMWORK NETT (m2), FORMWORK + LOSS (m2), JENIS FORMWORK.
std::vector<ReportRow> _build_formwork_rows(const std::vector<CalculationResult>& expanded,
                                            const engine::LossFactors& loss);

// The schedule with its offcut bookkeeping, before the TERPAKE texts are final; exposed
// so the reuse rules can be checked row by row.
struct ScheduleRow {
  ReportRow fields;
  std::string element;
  int dia = 0;
  long long demand_cut_mm = 0;     // length of one piece an offcut could supply
  long long demand_remaining = 0;  // pieces still wanting such a supply
  long long offcut_len_mm = 0;     // length of one offcut this row leaves
  long long offcut_remaining = 0;  // offcuts not yet given away
  std::set<std::string> consumers;
};
std::vector<ScheduleRow> _build_schedule_rows(const std::vector<CalculationResult>& expanded);

// Offcut reuse over schedule rows in order: each offcut serves one piece of the same
// diameter that fits in it (not of its own row), preferring the producer's own element,
// then the longest piece, then element order, then row order. Lowers demand_remaining and
// offcut_remaining and fills consumers; leaves the fields alone.
void _assign_offcuts(std::vector<ScheduleRow>& rows);

}  // namespace kalvoro::reports
