/*
 * Builds the input widgets of one round column and turns them into a payload that describes it
 * twice: as flat fields and as a single stack segment carrying the same measurements. build_form
 * lays out five groups and registers the fields under the payload keys. get_data collects those
 * fields, replaces the grade and the diameters with the combos' own data, and copies the segment
 * from the result. validate looks at the spiral pitch alone. build_form has to come before the
 * other two, which read the widgets it creates.
 */
#include "ui/forms/round_column_form.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

#include "core/common/text.h"
#include "core/engine/round_column_payload.h"
#include "core/geometry/column_stack_rows.h"
#include "ui/forms/form_values.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

namespace {

// Every round column hooks its spiral with six bar diameters at each end.
constexpr int kSpiralHookFactor = 6;

QComboBox* dia_combo(std::initializer_list<int> values, int current, int max_width) {
  auto* combo = new QComboBox;
  for (int value : values) combo->addItem(QString("D%1").arg(value), value);
  // findData gives -1 for a diameter missing from the list, which would leave the combo with
  // nothing selected, so the current value passed in must be one of the values.
  combo->setCurrentIndex(combo->findData(current));
  combo->setMaximumWidth(max_width);
  return combo;
}

QSpinBox* whole_box(int minimum, int maximum, int value, int max_width, int step = 1, const QString& suffix = {}) {
  auto* box = new QSpinBox;
  // The range has to be set before the value: a new QSpinBox only reaches 99, so a start value of
  // 100 or 150 would otherwise be cut down to 99.
  box->setRange(minimum, maximum);
  box->setSingleStep(step);
  box->setSuffix(suffix);
  box->setValue(value);
  box->setMaximumWidth(max_width);
  return box;
}

// The whole millimetres a diameter combo holds as its item data (-1 when none).
int combo_dia(const QComboBox* combo) {
  bool ok = false;
  // With no entry selected the datum is invalid and ok turns false; the text is then parsed
  // instead, where "D16" would give 16.
  const int value = combo->currentData().toInt(&ok);
  return ok ? value : BaseForm::_parse_dia_value(Json(to_utf8(combo->currentText())));
}

// Label-field pairs laid out two to a row.
void add_pairs(QGridLayout* grid, QWidget* owner, const std::vector<std::pair<QString, QWidget*>>& pairs) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const int row = static_cast<int>(i / 2);
    // Each pair takes two grid columns, label then field. The fourth pair (i = 3) lands in row 1
    // with its label in column 2 and its field in column 3.
    const int column = static_cast<int>(i % 2) * 2;
    grid->addWidget(new QLabel(pairs[i].first, owner), row, column);
    grid->addWidget(pairs[i].second, row, column + 1);
  }
}

}  // namespace

RoundColumnForm::RoundColumnForm(QWidget* parent, bool embedded)
    : BaseForm("roundcolumn", "Input Data Kolom Bulat (Round Column)", parent, embedded) {}

void RoundColumnForm::build_form(QVBoxLayout* layout) {
  const QString text_style = create_input_style(false);
  const QString number_style = create_input_style(true);

  roundColMark = new QLineEdit;
  roundColMark->setPlaceholderText("CB-01");
  roundColFloor = new QLineEdit;
  roundColFloor->setPlaceholderText("Lantai 1");
  roundColGrid = new QLineEdit;
  roundColGrid->setPlaceholderText("A-1");
  roundColQty = whole_box(1, 9999, 1, 80);

  roundColConcrete = new QComboBox;
  // The loop adds ten grades, K175 to K400. The text doubles as the datum, which both the findData
  // call below and get_data depend on.
  for (int grade = 175; grade <= 400; grade += 25) roundColConcrete->addItem(QString("K%1").arg(grade), QString("K%1").arg(grade));
  roundColConcrete->setCurrentIndex(roundColConcrete->findData("K250"));
  roundColConcrete->setMaximumWidth(120);
  roundColHeight = millimetre_spin_box(100, 50000, 100, 3000);
  roundColDiameter = millimetre_spin_box(200, 5000, 10, 400);
  // Unlike the height and the diameter, the embedment may be zero, and it starts there.
  roundColEmbedDepth = millimetre_spin_box(0, 10000, 10, 0);

  roundColMainBar = whole_box(6, 50, 8, 70);
  roundColMainDia = dia_combo({13, 16, 19, 22, 25, 29, 32}, 16, 80);
  roundColSpiralDia = dia_combo({8, 10, 13}, 8, 80);
  // The box itself stops at 300 mm; validate compares the pitch with MAX_PITCH_MM separately.
  roundColPitch = whole_box(50, 300, 100, 90, 25, " mm");
  roundColHookDia = dia_combo({8, 10, 13, 16}, 10, 80);
  // Zero is an allowed hook count and the start value in both directions. The hook diameter and
  // spacings still go into the payload in that case.
  roundColHookCountX = whole_box(0, 12, 0, 70);
  roundColHookCountY = whole_box(0, 12, 0, 70);
  roundColHookSupportSpace = whole_box(50, 500, 100, 95, 25, " mm");
  roundColHookMidSpace = whole_box(50, 500, 150, 95, 25, " mm");

  // The element type is spelled out because the list mixes line edits and combos, from which a
  // common pointer type cannot be deduced.
  for (QWidget* edit : std::initializer_list<QWidget*>{roundColMark, roundColFloor, roundColGrid, roundColConcrete,
                                                      roundColMainDia, roundColSpiralDia, roundColHookDia}) {
    edit->setStyleSheet(text_style);
  }
  for (QWidget* box : std::initializer_list<QWidget*>{roundColQty, roundColHeight, roundColDiameter, roundColEmbedDepth,
                                                     roundColMainBar, roundColPitch, roundColHookCountX,
                                                     roundColHookCountY, roundColHookSupportSpace, roundColHookMidSpace}) {
    box->setStyleSheet(number_style);
  }

  roundInfoGroup = create_group_box("Data Umum", "blue");
  auto* info = new QGridLayout(roundInfoGroup);
  info->setSpacing(12);
  add_pairs(info, roundInfoGroup,
            {{"Mark/Group:", roundColMark}, {"Floor:", roundColFloor}, {"Grid/Axis:", roundColGrid},
             {"Quantity:", roundColQty}});
  // Columns 1 and 3 hold the fields that add_pairs placed, so spare width goes to them and not to
  // the labels.
  info->setColumnStretch(1, 1);
  info->setColumnStretch(3, 1);

  QGroupBox* dimensions = create_group_box("Dimensi Kolom Bulat", "green");
  auto* dimension_grid = new QGridLayout(dimensions);
  dimension_grid->setSpacing(12);
  add_pairs(dimension_grid, dimensions,
            {{"Mutu Beton:", roundColConcrete}, {"Tinggi (mm):", roundColHeight}, {"Diameter (mm):", roundColDiameter},
             {"Tanam ke Footing (mm):", roundColEmbedDepth}});

  QGroupBox* bars = create_group_box("Tulangan Utama", "purple");
  auto* bar_grid = new QGridLayout(bars);
  bar_grid->setSpacing(10);
  // This row is placed by hand because the unit label after the count takes a column of its own,
  // which the label-field pairs of add_pairs have no room for.
  bar_grid->addWidget(new QLabel("Jumlah:", bars), 0, 0);
  bar_grid->addWidget(roundColMainBar, 0, 1);
  bar_grid->addWidget(new QLabel("bh", bars), 0, 2);
  bar_grid->addWidget(new QLabel("Diameter:", bars), 0, 3);
  bar_grid->addWidget(roundColMainDia, 0, 4);

  QGroupBox* spiral = create_group_box("Tulangan Spiral (Helix)", "orange");
  auto* spiral_grid = new QGridLayout(spiral);
  spiral_grid->setSpacing(10);
  add_pairs(spiral_grid, spiral, {{"Diameter:", roundColSpiralDia}, {"Pitch (mm):", roundColPitch}});

  QGroupBox* hooks = create_group_box("Kait", "orange");
  auto* hook_grid = new QGridLayout(hooks);
  hook_grid->setSpacing(10);
  // The second row has only two pairs, so an empty label with a null widget fills its last cell
  // and the loop skips it.
  const std::pair<QString, QWidget*> hook_rows[2][3] = {
      {{"Diameter:", roundColHookDia}, {"Qty X:", roundColHookCountX}, {"Qty Y:", roundColHookCountY}},
      {{"Jarak Kait Sup (mm):", roundColHookSupportSpace}, {"Jarak Kait Mid (mm):", roundColHookMidSpace}, {{}, nullptr}},
  };
  for (int row = 0; row < 2; ++row) {
    for (int pair = 0; pair < 3; ++pair) {
      const auto& [label, widget] = hook_rows[row][pair];
      if (!widget) continue;
      // Pair 1 takes columns 2 and 3, and pair 2 takes columns 4 and 5.
      hook_grid->addWidget(new QLabel(label, hooks), row, pair * 2);
      hook_grid->addWidget(widget, row, pair * 2 + 1);
    }
  }

  namespace keys = engine::round_column_keys;
  const std::pair<const engine::KeyDescriptor&, QWidget*> fields[] = {
      {keys::mark, roundColMark},
      {keys::floor, roundColFloor},
      {keys::grid, roundColGrid},
      {keys::qty, roundColQty},
      {keys::concrete, roundColConcrete},
      {keys::height, roundColHeight},
      {keys::diameter, roundColDiameter},
      {keys::embed_depth, roundColEmbedDepth},
      {keys::main_bar, roundColMainBar},
      {keys::main_dia, roundColMainDia},
      {keys::spiral_dia, roundColSpiralDia},
      {keys::pitch, roundColPitch},
      {keys::hook_dia, roundColHookDia},
      {keys::hook_count_x, roundColHookCountX},
      {keys::hook_count_y, roundColHookCountY},
      {keys::hook_support_space, roundColHookSupportSpace},
      {keys::hook_mid_space, roundColHookMidSpace},
  };
  for (const auto& [key, widget] : fields) register_field(key, widget);

  for (QGroupBox* group : {roundInfoGroup, dimensions, bars, spiral, hooks}) layout->addWidget(group);
}

Json RoundColumnForm::get_data() {
  engine::RoundColumnPayload payload;
  // The order matters: the grade and diameters set below replace what is collected here, and the
  // segment is then copied from the finished payload. Filled any earlier, the segment could
  // disagree with the flat fields.
  collect_fields(payload);
  // A diameter entry gives its millimetres and the grade its datum; the spiral's hook and
  // the single stack segment are the form's own.
  payload.concrete.set(to_utf8(roundColConcrete->currentData().toString()));
  payload.main_dia.set(combo_dia(roundColMainDia));
  payload.spiral_dia.set(combo_dia(roundColSpiralDia));
  payload.hook_dia.set(combo_dia(roundColHookDia));
  // The payload carries the factor, not a length: for a D8 spiral, 6 stands for a hook of 48 mm.
  payload.spiral_hook.set(kSpiralHookFactor);

  const QString floor = roundColFloor->text().trimmed();
  RoundStackSegmentRow segment;
  // A floor left empty or holding only spaces starts the segment at "GF". This affects the segment
  // alone; the payload's own floor field is not changed here.
  segment.from_level = floor.isEmpty() ? std::string("GF") : to_utf8(floor);
  segment.to_level = "LT1";
  // The values come from the payload and not from the widgets, so the segment uses the same units
  // and the same parsed diameters as the flat fields. Quantity, grade and embedment depth are not
  // copied; they stay with the column as a whole.
  segment.height = payload.height.number();
  segment.diameter = payload.diameter.number();
  segment.main_bar = payload.main_bar.count();
  segment.main_dia = payload.main_dia.count();
  segment.spiral_dia = payload.spiral_dia.count();
  segment.pitch = payload.pitch.number();
  segment.hook_dia = payload.hook_dia.count();
  segment.hook_count_x = payload.hook_count_x.count();
  segment.hook_count_y = payload.hook_count_y.count();
  segment.hook_support_space = payload.hook_support_space.number();
  segment.hook_mid_space = payload.hook_mid_space.number();
  payload.segments.set(Json::array({segment.to_json()}));
  return payload.to_json();
}

bool RoundColumnForm::validate() {
  // A pitch equal to the limit passes. Both sides are in millimetres, since the box shows and
  // returns whole millimetres.
  if (roundColPitch->value() > MAX_PITCH_MM) {
    themed_warning(this, "Validasi Error", QString("Pitch spiral maksimum %1 mm.").arg(MAX_PITCH_MM));
    return false;
  }
  return true;
}

}  // namespace kalvoro::ui
