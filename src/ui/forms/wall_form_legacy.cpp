/*
 * Builds the input fields of a single wall, registers each under its payload key and turns them
 * into a wall payload. The fields are created group by group and then registered in one table,
 * which is what get_data() collects from. The second bar layer is switched by its checkbox, which
 * enables or disables a container holding its controls. Validation runs the shared wall rule over
 * the same payload that get_data() returns, so fields and sketched segments meet the same limits.
 */
#include "ui/forms/wall_form_legacy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/common/text.h"
#include "core/engine/wall_payload.h"
#include "ui/forms/form_values.h"
#include "ui/forms/wall_field_builders.h"
#include "ui/forms/wall_form_rules.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

WallFormLegacy::WallFormLegacy(QWidget* parent, bool embedded)
    : BaseForm("wall", "Input Data Dinding (Wall)", parent, embedded) {}

void WallFormLegacy::build_form(QVBoxLayout* layout) {
  using namespace wall_fields;
  QGroupBox* general = create_group_box("Data Umum");
  wallMark = new QLineEdit;
  wallMark->setPlaceholderText("W-01");
  wallFloor = new QLineEdit;
  wallFloor->setPlaceholderText("Basement");
  wallQty = count_box(1, 9999);
  add_pairs(new QGridLayout(general), {{"Mark/Group:", wallMark}, {"Floor:", wallFloor}, {"Quantity:", wallQty}});

  QGroupBox* host = create_group_box("Host / Connection");
  wallBaseHostMark = new QLineEdit;
  wallBaseHostMark->setPlaceholderText("B-01 / TB-01 / S-01");
  wallTopHostMark = new QLineEdit;
  wallTopHostMark->setPlaceholderText("B-02 / S-02");
  add_pairs(new QGridLayout(host), {{"Base Host Mark:", wallBaseHostMark}, {"Top Host Mark:", wallTopHostMark}});

  QGroupBox* size = create_group_box("Dimensi Dinding");
  wallConcrete = new QComboBox;
  wallLength = millimetre_spin_box(500, 100000, 100, 5000);
  wallHeight = millimetre_spin_box(500, 20000, 100, 3000);
  wallThick = millimetre_spin_box(100, 1000, 10, 150);
  add_pairs(new QGridLayout(size), {{"Mutu Beton:", wallConcrete},
                                    {"Panjang (mm):", wallLength},
                                    {"Tinggi (mm):", wallHeight},
                                    {"Tebal (mm):", wallThick}});

  QGroupBox* layer1 = create_group_box("Layer 1 (Utama)");
  wall_d_vert_l1 = new QComboBox;
  wall_s_vert_l1 = spacing_spin_box(200);
  wall_d_hor_l1 = new QComboBox;
  wall_s_hor_l1 = spacing_spin_box(200);
  QGridLayout* l1 = rebar_grid(*this, layer1);
  add_rebar_row(*this, l1, 0, "Vertikal:", wall_d_vert_l1, wall_s_vert_l1);
  add_rebar_row(*this, l1, 1, "Horizontal:", wall_d_hor_l1, wall_s_hor_l1);

  QGroupBox* layer2 = create_group_box("Layer 2 (Opsional)");
  auto* layer2_column = new QVBoxLayout(layer2);
  wallLayer2Enabled = new QCheckBox("Aktifkan Layer 2");
  layer2_column->addWidget(wallLayer2Enabled);
  // The second layer's controls sit in a widget of their own so that they can be disabled together
  // while the checkbox, which is outside it, stays usable.
  layer2_widget = new QWidget;
  wall_d_vert_l2 = new QComboBox;
  wall_s_vert_l2 = spacing_spin_box(200);
  wall_d_hor_l2 = new QComboBox;
  wall_s_hor_l2 = spacing_spin_box(200);
  QGridLayout* l2 = rebar_grid(*this, layer2_widget);
  add_rebar_row(*this, l2, 0, "Vertikal:", wall_d_vert_l2, wall_s_vert_l2);
  add_rebar_row(*this, l2, 1, "Horizontal:", wall_d_hor_l2, wall_s_hor_l2);
  layer2_column->addWidget(layer2_widget);

  namespace keys = engine::wall_keys;
  // A field missing from this table is not registered here, so a new widget needs a row as well as
  // a place in a grid. The pairs refer to the key descriptors without copying them.
  const std::pair<const engine::KeyDescriptor&, QWidget*> fields[] = {
      {keys::mark, wallMark},
      {keys::floor, wallFloor},
      {keys::qty, wallQty},
      {keys::base_host_mark, wallBaseHostMark},
      {keys::top_host_mark, wallTopHostMark},
      {keys::concrete, wallConcrete},
      {keys::length, wallLength},
      {keys::height, wallHeight},
      {keys::thick, wallThick},
      {keys::vert_dia_l1, wall_d_vert_l1},
      {keys::vert_spacing_l1, wall_s_vert_l1},
      {keys::hor_dia_l1, wall_d_hor_l1},
      {keys::hor_spacing_l1, wall_s_hor_l1},
      {keys::layer2_enabled, wallLayer2Enabled},
      {keys::vert_dia_l2, wall_d_vert_l2},
      {keys::vert_spacing_l2, wall_s_vert_l2},
      {keys::hor_dia_l2, wall_d_hor_l2},
      {keys::hor_spacing_l2, wall_s_hor_l2}};
  for (const auto& [name, widget] : fields) register_field(name, widget);

  connect(wallLayer2Enabled, &QCheckBox::toggled, this, [this](bool on) { _toggle_wall_layer2_controls(on); });
  // A new checkbox is unchecked and emits no toggled signal for that state, so the controls are
  // disabled by hand once they all exist.
  _toggle_wall_layer2_controls(false);
  for (QGroupBox* group : {general, host, size, layer1, layer2}) layout->addWidget(group);
}

void WallFormLegacy::_toggle_wall_layer2_controls(bool enabled) {
  // The children are set as well as the container. In Qt a child disabled explicitly stays
  // disabled when its parent is enabled again, so both directions have to go through the same
  // loop.
  layer2_widget->setEnabled(enabled);
  for (QWidget* child : layer2_widget->findChildren<QWidget*>()) child->setEnabled(enabled);
}

Json WallFormLegacy::get_data() {
  engine::WallPayload payload;
  collect_fields(payload);
  // The fields hold no grid and no embedment.
  payload.grid.set("-");
  payload.embed_depth.set(0.0);
  return payload.to_json();
}

bool WallFormLegacy::validate() {
  // The rule returns the first problem as text, or nothing when the values pass. It reads the
  // payload, whose sizes are in metres, and not the millimetre boxes.
  if (const auto problem = wall_form::_wall_item_problem(get_data())) {
    themed_warning(this, "Validasi Error", to_qstring(*problem));
    return false;
  }
  return true;
}

}  // namespace kalvoro::ui
