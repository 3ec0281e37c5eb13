// The window of the footing sketch workspace, its properties panel and the type-code
// families: building the groups and fields, reading and filling the panel, the template
// that follows the selection, and moving footings between families.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/geometry/grid_sketch.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/footing_sketch_canvas.h"
#include "ui/sketches/footing_sketch_dialog.h"
#include "ui/sketches/grid_sketch_fields.h"

namespace kalvoro::ui {

namespace grid = geometry::grid_sketch;
namespace fk = geometry::grid_sketch::footing_row_keys;
namespace fields = ui::grid_sketch;

namespace {

// Each number is both the item data and, behind a "D", the label in _make_dia_combo. A stored
// diameter outside the list is still shown, because _set_combo_data adds it as an extra entry.
const int kDiameters[] = {10, 12, 13, 16, 19, 22, 25};
const char* const kGrades[] = {"K175", "K200", "K225", "K250", "K275", "K300"};

// Constructing the layout with the group as parent installs it and hands over its ownership, so
// callers add fields to the returned grid and never delete it.
QGridLayout* group_grid(QGroupBox* group) {
  auto* grid_layout = new QGridLayout(group);
  grid_layout->setContentsMargins(8, 14, 8, 8);
  grid_layout->setHorizontalSpacing(8);
  grid_layout->setVerticalSpacing(8);
  return grid_layout;
}

}  // namespace

// ---- widget makers ---------------------------------------------------------------------------

void FootingSketchDialog::_style_frame_group(QGroupBox* group, int min_width) {
  fields::_style_frame_group(group, min_width);
}

QWidget* FootingSketchDialog::_card_field(const QString& title, QWidget* widget) {
  return fields::_card_field(title, widget);
}

QLineEdit* FootingSketchDialog::_make_text_input(bool read_only) { return fields::_make_text_input(read_only); }

// The box is created without a parent; it joins the dialog's ownership once it, or the card around
// it, is placed in a layout. A new box holds 0, which setRange lifts to the minimum, so a range of
// 500 to 20000 starts at 500.
QDoubleSpinBox* FootingSketchDialog::_make_double_spinbox(double minimum, double maximum, int decimals,
                                                          const QString& suffix, int width) {
  auto* box = new QDoubleSpinBox;
  box->setRange(minimum, maximum);
  box->setDecimals(decimals);
  box->setSuffix(suffix);
  fields::_configure_number_box(box, width);
  return box;
}

// Same ownership as the double box. With the default empty suffix the box shows the bare number.
QSpinBox* FootingSketchDialog::_make_spinbox(int minimum, int maximum, int width, const QString& suffix) {
  auto* box = new QSpinBox;
  box->setRange(minimum, maximum);
  if (!suffix.isEmpty()) box->setSuffix(suffix);
  fields::_configure_number_box(box, width);
  return box;
}

QComboBox* FootingSketchDialog::_make_dia_combo() {
  auto* combo = new QComboBox;
  for (int dia : kDiameters) combo->addItem(QString("D%1").arg(dia), dia);
  fields::_configure_combo_box(combo, 88);
  return combo;
}

// The label matters when the value has to be added as a new entry. A number gets the diameter
// form, so 16 becomes "D16"; text is its own label. The grade combo is excepted so that a numeric
// grade such as 300 would read "300" and not "D300".
void FootingSketchDialog::_set_combo_data(QComboBox* combo, const Json& value) {
  const QString text = value.is_number() ? QString("D%1").arg(to_qstring(to_text(value))) : to_qstring(to_text(value));
  fields::_select_combo_value(combo, value, combo == concrete_combo ? to_qstring(to_text(value)) : text);
}

// ---- the window ------------------------------------------------------------------------------

void FootingSketchDialog::_build_ui() {
  // Making the layout with the dialog as parent means that widgets placed in it, or in layouts
  // nested under it, become children of the dialog. The body has stretch 1 and the bottom row 0,
  // so extra window height goes to the canvas and not to the property groups.
  auto* root = new QVBoxLayout(this);
  root->setSpacing(8);
  root->setContentsMargins(10, 8, 10, 10);
  auto* body = new QHBoxLayout;
  body->setSpacing(10);
  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(8);
  root->addLayout(body, 1);
  root->addLayout(bottom, 0);

  auto* side = new QVBoxLayout;
  side->setSpacing(8);
  body->addLayout(side, 0);

  // Returns the group together with its layout, since the caller needs the first for placing it
  // and the second for filling it. The size policy keeps the group at its preferred width and
  // stops it from growing taller than its contents need.
  const auto side_group = [this](const QString& title, QMargins margins) {
    auto* group = new QGroupBox(title);
    _style_frame_group(group, 140);
    group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(margins);
    layout->setSpacing(6);
    return std::pair{group, layout};
  };

  auto [tools, tools_layout] = side_group("Tools", QMargins(10, 12, 10, 10));
  insert_footing_btn = new QPushButton("Insert Footing");
  // A checkable button stays down while insert mode is on, and its toggled signal carries the new
  // state to _set_insert_mode.
  insert_footing_btn->setCheckable(true);
  insert_footing_btn->setStyleSheet(fields::_button_style(fields::insert_toggle_colors()));
  delete_footing_btn = new QPushButton("Hapus Footing");
  delete_footing_btn->setStyleSheet(fields::_button_style());
  tools_layout->addWidget(insert_footing_btn);
  tools_layout->addWidget(delete_footing_btn);
  side->addWidget(tools);

  auto [draw, draw_layout] = side_group("Draw", QMargins(10, 10, 10, 10));
  segment_direction = new QComboBox;
  const std::pair<const char*, const char*> directions[] = {
      {"Right", "right"}, {"Left", "left"}, {"Up", "up"}, {"Down", "down"}, {"By Angle", "by_angle"}};
  // The second string becomes the item data and is stored as a QString, which code should compare
  // against; the first is display text and can be reworded freely.
  for (const auto& [text, value] : directions) segment_direction->addItem(text, value);
  fields::_configure_combo_box(segment_direction, 112);
  segment_length = _make_double_spinbox(100.0, 999000.0, 0, " mm", 112);
  segment_length->setValue(1000.0);
  segment_angle = _make_double_spinbox(-180.0, 180.0, 1, " deg", 112);
  segment_angle->setValue(0.0);
  draw_layout->addWidget(_card_field("Direction", segment_direction));
  draw_layout->addWidget(_card_field("Length", segment_length));
  // This card is kept in a member, unlike its neighbours, so that code outside this function can
  // reach the caption and the box as one widget.
  segment_angle_card = _card_field("Angle", segment_angle);
  draw_layout->addWidget(segment_angle_card);
  add_axis_btn = new QPushButton("Tambah As");
  add_axis_btn->setStyleSheet(fields::_button_style());
  input_btn = new QPushButton("INPUT");
  input_btn->setStyleSheet(fields::_button_style(fields::input_button_colors()));
  undo_btn = new QPushButton("Undo");
  undo_btn->setStyleSheet(fields::_button_style());
  draw_layout->addWidget(add_axis_btn);
  draw_layout->addWidget(input_btn);
  draw_layout->addWidget(undo_btn);
  side->addWidget(draw);
  // The stretch takes the leftover height below the two groups and so holds them at the top of the
  // column.
  side->addStretch(1);

  canvas = new FootingSketchCanvas(this);
  canvas->setObjectName("canvas");
  canvas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  canvas->configure_insert_node_highlight({.border_color = QColor("#a51111"),
                                           .fill_color = QColor("#f44336"),
                                           .blink_enabled = true,
                                           .blink_fill_a = QColor("#ff3b30"),
                                           .blink_fill_b = QColor("#b71c1c")});
  // Stretch 1 against the side column's 0 gives the canvas the spare width.
  body->addWidget(canvas, 1);

  auto [action, action_layout] = side_group("Action", QMargins(10, 12, 10, 10));
  cancel_btn = new QPushButton("Cancel");
  cancel_btn->setStyleSheet(fields::_button_style());
  reset_btn = new QPushButton("Reset");
  reset_btn->setStyleSheet(fields::_button_style());
  action_layout->addWidget(cancel_btn);
  action_layout->addWidget(reset_btn);
  bottom->addWidget(action, 0);

  auto* general = new QGroupBox("Data Umum");
  _style_frame_group(general, 280);
  QGridLayout* general_grid = group_grid(general);
  mark_edit = _make_text_input();
  mark_edit->setFixedWidth(110);
  floor_edit = _make_text_input();
  floor_edit->setFixedWidth(110);
  // A blank floor starts as "Lantai 1" here, whereas _apply_props_to_widgets writes "-" for a
  // blank one when it fills the panel.
  floor_edit->setText(to_qstring(trim(value_text(_template_props, fk::floor.key))).isEmpty()
                          ? QString("Lantai 1")
                          : to_qstring(trim(value_text(_template_props, fk::floor.key))));
  direction_combo = new QComboBox;
  direction_combo->addItem("X", "x");
  direction_combo->addItem("Y", "y");
  fields::_configure_combo_box(direction_combo, 88);
  // The index relies on the insertion order above: 0 is "x", 1 is "y". Anything the normaliser
  // cannot read falls back to "x".
  direction_combo->setCurrentIndex(
      grid::_normalize_xy_direction(_template_props.value(fk::direction.key, Json()), "x") == "y" ? 1 : 0);
  concrete_combo = new QComboBox;
  for (const char* grade : kGrades) concrete_combo->addItem(grade, grade);
  fields::_configure_combo_box(concrete_combo, 96);
  const std::string grade = trim(value_text(_template_props, fk::concrete.key));
  const int grade_index = concrete_combo->findData(to_qstring(grade.empty() ? "K250" : grade));
  // findData gives -1 for a grade outside kGrades, and the combo then stays on its first entry.
  // _apply_props_to_widgets goes through _set_combo_data instead, which adds the unknown grade.
  if (grade_index >= 0) concrete_combo->setCurrentIndex(grade_index);
  general_grid->addWidget(_card_field("Mark / Code", mark_edit), 0, 0);
  general_grid->addWidget(_card_field("Floor", floor_edit), 0, 1);
  general_grid->addWidget(_card_field("X,Y DIRECTION", direction_combo), 1, 0);
  general_grid->addWidget(_card_field("Mutu Beton", concrete_combo), 1, 1);
  bottom->addWidget(general, 2);

  auto* footing = new QGroupBox("Footing");
  _style_frame_group(footing, 342);
  QGridLayout* footing_grid = group_grid(footing);
  // The lower limits 500, 500, 200 and 50 mm are repeated as minimums in _apply_props_to_widgets,
  // so change both places together. The boxes work in millimetres while the rows hold metres.
  foot_length = _make_double_spinbox(500.0, 20000.0, 0, " mm", 96);
  foot_width = _make_double_spinbox(500.0, 20000.0, 0, " mm", 96);
  foot_thick = _make_double_spinbox(200.0, 5000.0, 0, " mm", 96);
  foot_b0_thick = _make_double_spinbox(50.0, 1000.0, 0, " mm", 96);
  foot_form_type = new QComboBox;
  foot_form_type->addItem("Plywood", "plywood");
  foot_form_type->addItem("Batako", "batako");
  fields::_configure_combo_box(foot_form_type, 96);
  foot_b0_type = new QComboBox;
  foot_b0_type->addItem("Screed (B0)", "screed_b0");
  foot_b0_type->addItem("Plastik Cor", "plastik_cor");
  // Wide enough for "Screed (B0)" whole.
  fields::_configure_combo_box(foot_b0_type, 112);
  footing_grid->addWidget(_card_field("Panjang X", foot_length), 0, 0);
  footing_grid->addWidget(_card_field("Lebar Y", foot_width), 0, 1);
  footing_grid->addWidget(_card_field("Tebal", foot_thick), 0, 2);
  footing_grid->addWidget(_card_field("Tebal B0", foot_b0_thick), 1, 0);
  footing_grid->addWidget(_card_field("Formwork", foot_form_type), 1, 1);
  footing_grid->addWidget(_card_field("Lantai Kerja (LC)", foot_b0_type), 1, 2);
  bottom->addWidget(footing, 2);

  // The four pointers are taken by reference because the lambda creates the widgets and stores
  // them in the dialog's members. Both calls must come before the connections further down, which
  // loop over those members.
  const auto rebar_group = [this, &bottom](const QString& title, QComboBox*& dia_x, QSpinBox*& space_x,
                                           QComboBox*& dia_y, QSpinBox*& space_y) {
    auto* group = new QGroupBox(title);
    _style_frame_group(group, 238);
    QGridLayout* rebar_grid = group_grid(group);
    dia_x = _make_dia_combo();
    space_x = _make_spinbox(50, 500, 92, " mm");
    dia_y = _make_dia_combo();
    space_y = _make_spinbox(50, 500, 92, " mm");
    rebar_grid->addWidget(new QLabel("Dia X"), 0, 0);
    rebar_grid->addWidget(new QLabel("Jarak X"), 0, 1);
    rebar_grid->addWidget(dia_x, 1, 0);
    rebar_grid->addWidget(space_x, 1, 1);
    rebar_grid->addWidget(new QLabel("Dia Y"), 2, 0);
    rebar_grid->addWidget(new QLabel("Jarak Y"), 2, 1);
    rebar_grid->addWidget(dia_y, 3, 0);
    rebar_grid->addWidget(space_y, 3, 1);
    bottom->addWidget(group, 2);
  };
  // Arguments run diameter X, spacing X, diameter Y, spacing Y; a swap between the X and Y members
  // would compile and silently cross the two directions.
  rebar_group("Rebar Atas", foot_d_atas_x, foot_s_atas_x, foot_d_atas_y, foot_s_atas_y);
  rebar_group("Rebar Bawah", foot_d_bawah_x, foot_s_bawah_x, foot_d_bawah_y, foot_s_bawah_y);
  // A group never narrower than its captions and fields, so every text shows whole.
  for (QGroupBox* group : findChildren<QGroupBox*>()) {
    // findChildren sees just the groups that already belong to the dialog, so this runs after they
    // have all been placed. Each group must have its layout by now, since the layout is used
    // without a null check. The larger width wins: a group styled to 140 whose contents need 170
    // ends up at 170.
    group->setMinimumWidth(std::max(group->minimumWidth(), group->layout()->minimumSize().width()));
  }

  // Every handler runs as a guarded user action and through the most derived override.
  const auto guarded = [this](auto action) { return [this, action](auto&&...) { run_user_action(this, action); }; };
  // Connections are made last, after the fields exist and have their starting values. Made
  // earlier, a setValue or addItem during building would run _handle_widget_change, which reads
  // the entire panel, including widgets not yet created. This handler is written out because
  // guarded drops the signal's arguments and the checked state is needed.
  connect(insert_footing_btn, &QPushButton::toggled, this,
          [this](bool checked) { run_user_action(this, [&] { _set_insert_mode(checked); }); });
  connect(delete_footing_btn, &QPushButton::clicked, this, guarded([this] { _delete_selected_footing(); }));
  connect(segment_direction, &QComboBox::currentIndexChanged, this, guarded([this] { _refresh_direction_state(); }));
  connect(add_axis_btn, &QPushButton::clicked, this, guarded([this] { _add_axis_segment(); }));
  connect(input_btn, &QPushButton::clicked, this, guarded([this] { _apply_to_form(); }));
  connect(undo_btn, &QPushButton::clicked, this, guarded([this] { _undo(); }));
  connect(reset_btn, &QPushButton::clicked, this, guarded([this] { _reset_layout(); }));
  // Cancel goes straight to QDialog::reject, so nothing is applied to the form on this path.
  connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
  connect(canvas, &FootingSketchCanvas::node_clicked, this,
          [this](const Json& node) { run_user_action(this, [&] { _handle_node_clicked(node); }); });
  connect(canvas, &FootingSketchCanvas::footing_selected, this,
          [this](int index) { run_user_action(this, [&] { _select_footing(index); }); });
  connect(canvas, &FootingSketchCanvas::axis_selected, this,
          [this](int index) { run_user_action(this, [&] { _select_axis(index); }); });
  connect(canvas, &FootingSketchCanvas::footing_context_requested, this, [this](int index, const QPoint& at) {
    run_user_action(this, [&] { _show_footing_context_menu(index, at); });
  });
  connect(canvas, &FootingSketchCanvas::axis_context_requested, this, [this](int index, const QPoint& at) {
    run_user_action(this, [&] { _show_axis_context_menu(index, at); });
  });
  connect(canvas, &FootingSketchCanvas::dimension_requested, this,
          [this](const Json& hit) { run_user_action(this, [&] { _edit_dimension_from_hit(hit); }); });
  // The snapshot is taken when the drag starts, while the model still holds the rows from before
  // it; the changed rows arrive through the two signals below.
  connect(canvas, &FootingSketchCanvas::drag_started, this, guarded([this] { _push_history(); }));
  connect(canvas, &FootingSketchCanvas::footings_changed, this,
          [this](const Json& rows) { run_user_action(this, [&] { _set_footings_from_canvas(rows); }); });
  connect(canvas, &FootingSketchCanvas::axis_segments_changed, this,
          [this](const Json& rows) { run_user_action(this, [&] { _set_axis_segments_from_canvas(rows); }); });

  // editingFinished fires on Enter or loss of focus, not on each keystroke. That matters for the
  // code field: typing "F12" must not pass through "F1" and load that family on the way. This is
  // the one connection that passes true for from_mark_field.
  connect(mark_edit, &QLineEdit::editingFinished, this, guarded([this] { _handle_widget_change(true); }));
  connect(floor_edit, &QLineEdit::editingFinished, this, guarded([this] { _handle_widget_change(false); }));
  for (QComboBox* combo : {direction_combo, concrete_combo, foot_form_type, foot_b0_type, foot_d_atas_x, foot_d_atas_y,
                           foot_d_bawah_x, foot_d_bawah_y}) {
    connect(combo, &QComboBox::currentIndexChanged, this, guarded([this] { _handle_widget_change(false); }));
  }
  // valueChanged also fires when code sets the value, which is why _apply_props_to_widgets raises
  // _updating_widgets while it fills the panel.
  for (QDoubleSpinBox* box : {foot_length, foot_width, foot_thick, foot_b0_thick}) {
    connect(box, &QDoubleSpinBox::valueChanged, this, guarded([this] { _handle_widget_change(false); }));
  }
  for (QSpinBox* box : {foot_s_atas_x, foot_s_atas_y, foot_s_bawah_x, foot_s_bawah_y}) {
    connect(box, &QSpinBox::valueChanged, this, guarded([this] { _handle_widget_change(false); }));
  }
  // The combo's signal reports changes alone, so the direction selected at the start needs this
  // explicit call.
  _refresh_direction_state();
}

// ---- reading and filling the panel -----------------------------------------------------------

Json FootingSketchDialog::_collect_props_from_widgets() {
  // Keeps the type of the item data: text stays text, a double stays a double and everything else
  // is read as an integer. A combo with nothing selected has no data and yields 0.
  const auto combo_value = [](QComboBox* combo) -> Json {
    const QVariant data = combo->currentData();
    if (data.typeId() == QMetaType::QString) return to_utf8(data.toString());
    if (data.typeId() == QMetaType::Double) return data.toDouble();
    return data.toLongLong();
  };
  // Converts the millimetres of the box to the metres of the rows: 2000 becomes 2.0.
  const auto metres = [](QDoubleSpinBox* box) { return std::max(0.0, box->value() / 1000.0); };
  const auto whole = [&](QComboBox* combo) { return grid::_safe_int(combo_value(combo), 0); };
  // An empty floor field is stored as "-", the same mark _apply_props_to_widgets shows for a blank
  // floor, so the two directions agree.
  const std::string typed_floor = trim(to_utf8(floor_edit->text()));
  const std::string floor = typed_floor.empty() ? std::string("-") : typed_floor;
  // The result covers the whole panel, not just the field that changed. Its code is the typed text
  // after normalising, with the number of footings as the fallback index. Callers in this file
  // take the code out before merging the other values, then write it back as a separate step.
  return Json{{fk::base_mark.key, grid::_normalize_footing_base_mark(Json(trim(to_utf8(mark_edit->text()))),
                                                                     static_cast<long long>(_footings.size()))},
              {fk::floor.key, floor},
              {fk::qty.key, 1},
              {fk::direction.key, grid::_normalize_xy_direction(combo_value(direction_combo), "x")},
              {fk::concrete.key, combo_value(concrete_combo)},
              {fk::length.key, metres(foot_length)},
              {fk::width.key, metres(foot_width)},
              {fk::thick.key, metres(foot_thick)},
              {fk::form_type.key, combo_value(foot_form_type)},
              {fk::b0_type.key, combo_value(foot_b0_type)},
              {fk::b0_thick.key, metres(foot_b0_thick)},
              {fk::top_x_dia.key, whole(foot_d_atas_x)},
              {fk::top_x_spacing.key, foot_s_atas_x->value()},
              {fk::top_y_dia.key, whole(foot_d_atas_y)},
              {fk::top_y_spacing.key, foot_s_atas_y->value()},
              {fk::bottom_x_dia.key, whole(foot_d_bawah_x)},
              {fk::bottom_x_spacing.key, foot_s_bawah_x->value()},
              {fk::bottom_y_dia.key, whole(foot_d_bawah_y)},
              {fk::bottom_y_spacing.key, foot_s_bawah_y->value()}};
}

// Setting a field emits the same change signals as a user edit. While the flag is up
// _handle_widget_change returns at once; without it the first setValue would collect a half-filled
// panel and write it into the selected row.
void FootingSketchDialog::_apply_props_to_widgets(const Json& props, const QString& mark_text) {
  _updating_widgets = true;
  // Turns metres into millimetres for a box. A missing, unreadable, zero or negative size takes
  // the fallback, and the result is then raised to the minimum. For the length, 1.5 gives 1500,
  // 0.3 gives 300 and then 500, and a missing value gives 2000.
  const auto mm = [&](std::string_view key, double fallback, double minimum) {
    const double value = grid::_safe_float(props.value(key, Json()), 0.0) * 1000.0;
    return std::max(minimum, value > 0.0 ? value : fallback);
  };
  mark_edit->setText(mark_text);
  const std::string floor = trim(value_text(props, fk::floor.key));
  floor_edit->setText(to_qstring(floor.empty() ? "-" : floor));
  _set_combo_data(direction_combo, Json(grid::row_xy_direction(props)));
  std::string grade = trim(value_text(props, fk::concrete.key));
  _set_combo_data(concrete_combo, Json(grade.empty() ? "K250" : grade));
  foot_length->setValue(mm(fk::length.key, 2000.0, 500.0));
  foot_width->setValue(mm(fk::width.key, 2000.0, 500.0));
  foot_thick->setValue(mm(fk::thick.key, 300.0, 200.0));
  foot_b0_thick->setValue(mm(fk::b0_thick.key, 50.0, 50.0));
  // Matches stored text such as "Plywood" to the item data "plywood". When nothing matches, the
  // loop ends without touching the combo, which keeps its previous selection.
  const auto select_ignoring_case = [](QComboBox* combo, const std::string& value) {
    for (int i = 0; i < combo->count(); ++i) {
      if (combo->itemData(i).toString().compare(to_qstring(value), Qt::CaseInsensitive) == 0) {
        combo->setCurrentIndex(i);
        return;
      }
    }
  };
  const std::string form = trim(value_text(props, fk::form_type.key));
  select_ignoring_case(foot_form_type, form.empty() ? "plywood" : form);
  const std::string b0 = trim(value_text(props, fk::b0_type.key));
  select_ignoring_case(foot_b0_type, b0.empty() ? "screed_b0" : b0);
  const std::pair<QComboBox*, std::string_view> diameters[] = {{foot_d_atas_x, fk::top_x_dia.key},
                                                          {foot_d_atas_y, fk::top_y_dia.key},
                                                          {foot_d_bawah_x, fk::bottom_x_dia.key},
                                                          {foot_d_bawah_y, fk::bottom_y_dia.key}};
  for (const auto& [combo, key] : diameters) {
    const long long dia = grid::_safe_int(props.value(key, Json()), 0);
    // A missing or zero diameter leaves the combo on what it showed before, so a row without rebar
    // data does not add a "D0" entry.
    if (dia > 0) _set_combo_data(combo, Json(dia));
  }
  const std::pair<QSpinBox*, std::string_view> spacings[] = {{foot_s_atas_x, fk::top_x_spacing.key},
                                                        {foot_s_atas_y, fk::top_y_spacing.key},
                                                        {foot_s_bawah_x, fk::bottom_x_spacing.key},
                                                        {foot_s_bawah_y, fk::bottom_y_spacing.key}};
  for (const auto& [box, key] : spacings) {
    const long long spacing = grid::_safe_int(props.value(key, Json()), 0);
    // A positive spacing is used and clamped by the box to its 50 to 500 range; a missing or
    // non-positive one keeps the number already shown.
    box->setValue(static_cast<int>(spacing > 0 ? spacing : (box->value() > 0 ? box->value() : 150)));
  }
  _updating_widgets = false;
}

void FootingSketchDialog::_sync_selection_to_widgets() {
  // The fields do not exist until _build_ui has run, so a call before that does nothing.
  if (mark_edit == nullptr) return;
  if (valid_footing(_selected_footing_index)) {
    // This is a reference into _footings and is read again after _update_template_props_from_row,
    // so an override of that method must not add, remove or replace rows.
    const Json& row = _footings[static_cast<size_t>(_selected_footing_index)];
    // The template is laid down first and the row over it, so the row's own values win and the
    // template fills the keys it lacks. The merged result then becomes the new template, which is
    // how the template follows the selection.
    Json values = _template_props;
    values.update(row);
    _update_template_props_from_row(values);
    _apply_props_to_widgets(values, to_qstring(_row_base_mark(row, _selected_footing_index)));
    return;
  }
  // With no footing selected the panel shows the template, and the number of footings serves as
  // the fallback index for a template without a code.
  _apply_props_to_widgets(_template_props,
                          to_qstring(_row_base_mark(_template_props, static_cast<long long>(_footings.size()))));
}

// ---- families --------------------------------------------------------------------------------

std::string FootingSketchDialog::_row_base_mark(const Json& row, long long fallback_index) {
  return grid::_row_base_mark(row, fallback_index);
}

// Both sides of the comparison go through _row_base_mark, so the requested code and the stored
// ones are compared in the same form and an override changes both at once. A row without a code is
// judged by its position in the list.
std::vector<int> FootingSketchDialog::_group_indices_for_base_mark(const Json& base_mark) {
  const std::string code =
      _row_base_mark(Json{{fk::base_mark.key, base_mark}}, static_cast<long long>(_footings.size()));
  std::vector<int> indices;
  for (int i = 0; i < static_cast<int>(_footings.size()); ++i) {
    if (_row_base_mark(_footings[static_cast<size_t>(i)], i) == code) indices.push_back(i);
  }
  return indices;
}

// The last row of a family serves as its template: for rows 0, 2 and 5 the answer is 5. A code
// with no rows gives -1, which callers must test before indexing.
int FootingSketchDialog::_family_template_index(const Json& base_mark) {
  const std::vector<int> indices = _group_indices_for_base_mark(base_mark);
  return indices.empty() ? -1 : indices.back();
}

void FootingSketchDialog::_update_template_props_from_row(const Json& row) {
  _template_props = grid::template_from_row(row, static_cast<long long>(_footings.size()));
}

// Returns a copy, so changing it leaves the model alone. The code is rewritten in its normalised
// form, and a family without rows gives an empty object.
Json FootingSketchDialog::_family_template_row(const Json& base_mark) {
  const int index = _family_template_index(base_mark);
  if (index < 0) return Json::object();
  Json row = _footings[static_cast<size_t>(index)];
  row[fk::base_mark.key] = _row_base_mark(Json{{fk::base_mark.key, base_mark}}, index);
  return row;
}

Json FootingSketchDialog::_reassigned_footing_row(const Json& source_row, const std::string& target_base_mark) {
  return grid::_reassigned_footing_row(_footings, source_row, target_base_mark);
}

// Changes nothing when the family has no rows. Otherwise the selections are cleared before the
// sync, because _sync_selection_to_widgets would rebuild the template from a selected footing and
// lose the one loaded here.
bool FootingSketchDialog::_load_family_template(const Json& base_mark) {
  const int index = _family_template_index(base_mark);
  if (index < 0) return false;
  _selected_footing_index = -1;
  _selected_axis_index = -1;
  _selected_node_key.reset();
  _update_template_props_from_row(_footings[static_cast<size_t>(index)]);
  _template_props[fk::base_mark.key] = _row_base_mark(Json{{fk::base_mark.key, base_mark}}, index);
  _sync_selection_to_widgets();
  _refresh_view();
  return true;
}

// Brings the template in line with the panel. If the template is F1 and the field says F2,
// existing F2 rows supply the template and the other panel values are replaced by theirs. If F2
// has no rows, or the code is unchanged, the panel values are merged into the template under the
// field's code.
void FootingSketchDialog::_prepare_template_for_current_mark() {
  const long long count = static_cast<long long>(_footings.size());
  const std::string code = _row_base_mark(Json{{fk::base_mark.key, trim(to_utf8(mark_edit->text()))}}, count);
  const std::string template_code = _row_base_mark(_template_props, count);
  if (code != template_code && start_family(code)) return;
  Json values = _collect_props_from_widgets();
  values.erase(fk::base_mark.key);
  _template_props.update(values);
  _template_props[fk::base_mark.key] = code;
}

// The result tells the caller how much is left to do. After true, the template, panel and view are
// already up to date and the caller must stop. After false, just the selections were cleared, and
// the caller still has to fill the template and do any refresh it needs.
bool FootingSketchDialog::start_family(const std::string& code) {
  if (_family_template_index(Json(code)) >= 0) {
    _load_family_template(Json(code));
    return true;
  }
  _selected_footing_index = -1;
  _selected_node_key.reset();
  _selected_axis_index = -1;
  return false;
}

// Three cases meet here. A new code typed in insert mode, or with nothing selected, switches
// family. A new code typed with a footing selected outside insert mode changes that footing's
// code. An edit to another field updates the template and, if there is one, the selected footing.
void FootingSketchDialog::_handle_widget_change(bool from_mark_field) {
  if (_updating_widgets) return;
  Json values = _collect_props_from_widgets();
  const std::string code =
      grid::_normalize_footing_base_mark(values[fk::base_mark.key], static_cast<long long>(_footings.size()));
  values.erase(fk::base_mark.key);
  const bool selected = valid_footing(_selected_footing_index);
  // In insert mode a footing may still be selected, yet the typed code is meant for the family and
  // not for that row. start_family clears the selection in both outcomes, so the sync below shows
  // the template and the row keeps its code.
  if (from_mark_field && (_insert_mode || !selected)) {
    if (start_family(code)) return;
    _template_props.update(values);
    _template_props[fk::base_mark.key] = code;
    _sync_selection_to_widgets();
    _refresh_view();
    return;
  }
  _template_props.update(values);
  _template_props[fk::base_mark.key] = code;
  if (selected) {
    Json row = _footings[static_cast<size_t>(_selected_footing_index)];
    // Merging into a copy of the row keeps the keys the panel does not hold; assigning the
    // collected values outright would drop them.
    row.update(values);
    row[fk::base_mark.key] = code;
    _footings[static_cast<size_t>(_selected_footing_index)] = std::move(row);
    // Renumbering comes after the row is stored, because its code may have changed, and before the
    // sync, so that the panel is filled from the renumbered row.
    _renumber_footings();
    _sync_selection_to_widgets();
  }
  _refresh_view();
}

// Without a result from the geometry function nothing changes. A result that reports no move
// selects the footing and refreshes the panel, with no undo step, since the rows stay as they are.
// A real move replaces the rows.
void FootingSketchDialog::_reassign_footing_base_mark(int index, const Json& target_base_mark) {
  if (!valid_footing(index)) return;
  const auto moved = grid::reassign_footing_base_mark(_footings, index, target_base_mark);
  if (!moved) return;
  if (!moved->moved) {
    _selected_footing_index = index;
    _selected_axis_index = -1;
    _template_props[fk::base_mark.key] = moved->base_mark;
    _sync_selection_to_widgets();
    _refresh_view();
    return;
  }
  // The snapshot must come before the new rows are stored, or undo would return to the state after
  // the move.
  _push_history();
  _footings = moved->rows;
  _renumber_footings();
  // The footing may sit at another place in the new rows, so the index from the result is used,
  // not the one passed in. It is applied after renumbering and therefore relies on
  // _renumber_footings keeping the row order.
  _selected_footing_index = moved->index;
  _selected_axis_index = -1;
  _template_props[fk::base_mark.key] = moved->base_mark;
  _sync_selection_to_widgets();
  _refresh_view();
}

// The current code is copied before the dialog opens, so no reference into the rows is held while
// it is up. A cancelled or blank answer changes nothing; otherwise the trimmed text goes to
// _reassign_footing_base_mark, which checks the index again.
void FootingSketchDialog::_reassign_footing_base_mark_via_dialog(int index) {
  if (!valid_footing(index)) return;
  const QString current = to_qstring(_row_base_mark(_footings[static_cast<size_t>(index)], index));
  const auto answer = themed_get_text(this, "Ganti Type Code", "Type Code baru:", current);
  if (!answer || answer->trimmed().isEmpty()) return;
  _reassign_footing_base_mark(index, Json(to_utf8(answer->trimmed())));
}

}  // namespace kalvoro::ui
