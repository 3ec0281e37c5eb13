#pragma once
// The ceiling form's rules without widgets: its board sizes, the system-dependent field
// values, the sketch summary and its line, the payload and the checks in their order, and
// the edit texts.
#include <QString>

#include <optional>
#include <vector>

#include "core/architecture/boundary_summaries.h"
#include "core/architecture/ceiling_payload.h"
#include "core/common/json.h"
#include "ui/architecture/saved_sketch_edit.h"

namespace kalvoro::ui {

struct CeilingBoardSize {
  QString label;
  double width_m = 0.0;
  double length_m = 0.0;
};

// The board size list of the ceiling forms: drafts and defaults find it by this name, but
// the payload stores the board's width and length, not the list.
inline constexpr engine::KeyDescriptor CEILING_BOARD_SIZE_FIELD{.key = "ceilBoardSize", .type = engine::KeyType::text};

// "1200 x 2400 mm" and "1200 x 3000 mm", in this order.
const std::vector<CeilingBoardSize>& _board_size_options();

// The offered systems: (label, key) of the library's rows that are not aliases.
std::vector<std::pair<QString, QString>> ceiling_system_options();

// What a system puts into its fields for the board thickness (millimetres).
struct CeilingSystemFields {
  QString main_profile;
  QString secondary_profile;
  QString perimeter_profile;
  int profile_length_mm = 0;
  int main_spacing_mm = 0;
  int secondary_spacing_mm = 0;
  int hanger_spacing_mm = 0;
  int first_hanger_offset_mm = 0;
};
// The key trimmed and lower-cased, empty meaning the conventional system; a thickness of
// 0 counts as 9 mm.
CeilingSystemFields ceiling_system_fields(const QString& system_key, double board_thickness_mm);

// The form's values: the fields collected from their bindings (texts as typed, the
// millimetre boxes of lengths in metres), the system's shown text and the board size.
struct CeilingFormValues {
  architecture::CeilingPayload fields;
  QString system_label;
  double board_width_m = 1.2;
  double board_length_m = 2.4;
};

// The kept edges and voids; the ceiling has no edges without skirting.
architecture::BoundarySketchSummary ceiling_sketch_summary(const Json& segments, const Json& voids);
// "Sketch kosong." without edges, else the edge and void counts and the closed state.
QString ceiling_sketch_summary_text(const architecture::BoundarySketchSummary& summary, bool has_edges);

// The 35 keys in their order, then _edit_item_id when an id is given. The fields are
// stored as collected but for the trimmed texts and a board thickness the list could not
// read (9 mm); the form writes the others itself.
Json build_ceiling_payload(const CeilingFormValues& values, const Json& segments, const Json& voids,
                           const architecture::BoundarySketchSummary& summary,
                           std::optional<long long> edit_item_id = std::nullopt);

// The first failing check in the user's words, or nothing.
std::optional<QString> ceiling_validation_error(const CeilingFormValues& values, const Json& segments,
                                                const Json& voids, const architecture::BoundarySketchSummary& summary);

// Right L, up W, left L, down W.
Json ceiling_rectangle_rows(double length_m, double width_m);

// The ceiling's edit texts over the shared edit state.
struct CeilingEditState : SketchEditState {
  QString add_button_text() const {
    return editing() ? QString("UPDATE CEILING KE PROYEK") : QString("TAMBAH CEILING KE PROYEK");
  }
  // Empty outside edit mode.
  QString status_text() const {
    if (!editing()) return {};
    return _editing_dirty ? QString("Perubahan %1 siap diupdate.").arg(shown_mark())
                          : QString("Mode edit aktif: %1").arg(shown_mark());
  }
};

}  // namespace kalvoro::ui
