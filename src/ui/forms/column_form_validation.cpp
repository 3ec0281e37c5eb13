/*
 * Judges a column stack row by row and returns the first problem as finished text for the user.
 * Both public checks first reduce the JSON to its object entries, then test each row on its own,
 * and only then hand the list to the shared check that compares neighbouring rows. That order
 * matters, because the neighbour check relies on levels already known to be filled in. Nothing is
 * stored between calls and the input is not changed.
 */
#include "ui/forms/column_form_validation.h"

#include <QString>

#include <cmath>
#include <vector>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/geometry/column_stack_rows.h"
#include "core/geometry/column_values.h"

namespace kalvoro::ui::column_form {

namespace {

namespace keys = column_stack_keys;

double number(const Json& segment, std::string_view key) {
  const Json* value = find_key(segment, key);
  return _safe_float(value);
}

std::string level(const Json& segment, std::string_view key) {
  const Json* value = find_key(segment, key);
  // A missing level and one holding only spaces both end up as empty text, so a single empty()
  // test covers them.
  return value ? trim(column_values::value_as_text(value)) : std::string();
}

// Levels joined without regard to case (Unicode-aware, as level names may be any text).
bool same_level(const std::string& a, const std::string& b) {
  return QString::compare(to_qstring(a), to_qstring(b), Qt::CaseInsensitive) == 0;
}

std::string row(const std::string& prefix, std::size_t index, const std::string& text) {
  return prefix + "Baris " + std::to_string(index + 1) + ": " + text;
}

// Entries that are not objects are dropped, and the row numbers in messages count what is left:
// with an object, a null and an object, the last one is "Baris 2". Anything but an array gives an
// empty list, which callers report as a schedule not yet filled in.
std::vector<Json> maps_of(const Json& segments) {
  std::vector<Json> out;
  if (segments.is_array()) {
    for (const Json& segment : segments) {
      if (segment.is_object()) out.push_back(segment);
    }
  }
  return out;
}

bool any_hooks(const Json& segment) {
  // Hooks in one direction are enough: counts 2 and 0 make the diameter and both spacings
  // compulsory, while 0 and 0 leave them unchecked.
  return number(segment, keys::hook_count_x) > 0 || number(segment, keys::hook_count_y) > 0;
}

// Checks 11 and 12 of both shapes: an unbroken level chain and bars that never increase.
std::optional<std::string> chain_fault(const std::vector<Json>& list, const std::string& prefix) {
  // Writing the bound as i + 1 < size keeps an empty or one-row list out of the loop without
  // unsigned underflow. Both checks run on one pair before the next, so a bar increase between
  // rows 1 and 2 is reported ahead of a level gap between rows 2 and 3.
  for (std::size_t i = 0; i + 1 < list.size(); ++i) {
    if (!same_level(level(list[i], keys::to_level), level(list[i + 1], keys::from_level))) {
      return prefix + "Baris " + std::to_string(i + 1) + " dan " + std::to_string(i + 2) +
             ": To level harus tersambung dengan From level berikutnya.";
    }
    if (number(list[i + 1], keys::main_bar) > number(list[i], keys::main_bar)) {
      // The fault is pinned on the later row of the pair: 8 bars then 10 at i = 0 gives "Baris 2".
      return row(prefix, i + 1,
                 "kenaikan jumlah batang ke atas belum didukung di mode stack. Gunakan jumlah batang yang tetap atau "
                 "berkurang.");
    }
  }
  return std::nullopt;
}

}  // namespace

std::string fault_prefix(const std::string& mark) {
  const std::string text = trim(mark);
  return text.empty() ? std::string() : text + " - ";
}

std::optional<std::string> column_segments_fault(const Json& segments, const std::string& prefix) {
  const std::vector<Json> list = maps_of(segments);
  if (list.empty()) return prefix + "Schedule vertikal kolom belum diisi.";
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& s = list[i];
    if (level(s, keys::from_level).empty() || level(s, keys::to_level).empty()) {
      return row(prefix, i, "From/To level wajib diisi.");
    }
    if (number(s, keys::height) <= 0 || number(s, keys::width) <= 0 || number(s, keys::depth) <= 0) {
      return row(prefix, i, "tinggi, lebar, dan panjang kolom harus > 0.");
    }
    if (number(s, keys::main_bar) < 4) return row(prefix, i, "jumlah tulangan utama minimal 4 batang.");
    if (number(s, keys::main_dia) <= 0 || number(s, keys::support_tie_dia) <= 0 || number(s, keys::mid_tie_dia) <= 0) {
      return row(prefix, i, "diameter utama/begel tidak valid.");
    }
    if (number(s, keys::support_tie_space) <= 0 || number(s, keys::mid_tie_space) <= 0) {
      return row(prefix, i, "spacing begel harus > 0.");
    }
    // Equal spacings pass: 100 at the support with 150 at mid is accepted, 150 with 100 is not.
    if (number(s, keys::support_tie_space) > number(s, keys::mid_tie_space)) {
      return row(prefix, i, "spacing stirrup tumpuan harus <= spacing stirrup lapangan.");
    }
    // Has to be tested apart from any_hooks, which is already satisfied by one positive count: 2
    // and -1 would otherwise go through as a column with hooks.
    if (number(s, keys::hook_count_x) < 0 || number(s, keys::hook_count_y) < 0) {
      return row(prefix, i, "jumlah kait tidak boleh negatif.");
    }
    if (any_hooks(s) && number(s, keys::hook_dia) <= 0) {
      return row(prefix, i, "diameter kait harus diisi jika jumlah kait dipakai.");
    }
    if (any_hooks(s) && (number(s, keys::hook_support_space) <= 0 || number(s, keys::hook_mid_space) <= 0)) {
      return row(prefix, i, "jarak kait tumpuan dan lapangan harus > 0.");
    }
  }
  // Reached only when no row has a blank level; two blanks would compare equal and pass as a
  // joined chain.
  return chain_fault(list, prefix);
}

std::optional<std::string> round_column_segments_fault(const Json& segments, const std::string& prefix) {
  const std::vector<Json> list = maps_of(segments);
  if (list.empty()) return prefix + "Schedule vertikal kolom bulat belum diisi.";
  // Rounds before comparing, so small decimal differences do not count as a variation: pitches
  // 149.8 and 150.2 both become 150.
  auto whole = [](double value) { return static_cast<long long>(std::nearbyint(value)); };
  // front() needs the empty-list return above. The first row sets the reference for all rows,
  // although its own values are validated only inside the loop.
  const long long first_spiral = whole(number(list.front(), keys::spiral_dia));
  const long long first_pitch = whole(number(list.front(), keys::pitch));
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& s = list[i];
    if (level(s, keys::from_level).empty() || level(s, keys::to_level).empty()) {
      return row(prefix, i, "From/To level wajib diisi.");
    }
    if (number(s, keys::height) <= 0 || number(s, keys::diameter) <= 0) {
      return row(prefix, i, "tinggi dan diameter kolom harus > 0.");
    }
    if (number(s, keys::main_bar) < 6) return row(prefix, i, "jumlah tulangan utama minimal 6 batang.");
    if (number(s, keys::main_dia) <= 0 || number(s, keys::spiral_dia) <= 0 || number(s, keys::pitch) <= 0) {
      return row(prefix, i, "diameter utama/spiral dan pitch harus valid.");
    }
    // The limit is tested on the unrounded value: 200 passes, 200.3 is refused even though it
    // rounds to 200.
    if (number(s, keys::pitch) > MAX_ROUND_PITCH_MM) return row(prefix, i, "pitch spiral maksimum 200 mm.");
    if (number(s, keys::hook_count_x) < 0 || number(s, keys::hook_count_y) < 0) {
      return row(prefix, i, "qty kait X/Y tidak boleh negatif.");
    }
    if (any_hooks(s) && number(s, keys::hook_dia) <= 0)
      return row(prefix, i, "diameter kait harus diisi jika qty kait > 0.");
    if (any_hooks(s) && (number(s, keys::hook_support_space) <= 0 || number(s, keys::hook_mid_space) <= 0)) {
      return row(prefix, i, "jarak kait support/mid harus > 0.");
    }
    // Row 1 is compared with itself and passes, so this fault can only name row 2 or later.
    if (whole(number(s, keys::spiral_dia)) != first_spiral || whole(number(s, keys::pitch)) != first_pitch) {
      return row(prefix, i,
                 "variasi spiral antar segmen belum dibuka pada fase awal round stack. Gunakan diameter spiral dan "
                 "pitch yang sama untuk seluruh segmen.");
    }
  }
  return chain_fault(list, prefix);
}

}  // namespace kalvoro::ui::column_form
