// The tie-beam form's link to its workspace: the kept payload and its mirror into the
// hidden fields, the one non-modal workspace window, reset, drafts, the merge of the saved
// tie beams, the committed marks and the sketch PDF. The rules are the beam form's, under
// the tie-beam names (beam_sketch_link.h).
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <memory>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/text.h"
#include "ui/forms/beam_sketch_link.h"
#include "ui/forms/form_values.h"
#include "ui/forms/tie_beam_form.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/tie_beam_workspace.h"

namespace kalvoro::ui {

namespace {

namespace link = sketch_link;
const link::SketchLinkNames& kNames = link::TIE_BEAM_LINK_NAMES;

// The first non-empty of the two texts, trimmed.
QString text_or(const QString& first, const Json& kept, const char* key) {
  // A field holding just blanks counts as empty: blanks in the field and a kept "TB-2" give
  // "TB-2". When both are empty the result is empty, and the caller supplies its own default where
  // it needs one.
  const QString text = first.trimmed();
  return text.isEmpty() ? to_qstring(trim(value_text(kept, key))) : text;
}

}  // namespace

// ---- Applying and resetting -----------------------------------------------------------------------

bool TieBeamForm::_apply_tie_layout_payload(const Json& payload) {
  // The kept payload is replaced before the refresh and the signal, because
  // supports_sketch_pdf_export() and the info rows read it and must see the new sketch.
  _tie_sketch_payload = link::kept_sketch_payload(kNames, payload);
  {
    // The block ends the hold before refresh_all(), so the form is refreshed once over the
    // complete set of values. The base method is named explicitly: this class's own override looks
    // for a sketch in the data and could come back here.
    const RefreshHold held(refresh_hold_);
    // The values come in payload units, so the fields take them as a draft's.
    BaseForm::restore_draft_data(link::mirrored_field_values(kNames, payload));
  }
  refresh_all();
  emit sketch_export_state_changed();
  return true;
}

// Clears the sketch alone: the field values mirrored from it stay as they are, and so does a
// workspace window that is already open.
void TieBeamForm::_reset_tie_layout_payload() {
  _tie_sketch_payload = Json::object();
  refresh_all();
  emit sketch_export_state_changed();
}

// ---- The workspace ------------------------------------------------------------------------------

TieBeamSketchDialog* TieBeamForm::_create_tie_layout_dialog(QWidget* parent) {
  // The workspace is seeded from two sources: geometry and marks from the kept payload, sizes and
  // bars from the fields as they stand now. Later changes to either do not reach a dialog already
  // built.
  const Json& kept = _tie_sketch_payload;
  TieBeamWorkspaceOptions options;
  options.segments = link::object_rows(find_key(kept, "segments"));
  // The workspace is the one built on the beam workspace, so it takes the support nodes.
  options.support_nodes = link::object_rows(find_key(kept, "support_nodes"));
  options.committed_marks = link::trimmed_mark_list(find_key(kept, "committed_marks"));
  options.mark_props_map = link::trimmed_mark_props(find_key(kept, "mark_props_map"));
  options.main_columns = Json::array();
  if (const Json* defaults = find_key(kept, "main_column_defaults"); defaults && defaults->is_object()) {
    options.main_column_defaults = *defaults;
  }
  // -1 stands for no selected segment when the payload has no index.
  options.selected_segment_index = value_int(kept, "selected_segment_index", -1);
  // The fields hold millimetres and the workspace takes metres, so 400 in the field becomes 0.4.
  options.default_beam_height_m = tieHeight->value() / 1000.0;
  options.beam_width_m = tieWidth->value() / 1000.0;
  options.beam_mark = text_or(tieMark->text(), kept, "beam_mark");
  options.beam_floor = text_or(tieFloor->text(), kept, "beam_floor");
  options.beam_grid = text_or(tieGrid->text(), kept, "beam_grid");
  const QString grade = text_or(to_qstring(to_text(combo_datum(tieConcrete))), kept, "beam_concrete");
  options.beam_concrete = grade.isEmpty() ? QString("K250") : grade;
  // The field wins while it is positive, then the kept quantity, then 1: a field at 0 with 3 kept
  // gives 3, and with nothing kept gives 1.
  long long qty = tieQty->value();
  if (qty <= 0) qty = value_int(kept, "beam_qty", 0);
  options.beam_qty = qty > 0 ? qty : 1;
  const QString form_type = to_qstring(to_text(combo_datum(tieFormType)));
  const QString b0_type = to_qstring(to_text(combo_datum(tieB0Type)));
  options.detail.tie_b0_thick_m = tieB0Thick->value() / 1000.0;
  options.detail.tie_form_type = form_type.isEmpty() ? QString("batako") : form_type;
  options.detail.tie_b0_type = b0_type.isEmpty() ? QString("screed_b0") : b0_type;
  // The list is positional: for the support and then the midspan it runs top count and diameter,
  // bottom count and diameter, stirrup diameter and spacing. A swapped pair may still compile. An
  // unset diameter falls back to 13 for the main bars and 10 for the stirrups.
  options.detail.tie_bars = {tieSupportTopBar->value(),
                             combo_diameter_or(tieSupportTopDia, 13),
                             tieSupportBotBar->value(),
                             combo_diameter_or(tieSupportBotDia, 13),
                             combo_diameter_or(tieSupportStirrupDia, 10),
                             tieSupportStirrupSpace->value(),
                             tieMidTopBar->value(),
                             combo_diameter_or(tieMidTopDia, 13),
                             tieMidBotBar->value(),
                             combo_diameter_or(tieMidBotDia, 13),
                             combo_diameter_or(tieMidStirrupDia, 10),
                             tieMidStirrupSpace->value()};
  options.parent = parent;
  options.launcher = this;
  return create_tie_beam_workspace(options);
}

void TieBeamForm::_open_tie_layout_dialog() {
  // The window is built on the first opening and reused while the pointer is set, so a second
  // click brings back the same window with its unapplied edits instead of a new one seeded from
  // the kept payload.
  if (!_tie_layout_window) {
    TieBeamSketchDialog* window = _create_tie_layout_dialog(nullptr);
    make_workspace_window(window);
    connect(window, &TieBeamSketchDialog::applied, this,
            [this](const Json& payload) { run_user_action(this, [&] { _apply_tie_layout_payload(payload); }); });
    _tie_layout_window = window;
  }
  show_workspace_window(_tie_layout_window.data());
}

// ---- Drafts, the merge and the committed marks --------------------------------------------------

void TieBeamForm::restore_draft_data(const Json& data) {
  if (!data.is_object()) return;
  // A draft with a sketch restores the fields through the sketch's mirror, and the plain field
  // restore below is skipped.
  if (const std::optional<Json> sketch = link::draft_sketch_payload(kNames, data)) {
    _apply_tie_layout_payload(*sketch);
    return;
  }
  {
    const RefreshHold held(refresh_hold_);
    BaseForm::restore_draft_data(data);
    // The size values go in last so that they replace what the plain restore put in the same
    // fields.
    BaseForm::restore_draft_data(link::draft_size_values(kNames, data));
  }
  refresh_all();
}

void TieBeamForm::sync_with_project_items(const std::vector<engine::CalculationResult>& results) {
  const std::vector<link::SketchEntry> entries = link::collect_sketch_entries(kNames, results);
  // Three outcomes: no saved tie beams clears a kept sketch, saved ones fill an empty form, and
  // saved ones beside a kept sketch change nothing. The emptiness test spares a refresh and a
  // signal when there is nothing to clear.
  if (entries.empty()) {
    if (!_tie_sketch_payload.empty()) _reset_tie_layout_payload();
    return;
  }
  // The form's own sketch is never replaced by the saved tie beams.
  if (!_tie_sketch_payload.empty()) return;
  _apply_tie_layout_payload(link::merge_sketch_entries(kNames, entries));
}

void TieBeamForm::after_item_added(const Json& data) {
  (void)data;
  // The mark is worked out from the payload before the list in that payload is changed.
  link::add_committed_mark(_tie_sketch_payload, link::active_mark(_tie_sketch_payload, to_utf8(tieMark->text())));
  refresh_all();
}

// ---- Sketch PDF -------------------------------------------------------------------------------

bool TieBeamForm::supports_sketch_pdf_export() { return link::holds_sketch(_tie_sketch_payload); }

namespace {

// Both the suggested file name and the sheet title come from here, so they carry the same mark.
QString pdf_mark(const Json& kept, const QString& field_mark) {
  const QString mark = to_qstring(link::active_mark(kept, to_utf8(field_mark)));
  return mark.isEmpty() ? QString("TieBeam") : mark;
}

}  // namespace

std::optional<QString> TieBeamForm::export_sketch_pdf(QWidget* parent) {
  QWidget* owner = parent ? parent : this;
  if (!supports_sketch_pdf_export()) {
    themed_information(owner, "Export Sketch PDF", "Belum ada gambar sketch tie beam yang bisa diexport.");
    return std::nullopt;
  }
  const std::optional<QString> path =
      prompt_structure_sketch_pdf_path(owner, pdf_mark(_tie_sketch_payload, tieMark->text()), "TieBeam");
  // Nothing is returned both for a cancelled prompt and for a form without a sketch; the latter
  // has already been told to the user.
  if (!path) return std::nullopt;
  return export_sketch_pdf_to_path(*path);
}

QString TieBeamForm::export_sketch_pdf_to_path(const QString& path) {
  // Callers may come with a path of their own and skip the message above, so a missing sketch is
  // an exception here.
  if (!supports_sketch_pdf_export()) throw InvalidInputError("Belum ada sketch tie beam yang bisa diexport.");
  const DrawingNoteRows rows = _tie_sketch_info_rows();
  // A hidden workspace over the kept payload: the page never shows an open window's unsaved edits.
  std::unique_ptr<TieBeamSketchDialog> dialog(_create_tie_layout_dialog(this));
  return export_structure_sketch_pdf_from_dialog(
      dialog.get(), path, "Sketch Tie Beam | " + pdf_mark(_tie_sketch_payload, tieMark->text()), rows);
}

DrawingNoteRows TieBeamForm::_tie_sketch_info_rows() {
  return link::tie_beam_note_rows(_tie_preview_calculator_, get_data(), _tie_sketch_payload,
                                  {tieFormType->currentText(), tieB0Type->currentText()});
}

}  // namespace kalvoro::ui
