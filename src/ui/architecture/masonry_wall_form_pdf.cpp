// The masonry wall form's sketch drawing PDF: the page of an unshown workspace holding the
// form's sketch, and its drawing notes from the engine preview.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLayout>
#include <QLineEdit>
#include <QWidget>

#include <cmath>
#include <memory>

#include "core/architecture/masonry_computed_keys.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "ui/architecture/masonry_wall_form.h"
#include "ui/architecture/masonry_wall_form_fields.h"
#include "ui/forms/form_values.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/masonry_sketch_dialog.h"

namespace kalvoro::ui {
namespace ck = architecture::masonry_computed_keys;

using namespace architecture_ui;
using namespace masonry_fields;

namespace {

// Serves both export paths: as a message box when the user exports, and as the exception text when
// a path is given directly.
constexpr const char* kNoSketchText = "Belum ada gambar sketch masonry wall yang bisa diexport.";
constexpr int kPdfWorkspaceWidth = 1480;
constexpr int kPdfWorkspaceHeight = 860;

QString fixed(double value, int decimals) { return to_qstring(format_fixed(value, decimals)); }

}  // namespace

// Builds the drawing notes from the engine preview, falling back to form fields and the sketch
// summary for some values. Without a preview, data is an empty object: numbers read as 0 and texts
// as empty, so the optional rows below drop out instead of failing.
DrawingNoteRows MasonryWallForm::_masonry_sketch_info_rows() {
  const MasonrySketchSummary summary = _compute_sketch_summary();
  const std::optional<architecture::ArchitectureItemResult> preview = _preview_masonry_result();
  const Json data = preview && preview->data().is_object() ? preview->data() : Json::object();
  const auto number = [&data](std::string_view key) { return segment::_row_float(data, key, 0.0); };
  // Fractions are cut off, not rounded, so 2.9 counts as 2, and 0.6 becomes 0 and hides its row.
  const auto count = [&number](std::string_view key) { return static_cast<long long>(std::trunc(number(key))); };
  const auto text = [&data](std::string_view key) { return trimmed(segment::_row_value(data, key)); };

  const QString mark = _current_sketch_mark();
  QString type_name = text(architecture::masonry_keys::type_name.key);
  // The preview's type name comes first, then the form's text, then a fixed caption, so the title
  // is never blank.
  if (type_name.isEmpty()) type_name = mwTypeName->currentText().trimmed();
  if (type_name.isEmpty()) type_name = "Masonry Wall & Wall Finish";
  // The thickness is turned into metres because the text helper expects metres and gives back
  // millimetres. Passing both values to one arg call fills them in a single pass, so a "%2" inside
  // a type name is left as text.
  const QString descriptor = QString("%1 | t%2 mm").arg(type_name, _mm_text_from_m(Json(metres(mwThickness))));
  // Net area has no fallback to the sketch summary; without a preview the notes show 0.00 m2.
  const double net = preview ? preview->area_net : 0.0;
  const QString floor = mwFloor->text().trimmed();
  const QString core = mwCoreMaterial->text().trimmed();
  QString height = text(ck::height_label);
  // The preview's label is used as it stands, so the unit is added only to the fallback text.
  if (height.isEmpty()) height = _mm_text_from_m(Json(metres(mwHeight))) + " mm";
  // Tests for the key, not for a positive number, so a computed 0 is kept and only an absent
  // figure is replaced by the summary's. The opening area below works the same way.
  const double gross = data.contains(ck::sketch_gross_area_m2) ? number(ck::sketch_gross_area_m2)
                                                                    : summary.gross_area_m2;
  const double opening = data.contains(ck::opening_area) ? number(ck::opening_area)
                                                                : summary.opening_area_m2;

  DrawingNoteRows details{
      {"Floor", floor.isEmpty() ? QString("-") : floor},
      {"Wall Type", type_name},
      {"Core Material", core.isEmpty() ? QString("-") : core},
      {"Panjang", fixed(summary.total_length_m, 2) + " m"},
      {"Tinggi", height},
      {"Area", QString("Gross %1 m2 | OP %2 m2 | KP %3 m2 | BP %4 m2 | K %5 m2 | Net %6 m2")
                   .arg(fixed(gross, 2), fixed(opening, 2), fixed(number(ck::practical_column_deduct_area_m2), 2),
                        fixed(number(ck::practical_beam_deduct_area_m2), 2),
                        fixed(number(ck::main_column_deduct_area_m2), 2), fixed(net, 2))},
      {"Blocks", fixed(number(ck::block_count), 0) + " pcs"},
  };
  const double coverage = number(ck::coverage_per_bag);
  const double bags = number(ck::adhesive_bags);
  // Either figure is enough for the row, so a known coverage still shows while the bag count is 0.
  if (coverage > 0.0 || bags > 0.0) {
    details.emplace_back("Adhesive", QString("%1 sak | Coverage %2 m2/sak").arg(fixed(bags, 2), fixed(coverage, 2)));
  }
  if (const QString target = text(ck::finish_target_label); !target.isEmpty()) {
    details.emplace_back("Finish Scope", target);
  }
  if (const double face = number(ck::finish_face_area_per_side_m2); face > 0.0) {
    details.emplace_back("Face / Side", fixed(face, 2) + " m2");
  }
  if (const double plaster = number(ck::plaster_area_m2); plaster > 0.0) {
    // Instant plaster is reported in bags alone, any other mode as cement and sand. The latter
    // reads, for example, "Area 12.00 m2 | Semen 3.50 sak | Pasir 0.250 m3".
    const bool instant = text(architecture::masonry_keys::plaster_mode.key).toLower() == "instant_plaster";
    details.emplace_back("Plaster", instant ? QString("%1 m2 | %2 sak")
                                                  .arg(fixed(plaster, 2), fixed(number(ck::plaster_instant_bags), 2))
                                            : QString("Area %1 m2 | Semen %2 sak | Pasir %3 m3")
                                                  .arg(fixed(plaster, 2), fixed(number(ck::plaster_cement_bags), 2),
                                                       fixed(number(ck::plaster_sand_m3), 3)));
  }
  if (const double acian = number(ck::acian_area_m2); acian > 0.0) {
    details.emplace_back("Acian", QString("%1 m2 | %2 sak").arg(fixed(acian, 2), fixed(number(ck::acian_bags), 2)));
  }
  if (const double order = number(ck::ceramic_order_area_m2); order > 0.0) {
    QString label = text(ck::ceramic_finish_label);
    if (label.isEmpty()) label = "Wall Finish";
    details.emplace_back("Wall Finish", QString("%1 | %2 m2 | Adhesive %3 sak")
                                            .arg(label, fixed(order, 2), fixed(number(ck::ceramic_adhesive_bags), 2)));
  }
  if (const long long kp = count(ck::practical_column_count); kp > 0) {
    details.emplace_back("Kolom Praktis",
                         QString("%1 bh | Vol %2 m3").arg(kp).arg(fixed(number(ck::practical_column_volume_m3), 3)));
  }
  if (const long long bp = count(ck::practical_beam_count); bp > 0) {
    details.emplace_back("Balok Praktis",
                         QString("%1 bh | Vol %2 m3").arg(bp).arg(fixed(number(ck::practical_beam_volume_m3), 3)));
  }
  if (const long long k = count(ck::main_column_count); k > 0) {
    QString label = text(ck::main_column_label);
    if (label.isEmpty()) label = "-";
    details.emplace_back("Kolom Utama", QString("%1 bh | %2").arg(k).arg(label));
  }
  return compose_architecture_drawing_note_rows(mark, descriptor, QString("%1 seg").arg(summary.segment_count),
                                                fixed(net, 2) + " m2", details);
}

// Interactive route: no sketch and a cancelled prompt both return nullopt, the first after a
// message. The mark found here only goes to the path prompt; the drawing's own title is read later
// from the sketch. Exceptions from the export itself pass on to the caller.
std::optional<QString> MasonryWallForm::export_sketch_pdf(QWidget* parent) {
  if (!supports_sketch_pdf_export()) {
    themed_information(this, "Export Sketch PDF", kNoSketchText);
    return std::nullopt;
  }
  QString mark = mwMark->text().trimmed();
  if (mark.isEmpty()) mark = _editing_item_mark.trimmed();
  if (mark.isEmpty()) mark = "Masonry";
  const std::optional<QString> path = _prompt_sketch_pdf_path(parent ? parent : this, mark, "Masonry");
  if (!path) return std::nullopt;
  return export_sketch_pdf_to_path(*path);
}

// Works without a prompt, so a missing sketch is thrown rather than shown. The order matters: sync
// the mark, build the workspace, size it, lay it out, redraw it, then export.
QString MasonryWallForm::export_sketch_pdf_to_path(const QString& file_path) {
  if (!supports_sketch_pdf_export()) throw InvalidInputError(kNoSketchText);
  // Runs before the mark is read and the workspace options are built, so both use the synced
  // context.
  _sync_sketch_mark_context();
  const QString mark = _current_sketch_mark();
  MasonrySketchDialog* workspace = MasonrySketchDialog::create(_sketch_workspace_options());
  // Scheduled for deletion however the page ends.
  const auto release = std::unique_ptr<MasonrySketchDialog, void (*)(MasonrySketchDialog*)>(
      workspace, [](MasonrySketchDialog* dialog) { dialog->deleteLater(); });
  workspace->resize(kPdfWorkspaceWidth, kPdfWorkspaceHeight);
  // The workspace fixes its canvas height to the screen; the page gives the canvas its own
  // frame, which a fixed height would leave mostly empty.
  if (QWidget* canvas = workspace->canvas_widget()) {
    canvas->setMinimumHeight(0);
    canvas->setMaximumHeight(QWIDGETSIZE_MAX);
  }
  // The workspace is never shown, so no show event will lay it out. Activating the layout applies
  // the new size and the lifted height limits now, and the refresh that follows draws for the
  // canvas's final frame.
  if (QLayout* layout = workspace->layout()) layout->activate();
  workspace->_refresh_view();
  // The canvas belongs to the workspace, which release keeps alive until this call has returned.
  return export_architecture_sketch_pdf(workspace->canvas_widget(), file_path, mark + " Sketch",
                                        _masonry_sketch_info_rows());
}

}  // namespace kalvoro::ui
