// The widget builders of the workspace: the tool panel, the canvas column with its toolbar,
// the right panel, the bottom strip of marker inputs and the floating top panel.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "core/architecture/architecture_libraries.h"
#include "core/architecture/architecture_values.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"
#include "ui/kit/action_guard.h"
#include "ui/sketches/masonry_sketch_canvas.h"
#include "ui/sketches/masonry_sketch_dialog.h"
#include "ui/sketches/sketch_widget_style.h"

namespace kalvoro::ui {

namespace mw = architecture::masonry_keys;
namespace mk = geometry::rows::marker_keys;
namespace {

namespace segment = kalvoro::geometry::segment;

// The order matters: _build_practical_group picks index 2 as the starting grade, which is K225 in
// this list. An entry added at the front would silently shift that default to K200.
const QStringList kConcreteGrades{"K175", "K200", "K225", "K250", "K275", "K300"};
// Each pair is the shown caption and the item data kept with it. Qt selects the first item added
// to an empty combo box, so the plaster, Acian and wall finish sides start on Side A until
// something else sets them.
const std::vector<std::pair<QString, QString>> kSides{{"Side A", "side_a"}, {"Side B", "side_b"}, {"2 Sides", "both"}};
constexpr int kMinimumCanvasHeight = 240;

const std::vector<std::pair<QString, QString>> kHeightModes{{"Full Wall", "full_wall"},
                                                            {"Custom Height", "custom_height"}};

// Makes a decimal spin box without a parent; the layout it is added to gives it one. Callers set
// the value afterwards, and the box clamps it to these limits.
QDoubleSpinBox* real_field(double minimum, double maximum, int decimals, const QString& suffix, int width) {
  auto* box = new QDoubleSpinBox;
  // The range has to be in place before a caller sets a value: a new QDoubleSpinBox stops at
  // 99.99, so a length of 1000 set first would be cut to that.
  box->setRange(minimum, maximum);
  box->setDecimals(decimals);
  box->setSuffix(suffix);
  _configure_number_box(box, width);
  return box;
}

// The integer counterpart of real_field. The range again comes before any value, since a new
// QSpinBox ends at 99 and would cut a seed such as 150.
QSpinBox* whole_field(int minimum, int maximum, const QString& suffix, int width) {
  auto* box = new QSpinBox;
  box->setRange(minimum, maximum);
  box->setSuffix(suffix);
  _configure_number_box(box, width);
  return box;
}

// The caption is what the user reads and the second string travels as item data, so a caption can
// be reworded without changing the data that goes with it.
QComboBox* styled_combo(const std::vector<std::pair<QString, QString>>& items, int width) {
  auto* combo = new QComboBox;
  for (const auto& [text, data] : items) combo->addItem(text, data);
  _configure_combo_box(combo, width);
  return combo;
}

// Differs from styled_combo in the configuring call alone. The side, height mode and template
// combos of the finish group use this one.
QComboBox* plain_combo(const std::vector<std::pair<QString, QString>>& items, int width) {
  auto* combo = new QComboBox;
  for (const auto& [text, data] : items) combo->addItem(text, data);
  _configure_native_combo_box(combo, width);
  return combo;
}

// The three markers are filled in order. For "Manual" with 11, "#314a69" and 600 the sheet becomes
// "font-size: 11px; color: #314a69; font-weight: 600;".
QCheckBox* check_box(const QString& text, int font_px, const char* color, int weight) {
  auto* box = new QCheckBox(text);
  box->setStyleSheet(QStringLiteral("font-size: %1px; color: %2; font-weight: %3;").arg(font_px).arg(color).arg(weight));
  return box;
}

// Passing the group to the constructor installs the grid as its layout. The strip builders depend
// on this when they fetch the grid back through group->layout().
QGridLayout* group_grid(QGroupBox* group, int horizontal, int vertical) {
  auto* grid = new QGridLayout(group);
  grid->setHorizontalSpacing(horizontal);
  grid->setVerticalSpacing(vertical);
  return grid;
}

// Puts the caption in column 0 and the field in column 1. The label is not handed back, so a
// caption that must be reachable later is made by hand, as k_axis_label is.
void add_row(QGridLayout* grid, int row, const QString& caption, QWidget* field) {
  grid->addWidget(_field_label(caption), row, 0);
  grid->addWidget(field, row, 1);
}

// A whole seed value: missing or zero takes the fallback, a fraction its whole part.
int whole_seed(const Json& map, std::string_view key, int fallback) {
  // The key is tested before it is read, because a const Json must not be indexed with an absent
  // key. The cast cuts toward zero: 150.9 gives 150, while 0.6 gives 0 and therefore takes the
  // fallback on the next line.
  const auto value = static_cast<int>(segment::_safe_float(map.contains(key) ? map[key] : Json(), 0.0));
  return value == 0 ? fallback : value;
}

// Turns a length stored in metres into the millimetres that the field shows. The 100 passed along
// equals the minimum of the length field it feeds, so keep the two in step.
double length_seed_mm(const Json& map, double fallback_m) {
  // One branch is a stored element and the other a new Json, so the expression yields a temporary.
  // Binding it to a const reference keeps it alive to the end of the function.
  const Json& length = map.contains(mk::length_m.key) ? map[mk::length_m.key] : Json(fallback_m);
  return static_cast<double>(segment::_mm_value_from_m(length, 100));
}

// A marker group of the bottom strip: fixed horizontal policy, its width between the limits.
QGroupBox* strip_group(const QString& title, int minimum_width, int maximum_width) {
  auto* group = new QGroupBox(title);
  group->setMinimumWidth(minimum_width);
  // A maximum of 0 stands for no upper limit and leaves Qt's default in place, as the two
  // practical groups need.
  if (maximum_width > 0) group->setMaximumWidth(maximum_width);
  // A fixed horizontal policy makes the row layout use the size hint, held between the minimum and
  // maximum, instead of stretching the group. The vertical policy is passed back unchanged, since
  // the call sets both.
  group->setSizePolicy(QSizePolicy::Fixed, group->sizePolicy().verticalPolicy());
  auto* grid = group_grid(group, 8, 2);
  grid->setContentsMargins(8, 6, 8, 6);
  return group;
}

// The area has its sheet before it takes the filled inner widget: a sheet set after would
// style all that the widget holds again.
QScrollArea* scroll_area(QWidget* inner, const char* sheet) {
  auto* area = new QScrollArea;
  area->setStyleSheet(sheet);
  // The area takes ownership of the inner widget. Both callers have put a finished layout into it
  // by this point.
  area->setWidget(inner);
  // Lets the inner widget grow with the viewport. The stretch at the end of each caller's layout
  // then absorbs the spare room, so the groups keep their place.
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  return area;
}

}  // namespace

// Creates the command buttons, the segment group and the feedback timer as members. Nothing is
// connected here; _connect_ui does that and needs these pointers set first.
QWidget* MasonrySketchDialog::_build_tool_panel() {
  tool_panel = new QWidget;
  tool_panel->setFixedWidth(136);
  auto* layout = new QVBoxLayout(tool_panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  // Adds each button to the column as it is made, so the order of the calls below is the order on
  // screen.
  auto command = [layout](const QString& text) {
    QPushButton* button = _inline_action_button(text);
    button->setFixedHeight(28);
    layout->addWidget(button);
    return button;
  };
  add_segment_btn = command("Tambah MW");
  remove_segment_btn = command("Hapus MW");
  undo_btn = command("Undo");
  reset_btn = command("Reset");
  add_opening_btn = command("Tambah OP");
  add_kp_btn = command("Tambah KP");
  add_k_btn = command("Tambah K");
  add_bp_btn = command("Tambah BP");
  arc_btn = command("ARC");
  fillet_btn = command("FILLET");
  layout->addWidget(_build_segment_group());
  // The caption is stored before the button is made from it, so the member and the button start
  // with the same text.
  _save_button_default_text = "Simpan ke Form";
  save_top_btn = command(_save_button_default_text);
  cancel_top_btn = command("Cancel");
  layout->addStretch();
  // The timer belongs to the dialog and is deleted with it. It is not started here; it fires once
  // per start, and _connect_ui ties its timeout to _reset_save_button_feedback.
  _save_feedback_timer = new QTimer(this);
  _save_feedback_timer->setSingleShot(true);
  return tool_panel;
}

// Builds the segment inputs with captions above the fields. The labels are members too, so that
// other methods can reach a caption together with its field.
QGroupBox* MasonrySketchDialog::_build_segment_group() {
  segment_group = new QGroupBox("Segmen MW");
  segment_group->setFixedWidth(136);
  auto* grid = group_grid(segment_group, 8, 6);
  grid->setContentsMargins(8, 10, 8, 8);
  segment_direction_label = _field_label("Direction:");
  segment_direction = styled_combo(
      {{"Right", "right"}, {"Left", "left"}, {"Up", "up"}, {"Down", "down"}, {"By Angle", "by_angle"}}, 96);
  segment_length_label = _field_label("Length:");
  // The limits are millimetres, so a length runs from 0.1 m to 999 m in whole millimetres.
  segment_length = real_field(100, 999000, 0, " mm", 96);
  segment_length->setValue(1000);
  segment_angle_label = _field_label("Angle:");
  segment_angle = real_field(-180.0, 180.0, 1, " deg", 96);
  segment_angle->setValue(0.0);
  segment_height_label = _field_label("Height:");
  segment_height = real_field(100, 20000, 0, " mm", 96);
  // The default wall height is held in metres and converted for the field, which clamps it to 100
  // to 20000 mm. _default_wall_height_m must be set before this runs.
  segment_height->setValue(static_cast<double>(segment::_mm_value_from_m(_default_wall_height_m, 100)));
  int row = 0;
  // Each pair takes two rows, the caption and then its field, so four pairs fill rows 0 to 7. Side
  // by side they would not fit: 136 px less margins of 8 and 8 is 120, and a 96 px field with the
  // 8 px gap leaves 16 for a caption.
  for (auto [label, field] : std::initializer_list<std::pair<QLabel*, QWidget*>>{
           {segment_direction_label, segment_direction},
           {segment_length_label, segment_length},
           {segment_angle_label, segment_angle},
           {segment_height_label, segment_height}}) {
    grid->addWidget(label, row++, 0);
    grid->addWidget(field, row++, 0);
  }
  return segment_group;
}

// Stacks the toolbar over the canvas. The column has no parent yet and is left to the caller to
// place.
QWidget* MasonrySketchDialog::_build_canvas_column() {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  top_canvas_toolbar = new QWidget;
  auto* toolbar = new QHBoxLayout(top_canvas_toolbar);
  toolbar->setContentsMargins(0, 0, 0, 0);
  toolbar->setSpacing(8);
  const QString toolbar_style =
      "QPushButton { background: #31588b; color: #ffffff; border: none; border-radius: 10px; padding: 2px 12px;"
      " font-weight: 600; font-size: 11px; }"
      " QPushButton:hover { background: #3b679f; }"
      " QPushButton:pressed { background: #27486f; }"
      " QPushButton:checked { background: #27486f; color: #ffffff; }";
  // The buttons are checkable, so Qt flips their checked state on a click and the checked rule of
  // the sheet shows it. No exclusive group is set up here, so checking one does not uncheck the
  // other by itself.
  auto toolbar_button = [&](const QString& text) {
    QPushButton* button = _inline_action_button(text);
    button->setCheckable(true);
    button->setFixedHeight(28);
    // This call replaces any sheet the button already has, so it must come after
    // _inline_action_button.
    button->setStyleSheet(toolbar_style);
    toolbar->addWidget(button, 0, Qt::AlignLeft);
    return button;
  };
  plaster_toolbar_btn = toolbar_button("Plaster Default");
  finish_toolbar_btn = toolbar_button("Finish Assignment");
  toolbar->addStretch();
  layout->addWidget(top_canvas_toolbar, 0);

  // Created without a parent; adding it to the layout below hands it to the column.
  // _segment_prefix is read now, so it must hold its value before this builder runs.
  canvas = new MasonrySketchCanvas(nullptr, _segment_prefix);
  // The canvas takes whatever height the toolbar and the bottom strip leave: a fixed height
  // taller than that space slid its lower part under the strip on a 1366 x 728 screen.
  canvas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // A floor for small windows: the expanding policy alone would let the layout squeeze the canvas
  // down to its minimum size hint.
  canvas->setMinimumHeight(kMinimumCanvasHeight);
  // Stretch 1 against the toolbar's 0 sends spare height to the canvas, while the toolbar stays as
  // tall as it asks to be.
  layout->addWidget(canvas, 1);
  return column;
}

// Fills the inner widget completely before scroll_area wraps it, so the sheet order that helper
// relies on is kept.
QScrollArea* MasonrySketchDialog::_build_right_panel() {
  auto* inner = new QWidget;
  auto* layout = new QVBoxLayout(inner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(_build_general_group());
  layout->addWidget(_build_specification_group());
  layout->addStretch();
  right_panel = scroll_area(inner,
                            "QScrollArea { border: none; background: transparent; }"
                            " QScrollBar:vertical { width: 9px; background: #dde4f0; }"
                            " QScrollBar::handle:vertical { background: #8fa3c5; min-height: 24px; border-radius: 4px; }");
  right_panel->setFixedWidth(224);
  right_panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  right_panel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return right_panel;
}

QGroupBox* MasonrySketchDialog::_build_general_group() {
  auto* group = new QGroupBox("Data Umum");
  auto* grid = group_grid(group, 8, 6);
  mark_edit = new QLineEdit(_initial_mark);
  mark_edit->setPlaceholderText("MW-01");
  // This connection is made here and not in _connect_ui. The signal comes on Enter or loss of
  // focus rather than on each key, so a half-typed mark does not trigger the context change. The
  // initial text is given in the constructor and raises no signal.
  connect(mark_edit, &QLineEdit::editingFinished, this, [this] { _handle_mark_context_change(); });
  _configure_line_box(mark_edit, 96);
  floor_edit = new QLineEdit(_floor_text);
  floor_edit->setPlaceholderText("Lantai");
  _configure_line_box(floor_edit, 96);
  add_row(grid, 0, "Mark/Group:", mark_edit);
  add_row(grid, 1, "Floor:", floor_edit);
  return group;
}

// Seeds the wall fields from _spec_data and _material_rows, which must therefore be loaded first.
// No handler is attached yet, so setting the values here does not run the wall type or coverage
// logic.
QGroupBox* MasonrySketchDialog::_build_specification_group() {
  specification_group = new QGroupBox("Specification");
  specification_group->setToolTip(
      "Pengaturan spesifikasi host masonry. Tooltip lain di workspace ini dimatikan agar tampilan tetap bersih.");
  auto* grid = group_grid(specification_group, 8, 6);
  std::vector<std::pair<QString, QString>> types;
  // The library key serves as both caption and item data, and the library's own order becomes the
  // order of the list. The row is unused, and the cast to void keeps the compiler from warning
  // about it.
  for (const auto& [name, row] : architecture::wall_type_library()) {
    (void)row;
    types.emplace_back(QString::fromStdString(name), QString::fromStdString(name));
  }
  wall_type_combo = styled_combo(types, 96);
  wall_type_combo->setToolTip("Pilih tipe dinding pasangan bata yang menjadi host geometry.");
  wall_thickness = real_field(50, 1000, 0, " mm", 96);
  // Thickness is stored in metres and shown in millimetres. The 50 passed to the conversion
  // matches the minimum of the field above, so change them together.
  wall_thickness->setValue(static_cast<double>(segment::_mm_value_from_m(_spec_data[mw::thickness.key.data()], 50)));
  wall_thickness->setToolTip("Tebal dinding host masonry.");
  // An absent key gives an empty field. A key that is present must hold a string, since the typed
  // default asks for one.
  wall_core_material = new QLineEdit(QString::fromStdString(_spec_data.value(mw::core_material.key.data(), std::string())));
  _configure_line_box(wall_core_material, 96);
  wall_core_material->setToolTip("Material inti pasangan bata.");
  wall_waste = real_field(0.0, 50.0, 1, " %", 96);
  wall_waste->setValue(segment::_safe_float(_spec_data[mw::waste.key.data()], 0.0));
  wall_waste->setToolTip("Allowance waste material masonry.");
  wall_adhesive_product = new QComboBox;
  _configure_combo_box(wall_adhesive_product, 96);
  _set_material_product_combo_options(wall_adhesive_product, _material_rows, "Belum ada material masonry wall");
  wall_adhesive_product->setToolTip("Produk perekat pasangan bata dari database material.");
  wall_coverage = real_field(0.0, 100.0, 2, " m2/sak", 96);
  wall_coverage->setValue(segment::_safe_float(_spec_data[mw::coverage_per_bag.key.data()], 0.0));
  wall_coverage->setToolTip("Coverage perekat pasangan bata per sak.");
  wall_coverage_manual = check_box("Manual", 11, "#314a69", 600);
  // Trimming and lowering make the test tolerant, so " Manual " ticks the box just as "manual"
  // does. An absent mode gives an empty text and leaves it unticked.
  wall_coverage_manual->setChecked(
      QString::fromStdString(_spec_data.value(mw::coverage_mode.key.data(), std::string())).trimmed().toLower() == "manual");
  wall_coverage_manual->setToolTip("Aktifkan bila coverage ingin diisi manual.");
  wall_adhesive_info = _info_label("Pilih produk perekat pasangan bata dari database material.");
  wall_adhesive_info->setStyleSheet("font-size: 11px; color: #425d80;");

  add_row(grid, 0, "Wall Type:", wall_type_combo);
  add_row(grid, 1, "Thickness:", wall_thickness);
  add_row(grid, 2, "Core Material:", wall_core_material);
  add_row(grid, 3, "Waste:", wall_waste);
  add_row(grid, 4, "Adhesive:", wall_adhesive_product);
  // The coverage field and its Manual box share one grid cell. add_row takes a widget and not a
  // layout, so this row's caption and cell are added by hand below.
  auto* coverage_cell = new QVBoxLayout;
  coverage_cell->setContentsMargins(0, 0, 0, 0);
  coverage_cell->setSpacing(4);
  coverage_cell->addWidget(wall_coverage, 0, Qt::AlignLeft);
  coverage_cell->addWidget(wall_coverage_manual, 0, Qt::AlignLeft);
  coverage_cell->addStretch();
  grid->addWidget(_field_label("Coverage:"), 5, 0);
  grid->addLayout(coverage_cell, 5, 1);
  grid->addWidget(wall_adhesive_info, 6, 0, 1, 2);
  return specification_group;
}

// Lays the marker groups side by side in a horizontally scrolling area. The width pass near the
// end must follow the filling of the groups, because a size hint depends on the contents. With
// limits of 150 and 182, a hint of 140 gives 150, 170 stays 170 and 200 is held at 182.
QScrollArea* MasonrySketchDialog::_build_bottom_strip() {
  bottom_strip_body = new QWidget;
  auto* layout = new QHBoxLayout(bottom_strip_body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(_build_opening_group());
  // One builder serves both practical groups, so it returns its inputs through this struct, and
  // the pointers are then copied to the members of the matching prefix. An input added to the
  // struct needs a copy line for KP and another for BP.
  PracticalInputs kp;
  layout->addWidget(_build_practical_group("Kolom Praktis / KP", "KP", _practical_defaults, kp));
  // addWidget returns nothing, so the group is read back as the last item of the layout. This must
  // directly follow the call above: with a stretch added in between, the last item would have no
  // widget.
  kp_group = qobject_cast<QGroupBox*>(layout->itemAt(layout->count() - 1)->widget());
  kp_length = kp.length, kp_width = kp.width, kp_depth = kp.depth, kp_concrete = kp.concrete;
  kp_wiremesh = kp.wiremesh, kp_main_bar_count = kp.main_bar_count, kp_main_dia = kp.main_dia;
  kp_stirrup_dia = kp.stirrup_dia, kp_stirrup_spacing = kp.stirrup_spacing;
  layout->addWidget(_build_main_column_group());
  PracticalInputs bp;
  layout->addWidget(_build_practical_group("Balok Praktis / BP", "BP", _practical_beam_defaults, bp));
  // As with KP, this reads the item just added and must stay ahead of the stretch, which holds no
  // widget.
  bp_group = qobject_cast<QGroupBox*>(layout->itemAt(layout->count() - 1)->widget());
  bp_length = bp.length, bp_width = bp.width, bp_depth = bp.depth, bp_concrete = bp.concrete;
  bp_wiremesh = bp.wiremesh, bp_main_bar_count = bp.main_bar_count, bp_main_dia = bp.main_dia;
  bp_stirrup_dia = bp.stirrup_dia, bp_stirrup_spacing = bp.stirrup_spacing;
  layout->addStretch();
  // The groups keep the width their captions need, within their own limits; what does not
  // fit scrolls instead of being cut.
  for (QGroupBox* group : {opening_group, kp_group, k_group, bp_group})
    group->setMinimumWidth(std::min(group->maximumWidth(), std::max(group->minimumWidth(), group->sizeHint().width())));

  // The raised group minimums add up to the minimum width of the body. When that exceeds the
  // viewport, the body keeps its width and the horizontal bar appears.
  bottom_strip = scroll_area(bottom_strip_body,
                             "QScrollArea { border: none; background: transparent; }"
                             " QScrollBar:horizontal { height: 9px; background: #dde4f0; }"
                             " QScrollBar::handle:horizontal { background: #8fa3c5; min-width: 24px; border-radius: 4px; }");
  bottom_strip->setMinimumHeight(174);
  // The vertical bar is switched off below, so a group made taller has to be weighed against this
  // limit, from which the horizontal bar also takes 9 px when it shows.
  bottom_strip->setMaximumHeight(220);
  bottom_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  bottom_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return bottom_strip;
}

QGroupBox* MasonrySketchDialog::_build_opening_group() {
  opening_group = strip_group("Opening / OP", 150, 182);
  // The static cast holds because strip_group installs its layout through group_grid, which
  // creates a QGridLayout. Another layout type there would break the three builders that cast this
  // way.
  auto* grid = static_cast<QGridLayout*>(opening_group->layout());
  opening_width = real_field(100, 20000, 0, " mm", 76);
  opening_width->setValue(1000);
  opening_height = real_field(100, 10000, 0, " mm", 76);
  opening_height->setValue(2400);
  add_row(grid, 0, "Width:", opening_width);
  add_row(grid, 1, "Height:", opening_height);
  return opening_group;
}

// Builds one practical group and writes each created input into the caller's struct. The prefix is
// more than a caption: it also chooses the fallback length.
QGroupBox* MasonrySketchDialog::_build_practical_group(const QString& title, const QString& prefix,
                                                       const Json& defaults, PracticalInputs& inputs) {
  QGroupBox* group = strip_group(title, 430, 0);
  auto* grid = static_cast<QGridLayout*>(group->layout());
  // Without a stored length, KP starts at the default wall height, while another prefix, here BP,
  // starts at 1 m. The comparison is exact, so the caller must pass "KP" in capitals.
  const double fallback_length_m = prefix == "KP" ? _default_wall_height_m : 1.0;
  inputs.length = real_field(100, 50000, 0, " mm", 68);
  inputs.length->setValue(length_seed_mm(defaults, fallback_length_m));
  inputs.width = whole_field(50, 500, " mm", 68);
  // A seed outside the limits is clamped by the box: a stored 700 shows as 500 and a stored 20 as
  // 50. A missing or zero width shows 100.
  inputs.width->setValue(whole_seed(defaults, mk::width_mm.key, 100));
  inputs.depth = whole_field(50, 500, " mm", 68);
  inputs.depth->setValue(whole_seed(defaults, mk::depth_mm.key, 150));
  std::vector<std::pair<QString, QString>> grades;
  for (const QString& grade : kConcreteGrades) grades.emplace_back(grade, grade);
  inputs.concrete = styled_combo(grades, 68);
  // K225 is set first as the base choice. The stored grade is applied after it, so reversing the
  // steps would overwrite the stored grade.
  inputs.concrete->setCurrentIndex(2);
  // The type is tested before the read because asking a non-string Json for a string throws. A
  // missing or non-string grade ends up as an empty text.
  const QString grade = defaults.contains(mk::concrete.key) && defaults[mk::concrete.key].is_string()
                            ? QString::fromStdString(defaults[mk::concrete.key].get<std::string>()).trimmed()
                            : QString();
  _select_or_keep(inputs.concrete, grade);
  inputs.wiremesh = check_box(prefix + " Wiremesh", 12, "#314a69", 600);
  // An absent key is passed on as a null Json, so one function decides the tick for present and
  // absent values alike.
  inputs.wiremesh->setChecked(
      architecture::_truth_value(defaults.contains(mk::wiremesh.key) ? defaults[mk::wiremesh.key] : Json()));
  inputs.main_bar_count = whole_field(1, 12, QString(), 68);
  inputs.main_bar_count->setValue(whole_seed(defaults, mk::main_bar_count.key, 4));
  inputs.main_dia = whole_field(6, 25, " mm", 68);
  inputs.main_dia->setValue(whole_seed(defaults, mk::main_dia_mm.key, 8));
  inputs.stirrup_dia = whole_field(4, 16, " mm", 68);
  inputs.stirrup_dia->setValue(whole_seed(defaults, mk::stirrup_dia_mm.key, 6));
  inputs.stirrup_spacing = whole_field(50, 500, " mm", 68);
  inputs.stirrup_spacing->setValue(whole_seed(defaults, mk::stirrup_spacing_mm.key, 200));

  // A caption sits at the given column and its field in the next, so pairs start at columns 0, 2
  // and 4 and the grid is six columns wide. A pair placed at an odd column would overlap its
  // neighbours.
  auto place = [grid](int row, int column, const QString& caption, QWidget* field) {
    grid->addWidget(_field_label(caption), row, column);
    grid->addWidget(field, row, column + 1);
  };
  place(0, 0, "Panjang:", inputs.length);
  place(0, 2, "Concrete:", inputs.concrete);
  // The check box carries its own text, so it goes straight into column 4, where the rows below
  // have a caption.
  grid->addWidget(inputs.wiremesh, 0, 4);
  place(1, 0, "Size W:", inputs.width);
  place(1, 2, "Size D:", inputs.depth);
  place(1, 4, "Main Bars:", inputs.main_bar_count);
  place(2, 0, "Main Dia:", inputs.main_dia);
  place(2, 2, "Stirrup Dia:", inputs.stirrup_dia);
  place(2, 4, "Stirrup @:", inputs.stirrup_spacing);
  return group;
}

// Uses the same strip helper and limits as the opening group. The sizes fall back to 300 by 600 mm
// when the defaults lack them or hold zero.
QGroupBox* MasonrySketchDialog::_build_main_column_group() {
  k_group = strip_group("Kolom Utama / K", 150, 182);
  auto* grid = static_cast<QGridLayout*>(k_group->layout());
  k_width = whole_field(100, 1500, " mm", 76);
  k_width->setValue(whole_seed(_main_column_defaults, mk::width_mm.key, 300));
  k_depth = whole_field(100, 1500, " mm", 76);
  k_depth->setValue(whole_seed(_main_column_defaults, mk::depth_mm.key, 600));
  // The label is kept as a member, which is why this row is placed by hand below instead of
  // through add_row.
  k_axis_label = _field_label("Spin Arah:");
  k_axis = styled_combo({{"X", "x"}, {"Y", "y"}}, 76);
  add_row(grid, 0, "Size W:", k_width);
  add_row(grid, 1, "Size D:", k_depth);
  grid->addWidget(k_axis_label, 2, 0);
  grid->addWidget(k_axis, 2, 1);
  return k_group;
}

// The panel is a direct child of the dialog and joins no layout, so it floats over the others, and
// its position and size must be set by other code.
void MasonrySketchDialog::_build_top_canvas_panel() {
  top_canvas_panel_body = new QWidget(this);
  // The name must match the selector in the sheet below. With that selector the background applies
  // to this widget alone and is not inherited by the groups inside it.
  top_canvas_panel_body->setObjectName("top_canvas_panel_body");
  top_canvas_panel_body->setAttribute(Qt::WA_StyledBackground, true);
  top_canvas_panel_body->setAutoFillBackground(true);
  top_canvas_panel_body->setStyleSheet("QWidget#top_canvas_panel_body { background: #f4f8fd; }");
  auto* layout = new QVBoxLayout(top_canvas_panel_body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(_build_plaster_group(), 0, Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(_build_finish_group(), 0, Qt::AlignLeft | Qt::AlignTop);
  // An explicit hide keeps the panel hidden when the dialog itself is shown; it appears once
  // something shows it.
  top_canvas_panel_body->hide();
}

QGroupBox* MasonrySketchDialog::_build_plaster_group() {
  plaster_group = new QGroupBox("Plaster Default");
  // From 224 px, side margins of 6 and 6, the 8 px gap and a 96 px field leave at most 108 px for
  // a caption. Widening a field takes its room from the captions.
  plaster_group->setFixedWidth(224);
  auto* grid = group_grid(plaster_group, 8, 6);
  // Narrow side margins leave the longest caption its whole width beside a 96 px field.
  grid->setContentsMargins(6, 10, 6, 8);
  plaster_enabled = check_box("Plaster aktif default", 12, "#203d67", 700);
  // Plaster counts as on when the key is absent. A key that is present must hold a boolean, since
  // the default of true asks for that type.
  plaster_enabled->setChecked(_plaster_defaults.value(mw::plaster_enabled.key.data(), true));
  plaster_side = styled_combo(kSides, 96);
  plaster_mode = styled_combo({{"Adukan semen-pasir", "conventional_plaster"}, {"Mortar instant", "instant_plaster"}}, 96);
  plaster_thickness = real_field(0.0, 50.0, 1, " mm", 96);
  // The 15.0 is the fallback handed to the reader. Unlike whole_seed, no zero test follows here,
  // and the field's range does allow 0.
  plaster_thickness->setValue(segment::_safe_float(_plaster_defaults[mw::plaster_thickness_mm.key.data()], 15.0));
  plaster_mix_ratio = styled_combo({{"1 : 3", "1:3"}, {"1 : 4", "1:4"}, {"1 : 5", "1:5"}}, 96);
  std::vector<std::pair<QString, QString>> products;
  // A product without a label shows its key instead. The key is the item data in both cases, so a
  // changed label does not affect which product an entry refers to.
  for (const auto& [key, row] : architecture::plaster_instant_product_library())
    products.emplace_back(QString::fromStdString(row.label.empty() ? key : row.label), QString::fromStdString(key));
  plaster_instant_product = styled_combo(products, 96);
  plaster_coverage = real_field(0.0, 100.0, 2, " m2/sak", 96);
  plaster_coverage->setValue(segment::_safe_float(_plaster_defaults[mw::plaster_coverage_per_bag.key.data()], 2.0));
  plaster_basis_label = _info_label();

  grid->addWidget(plaster_enabled, 0, 0, 1, 2);
  add_row(grid, 1, "Plaster Side:", plaster_side);
  add_row(grid, 2, "Mode:", plaster_mode);
  add_row(grid, 3, "Thickness:", plaster_thickness);
  add_row(grid, 4, "Mix:", plaster_mix_ratio);
  add_row(grid, 5, "Instant Product:", plaster_instant_product);
  add_row(grid, 6, "Coverage:", plaster_coverage);
  grid->addWidget(plaster_basis_label, 7, 0, 1, 2);
  return plaster_group;
}

// Builds the Acian and wall finish editors in one grid. No stored values are read here, so the
// check boxes start unticked and the number fields at 0 until other code fills them.
QGroupBox* MasonrySketchDialog::_build_finish_group() {
  finish_group = new QGroupBox("Finish Assignment");
  finish_group->setFixedWidth(224);
  auto* grid = group_grid(finish_group, 8, 6);
  grid->setContentsMargins(6, 10, 6, 8);
  acian_enabled = check_box("Acian", 12, "#203d67", 700);
  acian_side = plain_combo(kSides, 96);
  acian_height_mode = plain_combo(kHeightModes, 96);
  acian_custom_height = real_field(0, 20000, 0, " mm", 96);
  acian_coverage = real_field(0.0, 100.0, 2, " m2/sak", 96);
  wall_finish_enabled = check_box("Wall Finish", 12, "#203d67", 700);
  wall_finish_side = plain_combo(kSides, 96);
  wall_finish_height_mode = plain_combo(kHeightModes, 96);
  wall_finish_custom_height = real_field(0, 20000, 0, " mm", 96);
  // The list starts with the manual entry alone; templates have to be added to it by other code.
  wall_finish_template = plain_combo({{"Manual / Tanpa Template", QString()}}, 96);
  wall_finish_material = new QComboBox;
  // The combo must be editable before _connect_ui runs, because that method connects to
  // lineEdit(), which is null on a combo that is not editable.
  wall_finish_material->setEditable(true);
  _configure_native_combo_box(wall_finish_material, 96);
  wall_finish_size = new QLineEdit;
  _configure_line_box(wall_finish_size, 96);
  wall_finish_waste = real_field(0.0, 50.0, 1, " %", 96);
  wall_finish_coverage = real_field(0.0, 100.0, 2, " m2/sak", 96);
  segment_finish_summary = new QLabel("Belum ada assignment finish per segmen.");
  segment_finish_summary->setWordWrap(true);
  segment_finish_summary->setStyleSheet("font-size: 11px; color: #425d80;");

  grid->addWidget(acian_enabled, 0, 0, 1, 2);
  add_row(grid, 1, "Acian Side:", acian_side);
  add_row(grid, 2, "Height Mode:", acian_height_mode);
  add_row(grid, 3, "Custom H:", acian_custom_height);
  add_row(grid, 4, "Coverage:", acian_coverage);
  grid->addWidget(wall_finish_enabled, 5, 0, 1, 2);
  add_row(grid, 6, "Finish Side:", wall_finish_side);
  add_row(grid, 7, "Height Mode:", wall_finish_height_mode);
  add_row(grid, 8, "Custom H:", wall_finish_custom_height);
  add_row(grid, 9, "Template:", wall_finish_template);
  add_row(grid, 10, "Material:", wall_finish_material);
  add_row(grid, 11, "Size / Spec:", wall_finish_size);
  add_row(grid, 12, "Waste:", wall_finish_waste);
  add_row(grid, 13, "Adhesive Cov.:", wall_finish_coverage);
  grid->addWidget(segment_finish_summary, 14, 0, 1, 2);
  return finish_group;
}

// Must run once, after the builders have created the tool panel, canvas, right panel, bottom strip
// and top panel, since it uses their pointers unchecked. Connecting last also keeps the seeding
// from firing handlers. A connection does not replay the current state, so controls that depend on
// a seeded value need a direct refresh as well.
void MasonrySketchDialog::_connect_ui() {
  connect_user_action(plaster_toolbar_btn, this, [this] { _toggle_top_canvas_panel("plaster"); });
  connect_user_action(finish_toolbar_btn, this, [this] { _toggle_top_canvas_panel("finish"); });
  connect(wall_coverage_manual, &QCheckBox::toggled, this, [this] { _refresh_wall_coverage_mode_ui(); });
  connect(wall_adhesive_product, &QComboBox::currentIndexChanged, this, [this] { _update_wall_adhesive_info(); });
  // The signal comes when the index changes, so choosing the current wall type again does not
  // apply its defaults a second time.
  connect(wall_type_combo, &QComboBox::currentIndexChanged, this, [this] { _apply_selected_wall_type_defaults(); });
  // The tick and the mode, connected next, share one refresh, which has to work from the current
  // state of both because it is not told which one changed.
  connect(plaster_enabled, &QCheckBox::toggled, this, [this] { _refresh_plaster_controls(); });
  connect(plaster_mode, &QComboBox::currentIndexChanged, this, [this] { _refresh_plaster_controls(); });
  connect(plaster_instant_product, &QComboBox::currentIndexChanged, this,
          [this] { _apply_selected_plaster_product_defaults(); });
  connect(wall_finish_template, &QComboBox::currentIndexChanged, this,
          [this] { _apply_selected_wall_finish_template(); });
  // Choosing a listed material goes to its own handler, while typed text reaches the common editor
  // handler through the line edit further down. Both paths are needed because the combo is
  // editable.
  connect(wall_finish_material, &QComboBox::currentIndexChanged, this,
          [this] { _apply_selected_wall_finish_material(); });
  // The lambda takes no arguments, and Qt lets a slot accept fewer than the signal sends. One
  // handler can therefore serve the bool, int and double signals below as well as editingFinished,
  // which sends none.
  auto editor_change = [this] { _handle_finish_editor_change(); };
  for (QCheckBox* box : {acian_enabled, wall_finish_enabled}) connect(box, &QCheckBox::toggled, this, editor_change);
  for (QComboBox* combo : {acian_side, acian_height_mode, wall_finish_side, wall_finish_height_mode})
    connect(combo, &QComboBox::currentIndexChanged, this, editor_change);
  // valueChanged also fires when code sets a new value, not just on user input. Code that loads
  // these fields must block their signals or cope with _handle_finish_editor_change running
  // midway.
  for (QDoubleSpinBox* box :
       {acian_custom_height, acian_coverage, wall_finish_custom_height, wall_finish_waste, wall_finish_coverage})
    connect(box, &QDoubleSpinBox::valueChanged, this, editor_change);
  connect(wall_finish_material->lineEdit(), &QLineEdit::editingFinished, this, editor_change);
  connect(wall_finish_size, &QLineEdit::editingFinished, this, editor_change);
  connect(cancel_top_btn, &QPushButton::clicked, this, &QDialog::reject);
  connect_user_action(save_top_btn, this, [this] { _apply_to_form(); });
  connect_user_action(undo_btn, this, [this] { _undo_last_action(); });
  // History is pushed on the start of a drag and not in the connections for marker_moved or
  // segments_changed, so repeated move signals do not add an undo step through this wiring.
  connect(canvas, &MasonrySketchCanvas::drag_started, this, [this] { _push_history(); });
  connect(canvas, &MasonrySketchCanvas::segment_selected, this, [this](int index) { _handle_canvas_selection(index); });
  connect(canvas, &MasonrySketchCanvas::node_selected, this,
          [this](const QString& key) { _handle_node_selection(key); });
  connect(canvas, &MasonrySketchCanvas::delete_segments_requested, this,
          [this](const QList<int>& indices) { _handle_canvas_delete_segments(indices); });
  // The four marker lists arrive together, and their order must match between the signal, this
  // lambda and the handler. They share one type, so the compiler would not notice a swap.
  connect(canvas, &MasonrySketchCanvas::marker_moved, this,
          [this](const Json& openings, const Json& practical_columns, const Json& main_columns,
                 const Json& practical_beams) {
            _handle_marker_moved(openings, practical_columns, main_columns, practical_beams);
          });
  connect(canvas, &MasonrySketchCanvas::segments_changed, this,
          [this](const Json& segments) { _handle_segments_changed(segments); });
  connect_user_action(add_segment_btn, this, [this] { _add_segment(); });
  connect_user_action(remove_segment_btn, this, [this] { _remove_selected_segment(); });
  connect_user_action(reset_btn, this, [this] { _reset_sketch(); });
  connect_user_action(add_opening_btn, this, [this] { _add_opening(); });
  connect_user_action(add_kp_btn, this, [this] { _add_practical_column(); });
  connect_user_action(add_bp_btn, this, [this] { _add_practical_beam(); });
  connect_user_action(add_k_btn, this, [this] { _add_main_column(); });
  connect_user_action(arc_btn, this, [this] { _apply_arc_to_selected_segment(); });
  connect_user_action(fillet_btn, this, [this] { _apply_fillet_at_selected_node(); });
  // The inner lambda captures the slot's parameters by reference, which relies on run_user_action
  // calling it before it returns. If that call were ever deferred, kind and global_pos would have
  // to be captured by value.
  connect(canvas, &MasonrySketchCanvas::marker_context_requested, this,
          [this](const QString& kind, int index, const QPoint& global_pos) {
            run_user_action(this, [&] { _show_marker_context_menu(kind, index, global_pos); });
          });
  connect(canvas, &MasonrySketchCanvas::segment_context_requested, this,
          [this](int index, const QPoint& global_pos) {
            run_user_action(this, [&] { _show_segment_context_menu(index, global_pos); });
          });
  connect(_save_feedback_timer, &QTimer::timeout, this, [this] { _reset_save_button_feedback(); });
  // KP and BP have separate wiremesh handlers, so a change in how one group reacts to its tick has
  // to be made in the other as well if they are to stay alike.
  connect(kp_wiremesh, &QCheckBox::toggled, this, [this] { _sync_practical_wiremesh_ui(); });
  connect(bp_wiremesh, &QCheckBox::toggled, this, [this] { _sync_practical_beam_wiremesh_ui(); });
  connect(segment_direction, &QComboBox::currentIndexChanged, this, [this] { _sync_segment_angle_ui(); });
}

}  // namespace kalvoro::ui
