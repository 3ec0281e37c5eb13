#pragma once
// The footing form's rules without widgets: the kept sketch and its draft copy, one
// payload per sketched footing, their grid texts, the checks before a commit, the texts of
// the summary label and of the output strip, and the base-mark groups of the PDF notes.
// The hidden fields reach these rules as the manual payload the form reads from them.
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "core/engine/footing_payload.h"

namespace kalvoro::ui::footing_form {

// The four meshes' keys in the payload's order: top X, top Y, bottom X, bottom Y.
inline constexpr std::array<const engine::KeyDescriptor*, 4> DIAMETER_KEYS = {
    &engine::footing_keys::top_x_dia, &engine::footing_keys::top_y_dia, &engine::footing_keys::bottom_x_dia,
    &engine::footing_keys::bottom_y_dia};
inline constexpr std::array<const engine::KeyDescriptor*, 4> SPACING_KEYS = {
    &engine::footing_keys::top_x_spacing, &engine::footing_keys::top_y_spacing,
    &engine::footing_keys::bottom_x_spacing, &engine::footing_keys::bottom_y_spacing};

// The kept sketch: axis_segments, x_axes, y_axes, footings, selected_footing_index,
// template_props, summary, in the state nothing has been sketched yet.
Json empty_sketch();
// The kept copy of a sketch payload: rows copied (rows that are not maps dropped), axis
// positions as reals ([0.0, 6.0] when missing or empty), the selection as a whole number
// (-1 when missing, empty or not a number; 0 stays 0), copies of the template and summary.
Json kept_sketch(const Json& payload);
// Whether the kept sketch holds axis segments, footings or a summary.
bool sketch_has_content(const Json& sketch);
// The number of footings to export: the summary's footing_count, else the rows.
int exportable_footing_count(const Json& sketch);

// "AS{x+1}/AS{y+1}" from the row's x_index and y_index when both are whole numbers of 0 or
// more; else, from two node axes and a non-empty x_axes list, "AS{a+1}/AS{b+1}" with a the
// first and b the second node axis less the x-axis count (at least 0); else "N{n:02}".
QString grid_text(const Json& row, int position, const Json& x_axes);

// One payload per sketched footing, in row order; each value from the row, else (for an
// empty or zero value) from the manual payload, else a fixed fallback.
std::vector<Json> sketched_payloads(const Json& sketch, const Json& manual);

// The first failed check of sketched payloads, in row order, as the warning text.
std::optional<QString> sketched_problem(const std::vector<Json>& payloads);
// The first failed check of the hidden fields (millimetres).
std::optional<QString> manual_problem(double length_mm, double width_mm, double thick_mm, double b0_mm);

// The summary label: the grid lines of a sketch with a summary and footings, else nothing.
std::optional<QString> grid_summary_text(const Json& sketch);
QString manual_summary_text(double length_mm, double width_mm, double thick_mm);
inline constexpr const char* EMPTY_SUMMARY_TEXT = "Sketch footing kosong.";

// The texts of the strip's mark, floor, grid, footings and size cells.
struct StripTexts {
  QString mark;
  QString floor;
  QString grid;
  QString footings;
  QString size;
};
StripTexts sketched_strip_texts(const std::vector<Json>& payloads, const Json& summary);
StripTexts manual_strip_texts(const Json& manual);
// "{L} x {W} x {t}" or "{Lmin}-{Lmax} x {Wmin}-{Wmax} x {tmin}-{tmax}", metres, two decimals.
QString size_range_text(const std::vector<Json>& payloads);

// A mark's text before its last "-" (the whole mark without one), trimmed.
QString base_mark(const QString& mark);
// The payloads grouped by base mark in ascending text order; empty bases left out.
std::vector<std::pair<QString, std::vector<Json>>> group_by_base_mark(const std::vector<Json>& payloads);

}  // namespace kalvoro::ui::footing_form
