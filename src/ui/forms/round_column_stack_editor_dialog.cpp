/*
 * Fills in the parts of the shared stack editor that differ for a round column: window texts,
 * table headers, row conversion, checking and entry sizes. The constructor collects the texts in a
 * Look and hands them to the base build with the group's base mark and usage count. Segments enter
 * and leave the table as Json, while the preview panel takes the collected segments straight from
 * the table.
 */
#include "ui/forms/round_column_stack_editor_dialog.h"

#include <QTableWidget>

#include <algorithm>

#include "core/common/convert.h"
#include "core/geometry/column_stack_table.h"
#include "core/geometry/column_values.h"
#include "ui/forms/column_form.h"
#include "ui/forms/column_form_validation.h"
#include "ui/forms/column_stack_table.h"

namespace kalvoro::ui {

RoundColumnStackEditorDialog::RoundColumnStackEditorDialog(ColumnForm* owner_form, const std::string& id,
                                                           const Json& edited, QWidget* parent)
    : StackEditorDialog(owner_form, id, edited, parent) {
  Look look;
  look.title = "Edit Pembesian / Vertical Stack Round Column";
  look.intro =
      "Editor detail vertical stack kolom bulat. Tambah atau hapus segmen per lantai dari window ini, lalu simpan "
      "untuk mengembalikan hasilnya ke tabel utama dan canvas.";
  look.family_note =
      "Template grup aktif: {base} | Dipakai oleh {count} kolom. Perubahan detail di window ini akan diterapkan ke "
      "semua kolom bulat dengan base mark yang sama.";
  look.headers = two_line_headers(owner_form->_round_stack_columns, false);
  look.header_height = 46;
  // The base mark comes from the edited entry and also drives the usage count, so the group named
  // and the number of columns counted belong together.
  const std::string base = owner_form->_round_column_base_mark(edited, 0);
  build(look, base, owner_form->_round_column_group_usage_count(base));
}

void RoundColumnStackEditorDialog::fill_table(const Json& segments) {
  _populate_round_stack_table(stack_table, segments);
}

Json RoundColumnStackEditorDialog::read_table() const {
  return stack_segments_json(_collect_round_stack_segments_from_table(stack_table));
}

Json RoundColumnStackEditorDialog::default_seed() const { return owner->_default_round_stack_seed(); }

void RoundColumnStackEditorDialog::append_seed_row(const Json& seed) {
  _append_round_stack_seed_row(stack_table, seed);
}

void RoundColumnStackEditorDialog::write_row(int row, const Json& segment) { write_formatted_row(row, segment, true); }

// Collects the rows anew on each call, so the preview, summary and warnings follow the table as it
// stands, not the stored entry.
void RoundColumnStackEditorDialog::update_side_panel() {
  _update_round_stack_aux_views(_collect_round_stack_segments_from_table(stack_table), preview, summary, warnings);
}

std::optional<std::string> RoundColumnStackEditorDialog::stack_fault(const Json& segments,
                                                                     const std::string& prefix) const {
  return column_form::round_column_segments_fault(segments, prefix);
}

// Stores the largest diameter, not the first or last: 0.5, 0.6 and 0.4 give 0.6. The search starts
// at 0, so an empty list stores a diameter of 0.
void RoundColumnStackEditorDialog::set_entry_sizes(const Json& segments) {
  double diameter = 0.0;
  for (const Json& segment : segments) diameter = std::max(diameter, value_double(segment, "diameter"));
  entry["diameter"] = diameter;
  entry["total_height"] = column_values::positive_height_sum(segments);
}

}  // namespace kalvoro::ui
