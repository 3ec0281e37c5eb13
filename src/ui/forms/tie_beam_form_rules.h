#pragma once
// The tie-beam form's rules without widgets: the payload built from the hidden fields and
// the kept sketch, the checks before a commit, and the texts of the summary label and of
// the output strip with the strip's quantities. The form reads its hidden fields into
// TieBeamFields and hands them here; what it shares with the beam form (the kept payload,
// the mirror, drafts, the merge and the notes) is in beam_sketch_link.h.
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "ui/forms/beam_sketch_link.h"

namespace kalvoro::engine {
class Calculator;
struct TieBeamPayload;
}

namespace kalvoro::ui::tie_beam_form {

inline constexpr const char* EMPTY_SUMMARY_TEXT = "Sketch kosong.";
inline constexpr const char* HINT_TEXT =
    "Gunakan Sketch Workspace untuk menggambar garis TB dan support otomatis dari sambungan segmen. Mark, floor, "
    "grid, mutu beton, dan dimensi TB kini bisa diedit langsung di dalam sketch.";
inline constexpr const char* DETAILING_NOTE_TEXT =
    "Tie beam mengikuti detailing balok: batang kontinu, tambahan tumpuan ujung/tengah, hook 12D, dan overlap "
    "otomatis saat diperlukan.";
// The mark the summary and the notes fall back to.
inline constexpr const char* FALLBACK_MARK = "TB";

// ---- Ranges of the hidden fields ------------------------------------------------------------
// The mirrors hold what the workspace draws: a chain up to 1000 m, up to 999 supports and a
// B0 from the workspace's own 10 mm, so a longer chain or a thinner B0 is never cut.
inline constexpr double LENGTH_MIN_MM = 100.0;
inline constexpr double LENGTH_MAX_MM = 1000000.0;
inline constexpr double SECTION_MIN_MM = 100.0;
inline constexpr double SECTION_MAX_MM = 2000.0;
inline constexpr int SUPPORT_COUNT_MIN = 2;
inline constexpr int SUPPORT_COUNT_MAX = 999;
inline constexpr double B0_MIN_MM = 10.0;
inline constexpr double B0_MAX_MM = 300.0;

// The hidden fields as the form reads them; sizes are the spin boxes' millimetres, combos
// their current datum.
struct TieBeamFields {
  std::string mark;  // untrimmed
  std::string floor;
  std::string grid;
  long long qty = 1;
  Json concrete = "K250";
  double length_mm = 3000.0;
  double width_mm = 300.0;
  double height_mm = 500.0;
  long long support_count = 2;
  double bar_length_mm = 12000.0;
  Json hook_type = 12;
  Json form_type = "batako";
  double b0_thick_mm = 50.0;
  Json b0_type = "screed_b0";
  // The twelve bar values in the order of the name table's bar fields: counts and spacings as
  // whole numbers, diameters as the combos' data.
  std::array<Json, 12> bars = {4, 13, 4, 13, 10, 100, 2, 13, 4, 13, 10, 150};
  std::string start_host;
  std::string end_host;
  std::string internal_hosts;
};

// ---- From the fields ------------------------------------------------------------------------
// The tie-beam payload, 38 keys in order.
Json payload(const TieBeamFields& fields, const Json& kept);
// The payload of the values the fields hold: the constant keys and the sketch keys added.
Json finished_payload(engine::TieBeamPayload data, const Json& kept);
// The first failed check before a commit, as its warning text.
std::optional<QString> problem(const TieBeamFields& fields, const Json& kept);

// ---- Texts and figures ----------------------------------------------------------------------
// The summary label: "Sketch kosong." or the mark's two lines.
QString summary_text(const Json& kept, const std::string& mark_field);

// The strip's ten cells by key (mark, floor, grid, size, rebar, beton, batako, plywood,
// screed, plastik); every cell empty without a drawn chain.
std::vector<std::pair<QString, QString>> strip_texts(const Json& kept, const Json& b0_type,
                                                     const sketch_link::StripQuantities& quantities);
// The strip's figures of the payload, from the preview calculator.
sketch_link::StripQuantities strip_quantities(const engine::Calculator& calculator, const Json& payload);

}  // namespace kalvoro::ui::tie_beam_form
