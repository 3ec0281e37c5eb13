/*
 * Builds the input widgets of a retaining wall, ties them to payload keys and turns their contents
 * into the payload the calculation takes. build_form creates the widgets and registers the fields;
 * get_data then has collect_fields fill a RetainingWallPayload and derives the remaining heel
 * values from it. validate works on a fresh get_data result, so it judges the derived values too.
 * build_form has to run before the other methods, which rely on the widgets it creates.
 */
#include "ui/forms/retwall_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/common/text.h"
#include "core/engine/retaining_wall_payload.h"
#include "ui/forms/form_values.h"
#include "ui/forms/wall_field_builders.h"
#include "ui/forms/wall_form_rules.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

RetWallForm::RetWallForm(QWidget* parent, bool embedded)
    : BaseForm("retwall", "Input Data Retaining Wall", parent, embedded) {}

void RetWallForm::build_form(QVBoxLayout* layout) {
  using namespace wall_fields;
  QGroupBox* general = create_group_box("Data Umum");
  retMark = new QLineEdit;
  // This is only a hint in the empty field: text() stays empty until something is typed, so RW-01
  // is not a default mark.
  retMark->setPlaceholderText("RW-01");
  retFloor = new QLineEdit;
  retFloor->setPlaceholderText("Basement");
  retQty = count_box(1, 9999);
  add_pairs(new QGridLayout(general), {{"Mark/Group:", retMark}, {"Floor:", retFloor}, {"Quantity:", retQty}});

  QGroupBox* size = create_group_box("Dimensi Retaining Wall");
  // The arguments are minimum, maximum, step and start value: 500 to 100000 mm in steps of 100,
  // starting at 5000.
  retLength = millimetre_spin_box(500, 100000, 100, 5000);
  retHeight = millimetre_spin_box(500, 20000, 100, 3000);
  retBaseWidth = millimetre_spin_box(500, 10000, 100, 2000);
  retStemThick = millimetre_spin_box(100, 1000, 10, 300);
  add_pairs(new QGridLayout(size), {{"Panjang (mm):", retLength},
                                    {"Tinggi (mm):", retHeight},
                                    {"Lebar Base (mm):", retBaseWidth},
                                    {"Tebal Stem (mm):", retStemThick}});
  // The grade is kept with the segment loaded from the sketch, never shown.
  retConcrete = new QComboBox(this);
  // The combo is a child of the form but sits in no layout, so unless hidden it would be drawn
  // over the form's corner.
  retConcrete->hide();

  QGroupBox* layer1 = create_group_box("Stem Wall Layer 1 (Utama)");
  ret_d_vert_l1 = new QComboBox;
  ret_s_vert_l1 = spacing_spin_box(150);
  ret_d_hor_l1 = new QComboBox;
  ret_s_hor_l1 = spacing_spin_box(200);
  QGridLayout* l1 = rebar_grid(*this, layer1);
  add_rebar_row(*this, l1, 0, "Vertikal:", ret_d_vert_l1, ret_s_vert_l1);
  add_rebar_row(*this, l1, 1, "Horizontal:", ret_d_hor_l1, ret_s_hor_l1);

  QGroupBox* layer2 = create_group_box("Stem Wall Layer 2 (Opsional)");
  auto* layer2_column = new QVBoxLayout(layer2);
  retLayer2Enabled = new QCheckBox("Aktifkan Layer 2");
  layer2_column->addWidget(retLayer2Enabled);
  // The layer 2 rows get a container of their own so that they can be switched together while the
  // checkbox, which stays outside it, remains usable.
  ret_layer2_widget = new QWidget;
  ret_d_vert_l2 = new QComboBox;
  ret_s_vert_l2 = spacing_spin_box(150);
  ret_d_hor_l2 = new QComboBox;
  ret_s_hor_l2 = spacing_spin_box(200);
  QGridLayout* l2 = rebar_grid(*this, ret_layer2_widget);
  add_rebar_row(*this, l2, 0, "Vertikal:", ret_d_vert_l2, ret_s_vert_l2);
  add_rebar_row(*this, l2, 1, "Horizontal:", ret_d_hor_l2, ret_s_hor_l2);
  layer2_column->addWidget(ret_layer2_widget);

  QGroupBox* heel = create_group_box("Heel Reinforcement (Tulangan Heel)");
  ret_h_d_ut_atas = new QComboBox;
  ret_h_s_ut_atas = spacing_spin_box(150);
  ret_h_d_ut_bawah = new QComboBox;
  ret_h_s_ut_bawah = spacing_spin_box(150);
  ret_h_d_bg_atas = new QComboBox;
  ret_h_s_bg_atas = spacing_spin_box(200);
  QGridLayout* heel_grid = rebar_grid(*this, heel);
  add_rebar_row(*this, heel_grid, 0, "Tul. Atas:", ret_h_d_ut_atas, ret_h_s_ut_atas);
  add_rebar_row(*this, heel_grid, 1, "Tul. Bawah:", ret_h_d_ut_bawah, ret_h_s_ut_bawah);
  // The heel has no row for bottom distribution bars; get_data fills those keys from this row's
  // diameter and spacing.
  add_rebar_row(*this, heel_grid, 2, "Begel Atas:", ret_h_d_bg_atas, ret_h_s_bg_atas);

  QGroupBox* b0 = create_group_box("B0 / Lantai Kerja");
  retB0Thick = millimetre_spin_box(50, 300, 10, 100);
  retFormType = new QComboBox;
  populate_formwork_combo(retFormType);
  retB0Type = new QComboBox;
  populate_lantai_kerja_combo(retB0Type);
  add_pairs(new QGridLayout(b0),
            {{"Tebal B0 (mm):", retB0Thick}, {"Tipe Formwork:", retFormType}, {"Tipe Lantai Kerja:", retB0Type}});

  namespace keys = engine::retaining_wall_keys;
  // get_data names none of these widgets and relies on collect_fields, so this table is what links
  // a widget to its payload key. A new field needs an entry here as well as a place in a layout.
  const std::pair<const engine::KeyDescriptor&, QWidget*> fields[] = {
      {keys::mark, retMark},
      {keys::floor, retFloor},
      {keys::qty, retQty},
      {keys::length, retLength},
      {keys::height, retHeight},
      {keys::base_width, retBaseWidth},
      {keys::stem_thick, retStemThick},
      {keys::concrete, retConcrete},
      {keys::vert_dia_l1, ret_d_vert_l1},
      {keys::vert_spacing_l1, ret_s_vert_l1},
      {keys::hor_dia_l1, ret_d_hor_l1},
      {keys::hor_spacing_l1, ret_s_hor_l1},
      {keys::layer2_enabled, retLayer2Enabled},
      {keys::vert_dia_l2, ret_d_vert_l2},
      {keys::vert_spacing_l2, ret_s_vert_l2},
      {keys::hor_dia_l2, ret_d_hor_l2},
      {keys::hor_spacing_l2, ret_s_hor_l2},
      {keys::heel_main_top_dia, ret_h_d_ut_atas},
      {keys::heel_main_top_spacing, ret_h_s_ut_atas},
      {keys::heel_main_bottom_dia, ret_h_d_ut_bawah},
      {keys::heel_main_bottom_spacing, ret_h_s_ut_bawah},
      {keys::heel_dist_top_dia, ret_h_d_bg_atas},
      {keys::heel_dist_top_spacing, ret_h_s_bg_atas},
      {keys::b0_thick, retB0Thick},
      {keys::form_type, retFormType},
      {keys::b0_type, retB0Type}};
  for (const auto& [name, widget] : fields) register_field(name, widget);

  connect(retLayer2Enabled, &QCheckBox::toggled, this, [this](bool on) { _toggle_ret_layer2_controls(on); });
  // toggled is emitted only on a change, and the checkbox starts unchecked, so the matching
  // disabled state has to be set once by hand.
  _toggle_ret_layer2_controls(false);
  for (QGroupBox* group : {general, size, layer1, layer2, heel, b0}) layout->addWidget(group);
}

void RetWallForm::_toggle_ret_layer2_controls(bool enabled) {
  ret_layer2_widget->setEnabled(enabled);
  // Setting the descendants one by one also re-enables a child that was disabled on its own, which
  // enabling the container would not do. Only the enabled state changes; diameters and spacings
  // keep their values while layer 2 is off.
  for (QWidget* child : ret_layer2_widget->findChildren<QWidget*>()) child->setEnabled(enabled);
}

Json RetWallForm::get_data() {
  engine::RetainingWallPayload payload;
  // This must come first, because the assignments below copy values it has just stored. The form
  // has no grid field, so the grid is always "-".
  collect_fields(payload);
  payload.grid.set("-");
  // The calculation reads the stem and the base under names of its own: the heel is as
  // thick as the stem, and the bottom distribution bars are the top ones.
  payload.thick.set(payload.stem_thick.stored());
  // With a 2000 mm base and a 300 mm stem, the heel becomes 2000 mm long and 300 mm thick. The
  // heel also takes its working-floor thickness and formwork type from the single B0 group.
  payload.heel_length.set(payload.base_width.stored());
  payload.heel_thick.set(payload.stem_thick.stored());
  payload.heel_b0_thick.set(payload.b0_thick.stored());
  payload.heel_form_type.set(payload.form_type.stored());
  payload.heel_dist_bottom_dia.set(payload.heel_dist_top_dia.stored());
  payload.heel_dist_bottom_spacing.set(payload.heel_dist_top_spacing.stored());
  return payload.to_json();
}

bool RetWallForm::validate() {
  // The body runs only when a problem is returned; its text is shown to the user and the form's
  // values are left as they are.
  if (const auto problem = wall_form::_retwall_item_problem(get_data())) {
    themed_warning(this, "Validasi Error", to_qstring(*problem));
    return false;
  }
  return true;
}

}  // namespace kalvoro::ui
