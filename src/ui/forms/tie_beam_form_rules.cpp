/*
 * Turns plain field values and the kept sketch payload into the stored payload, the first failed
 * check, and the texts of the summary label and the output strip. The functions keep no state and
 * touch no widgets. Both ways to a payload, from TieBeamFields or from one the form has collected,
 * end in finished_payload, so the constants and sketch keys are added in one place. For the strip,
 * strip_quantities calculates the figures first and strip_texts then formats them beside the
 * sketch's own summary.
 */
#include "ui/forms/tie_beam_form_rules.h"

#include <QStringList>

#include <cmath>

#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/engine/beam_payload.h"
#include "core/engine/calculator.h"
#include "core/geometry/beam_sketch_keys.h"
#include "ui/forms/beam_sketch_link.h"
#include "ui/forms/form_values.h"

namespace kalvoro::ui::tie_beam_form {

namespace {

namespace link = sketch_link;
namespace summary_keys = beam_sketch::beam_summary_keys;
const link::SketchLinkNames& kNames = link::TIE_BEAM_LINK_NAMES;

long long summary_count(const Json& summary, std::string_view key) {
  return static_cast<long long>(std::trunc(link::summary_number(summary, key)));
}

}  // namespace

// ---- From the fields ------------------------------------------------------------------------------

Json payload(const TieBeamFields& fields, const Json& kept) {
  engine::TieBeamPayload data;
  data.mark.set(fields.mark);
  data.floor.set(fields.floor);
  data.grid.set(fields.grid);
  data.qty.set(fields.qty);
  // The payload carries metres where the fields hold millimetres: 3000 becomes 3.0, and a B0 of 50
  // becomes 0.05. Counts and the bar values are passed on unchanged.
  data.length.set(fields.length_mm / 1000.0);
  data.width.set(fields.width_mm / 1000.0);
  data.height.set(fields.height_mm / 1000.0);
  data.support_count.set(fields.support_count);
  data.concrete.set(fields.concrete);
  data.bar_length.set(fields.bar_length_mm / 1000.0);
  data.hook_type.set(fields.hook_type);
  data.form_type.set(fields.form_type);
  data.b0_thick.set(fields.b0_thick_mm / 1000.0);
  data.b0_type.set(fields.b0_type);
  const auto bars = data.bars.values();
  // The values are pointers into data, so setting them fills the payload itself. Both lists must
  // share one order, and the payload's may not be longer than the twelve field values.
  for (size_t index = 0; index < bars.size(); ++index) bars[index]->set(fields.bars[index]);
  data.start_host_mark.set(fields.start_host);
  data.end_host_mark.set(fields.end_host);
  data.internal_host_marks.set(fields.internal_hosts);
  return finished_payload(std::move(data), kept);
}

Json finished_payload(engine::TieBeamPayload data, const Json& kept) {
  // The constants every stored tie beam carries, then the sketch keys, which close it.
  data.input_mode.set("sketch");
  data.hook_overlap.set(true);
  Json out = data.to_json();
  // The active mark is worked out from the sketch and the mark field by the same call summary_text
  // uses, so the label and the stored keys refer to the same mark. Appending after to_json is what
  // puts the sketch keys last.
  link::append_sketch_keys(kNames, kept, link::active_mark(kept, data.mark.text()), out);
  return out;
}

std::optional<QString> problem(const TieBeamFields& fields, const Json& kept) {
  const Json& summary = link::kept_summary(kept);
  // The sketch is checked before the fields, since most of them only mirror it. A total length of
  // zero or less counts as nothing drawn.
  if (link::summary_number(summary, summary_keys::total_length.key) <= 0.0) {
    return QString("Mode Sketch Workspace aktif, tetapi sketch tie beam belum dibuat atau masih kosong.");
  }
  if (link::summary_number(summary, summary_keys::missing_support_node_props.key) > 0.0) {
    return QString("Masih ada support node tie beam yang belum dilengkapi ukuran kolom/support.");
  }
  // Adds up the bar counts alone, leaving out diameters and spacings. The defaults 4, 4, 2 and 4
  // give 14; a single bar in one position is enough to pass, and a value that cannot be read
  // counts as 0.
  long long main_bars = 0;
  for (size_t index = 0; index < link::BAR_KINDS.size(); ++index) {
    if (link::BAR_KINDS[index] == link::BarKind::count) main_bars += to_int(fields.bars[index], 0);
  }
  if (main_bars <= 0) return QString("Minimal harus ada 1 batang tulangan utama tie beam.");
  // The support and midspan stirrup spacings, in the table's order.
  if (to_int(fields.bars[5], 0) > to_int(fields.bars[11], 0)) {
    // Equal spacings pass: 100 against 150 is fine, 150 against 150 too, while 200 against 150
    // ends here.
    return QString("Spacing stirrup tumpuan harus <= spacing lapangan.");
  }
  // The spin box ranges overlap, with B0 up to 300 mm and the height from 100 mm, so they cannot
  // enforce this by themselves. Equal values fail as well.
  if (fields.b0_thick_mm >= fields.height_mm) return QString("Tebal B0 tie beam harus lebih kecil dari tinggi tie beam.");
  return std::nullopt;
}

// ---- Texts and figures ------------------------------------------------------------------------------

QString summary_text(const Json& kept, const std::string& mark_field) {
  const Json& summary = link::kept_summary(kept);
  if (summary.empty()) return EMPTY_SUMMARY_TEXT;
  std::string mark = link::active_mark(kept, mark_field);
  // The fallback serves the label only; the payload gets no such substitute.
  if (mark.empty()) mark = FALLBACK_MARK;
  const long long supports = summary_count(summary, summary_keys::support_count.key);
  // The total length is kept in metres and shown in millimetres, so 6.0 reads as 6000.
  const QString first = QString("%1: %2 seg | Length: %3 mm | Support: %4")
                            .arg(to_qstring(mark))
                            .arg(summary_count(summary, summary_keys::segment_count.key))
                            .arg(_mm_text_from_m(Json(link::summary_number(summary, summary_keys::total_length.key))))
                            .arg(supports);
  // A chain line needs a start and an end, so with fewer than two supports the second line is a
  // hint on how to get them.
  if (supports < 2) return first + "\nTambahkan sambungan segmen TB agar minimal terbaca 2 support otomatis.";
  const auto support_mark = [&](std::string_view key) {
    const std::string text = link::summary_text(summary, key);
    return text.empty() ? QString("-") : to_qstring(text);
  };
  QStringList internal;
  // A missing key or a value that is not an array leaves the list empty, which the chain line
  // shows as "-".
  if (const Json* marks = find_key(summary, summary_keys::internal_support_marks.key); marks && marks->is_array()) {
    for (const Json& entry : *marks) internal << to_qstring(to_text(entry));
  }
  return first + QString("\nChain: %1 -> %2 | Tengah: %3")
                     .arg(support_mark(summary_keys::start_support_mark.key), support_mark(summary_keys::end_support_mark.key),
                          internal.isEmpty() ? QString("-") : internal.join(", "));
}

link::StripQuantities strip_quantities(const engine::Calculator& calculator, const Json& payload) {
  // The calculation is handed over as a callable, so the shared helper makes the call itself
  // without knowing about tie beams.
  return link::strip_quantities([&] { return calculator.calculate_tiebeam(payload); });
}

std::vector<std::pair<QString, QString>> strip_texts(const Json& kept, const Json& b0_type,
                                                     const link::StripQuantities& quantities) {
  static const char* const keys[] = {"mark",  "floor",  "grid",    "size",   "rebar",
                                     "beton", "batako", "plywood", "screed", "plastik"};
  std::vector<std::pair<QString, QString>> cells;
  if (!link::holds_sketch(kept)) {
    // Returns all ten keys with empty texts instead of an empty list, so a caller that sets each
    // returned cell also wipes the old figures.
    for (const char* key : keys) cells.emplace_back(key, QString());
    return cells;
  }
  const Json& summary = link::kept_summary(kept);
  const auto trimmed = [&](std::string_view key) { return to_qstring(link::summary_text(summary, key)); };
  // The B0 area goes to exactly one of two cells: with "plastik_cor" an area of 1.2 appears under
  // plastik and 0 under screed, and with any other type the reverse.
  const bool plastik = to_text(b0_type) == "plastik_cor";
  cells.emplace_back("mark", trimmed(summary_keys::beam_mark.key));
  cells.emplace_back("floor", trimmed(summary_keys::beam_floor.key));
  cells.emplace_back("grid", trimmed(summary_keys::beam_grid.key));
  // The section comes from the sketch summary in metres, so 300 x 500 mm reads "0.30 x 0.50".
  cells.emplace_back("size", fixed_decimals_text(link::summary_number(summary, summary_keys::beam_width_m.key), 2) + " x " +
                                 fixed_decimals_text(link::summary_number(summary, summary_keys::beam_height_m.key), 2));
  cells.emplace_back("rebar", fixed_decimals_text(quantities.rebar_kg, 2));
  // Concrete volume gets three decimals where the other figures get two.
  cells.emplace_back("beton", fixed_decimals_text(quantities.beton_m3, 3));
  cells.emplace_back("batako", fixed_decimals_text(quantities.batako_m2, 2));
  cells.emplace_back("plywood", fixed_decimals_text(quantities.plywood_m2, 2));
  cells.emplace_back("screed", fixed_decimals_text(plastik ? 0.0 : quantities.b0_area_m2, 2));
  cells.emplace_back("plastik", fixed_decimals_text(plastik ? quantities.b0_area_m2 : 0.0, 2));
  return cells;
}

}  // namespace kalvoro::ui::tie_beam_form
