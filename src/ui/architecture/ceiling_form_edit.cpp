// The ceiling form's edit mode, the reader of a stored payload, its drafts and the sketch
// drawing PDF.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

#include <cmath>
#include <limits>
#include <memory>

#include "core/common/convert.h"
#include "core/architecture/ceiling_payload.h"
#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/segment_rows.h"
#include "ui/architecture/architecture_ui_helpers.h"
#include "ui/architecture/ceiling_form.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/ceiling_sketch_dialog.h"

namespace kalvoro::ui {

using namespace architecture_ui;

namespace segment = geometry::segment;

namespace {

// Loads a stored ceiling into the form for revision, switches the controls between normal and edit
// state, and draws the sketch as a PDF. Loading picks the system and thickness first, applies that
// system's defaults, and then lays the stored values over them, so missing values fall back to
// something suitable. Drafts go through the same loader. The export builds a sketch dialog that is
// never shown, takes its canvas, and adds note rows drawn from the form, the sketch summary and
// the calculation preview.
constexpr const char* kNoSketchText = "Belum ada gambar sketch ceiling yang bisa diexport.";
constexpr int kPdfWorkspaceWidth = 1280;
constexpr int kPdfWorkspaceHeight = 820;
// Stored sizes may differ from the listed ones in the last binary digits, so they are compared
// within this margin and not for equality.
constexpr double kBoardSizeTolerance = 1e-9;
// Must equal the constant of the same name in ceiling_form.cpp, which sizes the group when it is
// built.
constexpr int kSketchGroupMaximumHeight = 126;
// The edit status line shows below the summary while editing.
constexpr int kSketchGroupEditMaximumHeight = 152;

QString trimmed(const Json& value) { return to_qstring(to_text(value)).trimmed(); }

QString fixed(double value, int decimals) { return to_qstring(format_fixed(value, decimals)); }

// A stored number: nothing when missing, blank or unreadable; 0 stays 0.
std::optional<double> stored_number(const engine::KeyValue& stored) {
  // Null and blank text are sorted out before parsing, so an empty field is not mistaken for a
  // number. Unreadable text also gives nullopt, through the fallback passed to _safe_float.
  const Json& value = stored.stored();
  if (value.is_null() || (value.is_string() && trimmed(value).isEmpty())) return std::nullopt;
  return segment::_safe_float(value, std::optional<double>{});
}

// The range-allowed 0 of a stored value is the item's own; a box whose minimum lies
// above 0 keeps its value for a stored 0.
void load_number(QDoubleSpinBox* box, const engine::KeyValue& stored) {
  // The box rounds to its own number of decimals, so a stored 5.26 shows as 5.3 in a box with one
  // decimal.
  if (const std::optional<double> value = stored_number(stored)) box->setValue(*value);
}

void load_whole(QSpinBox* box, const engine::KeyValue& stored) {
  const std::optional<double> value = stored_number(stored);
  if (!value) return;
  // The fraction is cut and not rounded: 600.9 loads as 600. A value such as 0.4 becomes 0 and is
  // then treated like a stored 0 by the next check.
  const double whole = std::trunc(*value);
  if (whole == 0.0 && box->minimum() > 0) return;
  // Casting a double outside the int range is undefined behaviour, so such a value is skipped and
  // the box keeps what it had.
  if (std::fabs(whole) > static_cast<double>(std::numeric_limits<int>::max())) return;
  box->setValue(static_cast<int>(whole));
}

// A stored number where a missing, blank, unreadable or 0 value gives the fallback.
double positive_or(const engine::KeyValue& stored, double fallback) {
  const std::optional<double> value = stored_number(stored);
  return value && *value != 0.0 ? *value : fallback;
}

}  // namespace

// ---- the edit protocol -------------------------------------------------------------------------

bool CeilingForm::has_pending_edit_changes() const { return has_pending_changes(); }

void CeilingForm::clear_edit_mode() { _cancel_edit_mode(); }

void CeilingForm::_cancel_edit_mode() {
  // The edit state is left first, because the refresh reads editing() to choose the height, button
  // text and visible controls.
  leave_edit();
  _refresh_edit_ui();
}

void CeilingForm::_refresh_edit_ui() {
  ceilSketchGroup->setMaximumHeight(editing() ? kSketchGroupEditMaximumHeight : kSketchGroupMaximumHeight);
  // The add button may not exist yet when build_form makes its first call here, so the pointer is
  // tested.
  if (btn_add) btn_add->setText(add_button_text());
  // Page 1 of the stack is shown while editing and page 0 otherwise.
  ceilSketchActionStack->setCurrentIndex(editing() ? 1 : 0);
  ceilEditStatusLabel->setText(status_text());
  ceilEditStatusLabel->setVisible(editing());
}

void CeilingForm::load_saved_item_for_edit(long long item_id, const Json& stored) {
  // Anything that is not an object is read as an empty object, so the item simply has no stored
  // values and the fallbacks below apply.
  const Json data = stored.is_object() ? stored : Json::object();
  const architecture::CeilingPayload item = architecture::CeilingPayload::from_json(data);
  enter_edit(item_id, trimmed(item.mark.stored()));

  ceilMark->setText(trimmed(item.mark.stored()));
  ceilFloor->setText(trimmed(item.floor.stored()));
  // A change of system runs its defaults through the combo's signal.
  _set_combo_to_data(ceilSystemType, trimmed(item.system_type.stored()));
  _set_combo_to_data(ceilType, trimmed(item.type.stored()));
  _set_combo_to_data(ceilBoardType, trimmed(item.board_type.stored()));
  // A missing or zero size is looked up as 1.2 by 2.4 m. If no entry matches both sides, the combo
  // keeps its current selection.
  const double width = positive_or(item.board_width, 1.2);
  const double length = positive_or(item.board_length, 2.4);
  for (int index = 0; index < ceilBoardSize->count(); ++index) {
    const QVariantList pair = ceilBoardSize->itemData(index).toList();
    if (pair.size() == 2 && std::fabs(pair[0].toDouble() - width) < kBoardSizeTolerance &&
        std::fabs(pair[1].toDouble() - length) < kBoardSizeTolerance) {
      ceilBoardSize->setCurrentIndex(index);
      break;
    }
  }
  const double thickness = positive_or(item.board_thickness, architecture::ceiling_keys::board_thickness.number_default);
  for (int index = 0; index < ceilBoardThicknessMm->count(); ++index) {
    if (std::fabs(ceilBoardThicknessMm->itemData(index).toDouble() - thickness) < kBoardSizeTolerance) {
      ceilBoardThicknessMm->setCurrentIndex(index);
      break;
    }
  }
  // The combos signal only when their index changes. Loading an item with the same system and
  // thickness would otherwise leave the previous item's spacings in place, so the defaults are
  // always applied here. All stored frame values must be written after this line, or they would be
  // overwritten.
  _apply_system_defaults();
  _set_combo_to_data(ceilMainProfile, trimmed(item.main_profile.stored()));
  _set_combo_to_data(ceilSecondaryProfile, trimmed(item.secondary_profile.stored()));
  // A blank stored text keeps the perimeter profile that the system defaults have just set.
  if (const QString perimeter = trimmed(item.perimeter_profile.stored()); !perimeter.isEmpty()) {
    ceilPerimeterProfile->setText(perimeter);
  }
  // Lengths are stored in metres but shown in millimetres, so 3.0 loads as 3000. Without a stored
  // value the system's own length stays.
  if (item.profile_length.present()) {
    ceilProfileLengthM->setValue(static_cast<double>(segment::_mm_value_from_m(item.profile_length.stored(), 1000)));
  }
  // The drop height is not among the system defaults, so without a stored value the box keeps what
  // it held before loading.
  if (item.drop.present()) {
    ceilDrop->setValue(static_cast<double>(segment::_mm_value_from_m(item.drop.stored(), 0)));
  }
  load_number(ceilWaste, item.waste);
  load_whole(ceilMainSpacingMm, item.main_spacing);
  load_whole(ceilSecondarySpacingMm, item.secondary_spacing);
  load_whole(ceilHangerSpacingMm, item.hanger_spacing);
  load_whole(ceilFirstHangerOffsetMm, item.first_hanger_offset);
  load_number(ceilScrewBoardFactor, item.screw_board_factor);
  load_number(ceilScrewFrameFactor, item.screw_frame_factor);
  load_number(ceilJointTapeFactor, item.joint_tape_factor);
  load_number(ceilJointCompoundFactor, item.joint_compound_factor);

  namespace keys = architecture::ceiling_keys;
  _sketch_segments = _object_rows_of(data, keys::sketch_segments.key);
  // An item without boundary rows but with a length and a width gets a rectangle of that size, for
  // example 4 by 3 m, so it can be edited like a drawn one. Both sides must be above 0; otherwise
  // the sketch stays empty.
  if (_sketch_segments.empty()) {
    const double ceiling_length = segment::_safe_float(item.length.stored(), 0.0);
    const double ceiling_width = segment::_safe_float(item.width.stored(), 0.0);
    if (ceiling_length > 0.0 && ceiling_width > 0.0) {
      _sketch_segments = ceiling_rectangle_rows(ceiling_length, ceiling_width);
    }
  }
  _sketch_voids = _object_rows_of(data, keys::sketch_voids.key);
  // The old indexes referred to the previous item's rows, so the selection is cleared along with
  // them.
  _selected_sketch_segment_index = -1;
  _selected_sketch_void_index = -1;

  // Runs after the sketch rows are in place. The earlier signals refreshed the summary while the
  // previous sketch was still held.
  _update_visuals();
  _refresh_edit_ui();
  _refresh_sketch_pdf_toolbar_state(this);
}

// ---- drafts ------------------------------------------------------------------------------------

void CeilingForm::restore_draft_data(const Json& data) { restore_draft_through_item_reader(*this, data); }

// ---- the sketch drawing PDF ---------------------------------------------------------------------

DrawingNoteRows CeilingForm::_ceiling_sketch_info_rows() {
  namespace computed = architecture::ceiling_computed_keys;
  // The summary comes straight from the sketch rows, while the preview comes from the engine and
  // may be empty. Numbers missing from the preview read as 0.0.
  const architecture::BoundarySketchSummary summary = _compute_sketch_summary();
  const Json preview = _preview_result();
  const auto number = [&preview](std::string_view key) { return segment::_row_float(preview, key, 0.0); };
  const auto whole = [&number](std::string_view key) {
    // Counts are cut to whole numbers for display, so 12.0 prints as 12.
    return QString::number(static_cast<long long>(std::trunc(number(key))));
  };

  // The text in the field wins, then the mark of the item being edited, and "CL" is the last
  // resort.
  QString mark = ceilMark->text().trimmed();
  if (mark.isEmpty()) mark = _editing_item_mark.trimmed();
  if (mark.isEmpty()) mark = "CL";
  QString descriptor = ceilSystemType->currentText().trimmed();
  if (descriptor.isEmpty()) descriptor = ceilSystemType->currentData().toString().trimmed();
  if (descriptor.isEmpty()) descriptor = "Ceiling";
  // The engine's net area is preferred. If the preview lacks it, the sketch summary supplies the
  // area, so the drawing still shows one when the calculation fails.
  const double net =
      preview.contains(computed::net_area.key) ? number(computed::net_area.key) : summary.net_area_base_m2;
  const QString floor = ceilFloor->text().trimmed();
  QString board_type = ceilBoardType->currentText().trimmed();
  if (board_type.isEmpty()) board_type = ceilBoardType->currentData().toString().trimmed();
  if (board_type.isEmpty()) board_type = "-";
  const auto [board_width, board_length] = _board_size_value();
  // Converts metres to whole millimetres as text: 1.2 becomes "1200". Formatting without decimals
  // also hides small floating-point errors from the multiplication.
  const auto mm = [](double metres) { return fixed(metres * 1000.0, 0); };
  bool readable = false;
  double thickness = ceilBoardThicknessMm->currentData().toDouble(&readable);
  if (!readable) thickness = 9.0;

  // With the first listed size and thickness a board line has the form "Gypsum Board | 1200x2400 |
  // t9". Passing all texts to one arg call fills the places in a single pass, so a percent sign
  // inside a board name is not taken for another place.
  const DrawingNoteRows details{
      {"Floor", floor.isEmpty() ? QString("-") : floor},
      {"System", descriptor},
      {"Board", QString("%1 | %2x%3 | t%4").arg(board_type, mm(board_width), mm(board_length), fixed(thickness, 0))},
      {"Perimeter", fixed(number(computed::perimeter_length.key), 2) + " m"},
      {"Main Frame",
       QString("%1 m | %2 btg").arg(fixed(number(computed::main_length.key), 2), whole(computed::main_bars.key))},
      {"Secondary Frame", QString("%1 m | %2 btg")
                              .arg(fixed(number(computed::secondary_length.key), 2),
                                   whole(computed::secondary_bars.key))},
      {"Hanger", whole(computed::hanger_sets.key) + " set"},
  };
  return compose_architecture_drawing_note_rows(mark, descriptor, "1 area", fixed(net, 2) + " m2", details);
}

std::optional<QString> CeilingForm::export_sketch_pdf(QWidget* parent) {
  // Returns nullopt both here and when no path is chosen below, so a caller cannot tell the two
  // cases apart by the result.
  if (!supports_sketch_pdf_export()) {
    themed_information(this, "Export Sketch PDF", kNoSketchText);
    return std::nullopt;
  }
  QString mark = ceilMark->text().trimmed();
  if (mark.isEmpty()) mark = _editing_item_mark.trimmed();
  if (mark.isEmpty()) mark = "Ceiling";
  const std::optional<QString> path = _prompt_sketch_pdf_path(parent ? parent : this, mark, "Ceiling");
  if (!path) return std::nullopt;
  return export_sketch_pdf_to_path(*path);
}

QString CeilingForm::export_sketch_pdf_to_path(const QString& file_path) {
  // Tested again because this method can be called directly with a path. It throws instead of
  // opening a message box, which leaves the reporting to the caller.
  if (!supports_sketch_pdf_export()) throw InvalidInputError(kNoSketchText);
  auto* workspace = FloorFinishSketchDialog::create<CeilingSketchDialog>(_sketch_options());
  // Scheduled for deletion however the page ends.
  const auto release = std::unique_ptr<CeilingSketchDialog, void (*)(CeilingSketchDialog*)>(
      workspace, [](CeilingSketchDialog* dialog) { dialog->deleteLater(); });
  // The dialog is never shown, so nothing would lay it out by itself. Resizing, activating the
  // layout and then refreshing the view, in this order, gives the canvas its final size before it
  // is drawn.
  workspace->resize(kPdfWorkspaceWidth, kPdfWorkspaceHeight);
  if (QLayout* layout = workspace->layout()) layout->activate();
  workspace->_refresh_view();
  // The canvas belongs to the dialog, which is released only after this call has finished, so it
  // stays valid for the whole export.
  return export_architecture_sketch_pdf(workspace->canvas_widget(), file_path, "Ceiling Sketch",
                                        _ceiling_sketch_info_rows());
}

}  // namespace kalvoro::ui
