#pragma once
// The beam form's rules without widgets: the summary label's text, the output strip's
// texts and the checks before a commit. The rules it shares with the tie-beam form (the
// kept sketch payload, drafts, the merge, the notes) are in beam_sketch_link.h.
#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "ui/forms/beam_sketch_link.h"

namespace kalvoro::ui::beam_form {

inline constexpr const char* EMPTY_SUMMARY_TEXT = "Sketch kosong.";
inline constexpr const char* HINT_TEXT =
    "Gunakan Sketch Workspace untuk menggambar garis balok. Support dibaca otomatis dari sambungan segmen, "
    "sedangkan size node support dipakai untuk memotong volume beton/formwork sampai muka kolom.";

// The two lines describing the kept sketch's active mark, or the empty text.
QString summary_text(const Json& kept, const QString& field_mark);

// The strip's cells by key (mark, floor, grid, size, clear_len, rebar, beton, formwork);
// all empty while nothing is sketched.
std::vector<std::pair<QString, QString>> strip_texts(const Json& kept, const sketch_link::StripQuantities& quantities);

// The values the checks read, as the fields hold them (millimetres, whole counts).
struct CheckedValues {
  double slab_thick_mm = 0.0;
  double height_mm = 0.0;
  long long bar_counts_sum = 0;  // top and bottom, support and midspan
  long long support_stirrup_space = 0;
  long long mid_stirrup_space = 0;
};
// The first failed check before a commit, as its warning text.
std::optional<QString> problem(const Json& kept, const CheckedValues& values);

}  // namespace kalvoro::ui::beam_form
