#pragma once
// The slab form's rules without widgets: the kept sketch, the payload built from the
// hidden fields and the kept sketch, the manual-input test, the checks before a commit,
// the texts of the summary label and of the output strip, the strip's quantities and the
// drawing notes. The form reads its hidden fields into SlabFields and hands them here.
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "core/engine/slab_payload.h"
#include "ui/sketches/structure_sketch_pdf.h"

namespace kalvoro::engine {
class Calculator;
}

namespace kalvoro::ui::slab_form {

inline constexpr const char* EMPTY_SUMMARY_TEXT = "Sketch kosong.";
inline constexpr const char* HINT_TEXT =
    "Gunakan Sketch Workspace untuk menggambar boundary slab. Concrete/B0/formwork sudah mengikuti geometry "
    "sketch. Rebar X/Y sekarang ikut membaca boundary dan void dari sketch.";

// The four bar layers, in the payload's order.
inline constexpr std::array<const engine::KeyDescriptor*, 4> DIAMETER_KEYS = {
    &engine::slab_keys::top_x_dia, &engine::slab_keys::top_y_dia, &engine::slab_keys::bottom_x_dia,
    &engine::slab_keys::bottom_y_dia};
inline constexpr std::array<const engine::KeyDescriptor*, 4> SPACING_KEYS = {
    &engine::slab_keys::top_x_spacing, &engine::slab_keys::top_y_spacing, &engine::slab_keys::bottom_x_spacing,
    &engine::slab_keys::bottom_y_spacing};

// The hidden fields as the form reads them; sizes are the spin boxes' millimetres.
struct SlabFields {
  std::string mark;   // untrimmed
  std::string floor;  // untrimmed
  std::string host_beam_marks;
  long long qty = 1;
  Json concrete = "K250";
  double length_mm = 5000.0;
  double width_mm = 4000.0;
  double thick_mm = 120.0;
  double b0_mm = 50.0;
  bool on_ground = false;
  std::array<long long, 4> diameters = {10, 10, 13, 13};  // DIAMETER_KEYS order
  std::array<long long, 4> spacings = {150, 150, 150, 150};
};

// ---- The kept sketch ---------------------------------------------------------------------
// segments, voids, summary, selected_segment_index, selected_void_index, with nothing drawn.
Json empty_sketch();
// The kept copy of a sketch payload: its edge and void rows (rows that are not maps
// dropped), a copy of its summary (empty when missing) and both indices as whole numbers
// (a missing or empty index gives -1; 0 stays 0). Every other key is dropped.
Json kept_sketch(const Json& payload);
// Whether the kept sketch holds a summary, i.e. a slab was drawn.
bool has_sketch(const Json& kept);
// A summary value read tolerantly: missing, empty or unreadable gives 0.
double summary_number(const Json& summary, const char* key);
// The rows the sketch opens with: the kept edges, else (both sizes above 0) the closed
// rectangle right L, up W, left L, down W.
Json seed_segments(const Json& kept, double length_m, double width_m);
// Whether the kept sketch has an edge to draw: its segment_count, else its edge rows.
bool has_exportable_sketch(const Json& kept);

// ---- From the fields ---------------------------------------------------------------------
// The fifteen slab properties handed to the sketch (sizes in metres, bars in mm).
Json sketch_props(const SlabFields& fields);
// The slab payload, 30 keys in order.
Json payload(const SlabFields& fields, const Json& kept);
// Sets the keys the form computes rather than reads from a field: the grid, the bounding
// sizes of a drawn slab in place of the fields' sizes, the geometry source and the kept
// sketch with its summary's figures.
void complete_payload(engine::SlabPayload& payload, const Json& kept);
// Whether any hidden field differs from its start value in the defaults table.
bool has_manual_input(const SlabFields& fields, const Json& defaults);
// The first failed check before a commit, as its warning text.
std::optional<QString> problem(const SlabFields& fields, const Json& kept);

// A size in slab properties as millimetres, never below the minimum; nothing for a
// missing, unreadable or zero value (the field keeps its own).
std::optional<double> props_size_mm(const Json& props, const engine::KeyDescriptor& key, double minimum_mm);

// ---- Texts and figures -------------------------------------------------------------------
// The summary label: the sketch's two lines, the manual panel, or the empty text.
QString summary_text(const Json& kept, const SlabFields& fields, bool manual_input);

struct PreviewQuantities {
  double rebar_kg = 0.0;
  double beton_m3 = 0.0;
  double formwork_m2 = 0.0;
  double b0_m3 = 0.0;
};
// The payload calculated alone and aggregated with the default loss factors; any error of
// the calculation leaves every figure at 0.
PreviewQuantities preview_quantities(const engine::Calculator& calculator, const Json& payload);
// The strip's cells by key (mark, floor, host, size, area, rebar, beton, formwork, b0).
std::vector<std::pair<QString, QString>> strip_texts(const Json& payload, const Json& kept,
                                                     const PreviewQuantities& quantities);

// The drawing notes of the sketch page.
DrawingNoteRows note_rows(const engine::Calculator& calculator, const Json& payload, const Json& kept,
                          double thick_mm);
// "Sketch Slab | {mark}", the trimmed mark or "Slab".
QString pdf_title(const std::string& mark);

}  // namespace kalvoro::ui::slab_form
