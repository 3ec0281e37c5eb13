#pragma once
// The rules, without widgets, that link the beam and tie-beam forms to their sketch
// workspaces: the kept copy of a workspace's payload, what it writes into the hidden
// fields, the sketch payload rebuilt from a draft, the merge of the sketches stored with
// the project's items, the committed marks, the sketch keys of the element payload and
// the drawing notes, one block per mark.
//
// Both forms share every rule; they differ only in names, which a SketchLinkNames table
// gives (BEAM_LINK_NAMES, TIE_BEAM_LINK_NAMES). The workspace payload keeps the beam
// header names (beam_mark, summary beamMark, rows' beam_mark and length_m) in both.
//
// Values are read tolerantly: a missing, null, empty or unreadable value takes the
// default. Where a value is taken from a chain of sources, zero and empty pass on to the
// next, except bar counts: a count of 0 that a source really carries is a count of 0.
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/common/json.h"
#include "ui/sketches/structure_sketch_pdf.h"

namespace kalvoro::engine {
class Calculator;
struct CalculationResult;
}  // namespace kalvoro::engine

namespace kalvoro::ui::sketch_link {

// What each of the twelve bar values is; the order is that of both tables.
enum class BarKind { count, diameter, stirrup, spacing };
inline constexpr std::array<BarKind, 12> BAR_KINDS = {
    BarKind::count, BarKind::diameter, BarKind::count, BarKind::diameter, BarKind::stirrup, BarKind::spacing,
    BarKind::count, BarKind::diameter, BarKind::count, BarKind::diameter, BarKind::stirrup, BarKind::spacing};

enum class Family { beam, tie_beam };

struct SketchLinkNames {
  Family family;
  const char* element_key;    // "beam", "tiebeam"
  const char* fallback_mark;  // the notes' last fallback: "B", "TB"
  // Fields of the form, which are the element payload's keys.
  const char* mark;
  const char* floor;
  const char* grid;
  const char* concrete;
  const char* length;
  const char* width;
  const char* height;
  const char* qty;
  const char* support_count;
  const char* bar_length;
  const char* start_host;
  const char* end_host;
  const char* internal_hosts;
  // The beam's slab thickness; the tie beam's working-floor thickness, form and B0 types.
  const char* slab_thick;    // beam only
  const char* b0_thick;      // tie beam only
  const char* form_type;     // tie beam only
  const char* b0_type;       // tie beam only
  std::array<const char*, 12> bar_fields;  // beamSupportTopBar .. beamMidStirrupSpace
  std::array<const char*, 12> bar_keys;    // beam_support_top_bar .. beam_mid_stirrup_space
  // The sketch keys of the element payload.
  const char* sketch_segments;
  const char* sketch_workspace_segments;
  const char* sketch_support_nodes;
  const char* sketch_main_columns;  // tie beam only (always empty)
  const char* sketch_summary;
  const char* sketch_committed_marks;
  const char* sketch_mark_props;
};

extern const SketchLinkNames BEAM_LINK_NAMES;
extern const SketchLinkNames TIE_BEAM_LINK_NAMES;

// ---- Reading the kept payload ------------------------------------------------------------
// The kept summary (an empty object when missing or not an object).
const Json& kept_summary(const Json& kept);
// A summary number; missing or unreadable gives 0.
double summary_number(const Json& summary, std::string_view key);
// A summary text, trimmed; missing gives "".
std::string summary_text(const Json& summary, std::string_view key);
// Whether the kept payload holds a drawn sketch: its summary's totalLength is above 0.
bool holds_sketch(const Json& kept);
// The summary's beamMark when not empty, else the mark field's text; trimmed.
std::string active_mark(const Json& kept, const std::string& field_mark);
// Copies of the array's object rows, in order.
Json object_rows(const Json* rows);
// Texts trimmed, empty ones dropped, order kept.
Json trimmed_marks(const Json* marks);
// The same as a list of texts, as the workspaces take them.
QStringList trimmed_mark_list(const Json* marks);
// Each object value under its trimmed mark; empty marks dropped (a later duplicate
// replaces the earlier one).
Json trimmed_mark_props(const Json* props);

// ---- The kept payload ----------------------------------------------------------------------
// The kept copy of a workspace payload: exactly the family's keys in their order, each
// from the incoming payload or its default; other keys (active rows, the selected node)
// are dropped. A selected segment 0 stays 0; missing gives -1.
Json kept_sketch_payload(const SketchLinkNames& names, const Json& incoming);

// What an applied payload writes into the hidden fields, as field key to value in
// payload units (metres for the millimetre boxes, item data for combos), in field order;
// a field that must keep its value is absent. The summary's values win over the payload's
// header values. Grade and diameter values a combo lacks are for select_combo_value.
Json mirrored_field_values(const SketchLinkNames& names, const Json& incoming);

// ---- Drafts --------------------------------------------------------------------------------
// The workspace payload a draft carries: with sketch rows or a non-empty sketch summary,
// the payload built from the draft's keys (no selected segment), else nothing.
std::optional<Json> draft_sketch_payload(const SketchLinkNames& names, const Json& draft);
// A draft without a sketch: its sizes present as keys, in metres; a value that is not a
// number reads as 0.
Json draft_size_values(const SketchLinkNames& names, const Json& draft);

// ---- Merging the project's stored items ----------------------------------------------------
struct SketchEntry {
  const Json* data = nullptr;  // the stored element payload
  const Json* rows = nullptr;  // its workspace rows, else its active rows
  long long id = 0;
};
// The family's stored items that carry sketch rows, in list order.
std::vector<SketchEntry> collect_sketch_entries(const SketchLinkNames& names,
                                                const std::vector<engine::CalculationResult>& results);
// The workspace payload merged from the entries (at least one): the newest item is the
// base; each mark's rows come from the newest item that has it; committed marks are every
// item's mark and its active rows' marks, sorted; mark properties and support nodes the
// base's, then the first item's in list order that has a key the others lack.
Json merge_sketch_entries(const SketchLinkNames& names, const std::vector<SketchEntry>& entries);

// ---- Committed marks and the element payload -------------------------------------------------
// After a commit: the mark (trimmed) joins the kept committed marks, which become sorted.
// An empty kept payload is left empty.
void add_committed_mark(Json& kept, const std::string& mark);
// Appends the sketch keys of the element payload to it, in order: the active mark's rows
// (every row when the mark is empty), all rows, the support nodes, (tie beam: the empty
// main columns,) the summary, the committed marks and the mark properties, all copies.
void append_sketch_keys(const SketchLinkNames& names, const Json& kept, const std::string& mark, Json& payload);

// ---- The output strip ----------------------------------------------------------------------
// The nett figures of one previewed element (the default loss factors change none of them).
struct StripQuantities {
  double rebar_kg = 0.0;
  double beton_m3 = 0.0;
  double formwork_m2 = 0.0;
  double b0_m3 = 0.0;
  // The formwork by type (one of the two is 0) and the working floor's plan area (its
  // volume over its thickness), which the tie-beam strip shows.
  double batako_m2 = 0.0;
  double plywood_m2 = 0.0;
  double b0_area_m2 = 0.0;
};
// Calculates the element alone and sums it; a failing calculation gives zeros, as the
// strip only previews and the commit reports the fault.
StripQuantities strip_quantities(const std::function<engine::CalculationResult()>& calculate);

// ---- Drawing notes -------------------------------------------------------------------------
// The marks that get a block: the committed marks; else the rows' distinct marks, sorted;
// else the summary's mark, else the mark field's text, else the fallback.
std::vector<std::string> note_marks(const SketchLinkNames& names, const Json& kept, const std::string& field_mark);
// The mark's rows (an unmarked row belongs to every mark); all rows when none matches.
Json note_mark_rows(const Json& kept, const std::string& mark);
// The sum of the rows' lengths; negative or missing lengths count as 0.
double rows_length(const Json& rows);

// The texts the tie-beam notes fall back on when a type key is empty: the combos' shown
// texts.
struct TieNoteTexts {
  QString form_type;
  QString b0_type;
};

// The notes of every mark: one calculation of each mark's data (a copy of the element
// payload with the mark's length, supports, properties and rows), then the composer's rows.
// Errors of the calculation are raised.
DrawingNoteRows beam_note_rows(const engine::Calculator& calculator, const Json& element_payload,
                               const Json& kept);
DrawingNoteRows tie_beam_note_rows(const engine::Calculator& calculator, const Json& element_payload,
                                   const Json& kept, const TieNoteTexts& texts = {});
// The calculation data of one mark (the first step of the notes).
Json note_calculation_data(const SketchLinkNames& names, const Json& element_payload, const Json& kept,
                           const std::string& mark, const Json& rows);

}  // namespace kalvoro::ui::sketch_link
