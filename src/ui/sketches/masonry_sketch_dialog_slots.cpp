// The wall type, plaster and finish editor operations of the workspace and the payload
// parts they read from the widgets.
#include <QSignalBlocker>

#include <charconv>
#include <cmath>
#include <string>

#include "core/architecture/architecture_libraries.h"
#include "core/architecture/architecture_values.h"
#include "core/architecture/masonry_sketch_state.h"
#include "core/geometry/segment_rows.h"
#include "ui/sketches/masonry_sketch_dialog.h"
#include "ui/sketches/sketch_widget_style.h"

namespace kalvoro::ui {

namespace mw = architecture::masonry_keys;
namespace {

namespace segment = kalvoro::geometry::segment;
namespace arch = kalvoro::architecture;

// Moves values between the wall, plaster and finish widgets and the Json behind them. Library rows
// fill the combos, a chosen product or template fills further fields, and the payload methods read
// the widgets back. For the finish editor, _load_finish_editor_from_selection shows a segment's
// state and _handle_finish_editor_change stores edits as defaults and assignments. They share
// _loading_finish_editor: while it is set, signals caused by filling widgets must not be stored as
// edits. Missing or null row fields read as empty text.
QString row_text(const Json& row, const char* key) {
  if (!row.is_object() || !row.contains(key)) return {};
  const Json& value = row[key];
  // Strings are handled before dump(), which would put quotes around them. Other values use their
  // Json text, so 10 reads as "10" and true as "true".
  if (value.is_string()) return QString::fromStdString(value.get<std::string>()).trimmed();
  if (value.is_null()) return {};
  return QString::fromStdString(value.dump()).trimmed();
}

// Present with a value that is neither nothing nor empty text.
bool row_has(const Json& row, const char* key) {
  // A waste of 0 counts as present, so a row can set it to zero. Text made only of blanks counts
  // as present too, although row_text trims it to nothing.
  return row.is_object() && row.contains(key) && !row[key].is_null() &&
         !(row[key].is_string() && row[key].get<std::string>().empty());
}

// Fixed decimals, halves to even on the exact binary value.
QString fixed_text(double value, int decimals) {
  // For example, 0.125 with two decimals gives "0.12". to_chars writes a decimal point in every
  // locale and no terminating zero, which is why the length is passed on explicitly.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

// Reads the key stored with the item, not the label the user sees. A combo without a current item
// gives empty text.
QString data_text(const QComboBox* combo) { return combo->currentData().toString().trimmed(); }

// The stored number, the fallback when the key is absent; a stored 0 stays 0.
double state_number(const Json& state, const char* key, double absent) {
  return state.is_object() && state.contains(key) ? segment::_safe_float(state[key], absent) : absent;
}

// Unlike state_number, a stored empty value counts as absent here: an acian side saved as "" loads
// as "both".
QString state_text(const Json& state, const char* key, const QString& absent) {
  if (!state.is_object() || !state.contains(key)) return absent;
  const QString text = row_text(state, key);
  return text.isEmpty() ? absent : text;
}

}  // namespace

// ---- wall type and materials-----------------------------------------------------------------

void MasonrySketchDialog::_select_material_product(QComboBox* combo, const QString& product_name,
                                                   const QString& brand) {
  const QString name = product_name.trimmed();
  // A missing combo or blank name leaves the current choice as it is.
  if (!combo || name.isEmpty()) return;
  for (int i = 0; i < combo->count(); ++i) {
    const Json row = _item_row(combo->itemData(i));
    if (row_text(row, "product_name") != name) continue;
    // The brand narrows the search only when it is given. The first match is selected, and without
    // a match the selection does not move.
    if (!brand.trimmed().isEmpty() && row_text(row, "brand") != brand.trimmed()) continue;
    combo->setCurrentIndex(i);
    return;
  }
}

double MasonrySketchDialog::_default_wall_coverage_per_bag() const {
  const Json row = _selected_combo_row(wall_adhesive_product);
  // The product's text leads with its figure ("± 3,5 m² / sak (bata 10 cm)"), read as the form reads it.
  const double product = arch::_parse_numeric_text(row.contains("coverage") ? row["coverage"] : Json(), 0.0);
  // A product without a usable figure reads as 0, and the coverage then comes from the selected
  // wall type.
  if (product > 0.0) return product;
  return arch::masonry_wall_type_defaults(Json(data_text(wall_type_combo).toStdString())).coverage_per_bag;
}

void MasonrySketchDialog::_refresh_wall_coverage_mode_ui() {
  const bool manual = wall_coverage_manual->isChecked();
  // The box can be edited only in manual mode. Otherwise its value is derived and replaces
  // whatever was there.
  wall_coverage->setEnabled(manual);
  if (!manual) wall_coverage->setValue(_default_wall_coverage_per_bag());
  _update_wall_adhesive_info();
}

void MasonrySketchDialog::_update_wall_adhesive_info() {
  const Json row = _selected_combo_row(wall_adhesive_product);
  // An empty row means no adhesive product is selected, so the label asks for one.
  if (row.empty()) {
    wall_adhesive_info->setText("Pilih produk perekat pasangan bata dari database material.");
  } else {
    // Only fields with text are listed, so a product with a package and a thickness but no
    // coverage shows two parts and no stray separator.
    QStringList parts;
    if (const QString package = row_text(row, "package"); !package.isEmpty()) parts << package;
    if (const QString coverage = row_text(row, "coverage"); !coverage.isEmpty()) parts << "Coverage: " + coverage;
    if (const QString thickness = row_text(row, "thickness"); !thickness.isEmpty()) parts << "Ketebalan: " + thickness;
    wall_adhesive_info->setText(parts.isEmpty() ? QString("Produk terpilih.") : parts.join(" | "));
  }
  // Keeps the derived coverage in step with the product when this method runs without
  // _refresh_wall_coverage_mode_ui. A manual figure is left alone.
  if (!wall_coverage_manual->isChecked()) wall_coverage->setValue(_default_wall_coverage_per_bag());
}

void MasonrySketchDialog::_apply_selected_wall_type_defaults() {
  const arch::WallType type = arch::masonry_wall_type_defaults(Json(data_text(wall_type_combo).toStdString()));
  // A type that names no core material leaves the typed one in place.
  if (!type.core_material.empty()) wall_core_material->setText(QString::fromStdString(type.core_material));
  // The type holds its thickness in metres and the box shows mm, so 0.1 becomes 100.
  wall_thickness->setValue(static_cast<double>(segment::_mm_value_from_m(type.default_thickness, 50)));
  // The coverage can fall back to the wall type, so a new type may change it even when the product
  // stays the same.
  if (!wall_coverage_manual->isChecked()) wall_coverage->setValue(_default_wall_coverage_per_bag());
}

// ---- plaster --------------------------------------------------------------------------

void MasonrySketchDialog::_refresh_plaster_controls() {
  const bool on = plaster_enabled->isChecked();
  const bool instant = data_text(plaster_mode).toLower() == "instant_plaster";
  plaster_side->setEnabled(on);
  plaster_mode->setEnabled(on);
  plaster_thickness->setEnabled(on);
  // The mix ratio belongs to mixed plaster, the product and coverage to instant plaster. At most
  // one of the two groups is enabled, and none when plaster is off.
  plaster_mix_ratio->setEnabled(on && !instant);
  plaster_instant_product->setEnabled(on && instant);
  plaster_coverage->setEnabled(on && instant);
  plaster_basis_label->setEnabled(on);
  _update_plaster_basis_label();
}

void MasonrySketchDialog::_update_plaster_basis_label() {
  QString key = data_text(plaster_instant_product).toLower();
  // Without a selected product the defaults are looked up under "custom", so the lookup is not
  // given an empty key.
  if (key.isEmpty()) key = "custom";
  const arch::PlasterInstantProduct product = arch::plaster_instant_product_defaults(key.toStdString());
  if (data_text(plaster_mode).toLower() == "instant_plaster") {
    // A reference thickness of 10 and a coverage of 3.5 read "Basis produk: 10.0 mm / 3.50 m2 per
    // sak".
    plaster_basis_label->setText("Basis produk: " + fixed_text(product.reference_thickness_mm, 1) + " mm / " +
                                 fixed_text(product.coverage_per_bag, 2) + " m2 per sak");
  } else {
    plaster_basis_label->setText("Plaster default pasangan bata. Ubah sisi/material bila diperlukan.");
  }
}

void MasonrySketchDialog::_apply_selected_plaster_product_defaults() {
  QString key = data_text(plaster_instant_product).toLower();
  if (key.isEmpty()) key = "custom";
  const double coverage = arch::plaster_instant_product_defaults(key.toStdString()).coverage_per_bag;
  // A product without a positive coverage keeps the figure already in the box.
  if (coverage > 0.0) plaster_coverage->setValue(coverage);
  _update_plaster_basis_label();
  _refresh_plaster_controls();
}

// ---- finish editor lists --------------------------------------------------------------

void MasonrySketchDialog::_set_wall_finish_template_rows() {
  // Read before the rows are removed, because the rebuild loses the selection.
  const QString remembered = data_text(wall_finish_template);
  {
    // Signals are held back for this block only, so handlers never see a half built list. Removal
    // runs from the end and stops at one entry, which keeps the fixed first item.
    const QSignalBlocker blocker(wall_finish_template);
    while (wall_finish_template->count() > 1) wall_finish_template->removeItem(wall_finish_template->count() - 1);
    for (const Json& row : _wall_finish_template_rows) {
      const QString mark = row_text(row, "template_mark");
      if (mark.isEmpty()) continue;
      const QString display = row_text(row, "display");
      wall_finish_template->addItem(display.isEmpty() ? mark : display, mark);
    }
  }
  _sync_combo_popup_width(wall_finish_template, 220);
  // The choice from before the rebuild wins; the mark in the editor defaults is used only when
  // nothing was selected.
  _set_combo_to_data(wall_finish_template,
                     remembered.isEmpty() ? row_text(_finish_editor_defaults, mw::wall_finish_template_mark.key.data()) : remembered);
}

void MasonrySketchDialog::_set_wall_finish_material_rows() {
  // The material is restored from the editor defaults, not from the widget, whose text is lost
  // with clear().
  const QString text = row_text(_finish_editor_defaults, mw::wall_finish_material.key.data());
  {
    const QSignalBlocker blocker(wall_finish_material);
    wall_finish_material->clear();
    // This first entry is a prompt without a row behind it, which is why the material searches
    // start at index 1.
    wall_finish_material->addItem("Ketik / pilih material", QString());
    for (const Json& row : _wall_finish_material_rows) {
      const QString material = row_text(row, "material");
      if (material.isEmpty()) continue;
      const QString display = row_text(row, "display");
      // The whole row is stored with the item, so choosing it also gives access to its size and
      // waste.
      wall_finish_material->addItem(display.isEmpty() ? material : display, _row_item_data(row));
    }
    for (int i = 0; i < wall_finish_material->count(); ++i)
      wall_finish_material->setItemData(i, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
  }
  _sync_combo_popup_width(wall_finish_material, 220);
  if (text.isEmpty()) return;
  for (int i = 1; i < wall_finish_material->count(); ++i) {
    if (row_text(_item_row(wall_finish_material->itemData(i)), "material") == text) {
      wall_finish_material->setCurrentIndex(i);
      return;
    }
  }
  // A material that is not in the list stays as typed text and is not lost when the rows are
  // reloaded.
  wall_finish_material->setEditText(text);
}

Json MasonrySketchDialog::_selected_wall_finish_template_row() const {
  const QString mark = data_text(wall_finish_template);
  // Callers test the result with empty(), so having no template gives an empty object. The combo
  // items hold only the mark, so the full row is searched for in the template rows.
  if (mark.isEmpty()) return Json::object();
  for (const Json& row : _wall_finish_template_rows)
    if (row_text(row, "template_mark") == mark) return row;
  return Json::object();
}

Json MasonrySketchDialog::_selected_wall_finish_material_row() const { return _selected_combo_row(wall_finish_material); }

QString MasonrySketchDialog::_wall_finish_material_text() const {
  const QString material = row_text(_selected_wall_finish_material_row(), "material");
  // A listed row gives its material name, which may differ from the label shown. Only without such
  // a row does the visible text count as the material.
  return material.isEmpty() ? wall_finish_material->currentText().trimmed() : material;
}

void MasonrySketchDialog::_apply_selected_wall_finish_template() {
  // Loading the editor also changes the template combo; without this return the template would
  // overwrite the values being loaded.
  if (_loading_finish_editor) return;
  const Json row = _selected_wall_finish_template_row();
  if (!row.empty()) {
    _loading_finish_editor = true;
    // Clears the flag when the block ends, also when one of the calls throws. It has to happen
    // before _handle_finish_editor_change below, which returns at once while the flag is set.
    struct Restore {
      bool& flag;
      ~Restore() { flag = false; }
    } restore{_loading_finish_editor};
    // A template that does not say whether it is enabled switches the finish on.
    wall_finish_enabled->setChecked(row.contains("enabled") ? arch::_truth_value(row["enabled"]) : true);
    // From here on only fields the template supplies are written; the others keep what the editor
    // shows.
    if (row_has(row, "apply_side")) _set_combo_to_data(wall_finish_side, row_text(row, "apply_side"));
    if (row_has(row, "height_mode")) _set_combo_to_data(wall_finish_height_mode, row_text(row, "height_mode"));
    // Rows hold heights in metres and the box takes mm, so 1.5 is shown as 1500.
    if (row_has(row, "custom_height_m"))
      wall_finish_custom_height->setValue(static_cast<double>(segment::_mm_value_from_m(row["custom_height_m"], 0)));
    if (const QString material = row_text(row, "material"); !material.isEmpty()) {
      // The search stops at the first row with this material. With none found, -1 leads to the
      // name being entered as free text.
      int found = -1;
      for (int i = 1; i < wall_finish_material->count() && found < 0; ++i)
        if (row_text(_item_row(wall_finish_material->itemData(i)), "material") == material) found = i;
      if (found >= 0)
        wall_finish_material->setCurrentIndex(found);
      else
        wall_finish_material->setEditText(material);
    }
    if (const QString size = row_text(row, "size_label"); !size.isEmpty()) wall_finish_size->setText(size);
    if (row_has(row, "waste")) wall_finish_waste->setValue(segment::_safe_float(row["waste"], 0.0));
    if (row_has(row, "coverage_per_bag"))
      wall_finish_coverage->setValue(segment::_safe_float(row["coverage_per_bag"], 0.0));
  }
  // Also runs when no template is selected, so that removing a template is stored as a change as
  // well.
  _handle_finish_editor_change();
}

void MasonrySketchDialog::_apply_selected_wall_finish_material() {
  if (_loading_finish_editor) return;
  const Json row = _selected_wall_finish_material_row();
  // Typed material has no row, so size and waste keep their values and only the text change is
  // passed on.
  if (!row.empty()) {
    _loading_finish_editor = true;
    if (const QString size = row_text(row, "size_label"); !size.isEmpty()) wall_finish_size->setText(size);
    if (row_has(row, "waste")) wall_finish_waste->setValue(segment::_safe_float(row["waste"], 0.0));
    // The flag must be off before the handler runs, or the change would not be stored.
    _loading_finish_editor = false;
  }
  _handle_finish_editor_change();
}

// ---- payload parts --------------------------------------------------------------------

Json MasonrySketchDialog::_current_finish_editor_state() const {
  // Heights leave the editor in metres, so 1500 in the box is stored as 1.5; loading turns them
  // back. The keys match those read by _load_finish_editor_from_selection, and a key added here
  // has to be read there too.
  return Json{
      {mw::acian_enabled.key.data(), acian_enabled->isChecked()},
      {mw::acian_apply_side.key.data(), data_text(acian_side).toStdString()},
      {mw::acian_height_mode.key.data(), data_text(acian_height_mode).toStdString()},
      {mw::acian_custom_height.key.data(), acian_custom_height->value() / 1000.0},
      {mw::acian_coverage_per_bag.key.data(), acian_coverage->value()},
      {mw::ceramic_enabled.key.data(), wall_finish_enabled->isChecked()},
      {mw::ceramic_apply_side.key.data(), data_text(wall_finish_side).toStdString()},
      {mw::ceramic_height_mode.key.data(), data_text(wall_finish_height_mode).toStdString()},
      {mw::ceramic_custom_height.key.data(), wall_finish_custom_height->value() / 1000.0},
      {mw::wall_finish_template_mark.key.data(), data_text(wall_finish_template).toStdString()},
      {mw::wall_finish_material.key.data(), _wall_finish_material_text().toStdString()},
      {mw::wall_finish_size_label.key.data(), wall_finish_size->text().trimmed().toStdString()},
      {mw::wall_finish_waste.key.data(), wall_finish_waste->value()},
      {mw::wall_finish_coverage_per_bag.key.data(), wall_finish_coverage->value()},
  };
}

Json MasonrySketchDialog::_current_spec_payload() const {
  const Json product = _selected_combo_row(wall_adhesive_product);
  // Thickness is converted from mm to metres, 100 to 0.1. The coverage per bag is the number in
  // the box, while the adhesive coverage keeps the product's own text. With no product selected
  // the adhesive fields are empty.
  return Json{
      {mw::type_name.key.data(), wall_type_combo->currentData().toString().toStdString()},
      {mw::core_material.key.data(), wall_core_material->text().trimmed().toStdString()},
      {mw::thickness.key.data(), wall_thickness->value() / 1000.0},
      {mw::waste.key.data(), wall_waste->value()},
      {mw::coverage_mode.key.data(), wall_coverage_manual->isChecked() ? "manual" : "system_default"},
      {mw::coverage_per_bag.key.data(), wall_coverage->value()},
      {mw::adhesive_product.key.data(), row_text(product, "product_name").toStdString()},
      {mw::adhesive_brand.key.data(), row_text(product, "brand").toStdString()},
      {mw::adhesive_coverage.key.data(), row_text(product, "coverage").toStdString()},
      {mw::adhesive_thickness.key.data(), row_text(product, "thickness").toStdString()},
  };
}

Json MasonrySketchDialog::_current_plaster_payload() const {
  const QString key = plaster_instant_product->currentData().toString();
  // Stays 0 when the selected key is not in the product library.
  double reference = 0.0;
  for (const auto& [library_key, row] : arch::plaster_instant_product_library())
    if (QString::fromStdString(library_key) == key) reference = row.reference_thickness_mm;
  // Unlike the wall thickness, both plaster thicknesses stay in mm.
  return Json{
      {mw::plaster_enabled.key.data(), plaster_enabled->isChecked()},
      {mw::plaster_apply_side.key.data(), plaster_side->currentData().toString().toStdString()},
      {mw::plaster_mode.key.data(), plaster_mode->currentData().toString().toStdString()},
      {mw::plaster_thickness_mm.key.data(), plaster_thickness->value()},
      {mw::plaster_mix_ratio.key.data(), plaster_mix_ratio->currentData().toString().toStdString()},
      {mw::plaster_instant_product.key.data(), key.toStdString()},
      {mw::plaster_instant_product_label.key.data(), plaster_instant_product->currentText().trimmed().toStdString()},
      {mw::plaster_coverage_per_bag.key.data(), plaster_coverage->value()},
      {mw::plaster_reference_thickness_mm.key.data(), reference},
  };
}

// ---- per-segment finish editor --------------------------------------------------------

std::vector<int> MasonrySketchDialog::_selected_target_segment_indexes() const {
  std::vector<int> targets;
  // The selection may still hold indices beyond the current segment list, so only those that name
  // a segment are passed on.
  for (const int index : _selected_segment_indices)
    if (index >= 0 && index < static_cast<int>(_segments.size())) targets.push_back(index);
  return targets;
}

Json MasonrySketchDialog::_assignment_state_for_segment(int segment_index) const {
  const auto rows = segment::_finish_assignment_map(_finish_assignments);
  const auto it = rows.find(segment_index);
  // A segment without its own row takes the editor defaults, so changing those defaults changes
  // what it shows.
  return it == rows.end() ? _finish_editor_defaults
                          : arch::finish_state_from_assignment_row(it->second, _finish_editor_defaults);
}

void MasonrySketchDialog::_load_finish_editor_from_selection() {
  const int host = _selected_segment_host();
  // With no segment selected the editor shows the defaults that unassigned segments use.
  const Json state = host >= 0 ? _assignment_state_for_segment(host) : _finish_editor_defaults;
  // The earlier value is put back at the end, not simply false, so a load inside another guarded
  // step does not lift the guard too early.
  const bool was_loading = _loading_finish_editor;
  _loading_finish_editor = true;
  acian_enabled->setChecked(arch::_truth_value(state.value(mw::acian_enabled.key.data(), Json(false))));
  _set_combo_to_data(acian_side, state_text(state, mw::acian_apply_side.key.data(), "both"));
  _set_combo_to_data(acian_height_mode, state_text(state, mw::acian_height_mode.key.data(), "full_wall"));
  // An acian height missing from the state starts at the default wall height. Both are in metres
  // and are shown in mm.
  acian_custom_height->setValue(static_cast<double>(
      segment::_mm_value_from_m(state_number(state, mw::acian_custom_height.key.data(), _default_wall_height_m), 0)));
  acian_coverage->setValue(state_number(state, mw::acian_coverage_per_bag.key.data(), 20.0));
  wall_finish_enabled->setChecked(arch::_truth_value(state.value(mw::ceramic_enabled.key.data(), Json(false))));
  _set_combo_to_data(wall_finish_side, state_text(state, mw::ceramic_apply_side.key.data(), "side_a"));
  // The wall finish starts from other values than acian: one side and a custom height of 1.5 m,
  // against both sides and the full wall.
  _set_combo_to_data(wall_finish_height_mode, state_text(state, mw::ceramic_height_mode.key.data(), "custom_height"));
  wall_finish_custom_height->setValue(
      static_cast<double>(segment::_mm_value_from_m(state_number(state, mw::ceramic_custom_height.key.data(), 1.5), 0)));
  _set_combo_to_data(wall_finish_template, state_text(state, mw::wall_finish_template_mark.key.data(), QString()));
  const QString material = state_text(state, mw::wall_finish_material.key.data(), QString());
  // With empty material the loop does not run, and the empty text set below removes the previous
  // segment's material from the editor.
  int found = -1;
  for (int i = 1; i < wall_finish_material->count() && found < 0 && !material.isEmpty(); ++i)
    if (row_text(_item_row(wall_finish_material->itemData(i)), "material") == material) found = i;
  if (found >= 0)
    wall_finish_material->setCurrentIndex(found);
  else
    wall_finish_material->setEditText(material);
  wall_finish_size->setText(state_text(state, mw::wall_finish_size_label.key.data(), QString()));
  wall_finish_waste->setValue(state_number(state, mw::wall_finish_waste.key.data(), 5.0));
  wall_finish_coverage->setValue(state_number(state, mw::wall_finish_coverage_per_bag.key.data(), 4.0));
  _loading_finish_editor = was_loading;
  // Changes made under the guard do not reach the handler's own refresh, so enabled fields and the
  // summary are brought up to date here.
  _refresh_finish_editor_ui();
}

void MasonrySketchDialog::_refresh_finish_editor_ui() {
  const bool acian = acian_enabled->isChecked();
  const bool finish = wall_finish_enabled->isChecked();
  const bool acian_custom = data_text(acian_height_mode).toLower() == "custom_height";
  const bool finish_custom = data_text(wall_finish_height_mode).toLower() == "custom_height";
  // The widgets have different classes, so each is cast to QWidget* to give the list one element
  // type.
  for (QWidget* widget : {static_cast<QWidget*>(acian_side), static_cast<QWidget*>(acian_height_mode),
                          static_cast<QWidget*>(acian_coverage)})
    widget->setEnabled(acian);
  // The height box needs both conditions: the finish is on and its mode is custom_height.
  acian_custom_height->setEnabled(acian && acian_custom);
  for (QWidget* widget : {static_cast<QWidget*>(wall_finish_side), static_cast<QWidget*>(wall_finish_height_mode),
                          static_cast<QWidget*>(wall_finish_template), static_cast<QWidget*>(wall_finish_material),
                          static_cast<QWidget*>(wall_finish_size), static_cast<QWidget*>(wall_finish_waste),
                          static_cast<QWidget*>(wall_finish_coverage)})
    widget->setEnabled(finish);
  wall_finish_custom_height->setEnabled(finish && finish_custom);

  // The box already holds mm, so a custom height of 1500 reads "H 1500 mm". Rounding comes before
  // the cast, which would otherwise cut 1499.9 down to 1499.
  auto height_text = [](bool custom, const QDoubleSpinBox* box) {
    return custom ? QStringLiteral("H %1 mm").arg(static_cast<long long>(std::nearbyint(box->value())))
                  : QStringLiteral("Full Wall");
  };
  auto side_text = [](const QComboBox* combo) {
    return QString::fromStdString(segment::_finish_side_text(data_text(combo).toStdString()));
  };
  QStringList parts;
  if (acian) parts << "Acian " + side_text(acian_side) + " " + height_text(acian_custom, acian_custom_height);
  // The name joins material and size, for example "Keramik" and "30x60" to "Keramik 30x60". If
  // both are empty, "Wall Finish" stands in.
  if (finish) {
    QStringList name;
    if (const QString material = _wall_finish_material_text(); !material.isEmpty()) name << material;
    if (const QString size = wall_finish_size->text().trimmed(); !size.isEmpty()) name << size;
    const QString finish_name = name.isEmpty() ? QString("Wall Finish") : name.join(' ');
    parts << finish_name + " " + side_text(wall_finish_side) + " " + height_text(finish_custom, wall_finish_custom_height);
  }
  segment_finish_summary->setText(parts.isEmpty() ? QString("Segmen ini belum punya assignment acian / wall finish.")
                                                  : parts.join(" | "));
}

void MasonrySketchDialog::_store_finish_assignments_for_segments(const std::vector<int>& indexes,
                                                                 const std::optional<Json>& state, bool refresh) {
  // The set removes repeated indices, so a segment is handed over once.
  const std::set<int> wanted(indexes.begin(), indexes.end());
  bool any = false;
  // One valid index is enough to go on. The segment count is passed along with the whole set,
  // including any index out of range.
  for (const int index : wanted) any = any || (index >= 0 && index < static_cast<int>(_segments.size()));
  if (!any) return;
  // Without a given state the widgets supply it. value_or builds its argument in both cases, so
  // reading the editor must stay free of side effects.
  _finish_assignments = arch::store_finish_assignments(_finish_assignments, wanted,
                                                       state.value_or(_current_finish_editor_state()),
                                                       static_cast<long long>(_segments.size()));
  // Callers that redraw the view themselves pass false to avoid a second pass.
  if (refresh) _refresh_view();
}

void MasonrySketchDialog::_handle_finish_editor_change() {
  if (_loading_finish_editor) return;
  // One undo step per editor field: further changes of the same field join it. The step
  // keeps the editor state from before the change, the widgets already show the new one.
  const QObject* source = sender();
  // A call without a sender cannot be tied to a field and gets a step of its own. Editing the
  // waste twice makes one step; waste, then size, then waste makes three.
  if (!source || source != _history_merge_source) {
    Json snapshot = _snapshot();
    // Has to be taken before the defaults are replaced below, or undo would bring back the new
    // values.
    snapshot["finish_editor_defaults"] = _finish_editor_defaults;
    _append_history(std::move(snapshot));
    _history_merge_source = source;
  }
  // An empty list decides two things below: the defaults take the full editor state, and no
  // assignment is written.
  const std::vector<int> targets = _selected_target_segment_indexes();
  // With segments selected the change is theirs; only a change with none selected sets
  // whether segments without an assignment (and new ones) get a finish.
  _finish_editor_defaults = targets.empty()
                                ? _current_finish_editor_state()
                                : arch::finish_defaults_from_segment_state(_current_finish_editor_state(),
                                                                           _finish_editor_defaults);
  _refresh_finish_editor_ui();
  // Passing no state makes the store call read the widgets, so every selected segment receives the
  // whole editor state, not just the changed field.
  if (!targets.empty()) _store_finish_assignments_for_segments(targets, std::nullopt, true);
}

}  // namespace kalvoro::ui
