/*
 * Computes the beam form's label text, strip texts and pre-commit checks from the kept sketch
 * payload and plain values, touching no widget. Each function first reads the payload's summary
 * and handles a missing sketch before using any numbers. The form calls them again after a change,
 * as nothing is remembered between calls.
 */
#include "ui/forms/beam_form_rules.h"

#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/beam_sketch_keys.h"
#include "ui/forms/form_values.h"

namespace kalvoro::ui::beam_form {

namespace {

namespace summary_keys = beam_sketch::beam_summary_keys;
using sketch_link::kept_summary;
using sketch_link::summary_number;

// A count that is absent reads as 0, so an incomplete summary still gives a text.
long long summary_count(const Json& summary, const char* key) { return value_int(summary, key, 0); }

}  // namespace

QString summary_text(const Json& kept, const QString& field_mark) {
  const Json& summary = kept_summary(kept);
  if (summary.empty()) return EMPTY_SUMMARY_TEXT;
  const QString mark = to_qstring(sketch_link::active_mark(kept, to_utf8(field_mark)));
  // Each arg call fills the lowest remaining marker, so the calls must keep the order of %1 to %5.
  // Mark B1 with 2 segments starts "B1: 2 seg", and an empty mark becomes "B".
  QString text =
      QString("%1: %2 seg | Centerline: %3 m\nClear: %4 m | Support: %5")
          .arg(mark.isEmpty() ? QString("B") : mark)
          .arg(summary_count(summary, summary_keys::segment_count.key.data()))
          .arg(fixed_decimals_text(summary_number(summary, summary_keys::total_length.key.data()), 2))
          .arg(fixed_decimals_text(summary_number(summary, summary_keys::concrete_clear_length.key.data()), 2))
          .arg(summary_count(summary, summary_keys::support_count.key.data()));
  // Only a warning here; the same count above 0 makes problem() refuse the commit.
  if (const long long missing = summary_count(summary, summary_keys::missing_support_node_props.key.data());
      missing > 0) {
    text += QString(" | Node support belum lengkap: %1").arg(missing);
  }
  return text;
}

std::vector<std::pair<QString, QString>> strip_texts(const Json& kept, const sketch_link::StripQuantities& quantities) {
  if (!sketch_link::holds_sketch(kept)) {
    // Returns all keys with empty texts instead of an empty list, so a caller that writes each
    // pair also wipes old values.
    return {{"mark", ""},      {"floor", ""}, {"grid", ""},  {"size", ""},
            {"clear_len", ""}, {"rebar", ""}, {"beton", ""}, {"formwork", ""}};
  }
  const Json& summary = kept_summary(kept);
  const auto text = [&](const char* key) { return to_qstring(sketch_link::summary_text(summary, key)); };
  // Width comes before height, converted from metres: 0.3 and 0.5 give 300X500.
  const QString size = _mm_text_from_m(Json(summary_number(summary, summary_keys::beam_width_m.key.data()))) + "X" +
                       _mm_text_from_m(Json(summary_number(summary, summary_keys::beam_height_m.key.data())));
  return {
      {"mark", text(summary_keys::beam_mark.key.data())},
      {"floor", text(summary_keys::beam_floor.key.data())},
      {"grid", text(summary_keys::beam_grid.key.data())},
      {"size", size},
      {"clear_len", fixed_decimals_text(summary_number(summary, summary_keys::concrete_clear_length.key.data()), 2)},
      {"rebar", fixed_decimals_text(quantities.rebar_kg, 2)},
      {"beton", fixed_decimals_text(quantities.beton_m3, 3)},
      {"formwork", fixed_decimals_text(quantities.formwork_m2, 2)}};
}

std::optional<QString> problem(const Json& kept, const CheckedValues& values) {
  const Json& summary = kept_summary(kept);
  // Written as a negated comparison so that NaN is refused along with zero and negative lengths.
  if (!(summary_number(summary, summary_keys::total_length.key.data()) > 0.0)) {
    return "Mode Sketch Workspace aktif, tetapi sketch beam belum dibuat atau masih kosong.";
  }
  if (summary_number(summary, summary_keys::missing_support_node_props.key.data()) > 0.0) {
    return "Masih ada support node beam yang belum dilengkapi ukuran kolom/support.";
  }
  // Equal values fail too: a 500 mm slab in a 500 mm beam is refused.
  if (values.slab_thick_mm >= values.height_mm) return "Tebal pelat tidak boleh >= tinggi balok.";
  if (values.bar_counts_sum == 0) return "Minimal harus ada 1 batang tulangan utama.";
  // Equal spacings pass; 200 at the support against 150 at midspan does not.
  if (values.support_stirrup_space > values.mid_stirrup_space) {
    return "Spacing stirrup tumpuan harus <= spacing lapangan.";
  }
  return std::nullopt;
}

}  // namespace kalvoro::ui::beam_form
