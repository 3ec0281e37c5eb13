// The wall form's road to and from the wall sketch: the template props, opening the sketch,
// taking its hand-back, loading a segment into the hidden fields, the summary label, the
// draft, the merge of sketches saved with the project's items and the sketch drawing PDF.
#include <QLabel>
#include <QPointer>

#include <map>
#include <memory>
#include <set>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/form_values.h"
#include "core/common/text.h"
#include "core/engine/calculator.h"
#include "core/engine/retaining_wall_payload.h"
#include "core/engine/wall_payload.h"
#include "core/geometry/sketch_rows.h"
#include "core/geometry/wall_sketch_rows.h"
#include "ui/forms/form_values.h"
#include "ui/forms/retwall_form.h"
#include "ui/forms/wall_form.h"
#include "ui/forms/wall_form_legacy.h"
#include "ui/forms/wall_form_rules.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/masonry_sketch_canvas.h"
#include "ui/sketches/wall_sketch_dialog.h"

namespace kalvoro::ui {
namespace draft_keys = wall_draft_keys;

namespace {

namespace ret_keys = engine::retaining_wall_keys;
namespace wall_keys = engine::wall_keys;
namespace sketch_keys = geometry::wall_sketch::wall_sketch_keys;
namespace row_keys = geometry::wall_sketch::wall_row_keys;
namespace sk = geometry::rows::segment_keys;

// Also stands in as the mark in the PDF name and title when the sketch summary carries none.
QString type_word(bool ret) { return ret ? "RetWall" : "Wall"; }

// Empty when the slot has no summary or its mark is blank, which both PDF paths answer with the
// type word.
QString summary_mark(const Json& slot) {
  const Json* summary = find_key(slot, sketch_keys::summary.key);
  return summary ? to_qstring(trim(value_text(*summary, "mark"))) : QString();
}

}  // namespace

// Reads the hidden fields of the type in force now, so the result follows the form's mode and not
// the type of some stored payload.
Json WallForm::_compose_wall_sketch_template_props() {
  const bool ret = _is_retwall_mode();
  return wall_form::_compose_wall_sketch_template_props(ret ? "retwall" : "wall",
                                                        ret ? _retwall_form->get_data() : _wall_form->get_data());
}

// Works on a copy of the active slot and reads its keys directly, so it counts on the full slot
// shape that the empty and the normalized payloads both have. The dialog's type comes from the
// form's mode.
WallSketchDialog* WallForm::_create_wall_sketch_dialog(QWidget* parent) {
  const Json slot = _active_wall_sketch_payload();
  WallSketchOptions options;
  options.wall_type = _is_retwall_mode() ? "retwall" : "wall";
  options.segments = slot[sketch_keys::segments.key];
  // -1 stands for no selection.
  options.selected_segment_index = value_int(slot, sketch_keys::selected_segment_index.key, -1);
  const Json& props = slot[sketch_keys::template_props.key];
  // Props kept with the sketch win over the current fields. The fields are composed into defaults
  // only while the slot has none, as after a reset.
  options.template_props = props.is_object() && !props.empty() ? props : _compose_wall_sketch_template_props();
  options.launcher_form = this;
  options.parent = parent ? parent : this;
  return WallSketchDialog::create(options);
}

void WallForm::_open_wall_sketch_dialog() {
  // The dialog is the form's child: should the form go while it runs, it goes with it.
  const QPointer<WallSketchDialog> dialog = _create_wall_sketch_dialog(this);
  // Connected before the dialog runs, because the hand-back arrives while exec_dialog is still
  // waiting. With the form as context object, Qt drops the connection if the form goes first.
  connect(dialog.data(), &WallSketchDialog::applied, this,
          [this](const Json& payload) { _apply_wall_sketch_payload(payload); });
  exec_dialog(*dialog);
  // If the form took the dialog with it, the QPointer is null by now and the delete does nothing.
  // For the same reason no member of the form may be used after exec_dialog.
  delete dialog.data();
}

// Takes a payload of either type in either mode. The slot is stored first because the summary text
// is read back from the active slot, not from the argument.
void WallForm::_apply_wall_sketch_payload(const Json& payload) {
  const Json slot = wall_form::_normalize_wall_sketch_payload(payload);
  set_slot(slot);
  // True when payload and form are both retaining or both plain. A retaining sketch that arrives
  // in wall mode is therefore stored without touching the fields on screen.
  if ((slot[sketch_keys::wall_type.key] == "retwall") == _is_retwall_mode()) {
    _load_wall_sketch_segment_into_form(slot);
  } else {
    _update_wall_sketch_summary();
  }
}

// A slot without segments gives a null row: the fields then keep their values and just the summary
// is refreshed.
void WallForm::_load_wall_sketch_segment_into_form(const Json& payload) {
  const Json row = wall_form::_selected_wall_sketch_row(payload);
  if (!row.is_null()) {
    // The generic restore: a diameter the field's list lacks (the sketch offers D12) comes
    // in as an extra entry and goes back unchanged, and the layer-2 switch moves its panel.
    if (payload.value(sketch_keys::wall_type.key, "") == "retwall") {
      // The qualified name calls BaseForm's own version even where the form overrides it. Without
      // it, the call would go to the override.
      _retwall_form->BaseForm::restore_draft_data(wall_form::_retwall_segment_field_values(row));
    } else {
      _wall_form->BaseForm::restore_draft_data(wall_form::_wall_segment_field_values(row));
    }
  }
  _update_wall_sketch_summary();
}

// Empties the slot of the current type and leaves the hidden fields as the last segment set them.
void WallForm::_reset_wall_sketch_payload() {
  set_slot(wall_form::_empty_wall_sketch_payload(_is_retwall_mode() ? "retwall" : "wall"));
  _update_wall_sketch_summary();
}

void WallForm::_update_wall_sketch_summary() {
  if (wallSketchSummaryLabel) {
    wallSketchSummaryLabel->setText(to_qstring(wall_form::_wall_sketch_summary_text(_active_wall_sketch_payload())));
  }
}

// ---- drafts --------------------------------------------------------------------------------

Json WallForm::export_draft_data() {
  // The draft has two layers: the active form's data lies flat at the top, and beneath it sit the
  // drafts of both forms and the sketches of both types. Switching type after a restore thus finds
  // the other side intact.
  const bool ret = _is_retwall_mode();
  Json draft = ret ? _retwall_form->get_data() : _wall_form->get_data();
  draft[draft_keys::wall_type] = ret ? "retwall" : "wall";
  draft[draft_keys::wall_draft] = _wall_form->export_draft_data();
  draft[draft_keys::retwall_draft] = _retwall_form->export_draft_data();
  // Written after get_data so that the slots replace whatever the form put under these two keys.
  draft[engine::wall_keys::sketch_payload.key.data()] = _wall_sketch_storage_payload("wall");
  draft[engine::retaining_wall_keys::sketch_payload.key.data()] = _wall_sketch_storage_payload("retwall");
  if (ret) draft["__element_type__"] = "retwall";
  return draft;
}

// Accepts three shapes: the layered draft of export_draft_data, flat retaining-wall data and flat
// wall data. Anything but an object is ignored.
void WallForm::restore_draft_data(const Json& data) {
  if (!data.is_object()) return;
  // One of the three keys is enough; the parts that are absent are restored as empty.
  if (data.contains(draft_keys::wall_draft) || data.contains(draft_keys::retwall_draft) || data.contains(draft_keys::wall_type)) {
    const auto nested = [&](const char* key) {
      const Json* draft = find_key(data, key);
      return draft && draft->is_object() ? *draft : Json::object();
    };
    // The order matters. Applying a sketch whose type matches the mode in force loads its selected
    // segment over the fields, so the nested drafts have to be in place first. The mode is set
    // last.
    _wall_form->restore_draft_data(nested(draft_keys::wall_draft));
    _retwall_form->restore_draft_data(nested(draft_keys::retwall_draft));
    // A draft without a sketch yields an empty slot, so the sketch held before the restore is
    // cleared and does not linger beside the new fields.
    const auto sketch = [&](const char* key, const char* type) {
      const Json* payload = find_key(data, key);
      return payload && payload->is_object() ? *payload : wall_form::_empty_wall_sketch_payload(type);
    };
    _apply_wall_sketch_payload(sketch(engine::wall_keys::sketch_payload.key.data(), "wall"));
    _apply_wall_sketch_payload(sketch(engine::retaining_wall_keys::sketch_payload.key.data(), "retwall"));
    // The stored type wins, then the element type, then "wall". " RetWall " becomes "retwall"; a
    // draft with type "wall" stays a wall even if its element type says "retwall".
    std::string mode = ascii_lower(trim(value_text(data, draft_keys::wall_type)));
    if (mode.empty() && ascii_lower(trim(value_text(data, "__element_type__"))) == "retwall") mode = "retwall";
    set_wall_type(to_qstring(mode.empty() ? "wall" : mode));
    return;
  }
  // Flat data names no type, so a single key starting with "ret" marks it as a retaining wall. The
  // whole object is handed over, not just the keys with that prefix.
  for (const auto& [key, value] : data.items()) {
    if (starts_with(key, "ret")) {
      _retwall_form->restore_draft_data(data);
      set_wall_type("retwall");
      return;
    }
  }
  _wall_form->restore_draft_data(data);
  set_wall_type("wall");
}

// ---- saved sketches ------------------------------------------------------------------------

void WallForm::sync_with_project_items(const std::vector<engine::CalculationResult>& results) {
  // Points into the caller's results without copying; the payload is copied later, before it is
  // changed.
  struct Candidate {
    long long id = 0;
    const Json* payload = nullptr;
  };
  std::optional<Candidate> wall;
  std::optional<Candidate> retwall;
  for (const engine::CalculationResult& result : results) {
    const std::string key = ascii_lower(trim(result.element_key));
    const char* sketch_key = key == "wall" ? engine::wall_keys::sketch_payload.key.data() : key == "retwall" ? engine::retaining_wall_keys::sketch_payload.key.data() : nullptr;
    if (!sketch_key) continue;
    const Json* payload = find_key(result.source_data, sketch_key);
    // An empty payload is passed over, so a newer item without a sketch does not displace an older
    // one that has it.
    if (!payload || !payload->is_object() || payload->empty()) continue;
    std::optional<Candidate>& best = key == "wall" ? wall : retwall;
    // The highest item id wins and a missing id counts as 0. The comparison is strict: with ids 4,
    // 9 and 9, the first 9 is kept.
    const long long id = result.source_item_id.value_or(0);
    if (!best || id > best->id) best = Candidate{id, payload};
  }
  // A slot that already has segments is left alone, so saved items never overwrite the sketch
  // being worked on.
  if (wall && !wall_form::_wall_sketch_segment_count(_wall_sketch_payload)) {
    Json payload = *wall->payload;
    if (!payload.contains(sketch_keys::wall_type.key)) payload[sketch_keys::wall_type.key] = "wall";
    _apply_wall_sketch_payload(payload);
  }
  if (retwall && !wall_form::_wall_sketch_segment_count(_retwall_sketch_payload)) {
    Json payload = *retwall->payload;
    // A type that isn't "retwall" is read as "wall", so without this a retaining sketch lacking
    // its type would be taken for a plain wall.
    if (!payload.contains(sketch_keys::wall_type.key)) payload[sketch_keys::wall_type.key] = "retwall";
    _apply_wall_sketch_payload(payload);
  }
}

// ---- sketch PDF ----------------------------------------------------------------------------

bool WallForm::supports_sketch_pdf_export() {
  // Looks at the active type's slot alone: a retaining sketch does not enable the export in wall
  // mode.
  return wall_form::_wall_sketch_segment_count(_active_wall_sketch_payload()) > 0;
}

// Returns nothing both when there is no sketch, after telling the user, and when the path prompt
// is cancelled.
std::optional<QString> WallForm::export_sketch_pdf(QWidget* parent) {
  if (!supports_sketch_pdf_export()) {
    themed_information(parent ? parent : this, "Export Sketch PDF", "Belum ada gambar sketch wall yang bisa diexport.");
    return std::nullopt;
  }
  const QString word = type_word(_is_retwall_mode());
  QString mark = summary_mark(_active_wall_sketch_payload());
  if (mark.isEmpty()) mark = word;
  const std::optional<QString> path = prompt_structure_sketch_pdf_path(parent ? parent : this, mark, word);
  if (!path) return std::nullopt;
  return export_sketch_pdf_to_path(*path);
}

QString WallForm::export_sketch_pdf_to_path(const QString& path) {
  // Checked again because this method can be called with a path directly, without the prompt
  // above; here the failure is thrown, not shown.
  if (!supports_sketch_pdf_export()) throw OperationError("Belum ada sketch wall yang bisa diexport.");
  const QString word = type_word(_is_retwall_mode());
  QString mark = summary_mark(_active_wall_sketch_payload());
  if (mark.isEmpty()) mark = word;
  // Built for the page only: never shown, released once written or failed.
  std::unique_ptr<WallSketchDialog, void (*)(WallSketchDialog*)> dialog(_create_wall_sketch_dialog(this),
                                                                          [](WallSketchDialog* d) { d->deleteLater(); });
  // On the page the canvas takes the whole drawing frame, not the window's strip.
  dialog->canvas->setMaximumHeight(QWIDGETSIZE_MAX);
  // Gives "Sketch Wall | W-01", or "Sketch Wall | Wall" without a mark. Both values go into one
  // arg call, so a percent sign in the mark is not taken for a placeholder.
  return export_structure_sketch_pdf_from_dialog(dialog.get(), path, QString("Sketch %1 | %2").arg(word, mark),
                                                 _wall_sketch_info_rows());
}

// Groups the sketch rows and the calculated items by mark, then writes the notes for the union of
// both groups. The maps and the set sort by text, so "W-10" comes before "W-2".
DrawingNoteRows WallForm::_wall_sketch_info_rows() {
  const bool ret = _is_retwall_mode();
  const Json& slot = _active_wall_sketch_payload();
  const Json fields = ret ? _retwall_form->get_data() : _wall_form->get_data();
  std::map<std::string, std::vector<Json>> rows_by_mark;
  for (const Json& row : slot[sketch_keys::segments.key]) {
    if (!row.is_object()) continue;
    // Rows and items use the same chain, base mark then mark, which is what lets them meet under
    // one key. Those with neither are left out.
    std::string base = trim(value_text(row, sk::base_mark.key));
    if (base.empty()) base = trim(value_text(row, row_keys::mark.key));
    if (!base.empty()) rows_by_mark[base].push_back(row);
  }
  Json items = ret ? _build_retwall_items_from_sketch() : _build_wall_items_from_sketch();
  // Without items from the sketch, the form's own data serves as the single item.
  if (items.empty()) items = Json::array({get_data()});
  const engine::Calculator calculator;
  std::map<std::string, std::vector<engine::CalculationResult>> results_by_mark;
  for (const Json& item : items) {
    std::string base = trim(value_text(item, ret ? ret_keys::base_mark.key : wall_keys::base_mark.key));
    if (base.empty()) base = trim(value_text(item, ret ? ret_keys::mark.key : wall_keys::mark.key));
    if (base.empty()) continue;
    results_by_mark[base].push_back(ret ? calculator.calculate_retwall(item) : calculator.calculate_wall(item));
  }
  std::set<std::string> marks;
  for (const auto& [mark, rows] : rows_by_mark) marks.insert(mark);
  for (const auto& [mark, results] : results_by_mark) marks.insert(mark);

  const auto mm = [](const Json& metres) { return to_qstring(form_values::_mm_text_from_m(metres)); };
  DrawingNoteRows notes;
  for (const std::string& mark : marks) {
    // The lookup adds an empty list for a mark known just from the items; the loop runs over the
    // separate set, so this insertion doesn't disturb it.
    const std::vector<Json>& rows = rows_by_mark[mark];
    const Json first = rows.empty() ? Json::object() : rows.front();
    // The first row speaks for its mark. The fields are used when the mark has no rows at all; a
    // size missing from an existing row shows as 0, not as the field's value.
    const auto size_of = [&](std::string_view row_key, const engine::KeyDescriptor& field_key) {
      return rows.empty() ? mm(fields.value(std::string(field_key.key), Json(0.0)))
                          : mm(first.value(row_key, Json(0.0)));
    };
    const QString size =
        ret ? QString("Base %1 x Stem %2 x H %3")
                  .arg(size_of(row_keys::base_width_m.key, ret_keys::base_width),
                       size_of(row_keys::stem_thick_m.key, ret_keys::stem_thick),
                       size_of(sk::height_m.key, ret_keys::height))
            : QString("%1 x %2").arg(size_of(row_keys::thick_m.key, wall_keys::thick),
                                     size_of(sk::height_m.key, wall_keys::height));
    // Three rows of 1.0 m under W-01 add up to 3000 mm and are listed as "W-01-1 (1000 mm)" to
    // "W-01-3 (1000 mm)". The numbering restarts for each mark.
    double length = 0.0;
    QStringList segments;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      length += value_double(rows[i], sk::length_m.key);
      segments << QString("%1-%2 (%3 mm)")
                      .arg(to_qstring(mark))
                      .arg(i + 1)
                      .arg(mm(rows[i].value(sk::length_m.key, Json(0.0))));
    }
    // Unlike the sizes, a blank text in the first row does fall back to the field, and then to
    // "-".
    const auto text_or_field = [&](std::string_view row_key, const engine::KeyDescriptor& field_key) {
      QString text = to_qstring(trim(value_text(first, row_key)));
      if (text.isEmpty()) text = to_qstring(trim(value_text(fields, field_key.key)));
      return text.isEmpty() ? QString("-") : text;
    };
    const DrawingNoteRows details = {
        {"Type", ret ? "Retaining Wall" : "Wall"},
        {"Floor", text_or_field(row_keys::floor.key, ret ? ret_keys::floor : wall_keys::floor)},
        {"Panjang", mm(Json(length)) + " mm"},
        {"Mutu Beton", text_or_field(row_keys::concrete.key, ret ? ret_keys::concrete : wall_keys::concrete)},
        {"Segment", segments.isEmpty() ? QString("-") : _preview_join(segments, 5)}};
    // A mark without rows counts as one segment, since it stands for the wall described by the
    // fields.
    const QString count = QString("%1 seg").arg(rows.empty() ? 1 : static_cast<int>(rows.size()));
    for (const DrawingNoteRow& note :
         compose_structure_drawing_note_rows(to_qstring(mark), size, count, results_by_mark[mark], details)) {
      notes.push_back(note);
    }
  }
  return notes;
}

}  // namespace kalvoro::ui
