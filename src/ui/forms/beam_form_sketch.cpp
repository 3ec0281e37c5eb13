// The beam form's link to its sketch workspace: the one parentless workspace window, the
// payload it hands back, the reset, drafts, the merge of the project's stored beams, the
// committed marks and the sketch PDF.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <memory>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/text.h"
#include "ui/forms/beam_form.h"
#include "ui/forms/beam_sketch_link.h"
#include "ui/forms/form_values.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/beam_sketch_dialog.h"

namespace kalvoro::ui {

namespace {

const sketch_link::SketchLinkNames& names() { return sketch_link::BEAM_LINK_NAMES; }

// The first filled text: the field's, else the kept one.
QString text_else(const QLineEdit* field, const Json& kept, const char* key, bool trimmed) {
  const QString text = trimmed ? field->text().trimmed() : field->text();
  if (!text.isEmpty()) return text;
  const std::string fallback = value_text(kept, key);
  return to_qstring(trimmed ? trim(fallback) : fallback);
}

}  // namespace

BeamForm::~BeamForm() {
  // The workspace has no parent; a form the window discards (on a project switch) must not
  // leave it open to commit into freed memory.
  if (QPointer<BeamSketchDialog> window = _beam_layout_window) {
    window->disconnect(this);
    window->close();
    if (window) window->deleteLater();
  }
}

// ---- The workspace -------------------------------------------------------------------------

BeamSketchDialog* BeamForm::_create_beam_layout_dialog(QWidget* parent) {
  const Json& kept = _beam_sketch_payload;
  BeamSketchOptions options;
  options.segments = sketch_link::object_rows(find_key(kept, "segments"));
  options.support_nodes = sketch_link::object_rows(find_key(kept, "support_nodes"));
  options.committed_marks = sketch_link::trimmed_mark_list(find_key(kept, "committed_marks"));
  options.mark_props_map = sketch_link::trimmed_mark_props(find_key(kept, "mark_props_map"));
  options.selected_segment_index = value_int(kept, "selected_segment_index", -1);
  options.default_beam_height_m = _mm_to_m_value(beamHeight->value());
  options.beam_width_m = _mm_to_m_value(beamWidth->value());
  options.beam_slab_thick_m = _mm_to_m_value(beamSlabThick->value());
  options.beam_mark = text_else(beamMark, kept, "beam_mark", true);
  options.beam_floor = text_else(beamFloor, kept, "beam_floor", false);
  options.beam_grid = text_else(beamGrid, kept, "beam_grid", false);
  {
    std::string grade = trim(to_text(combo_datum(beamConcrete)));
    if (grade.empty()) grade = trim(value_text(kept, "beam_concrete"));
    options.beam_concrete = to_qstring(grade.empty() ? std::string("K250") : grade);
  }
  {
    long long qty = beamQty->value();
    if (qty <= 0) qty = value_int(kept, "beam_qty", 0);
    options.beam_qty = qty > 0 ? qty : 1;
  }
  options.beam_bars = {beamSupportTopBar->value(),
                       combo_diameter_or(beamSupportTopDia, 16),
                       beamSupportBotBar->value(),
                       combo_diameter_or(beamSupportBotDia, 16),
                       combo_diameter_or(beamSupportStirrupDia, 10),
                       beamSupportStirrupSpace->value(),
                       beamMidTopBar->value(),
                       combo_diameter_or(beamMidTopDia, 16),
                       beamMidBotBar->value(),
                       combo_diameter_or(beamMidBotDia, 16),
                       combo_diameter_or(beamMidStirrupDia, 10),
                       beamMidStirrupSpace->value()};
  options.parent = parent;
  options.launcher = this;
  return BeamSketchDialog::create<BeamSketchDialog>(options);
}

void BeamForm::_open_beam_layout_dialog() {
  if (!_beam_layout_window) {
    BeamSketchDialog* window = _create_beam_layout_dialog(nullptr);
    make_workspace_window(window);
    connect(window, &BeamSketchDialog::applied, this, [this](const Json& payload) {
      run_user_action(this, [&] { _apply_beam_layout_payload(payload); });
    });
    // The form is the context: a form already gone is never reached. A new window is made
    // only once the held one is gone, so the window destroyed is always the one held; the
    // pointer is cleared unread, as the half-destroyed window is no BeamSketchDialog any more.
    connect(window, &QObject::destroyed, this, [this] { _beam_layout_window.clear(); });
    _beam_layout_window = window;
  }
  show_workspace_window(_beam_layout_window.data());
}

void BeamForm::write_fields(const Json& values) { BaseForm::restore_draft_data(values); }

void BeamForm::_apply_beam_layout_payload(const Json& payload) {
  _beam_sketch_payload = sketch_link::kept_sketch_payload(names(), payload);
  {
    const RefreshHold held(refresh_hold_);
    write_fields(sketch_link::mirrored_field_values(names(), payload));
  }
  refresh_sketch_views();
}

void BeamForm::_reset_beam_layout_payload() {
  _beam_sketch_payload = Json::object();
  refresh_sketch_views();
}

// ---- Drafts, merge and committed marks -----------------------------------------------------------

void BeamForm::restore_draft_data(const Json& data) {
  if (!data.is_object()) return;
  if (const std::optional<Json> sketch = sketch_link::draft_sketch_payload(names(), data)) {
    _apply_beam_layout_payload(*sketch);
    return;
  }
  {
    const RefreshHold held(refresh_hold_);
    BaseForm::restore_draft_data(data);
    write_fields(sketch_link::draft_size_values(names(), data));
  }
  refresh_sketch_views();
}

void BeamForm::sync_with_project_items(const std::vector<engine::CalculationResult>& results) {
  const std::vector<sketch_link::SketchEntry> entries = sketch_link::collect_sketch_entries(names(), results);
  if (entries.empty()) {
    if (!_beam_sketch_payload.empty()) _reset_beam_layout_payload();
    return;
  }
  // The form's own sketch is never overwritten by the stored items.
  if (!_beam_sketch_payload.empty()) return;
  _apply_beam_layout_payload(sketch_link::merge_sketch_entries(names(), entries));
}

void BeamForm::after_item_added(const Json&) {
  sketch_link::add_committed_mark(_beam_sketch_payload,
                                  sketch_link::active_mark(_beam_sketch_payload, to_utf8(beamMark->text())));
  _update_beam_layout_summary();
}

// ---- Sketch PDF ----------------------------------------------------------------------------------

namespace {

QString pdf_mark(const Json& kept, const QLineEdit* mark_field) {
  const std::string mark = sketch_link::active_mark(kept, to_utf8(mark_field->text()));
  return mark.empty() ? QString("Beam") : to_qstring(mark);
}

}  // namespace

bool BeamForm::supports_sketch_pdf_export() { return sketch_link::holds_sketch(_beam_sketch_payload); }

std::optional<QString> BeamForm::export_sketch_pdf(QWidget* parent) {
  QWidget* owner = parent ? parent : this;
  if (!supports_sketch_pdf_export()) {
    themed_information(this, "Export Sketch PDF", "Belum ada gambar sketch beam yang bisa diexport.");
    return std::nullopt;
  }
  const std::optional<QString> path =
      prompt_structure_sketch_pdf_path(owner, pdf_mark(_beam_sketch_payload, beamMark), "Beam");
  if (!path) return std::nullopt;
  return export_sketch_pdf_to_path(*path);
}

QString BeamForm::export_sketch_pdf_to_path(const QString& path) {
  if (!supports_sketch_pdf_export()) throw InvalidInputError("Belum ada sketch beam yang bisa diexport.");
  const DrawingNoteRows rows = _beam_sketch_info_rows();
  // A hidden workspace of the kept payload, never the open window's unsaved edits.
  std::unique_ptr<BeamSketchDialog> dialog(_create_beam_layout_dialog(this));
  return export_structure_sketch_pdf_from_dialog(dialog.get(), path,
                                                 "Sketch Beam | " + pdf_mark(_beam_sketch_payload, beamMark), rows);
}

DrawingNoteRows BeamForm::_beam_sketch_info_rows() {
  return sketch_link::beam_note_rows(preview_calculator_, get_data(), _beam_sketch_payload);
}

}  // namespace kalvoro::ui
