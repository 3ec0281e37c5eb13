// The frame and protocol of BaseForm. Its parts live beside it: the fields by payload key
// in field_binder, the option lists in option_lists, the section grid in form_sections.cpp
// and the style sheets in the kit (form_styles).
#include "ui/forms/base_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/common/text.h"
#include "core/engine/constants.h"
#include "ui/forms/form_values.h"
#include "ui/forms/option_lists.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/form_styles.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

// These three lists are filled during static initialisation, whose order between source files is
// not fixed. Static initialisers elsewhere must not rely on them, and the option_lists functions
// must not need another file's statics.
const QStringList BaseForm::CONCRETE_OPTIONS = option_lists::concrete_options();
const std::vector<int> BaseForm::MAIN_DIA_OPTIONS = option_lists::main_dia_options();
const std::vector<int> BaseForm::STIRRUP_DIA_OPTIONS = option_lists::stirrup_dia_options();

BaseForm::BaseForm(const QString& element_type_key, const QString& title_text, QWidget* parent, bool embedded)
    : QWidget(parent), element_type(element_type_key), title(title_text), _embedded_mode(embedded) {}

BaseForm::~BaseForm() = default;

void BaseForm::initialise() {
  if (initialised_) return;
  // Set before the building starts, so a nested or repeated call returns at once. A build that
  // throws is not tried again; create deletes such a form.
  initialised_ = true;
  // The fields are registered while the frame is built, so the defaults have widgets to write to
  // only after this.
  setup_ui();
  apply_defaults();
}

// ---- Fields by payload key --------------------------------------------------------------------

void BaseForm::register_field(const QString& name, QWidget* widget) { fields_.bind(name, widget); }

// Stores under the same text names as the other overload, so a field registered by key is found by
// field(name) too.
void BaseForm::register_field(const engine::KeyDescriptor& key, QWidget* widget) {
  fields_.bind(to_qstring(key.key), widget);
}

QWidget* BaseForm::field(const QString& name) const { return fields_.field(name); }

QStringList BaseForm::field_names() const { return fields_.names(); }

// ---- Frame --------------------------------------------------------------------------------------

void BaseForm::setup_ui() {
  auto* main_layout = new QVBoxLayout(this);
  main_layout->setContentsMargins(0, 0, 0, 0);
  main_layout->setSpacing(0);

  // Every part takes its place before it is filled, and each section is built straight into
  // the section grid: a widget moved under another parent resolves its style sheets again,
  // with all of its children, and a form moved that way paid for its styles three times.
  auto* container = new QWidget;
  auto* container_layout = new QVBoxLayout(container);
  if (!_embedded_mode) {
    _form_scroll_area = new QScrollArea(this);
    _form_scroll_area->setFrameShape(QFrame::NoFrame);
    _form_scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _form_scroll_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lets the container follow the width of the viewport, which matters because the horizontal
    // scroll bar is switched off.
    _form_scroll_area->setWidgetResizable(true);
    _form_scroll_area->setStyleSheet(form_styles::PAGE_STYLE);
    container->setObjectName("FormContainer");
    container_layout->setContentsMargins(10, 6, 10, 6);
    container_layout->setSpacing(6);
    _form_scroll_area->setWidget(container);
    main_layout->addWidget(_form_scroll_area);
    auto* title_label = new QLabel(title.toUpper(), container);
    title_label->setObjectName("FormTitle");
    title_label->setStyleSheet(form_styles::TITLE_STYLE);
    container_layout->addWidget(title_label);
  } else {
    // An embedded form leaves scrolling, title and add button to its host, so this pointer and
    // btn_add stay null and users of either must check.
    _form_scroll_area = nullptr;
    container->setObjectName("EmbeddedFormContainer");
    container->setAttribute(Qt::WA_TranslucentBackground, true);
    // Naming the container in the selector keeps the transparent background from spreading to the
    // widgets inside it.
    container->setStyleSheet("#EmbeddedFormContainer { background: transparent; }");
    container_layout->setContentsMargins(0, 0, 0, 0);
    container_layout->setSpacing(6);
    container->setParent(this);
    main_layout->addWidget(container);
  }

  auto* grid_host = new QWidget(container);
  auto* grid = new QGridLayout(grid_host);
  // The sections gather in a column of the grid, which parents each to the grid's host as
  // it is added; the reflow then only places them.
  auto* sections = new QVBoxLayout;
  grid->addLayout(sections, 0, 0);
  build_form(sections);
  // Walks the registered fields, so it has to follow build_form, which is where a form registers
  // its combo boxes.
  _normalize_standard_option_lists();
  _reflow_sections(grid_host, sections, container_layout);

  // These three passes run once the sections are in their final grid and before the add button
  // exists, so the button keeps the size it is given in build_add_button.
  _apply_compact_widget_sizes(container);
  _normalize_grid_layouts(container);
  _apply_left_input_alignment(container);

  if (!_embedded_mode) {
    container_layout->addSpacing(6);
    build_add_button(container_layout);
  }
  // Added last to take up spare height, which keeps the sections together at the top.
  container_layout->addStretch();
}

void BaseForm::build_form(QVBoxLayout*) {}

void BaseForm::build_add_button(QVBoxLayout* layout) {
  auto* row = new QHBoxLayout;
  // The element type is put into the caption in capitals: a type "beam" would read "INPUT BEAM KE
  // PROYEK". The button gets its parent when the row joins the container's layout.
  btn_add = new QPushButton(QString("INPUT %1 KE PROYEK").arg(element_type.toUpper()));
  btn_add->setObjectName("FormAddButton");
  btn_add->setMinimumSize(280, 44);
  btn_add->setCursor(Qt::PointingHandCursor);
  btn_add->setStyleSheet(form_styles::ADD_BUTTON_STYLE);
  connect(btn_add, &QPushButton::clicked, this, [this] {
    // on_add_clicked is virtual, so a form's override runs here. Its result is dropped, since a
    // failed validation has already shown its own message.
    run_user_action(this, [this] { on_add_clicked(); }, "Error", "Failed to add item: ");
  });
  row->addStretch();
  row->addWidget(btn_add);
  row->addStretch();
  layout->addLayout(row);
}

// ---- Option lists ------------------------------------------------------------------------------

int BaseForm::_parse_dia_value(const Json& value) { return option_lists::parse_dia_value(value); }
bool BaseForm::_is_dia_attr(const QString& name) { return option_lists::is_dia_attr(name); }
bool BaseForm::_is_stirrup_attr(const QString& name) { return option_lists::is_stirrup_attr(name); }

void BaseForm::_set_combo_string_items(QComboBox* combo, const QStringList& items, const QString& fallback) {
  option_lists::set_combo_string_items(combo, items, fallback);
}

void BaseForm::_set_combo_dia_items(QComboBox* combo, const std::vector<int>& values) {
  option_lists::set_combo_dia_items(combo, values);
}

void BaseForm::_normalize_standard_option_lists() {
  for (const auto& [name, widget] : fields_.entries()) {
    // The cast gives null for a field that is not a combo box, so the called function has to
    // accept null.
    option_lists::normalize_standard_option_list(name, qobject_cast<QComboBox*>(widget.data()));
  }
}

void BaseForm::populate_formwork_combo(QComboBox* combo) { option_lists::populate_formwork_combo(combo); }

void BaseForm::populate_lantai_kerja_combo(QComboBox* combo) { option_lists::populate_lantai_kerja_combo(combo); }

QString BaseForm::checkbox_tick_image_path() { return form_styles::checkbox_tick_image_path(); }

// ---- Protocol -------------------------------------------------------------------------------------

void BaseForm::apply_defaults() { fields_.apply_defaults(engine::element_defaults(to_utf8(element_type))); }

// A form that does not override this adds an empty object to the project when its button is
// pressed.
Json BaseForm::get_data() { return Json::object(); }

Json BaseForm::export_draft_data() {
  Json data = get_data();
  // Guarantees an object even if an override of get_data returns something else, so callers can
  // look up and erase keys without checking the type.
  return data.is_object() ? data : Json::object();
}

// Reaches only widgets registered as fields. A form that keeps other state, such as a sketch, has
// to override this to bring it back.
void BaseForm::restore_draft_data(const Json& data) { fields_.restore(data); }

// Accepts everything by default; an override is what can stop on_add_clicked before the payload is
// read.
bool BaseForm::validate() { return true; }

// Follows the same condition as setup_ui, which builds btn_add only for a form that is not
// embedded.
bool BaseForm::prefers_local_add_button() { return !_embedded_mode; }

bool BaseForm::on_add_clicked() {
  if (!validate()) return false;
  // Read once after validation, so every receiver of the signal gets the same payload.
  const Json payload = get_data();
  emit item_added(payload);
  // True means that the signal was sent. It carries no answer from the receivers, so it does not
  // prove that the item was stored.
  return true;
}

void BaseForm::after_item_added(const Json&) {}

// Goes together with export_sketch_pdf: a form that answers true here must also override the
// export, which by default writes nothing and returns no path.
bool BaseForm::supports_sketch_pdf_export() { return false; }

std::optional<QString> BaseForm::export_sketch_pdf(QWidget*) { return std::nullopt; }

// Does nothing by default; a form that answers true in offers_sync_with_project_items overrides it
// to use the results.
void BaseForm::sync_with_project_items(const std::vector<engine::CalculationResult>&) {}

}  // namespace kalvoro::ui
