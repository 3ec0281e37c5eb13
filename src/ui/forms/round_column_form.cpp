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
  combo->setCurrentIndex(combo->findData(current));
  combo->setMaximumWidth(max_width);
  return combo;
}

QSpinBox* whole_box(int minimum, int maximum, int value, int max_width, int step = 1, const QString& suffix = {}) {
  auto* box = new QSpinBox;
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
  const int value = combo->currentData().toInt(&ok);
  return ok ? value : BaseForm::_parse_dia_value(Json(to_utf8(combo->currentText())));
}

// Label-field pairs laid out two to a row.
void add_pairs(QGridLayout* grid, QWidget* owner, const std::vector<std::pair<QString, QWidget*>>& pairs) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const int row = static_cast<int>(i / 2);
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
  for (int grade = 175; grade <= 400; grade += 25) roundColConcrete->addItem(QString("K%1").arg(grade), QString("K%1").arg(grade));
  roundColConcrete->setCurrentIndex(roundColConcrete->findData("K250"));
  roundColConcrete->setMaximumWidth(120);
  roundColHeight = millimetre_spin_box(100, 50000, 100, 3000);
  roundColDiameter = millimetre_spin_box(200, 5000, 10, 400);
  roundColEmbedDepth = millimetre_spin_box(0, 10000, 10, 0);

  roundColMainBar = whole_box(6, 50, 8, 70);
  roundColMainDia = dia_combo({13, 16, 19, 22, 25, 29, 32}, 16, 80);
  roundColSpiralDia = dia_combo({8, 10, 13}, 8, 80);
  roundColPitch = whole_box(50, 300, 100, 90, 25, " mm");
  roundColHookDia = dia_combo({8, 10, 13, 16}, 10, 80);
  roundColHookCountX = whole_box(0, 12, 0, 70);
  roundColHookCountY = whole_box(0, 12, 0, 70);
  roundColHookSupportSpace = whole_box(50, 500, 100, 95, 25, " mm");
  roundColHookMidSpace = whole_box(50, 500, 150, 95, 25, " mm");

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
  const std::pair<QString, QWidget*> hook_rows[2][3] = {
      {{"Diameter:", roundColHookDia}, {"Qty X:", roundColHookCountX}, {"Qty Y:", roundColHookCountY}},
      {{"Jarak Kait Sup (mm):", roundColHookSupportSpace}, {"Jarak Kait Mid (mm):", roundColHookMidSpace}, {{}, nullptr}},
  };
  for (int row = 0; row < 2; ++row) {
    for (int pair = 0; pair < 3; ++pair) {
      const auto& [label, widget] = hook_rows[row][pair];
      if (!widget) continue;
      hook_grid->addWidget(new QLabel(label, hooks), row, pair * 2);
      hook_grid->addWidget(widget, row, pair * 2 + 1);
    }
  }

  register_field("roundColMark", roundColMark);
  register_field("roundColFloor", roundColFloor);
  register_field("roundColGrid", roundColGrid);
  register_field("roundColQty", roundColQty);
  register_field("roundColConcrete", roundColConcrete);
  register_field("roundColHeight", roundColHeight);
  register_field("roundColDiameter", roundColDiameter);
  register_field("roundColEmbedDepth", roundColEmbedDepth);
  register_field("roundColMainBar", roundColMainBar);
  register_field("roundColMainDia", roundColMainDia);
  register_field("roundColSpiralDia", roundColSpiralDia);
  register_field("roundColPitch", roundColPitch);
  register_field("roundColHookDia", roundColHookDia);
  register_field("roundColHookCountX", roundColHookCountX);
  register_field("roundColHookCountY", roundColHookCountY);
  register_field("roundColHookSupportSpace", roundColHookSupportSpace);
  register_field("roundColHookMidSpace", roundColHookMidSpace);

  for (QGroupBox* group : {roundInfoGroup, dimensions, bars, spiral, hooks}) layout->addWidget(group);
}

Json RoundColumnForm::get_data() {
  const double height = _mm_to_m_value(roundColHeight->value());
  const double diameter = _mm_to_m_value(roundColDiameter->value());
  const QString floor = roundColFloor->text();

  RoundStackSegmentRow segment;
  segment.from_level = floor.trimmed().isEmpty() ? std::string("GF") : to_utf8(floor.trimmed());
  segment.to_level = "LT1";
  segment.height = height;
  segment.diameter = diameter;
  segment.main_bar = roundColMainBar->value();
  segment.main_dia = combo_dia(roundColMainDia);
  segment.spiral_dia = combo_dia(roundColSpiralDia);
  segment.pitch = roundColPitch->value();
  segment.hook_dia = combo_dia(roundColHookDia);
  segment.hook_count_x = roundColHookCountX->value();
  segment.hook_count_y = roundColHookCountY->value();
  segment.hook_support_space = roundColHookSupportSpace->value();
  segment.hook_mid_space = roundColHookMidSpace->value();

  Json data = Json::object();
  data["roundColMark"] = to_utf8(roundColMark->text());
  data["roundColFloor"] = to_utf8(floor);
  data["roundColGrid"] = to_utf8(roundColGrid->text());
  data["roundColQty"] = roundColQty->value();
  data["roundColConcrete"] = to_utf8(roundColConcrete->currentData().toString());
  data["roundColHeight"] = height;
  data["roundColDiameter"] = diameter;
  data["roundColEmbedDepth"] = _mm_to_m_value(roundColEmbedDepth->value());
  data["roundColMainBar"] = segment.main_bar;
  data["roundColMainDia"] = segment.main_dia;
  data["roundColSpiralDia"] = segment.spiral_dia;
  data["roundColHookDia"] = segment.hook_dia;
  data["roundColPitch"] = roundColPitch->value();
  data["roundColHookSupportSpace"] = roundColHookSupportSpace->value();
  data["roundColHookMidSpace"] = roundColHookMidSpace->value();
  data["roundColHookCountX"] = segment.hook_count_x;
  data["roundColHookCountY"] = segment.hook_count_y;
  data["roundColSpiralHook"] = kSpiralHookFactor;
  data["roundColSegments"] = Json::array({segment.to_json()});
  return data;
}

bool RoundColumnForm::validate() {
  if (roundColPitch->value() > MAX_PITCH_MM) {
    themed_warning(this, "Validasi Error", QString("Pitch spiral maksimum %1 mm.").arg(MAX_PITCH_MM));
    return false;
  }
  return true;
}

}  // namespace kalvoro::ui
