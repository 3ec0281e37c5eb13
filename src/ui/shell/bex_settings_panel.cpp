/*
 * Lets the user edit a set of calculation settings, keeps them in the database and hands them to
 * callers. The panel builds its fields with starting values, loads the stored ones over them and
 * only then connects the change signals, so setting up never triggers a save. After that each
 * change writes the complete set and, when the write succeeds, announces it through
 * settings_changed. Callers read current values straight from the fields, with defaults standing
 * in for unusable ones. The dialog is a frame around an existing panel: it takes the panel over,
 * reloads it on every show and has no cancel, since changes are already stored.
 */
#include "ui/shell/bex_settings_panel.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <string>

#include "core/common/debug_log.h"
#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/store/database.h"
#include "ui/forms/form_values.h"
#include "ui/kit/branding.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

namespace {

// Has to match the QLabel#BexSettingsHeading selector in kPanelStyle; the first heading uses a
// separate name that adds a top margin.
constexpr const char* kHeadingName = "BexSettingsHeading";

// The button widths set here, 15 pixels for spin boxes and 22 for combo boxes, shape the areas
// that the arrow-drawing classes below ask the style for. The arrows therefore follow a change of
// these numbers without further edits.
const char* const kPanelStyle = R"(
QGroupBox#BexSettingsPanel {
  font-weight: 700; font-size: 13px;
  border: 1px solid #c3cad8; border-radius: 14px; margin-top: 8px;
  padding: 11px 11px 10px 11px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #edf2fb);
}
QGroupBox#BexSettingsPanel::title {
  subcontrol-origin: margin; left: 12px; padding: 0 6px;
  color: #1f3558; background: #f6f8fc;
}
QLabel { color: #213f66; font-size: 13px; font-weight: 600; background: transparent; }
QLabel#BexSettingsHeading { color: #213f66; font-size: 13px; font-weight: 700; }
QLabel#BexSettingsHeadingFirst { color: #213f66; font-size: 13px; font-weight: 700; margin-top: 2px; }
QDoubleSpinBox, QSpinBox {
  border: 1px solid #b5bfd1; border-radius: 9px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #f3f6fb);
  font-weight: 600; font-size: 13px; color: #2b4569;
}
QDoubleSpinBox { padding: 4px 7px; }
QSpinBox { padding: 4px 6px; }
QDoubleSpinBox:focus, QSpinBox:focus { border: 1px solid #5f7eaa; background: #ffffff; }
QAbstractSpinBox::up-button {
  subcontrol-origin: padding; subcontrol-position: top right; width: 15px;
  border-left: 1px solid #d0d8e6; border-bottom: 1px solid #d7deea; border-top-right-radius: 8px;
  background: rgba(243, 247, 252, 0.98);
}
QAbstractSpinBox::up-button:hover { background: rgba(224, 233, 247, 1); }
QAbstractSpinBox::down-button {
  subcontrol-origin: padding; subcontrol-position: bottom right; width: 15px;
  border-left: 1px solid #d0d8e6; border-bottom-right-radius: 8px;
  background: rgba(236, 242, 250, 0.98);
}
QAbstractSpinBox::down-button:hover { background: rgba(219, 229, 245, 1); }
QComboBox {
  padding: 5px 8px; border: 1px solid #b5bfd1; border-radius: 9px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #f3f6fb);
  font-weight: 700; font-size: 13px; min-width: 132px; min-height: 28px; color: #1d2e4a;
}
QComboBox:focus { border: 1px solid #5f7eaa; background: #ffffff; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: top right; width: 22px;
  border-left: 1px solid #c2cad9; }
QComboBox QAbstractItemView {
  border: 1px solid #b8c1d2; background: #ffffff; color: #1e3250;
  selection-background-color: #2f5ea8; selection-color: #ffffff; outline: 0;
}
QComboBox QAbstractItemView::item { min-height: 24px; padding: 5px 8px; font-size: 13px; font-weight: 700; }
)";

// Covers the dialog's own background, hint and button. The hosted panel has its own sheet, which
// wins over this one wherever both style the same property.
const char* const kDialogStyle = R"(
QDialog#BexSettingsDialog {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #eef3fb, stop:1 #dfe7f4);
}
QLabel#SettingsHint { color: #27456b; font-size: 11px; font-weight: 600; }
QPushButton {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #355884, stop:1 #27456d);
  color: #ffffff; border: 1px solid #244263; border-radius: 11px; padding: 7px 16px;
  font-size: 10px; font-weight: 700; min-width: 92px;
}
QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #426998, stop:1 #30527e); }
)";

// A stored setting read as a number: absent or null gives the fallback, numbers and
// numeric texts are read, anything else is a wrong type.
double stored_number(const Json& settings, const char* key, double fallback) {
  // Settings that are not a JSON object are treated like an object without the key, so they give
  // the fallback as well.
  const Json* value = settings.is_object() && settings.contains(key) ? &settings.at(key) : nullptr;
  if (value == nullptr || value->is_null()) return fallback;
  // A boolean is not a number to the JSON type and would otherwise end in the error below; true
  // reads as 1 and false as 0.
  if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
  if (value->is_number()) return value->get<double>();
  if (value->is_string()) {
    // Text that does not parse leaves this block and reaches the throw, rather than quietly
    // turning into the fallback.
    if (std::optional<double> parsed = parse_number(value->get_ref<const std::string&>())) return *parsed;
  }
  throw InvalidInputError(std::string("nilai ") + key + " tidak valid: " + value->dump());
}

// As stored_number, where an empty text or 0 also stands for the default.
double stored_nonzero(const Json& settings, const char* key, double fallback) {
  const Json* value = settings.is_object() && settings.contains(key) ? &settings.at(key) : nullptr;
  // Tested before the number is read, so blank text never reaches the parser. Text made of spaces
  // counts as empty after trimming.
  if (value != nullptr && value->is_string() && trim(value->get_ref<const std::string&>()).empty()) return fallback;
  const double number = stored_number(settings, key, fallback);
  // Suits fields where 0 has no meaning of its own, here the splice factor and the covers. The
  // loss percentages go through stored_number instead, so a stored loss of 0 stays 0.
  return number == 0.0 ? fallback : number;
}

// Converting a double outside the range of int is undefined in C++, so large values are cut to one
// billion either way first, and NaN or infinity becomes 0. Fractions are dropped towards zero:
// 15.9 gives 15 and -2.7 gives -2. The field's own range then narrows the result further.
int clamped_whole(double value) {
  if (!std::isfinite(value)) return 0;
  if (value > 1e9) return 1000000000;
  if (value < -1e9) return -1000000000;
  return static_cast<int>(std::trunc(value));
}

// The style sheet colours the arrow areas, which leaves them without arrows; these
// boxes draw the arrows over their own areas.


void paint_arrow(QPainter& painter, const QRect& area, bool up, bool enabled) {
  // A style may report no area for a sub-control; nothing is drawn then.
  if (!area.isValid()) return;
  // The floating-point centre keeps the half pixel: for an area 15 wide starting at 0 it is 7.5,
  // where QRect would give 7.
  const QPointF centre = QRectF(area).center();
  const double half_width = 3.5;
  const double half_height = 2.25;
  QPainterPath path;
  // Screen y grows downwards, so the upward arrow has its tip at the smaller y. Both forms are
  // triangles 7 pixels wide and 4.5 high around the centre.
  if (up) {
    path.moveTo(centre.x() - half_width, centre.y() + half_height);
    path.lineTo(centre.x() + half_width, centre.y() + half_height);
    path.lineTo(centre.x(), centre.y() - half_height);
  } else {
    path.moveTo(centre.x() - half_width, centre.y() - half_height);
    path.lineTo(centre.x() + half_width, centre.y() - half_height);
    path.lineTo(centre.x(), centre.y() + half_height);
  }
  path.closeSubpath();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(path, enabled ? QColor(0x35, 0x58, 0x84) : QColor(0xa0, 0xa8, 0xb8));
}

// One template serves both QSpinBox and QDoubleSpinBox. It has no Q_OBJECT, which moc does not
// support in templates, so Qt sees the base class's name and the type selectors in the style sheet
// still match.
template <class Base>
class ArrowSpinBox : public Base {
 public:
  using Base::Base;

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The base class paints first, so the arrows land on top of the coloured button areas instead
    // of being covered by them.
    Base::paintEvent(event);
    QStyleOptionSpinBox option;
    // The option carries the box's current size and state, which the style needs to work out where
    // the two buttons lie. The this-> is required because the base class depends on the template
    // parameter.
    this->initStyleOption(&option);
    QPainter painter(this);
    const QStyle* style = this->style();
    paint_arrow(painter, style->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, this), true,
                this->isEnabled());
    paint_arrow(painter, style->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, this), false,
                this->isEnabled());
  }
};

// The same approach for combo boxes, with a single downward arrow in the drop-down area.
class ArrowComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QComboBox::paintEvent(event);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    QPainter painter(this);
    paint_arrow(painter, style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this), false,
                isEnabled());
  }
};

QDoubleSpinBox* make_decimal_spin(QWidget* parent, double minimum, double maximum, double step, double value,
                                  const QString& suffix) {
  auto* spin = new ArrowSpinBox<QDoubleSpinBox>(parent);
  // The range and the number of decimals are set before the value, because setValue() clamps and
  // rounds to whatever is in force when it runs. With one decimal, a stored 2.54 is shown, and
  // later saved, as 2.5.
  spin->setRange(minimum, maximum);
  spin->setSingleStep(step);
  spin->setDecimals(1);
  spin->setValue(value);
  spin->setSuffix(suffix);
  spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  spin->setAlignment(Qt::AlignCenter);
  spin->setMinimumWidth(86);
  spin->setMaximumWidth(104);
  configure_spinbox_interaction(spin);
  return spin;
}

QSpinBox* make_whole_spin(QWidget* parent, int minimum, int maximum, int value) {
  auto* spin = new ArrowSpinBox<QSpinBox>(parent);
  // Set before the value for the same reason as in the decimal boxes: a value outside the current
  // range would be clamped.
  spin->setRange(minimum, maximum);
  spin->setSingleStep(1);
  spin->setValue(value);
  spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  spin->setAlignment(Qt::AlignCenter);
  spin->setMinimumWidth(82);
  spin->setMaximumWidth(102);
  configure_spinbox_interaction(spin);
  return spin;
}

QComboBox* make_combo(QWidget* parent) {
  auto* combo = new ArrowComboBox(parent);
  // The style's own list, so the list's style sheet applies (not the native pop-up).
  combo->setView(new QListView(combo));
  combo->setMinimumWidth(132);
  combo->setMinimumHeight(28);
  return combo;
}

QLabel* make_heading(QWidget* parent, const QString& text, bool first) {
  auto* label = new QLabel(text, parent);
  // The object name chooses the style rule and has to be in place before the label is first
  // polished.
  label->setObjectName(first ? "BexSettingsHeadingFirst" : kHeadingName);
  return label;
}

// A row whose label stands at the middle of its field: the form layout puts a short label
// at the top of a taller field (a combo box) otherwise.
void add_field_row(QFormLayout& form, const QString& text, QWidget* field) {
  auto* label = new QLabel(text, field->parentWidget());
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Makes the label at least as tall as its field, so its vertical centring lines up with the
  // middle of the field.
  label->setMinimumHeight(field->sizeHint().height());
  label->setBuddy(field);
  form.addRow(label, field);
}

QWidget* make_gap(QWidget* parent) {
  auto* gap = new QWidget(parent);
  // An empty row between groups. With the form's spacing of 9 on both sides, groups stand 9 + 4 +
  // 9 = 22 pixels apart, against 9 between ordinary rows.
  gap->setFixedHeight(4);
  return gap;
}

}  // namespace

// ---- Panel -------------------------------------------------------------------------------

BexSettingsPanel::BexSettingsPanel(Database* store, QWidget* parent) : QGroupBox("Bex Settings", parent), db(store) {
  // The selectors in kPanelStyle use this name to style the group box and its title.
  setObjectName("BexSettingsPanel");
  // These three steps depend on their order. Loading writes into the widgets, so they must exist,
  // and connecting comes last so that filling the fields does not save them back.
  build_widgets();
  load_settings();
  connect_saving();
}

void BexSettingsPanel::build_widgets() {
  setStyleSheet(kPanelStyle);
  auto* form = new QFormLayout(this);
  form->setHorizontalSpacing(9);
  form->setVerticalSpacing(9);
  form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);

  // The starting values in this block remain on screen when there is no database or when loading
  // fails before reaching a field.
  loss_concrete = make_decimal_spin(this, 0, 20, 1.0, 5.0, " %");
  loss_steel = make_decimal_spin(this, 0, 20, 1.0, 5.0, " %");
  loss_formwork = make_decimal_spin(this, 0, 30, 1.0, 10.0, " %");
  steel_grade = make_combo(this);
  // Each item carries its grade as data, which steel_grade_value() reads back. load_settings()
  // selects by position instead, 0 for 240 and 1 for 390, so reordering the items means changing
  // it too.
  steel_grade->addItem("BJTP 240 (fy=240)", 240);
  steel_grade->addItem("BJTD 390 (fy=390)", 390);
  steel_grade->setCurrentIndex(1);
  reuse_plywood = make_whole_spin(this, 1, 20, 8);
  reuse_wood = make_whole_spin(this, 1, 30, 15);
  splice_overlap_combo = make_combo(this);
  // The factor is the item's data and the text is just its label. Loading searches by factor, with
  // index 1 as the choice when none matches.
  splice_overlap_combo->addItem("1,0LD", 1.0);
  splice_overlap_combo->addItem("1,3LD", 1.3);
  splice_overlap_combo->setCurrentIndex(1);
  // The range includes 0, but a cover of 0 is read as "use the default" both when loading and in
  // get_cover_defaults_cm().
  cover_above_ground = make_decimal_spin(this, 0.0, 20.0, 0.5, 2.5, " cm");
  cover_buried = make_decimal_spin(this, 0.0, 20.0, 0.5, 7.0, " cm");

  form->addRow(make_heading(this, "Loss Factors", true));
  add_field_row(*form, "Loss Beton:", loss_concrete);
  add_field_row(*form, "Loss Besi:", loss_steel);
  add_field_row(*form, "Loss Bekisting:", loss_formwork);
  form->addRow(make_gap(this));
  form->addRow(make_heading(this, "Material", false));
  add_field_row(*form, "Mutu Baja:", steel_grade);
  form->addRow(make_gap(this));
  form->addRow(make_heading(this, "Reuse Factors", false));
  add_field_row(*form, "Reuse Plywood (x):", reuse_plywood);
  add_field_row(*form, "Reuse Balok (x):", reuse_wood);
  form->addRow(make_gap(this));
  form->addRow(make_heading(this, "Splice & Cover", false));
  add_field_row(*form, "Splice Overlap:", splice_overlap_combo);
  add_field_row(*form, "Cover Atas Tanah:", cover_above_ground);
  add_field_row(*form, "Cover Tertanam/Tanah:", cover_buried);
}

void BexSettingsPanel::connect_saving() {
  // The fields are grouped by type because each class has its own change signal. Any of them leads
  // to the same full save.
  for (QDoubleSpinBox* spin : {loss_concrete, loss_steel, loss_formwork, cover_above_ground, cover_buried}) {
    connect(spin, &QDoubleSpinBox::valueChanged, this, [this] { save_settings(); });
  }
  for (QSpinBox* spin : {reuse_plywood, reuse_wood}) {
    connect(spin, &QSpinBox::valueChanged, this, [this] { save_settings(); });
  }
  for (QComboBox* combo : {steel_grade, splice_overlap_combo}) {
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { save_settings(); });
  }
}

// Losses are passed on as the percentages shown, so 5 % is 5.0 and not 0.05.
engine::LossFactors BexSettingsPanel::get_loss_factors() const {
  engine::LossFactors factors;
  factors.concrete = loss_concrete->value();
  factors.steel = loss_steel->value();
  factors.formwork = loss_formwork->value();
  return factors;
}

engine::ReuseFactors BexSettingsPanel::get_reuse_factors() const {
  engine::ReuseFactors factors;
  factors.plywood = reuse_plywood->value();
  factors.wood = reuse_wood->value();
  return factors;
}

double BexSettingsPanel::get_splice_overlap_factor() const {
  bool ok = false;
  // Without a selected item the data is an invalid variant, the conversion reports failure and the
  // default factor is returned. Zero and negative factors are replaced as well.
  const double factor = splice_overlap_combo->currentData().toDouble(&ok);
  return ok && factor > 0.0 ? factor : DEFAULT_SPLICE_OVERLAP_FACTOR;
}

std::pair<double, double> BexSettingsPanel::get_cover_defaults_cm() const {
  const double above = cover_above_ground->value();
  const double buried = cover_buried->value();
  // The exact comparison with 0 works because the box itself supplies the value, rounded to one
  // decimal. Each cover is replaced on its own, so one can be the default while the other is the
  // user's.
  return {above == 0.0 ? DEFAULT_COVER_ABOVE_GROUND_CM : above, buried == 0.0 ? DEFAULT_COVER_BURIED_CM : buried};
}

int BexSettingsPanel::steel_grade_value() const {
  bool ok = false;
  const int grade = steel_grade->currentData().toInt(&ok);
  // Covers a combo box without a selection, whose data does not convert to a number.
  return ok && grade != 0 ? grade : DEFAULT_STEEL_GRADE;
}

Json BexSettingsPanel::_settings_payload() const {
  // The covers, grade and splice factor go through the getters, so what is stored equals what
  // callers of those getters receive, defaults included.
  const auto [above, buried] = get_cover_defaults_cm();
  Json settings = Json::object();
  settings["loss_concrete"] = loss_concrete->value();
  settings["loss_steel"] = loss_steel->value();
  settings["loss_formwork"] = loss_formwork->value();
  settings["steel_grade"] = steel_grade_value();
  settings["reuse_plywood"] = reuse_plywood->value();
  settings["reuse_wood"] = reuse_wood->value();
  // Written as a constant; no field of this panel feeds it and load_settings() does not read it.
  settings["loss_stirrup"] = false;
  settings["splice_overlap_factor"] = get_splice_overlap_factor();
  settings["cover_above_ground_cm"] = above;
  settings["cover_buried_cm"] = buried;
  return settings;
}

void BexSettingsPanel::load_settings() {
  if (db == nullptr) return;
  // The setters below emit change signals once the panel is connected. Without this flag the first
  // of them would save a mix of one loaded value and the old contents of the other fields.
  _loading_settings = true;
  try {
    // If a std::exception is thrown part-way, the fields already set keep their loaded values and
    // the later ones keep what they showed before.
    const Json settings = db->get_bex_settings();
    loss_concrete->setValue(stored_number(settings, "loss_concrete", 5.0));
    loss_steel->setValue(stored_number(settings, "loss_steel", 5.0));
    loss_formwork->setValue(stored_number(settings, "loss_formwork", 10.0));
    // Only the two offered grades exist; anything but 240 is the usual 390.
    const int grade = clamped_whole(stored_number(settings, "steel_grade", DEFAULT_STEEL_GRADE));
    steel_grade->setCurrentIndex(grade == 240 ? 0 : 1);
    // The box's range applies on top of the conversion: a stored 0 becomes 1 and a stored 50
    // becomes 20.
    reuse_plywood->setValue(clamped_whole(stored_number(settings, "reuse_plywood", 8)));
    reuse_wood->setValue(clamped_whole(stored_number(settings, "reuse_wood", 15)));
    const double factor = stored_nonzero(settings, "splice_overlap_factor", DEFAULT_SPLICE_OVERLAP_FACTOR);
    // Starts at the 1,3LD item, so a stored factor that is not offered, such as 1.5, ends up
    // there.
    int splice_index = 1;
    for (int i = 0; i < splice_overlap_combo->count(); ++i) {
      // The tolerance absorbs tiny differences left by reading the factor from text or JSON.
      if (std::abs(splice_overlap_combo->itemData(i).toDouble() - factor) < 1e-9) splice_index = i;
    }
    splice_overlap_combo->setCurrentIndex(splice_index);
    cover_above_ground->setValue(stored_nonzero(settings, "cover_above_ground_cm", DEFAULT_COVER_ABOVE_GROUND_CM));
    cover_buried->setValue(stored_nonzero(settings, "cover_buried_cm", DEFAULT_COVER_BURIED_CM));
    debug_log("[UI] Bex Settings loaded from database");
  } catch (const std::exception& error) {
    debug_log(std::string("[UI ERROR] Failed to load Bex settings: ") + error.what());
  }
  // Placed after the catch block so that saving works again even when loading failed.
  _loading_settings = false;
}

void BexSettingsPanel::save_settings() {
  // Does nothing while fields are being filled, or when the panel was created without a database;
  // in that case settings_changed is not emitted either.
  if (_loading_settings || db == nullptr) return;
  Json settings;
  try {
    settings = _settings_payload();
    // The complete set is written each time, not just the field that changed.
    db->save_bex_settings(settings);
  } catch (const std::exception& error) {
    debug_log(std::string("[UI ERROR] Failed to save Bex settings: ") + error.what());
    // The user must learn that the value on screen is not what the calculations will
    // read after a restart; once per run of failures, so typing does not stack boxes.
    if (!_save_failure_reported) {
      // Set before the message box opens, so another failed save arriving while it is open does
      // not open a second one.
      _save_failure_reported = true;
      themed_critical(window(), "Bex Setting Gagal",
                      "Gagal menyimpan Bex Setting:\n" + to_qstring(error.what()));
    }
    // Leaving here means listeners are not told about values that were not stored. The fields keep
    // what the user entered.
    return;
  }
  // A successful save ends the run of failures, so the next failure is reported again.
  _save_failure_reported = false;
  // Sends the same object that was just written, so listeners need not read the database.
  emit settings_changed(settings);
}

// ---- Dialog ------------------------------------------------------------------------------

BexSettingsDialog::BexSettingsDialog(BexSettingsPanel* hosted_panel, QWidget* parent)
    : QDialog(parent), panel(hosted_panel) {
  setObjectName("BexSettingsDialog");
  setWindowTitle("Kalvoro Setting");
  setWindowIcon(create_brand_icon());
  // Blocks the application's other windows while the settings are open.
  setModal(true);
  setMinimumSize(680, 640);
  resize(680, 640);
  setStyleSheet(kDialogStyle);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 18, 18, 16);
  layout->setSpacing(12);

  hint_label = new QLabel(HINT_TEXT, this);
  hint_label->setObjectName("SettingsHint");
  hint_label->setWordWrap(true);
  hint_label->setAlignment(Qt::AlignCenter);
  layout->addWidget(hint_label);

  if (panel) {
    // Taking over an existing panel hides it, as setParent() does with any widget, hence the
    // show() after it joins the layout. The dialog is now its parent and would delete it on
    // destruction unless the panel is moved elsewhere first.
    panel->setParent(this);
    layout->addWidget(panel);
    panel->show();
  }

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* close_button = new QPushButton("Tutup", this);
  // Closing simply accepts, because each change was saved when it was made and nothing is left to
  // confirm or undo.
  connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(close_button);
  buttons->addStretch(1);
  layout->addLayout(buttons);
}

void BexSettingsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Reloads on every show, so the fields display what the database holds now rather than what they
  // held when last closed.
  if (panel) panel->load_settings();
  // Runs before the position is worked out, since centring needs the final size. The minimum of
  // 680 x 640 still applies.
  adjustSize();
  const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
  // The frame includes the title bar and borders, and move() also positions the frame, so the
  // window is centred with its decorations counted.
  QRect frame = frameGeometry();
  // With a parent the dialog is centred on that window, wherever it stands; otherwise on the
  // available area of its own screen or of the primary one. Without any screen the frame stays
  // where it is.
  if (host) {
    frame.moveCenter(host->geometry().center());
  } else if (const QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen()) {
    frame.moveCenter(screen->availableGeometry().center());
  }
  move(frame.topLeft());
}

}  // namespace kalvoro::ui
