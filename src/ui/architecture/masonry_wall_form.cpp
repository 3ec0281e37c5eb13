// Construction of the masonry wall form: its holders section by section, the wall-type
// rule, the coverage rule and the instant-plaster rule.
#include "ui/architecture/masonry_wall_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/architecture/architecture_libraries.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/common/text.h"
#include "core/geometry/segment_rows.h"
#include "ui/architecture/architecture_section_helpers.h"
#include "ui/architecture/architecture_ui_helpers.h"
#include "ui/forms/form_values.h"
#include "ui/kit/action_guard.h"

namespace kalvoro::ui {

using namespace architecture_ui;

namespace segment = geometry::segment;

namespace {

// The arguments are lowest, highest and starting value. The box shows no decimals but still holds
// a double, and a value set outside the range is pulled to the nearer limit.
QDoubleSpinBox* mm_box(double minimum, double maximum, double value) {
  return _decimal_box(0, minimum, maximum, " mm", value);
}

QComboBox* data_combo(const std::vector<std::pair<QString, QString>>& entries, const QString& current) {
  auto* combo = new QComboBox;
  for (const auto& [text, data] : entries) combo->addItem(text, data);
  // findData returns -1 when no entry carries the data. The first entry is chosen then, because an
  // index of -1 would leave the combo without a selection.
  combo->setCurrentIndex(std::max(0, combo->findData(current)));
  return combo;
}

// Caption and field pairs, one pair to a row, in a grid of its own.
QGridLayout* caption_grid(const std::vector<std::pair<QString, QWidget*>>& rows) {
  // The grid is created without a parent. The caller hands it to setLayout or addLayout, which
  // also gives the widgets in it their parent.
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(6);
  int row = 0;
  for (const auto& [caption, widget] : rows) {
    if (caption.isEmpty()) {
      // An empty caption means the widget brings its own text, so it spans both columns.
      grid->addWidget(widget, row, 0, 1, 2);
    } else {
      grid->addWidget(_field_label(caption), row, 0);
      grid->addWidget(widget, row, 1);
    }
    ++row;
  }
  return grid;
}

QString button_style(const char* background, const char* text, const char* border, const char* hover,
                     const char* pressed) {
  // The five values go in with one arg call, which replaces all the markers in a single pass, so a
  // value is never searched for markers itself. The disabled colours are the same for each button.
  return QString(
             "QPushButton { background: %1; color: %2; border: %3; border-radius: 10px;"
             " font-size: 12px; font-weight: 700; padding: 6px 16px; }"
             "QPushButton:hover { background: %4; }"
             "QPushButton:pressed { background: %5; }"
             "QPushButton:disabled { background: #d9e0ea; color: #8a97aa; }")
      .arg(background, text, border, hover, pressed);
}

QPushButton* workspace_button(const QString& text, const QString& style, int minimum_height) {
  auto* button = new QPushButton(text);
  button->setCursor(Qt::PointingHandCursor);
  button->setMinimumHeight(minimum_height);
  button->setStyleSheet(style);
  return button;
}

constexpr const char* kInfoLabelStyle = "font-size: 11px; color: #425d80;";
constexpr const char* kTableStyle =
    "QTableWidget { background: #fdfefe; border: 1px solid #c7d2e4; border-radius: 12px;"
    " gridline-color: #d6deeb; font-size: 12px; color: #1f3558; }"
    "QHeaderView::section { background: #edf2fb; color: #1f3558; font-size: 12px; font-weight: 700;"
    " border: none; border-bottom: 1px solid #d6deeb; padding: 6px; }";

}  // namespace

// Only the form's key and title are set here. The widgets are made in build_form, so it has to run
// before methods that use them, such as set_material_product_rows.
MasonryWallForm::MasonryWallForm(QWidget* parent)
    : BaseForm("masonry_wall", "Input Data Masonry Wall & Wall Finish", parent) {}

void MasonryWallForm::build_form(QVBoxLayout* layout) {
  // The builders run first because the placing, binding and connecting below use the widgets they
  // create.
  _build_specification_section();
  _build_holders();
  _build_sketch_section();
  _build_finish_section();
  _build_workspace_section();

  // "Data Umum" is never placed: the form owns it, hidden.
  mwInfoGroup = create_group_box("Data Umum");
  mwInfoGroup->setObjectName("mwInfoGroup");
  mwMark = new QLineEdit;
  mwFloor = new QLineEdit;
  mwInfoGroup->setLayout(caption_grid({{"Mark/Group:", mwMark}, {"Floor:", mwFloor}}));
  mwInfoGroup->setParent(this);
  mwInfoGroup->hide();

  layout->addWidget(mwSketchGroup);
  layout->addWidget(mwSystemGroup);
  layout->addWidget(mwFinishGroup);
  layout->addWidget(mwWorkspaceGroup);
  // These three groups stay in the layout but hidden, where they take up no room. Their fields are
  // still bound and can be read and written, so the workspace group is the one section of the four
  // left visible.
  mwSketchGroup->hide();
  mwSystemGroup->hide();
  mwFinishGroup->hide();

  namespace keys = architecture::masonry_keys;
  // The object name and the registration come from the same descriptor, so a widget cannot be
  // found under one key and stored under another.
  const auto bind = [this](const engine::KeyDescriptor& key, QWidget* widget) {
    widget->setObjectName(to_qstring(key.key));
    register_field(key, widget);
  };
  // Two holders stand for a key they do not hold: the coverage mode and the template mark
  // are derived from them.
  const auto bind_holder = [this](const char* name, QWidget* widget) {
    widget->setObjectName(name);
    register_field(name, widget);
  };
  bind(keys::mark, mwMark);
  bind(keys::floor, mwFloor);
  bind(keys::type_name, mwTypeName);
  bind(keys::core_material, mwCoreMaterial);
  bind(keys::adhesive_product, mwAdhesiveProduct);
  bind(keys::module_height, mwModuleHeight);
  bind(keys::coverage_per_bag, mwCoveragePerBag);
  bind_holder("mwCoverageManualCheck", mwCoverageManualCheck);
  bind(keys::module_width, mwModuleWidth);
  bind(keys::thickness, mwThickness);
  bind(keys::waste, mwWaste);
  bind(keys::height, mwHeight);
  bind(keys::length, mwLength);
  bind(keys::geometry_source, mwGeometrySource);
  bind(keys::finish_scope, mwFinishScope);
  bind(keys::plaster_enabled, mwPlasterEnabled);
  bind(keys::plaster_apply_side, mwPlasterApplySide);
  bind(keys::plaster_mode, mwPlasterMode);
  bind(keys::plaster_thickness_mm, mwPlasterThicknessMm);
  bind(keys::plaster_mix_ratio, mwPlasterMixRatio);
  bind(keys::plaster_instant_product, mwPlasterInstantProduct);
  bind(keys::plaster_coverage_per_bag, mwPlasterCoveragePerBag);
  bind(keys::acian_enabled, mwAcianEnabled);
  bind(keys::acian_apply_side, mwAcianApplySide);
  bind(keys::acian_height_mode, mwAcianHeightMode);
  bind(keys::acian_custom_height, mwAcianCustomHeightM);
  bind(keys::acian_coverage_per_bag, mwAcianCoveragePerBag);
  bind(keys::ceramic_enabled, mwCeramicEnabled);
  bind(keys::ceramic_apply_side, mwCeramicApplySide);
  bind(keys::ceramic_height_mode, mwCeramicHeightMode);
  bind(keys::ceramic_custom_height, mwCeramicCustomHeightM);
  bind_holder("mwWallFinishTemplate", mwWallFinishTemplate);
  bind(keys::ceramic_waste, mwCeramicWaste);
  bind(keys::ceramic_material, mwCeramicMaterial);
  bind(keys::ceramic_size_label, mwCeramicSizeLabel);
  bind(keys::ceramic_coverage_per_bag, mwCeramicCoveragePerBag);

  // Connected only now, so filling the combos and boxes while building set off none of these
  // handlers. The calls below make the first pass by hand for that reason.
  _connect_fields();

  // The wall type goes first because it writes the core material, the module sizes, the thickness
  // and the starting coverage. The sketch, table and edit refreshes come last, when the field
  // values have settled.
  _apply_type_defaults();
  _update_material_info();
  _refresh_coverage_mode_ui();
  _apply_finish_defaults();
  _apply_masonry_plaster_product_defaults();
  _refresh_masonry_finish_ui();
  _update_sketch_visuals();
  _refresh_material_usage_table();
  _refresh_edit_ui();
}

void MasonryWallForm::_build_specification_section() {
  mwSystemGroup = create_group_box("Specification");
  mwSystemGroup->setObjectName("mwSystemGroup");
  mwSystemGroup->setProperty(SECTION_SPAN_PROPERTY, 2);

  mwTypeName = new QComboBox;
  for (const auto& [name, type] : architecture::wall_type_library()) {
    // The name is both the shown text and the item data. _apply_type_defaults looks the type up by
    // the data, so the text alone could be changed without breaking the lookup.
    mwTypeName->addItem(to_qstring(name), to_qstring(name));
  }
  _configure_wide_combo(mwTypeName, 300);
  mwCoreMaterial = new QLineEdit;
  mwAdhesiveProduct = new QComboBox;
  // There are no products yet at this point. set_material_product_rows fills the combo later, and
  // until a product is chosen the coverage comes from the wall type.
  _set_material_product_combo_options(mwAdhesiveProduct, {}, PRODUCT_PLACEHOLDER);
  _configure_wide_combo(mwAdhesiveProduct, 300);
  mwModuleHeight = mm_box(50, 1000, 200);
  // The box keeps two decimals and stops at 100, so a default of 10.456 is held as 10.46. The
  // starting 0 is replaced as soon as the type defaults are applied.
  mwCoveragePerBag = _decimal_box(2, 0, 100, " m2/sak", 0.0);
  mwCoverageManualCheck = new QCheckBox("Manual");
  mwModuleWidth = mm_box(50, 2000, 600);

  // caption_grid takes one widget for each row, so the box and its Manual tick are wrapped in a
  // widget of their own.
  auto* coverage_row = new QWidget;
  auto* coverage_layout = new QHBoxLayout(coverage_row);
  coverage_layout->setContentsMargins(0, 0, 0, 0);
  coverage_layout->addWidget(mwCoveragePerBag);
  coverage_layout->addWidget(mwCoverageManualCheck);
  coverage_layout->addStretch(1);

  auto* layout = new QVBoxLayout(mwSystemGroup);
  layout->addLayout(caption_grid({{"Wall Type:", mwTypeName},
                                  {"Core Material:", mwCoreMaterial},
                                  {"Adhesive Product:", mwAdhesiveProduct},
                                  {"Module H:", mwModuleHeight},
                                  {"Coverage / sak:", coverage_row},
                                  {"Module W:", mwModuleWidth}}));
}

void MasonryWallForm::_build_holders() {
  // These widgets serve as value stores for bound keys and belong to no section. Their ranges
  // still apply to values set from code: a height of 50 mm would become 100, while a length may be
  // 0.
  mwThickness = mm_box(50, 1000, 100);
  mwWaste = _decimal_box(1, 0, 50, " %", 5.0);
  mwHeight = mm_box(100, 20000, 3000);
  mwLength = mm_box(0, 999000, 0);
  mwGeometrySource = data_combo({{"Interactive Sketch", "interactive_sketch"}}, "interactive_sketch");
  // Owned by the form and never shown.
  for (QWidget* holder : std::initializer_list<QWidget*>{mwThickness, mwWaste, mwHeight, mwLength, mwGeometrySource}) {
    holder->setParent(this);
    holder->hide();
  }
}

void MasonryWallForm::_build_sketch_section() {
  SketchWorkspaceSection section = create_architecture_sketch_workspace_section(this, 114);
  // The helper has built the whole section. Its pointers are copied into members so that
  // _connect_fields and the refresh methods can reach them after the local struct is gone.
  mwSketchGroup = section.group;
  mwSketchGroup->setObjectName("mwSketchGroup");
  mwSketchOpenBtn = section.open_button;
  mwSketchClearBtn = section.clear_button;
  mwSketchEditBtn = section.edit_button;
  mwSketchCommitBtn = section.commit_button;
  mwSketchCancelEditBtn = section.cancel_button;
  mwSketchSummaryLabel = section.summary_label;
  mwEditStatusLabel = section.edit_status_label;
  mwSketchEditActionRow = section.edit_action_row;
}

void MasonryWallForm::_build_workspace_section() {
  // "&&" shows one ampersand: a single one would mark a shortcut letter.
  mwWorkspaceGroup = create_group_box("Workspace && Materials");
  mwWorkspaceGroup->setObjectName("mwWorkspaceGroup");
  mwWorkspaceGroup->setProperty(SECTION_SPAN_PROPERTY, 2);
  mwWorkspaceGroup->setMinimumWidth(720);

  mwWorkspaceOpenBtn = workspace_button(
      "Buka / Edit Workspace", button_style("#31588b", "#ffffff", "none", "#3b679f", "#27486f"), 34);
  mwWorkspaceClearBtn = workspace_button(
      "Reset Workspace", button_style("#eef3fb", "#27486f", "1px solid #c6d4e7", "#e4ecf8", "#d8e3f3"), 34);
  mwMaterialDbAddBtn = workspace_button(
      "Tambah Material", button_style("#eef5ff", "#23436a", "1px solid #c6d6ee", "#e2edf9", "#d5e4f6"), 32);
  mwMaterialDbRemoveBtn = workspace_button(
      "Hapus Material", button_style("#fff4f2", "#8a3f2f", "1px solid #ecc9c2", "#fdeae6", "#f8dcd5"), 32);

  mwWorkspaceSummaryLabel = new QLabel("Sketch kosong.");
  mwWorkspaceSummaryLabel->setWordWrap(true);
  mwWorkspaceSummaryLabel->setStyleSheet(kInfoLabelStyle);
  mwMaterialUsageInfoLabel = new QLabel(
      "Tabel ini adalah database lokal material wall finish untuk item masonry ini. Tambah atau edit material di "
      "sini, lalu daftar yang sama akan dipanggil dari sketch workspace.");
  mwMaterialUsageInfoLabel->setWordWrap(true);
  mwMaterialUsageInfoLabel->setStyleSheet(kInfoLabelStyle);

  // The table starts with no rows; build_form has them filled at its end through
  // _refresh_material_usage_table.
  mwMaterialUsageTable = new QTableWidget(0, 3);
  mwMaterialUsageTable->setObjectName("mwMaterialUsageTable");
  mwMaterialUsageTable->setHorizontalHeaderLabels({"Material / Produk", "Size / Spec", "Waste %"});
  mwMaterialUsageTable->verticalHeader()->setVisible(false);
  mwMaterialUsageTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  mwMaterialUsageTable->setSelectionMode(QAbstractItemView::SingleSelection);
  // With all triggers on, simply selecting a cell can open its editor. A changed cell raises
  // itemChanged, which _connect_fields passes on to the handler for the material list.
  mwMaterialUsageTable->setEditTriggers(QAbstractItemView::AllEditTriggers);
  mwMaterialUsageTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  mwMaterialUsageTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  mwMaterialUsageTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  mwMaterialUsageTable->setAlternatingRowColors(true);
  mwMaterialUsageTable->setMinimumHeight(210);
  mwMaterialUsageTable->setStyleSheet(kTableStyle);

  auto* layout = new QVBoxLayout(mwWorkspaceGroup);
  layout->setContentsMargins(10, 8, 10, 10);
  layout->setSpacing(8);
  auto* workspace_row = new QHBoxLayout;
  workspace_row->addWidget(mwWorkspaceOpenBtn);
  workspace_row->addWidget(mwWorkspaceClearBtn);
  workspace_row->addStretch(1);
  layout->addLayout(workspace_row);
  layout->addWidget(mwWorkspaceSummaryLabel);
  layout->addWidget(mwMaterialUsageInfoLabel);
  auto* material_row = new QHBoxLayout;
  material_row->addWidget(mwMaterialDbAddBtn);
  material_row->addWidget(mwMaterialDbRemoveBtn);
  material_row->addStretch(1);
  layout->addLayout(material_row);
  layout->addWidget(mwMaterialUsageTable);
}

void MasonryWallForm::_connect_fields() {
  // This signal also comes when code changes the index, not just the user. Code that fills the
  // form has to set the wall type before the module sizes and thickness, or the type's defaults
  // overwrite them.
  connect(mwTypeName, &QComboBox::currentIndexChanged, this, [this] { _apply_type_defaults(); });
  connect(mwAdhesiveProduct, &QComboBox::currentIndexChanged, this, [this] { _update_material_info(); });
  connect(mwCoverageManualCheck, &QCheckBox::toggled, this, [this] { _refresh_coverage_mode_ui(); });
  connect(mwPlasterInstantProduct, &QComboBox::currentIndexChanged, this,
          [this] { _apply_masonry_plaster_product_defaults(); });
  connect(mwWallFinishTemplate, &QComboBox::currentIndexChanged, this,
          [this] { _apply_selected_wall_finish_template(); });
  connect(mwCeramicMaterial, &QComboBox::currentIndexChanged, this,
          [this] { _apply_selected_wall_finish_material(); });
  for (QPushButton* button : {mwSketchOpenBtn, mwWorkspaceOpenBtn}) {
    connect_user_action(button, this, [this] { _open_sketch_workspace(); });
  }
  for (QPushButton* button : {mwSketchClearBtn, mwWorkspaceClearBtn}) {
    // The button is captured by value because the loop variable is gone by the time of the click.
    // Its text goes into the question, so both reset buttons can share this code.
    connect_user_action(button, this, [this, button] {
      // The sketch counts as empty only when all five lists are. A single opening or column marker
      // left without any segment is still something the user could lose.
      const bool empty = _sketch_segments.empty() && _sketch_openings.empty() && _sketch_practical_columns.empty() &&
                         _sketch_practical_beams.empty() && _sketch_main_columns.empty();
      if (_confirm_sketch_reset(this, empty, button->text(), "semua segmen, marker dan finish sketch masonry"))
        _clear_sketch();
    });
  }
  // The form only announces the wish to edit; loading the saved item is up to whoever listens to
  // the signal.
  connect(mwSketchEditBtn, &QPushButton::clicked, this, [this] { emit edit_saved_sketch_requested(); });
  // Committing an edit takes the same path as adding a new item, so a change to on_add_clicked
  // affects both.
  connect_user_action(mwSketchCommitBtn, this, [this] { on_add_clicked(); });
  connect_user_action(mwSketchCancelEditBtn, this, [this] { _cancel_edit_mode(); });
  connect_user_action(mwMaterialDbAddBtn, this, [this] { _add_workspace_material_database_row(); });
  connect_user_action(mwMaterialDbRemoveBtn, this, [this] { _remove_selected_workspace_material_database_rows(); });
  // itemChanged is also raised when code writes to a cell, so filling the table can reach this
  // handler unless the table's signals are blocked meanwhile.
  connect(mwMaterialUsageTable, &QTableWidget::itemChanged, this,
          [this] { run_user_action(this, [this] { _handle_workspace_material_database_item_changed(); }); });
  // editingFinished comes on Enter or when the field loses focus, not on setText. Code that sets
  // the mark has to call the handler itself if it needs the same effect.
  connect(mwMark, &QLineEdit::editingFinished, this, [this] { _handle_mark_context_change(); });

  // The hidden panel's own lines follow its layers.
  for (QCheckBox* check : {mwPlasterEnabled, mwAcianEnabled, mwCeramicEnabled}) {
    connect(check, &QCheckBox::toggled, this, [this] { _refresh_masonry_finish_ui(); });
  }
  for (QComboBox* combo : {mwPlasterMode, mwPlasterApplySide, mwAcianApplySide, mwAcianHeightMode, mwCeramicApplySide,
                           mwCeramicHeightMode, mwFinishScope, mwPlasterMixRatio}) {
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { _refresh_masonry_finish_ui(); });
  }
}

// ---- wall type ---------------------------------------------------------------------------------

void MasonryWallForm::_apply_type_defaults() {
  const architecture::WallType type = architecture::masonry_wall_type_defaults(Json(to_utf8(mwTypeName->currentData().toString())));
  // These values are kept in members instead of being written to a box, and they are replaced on
  // each change of wall type.
  _current_layer_factor = type.layer_factor;
  _layer_factor_applied = true;
  _legacy_mortar_coeff = type.mortar_coeff;
  mwCoreMaterial->setText(to_qstring(type.core_material));
  // The library holds metres and the boxes millimetres, so 0.6 m is shown as 600. The 50 passed
  // along equals the lowest value these three boxes accept.
  mwModuleWidth->setValue(static_cast<double>(segment::_mm_value_from_m(Json(type.module_width), 50)));
  mwModuleHeight->setValue(static_cast<double>(segment::_mm_value_from_m(Json(type.module_height), 50)));
  mwThickness->setValue(static_cast<double>(segment::_mm_value_from_m(Json(type.default_thickness), 50)));
  // A new type may have another coverage. The sync decides whether it is shown, since a chosen
  // product or a ticked Manual takes precedence.
  _sync_masonry_coverage_default();
}

// ---- coverage ----------------------------------------------------------------------------------

double MasonryWallForm::_default_masonry_coverage_per_bag() const {
  const QVariantMap product = _selected_combo_row(mwAdhesiveProduct);
  if (!product.isEmpty()) {
    // The product's own coverage wins when it is above zero. A missing or unreadable text gives
    // the fallback 0.0, and the wall type's coverage is used instead.
    const double from_product = _parse_numeric_text(product.value("coverage"), 0.0);
    if (from_product > 0.0) return from_product;
  }
  return architecture::masonry_wall_type_defaults(Json(to_utf8(mwTypeName->currentData().toString())))
      .coverage_per_bag;
}

void MasonryWallForm::_sync_masonry_coverage_default() {
  // Changes of type, product, mode and material rows all come through here, so this one test is
  // what protects a value typed by hand.
  if (mwCoverageManualCheck->isChecked()) return;
  mwCoveragePerBag->setValue(_default_masonry_coverage_per_bag());
}

// A change of the chosen product brings its coverage (unless Manual is ticked).
void MasonryWallForm::_update_material_info() { _sync_masonry_coverage_default(); }

void MasonryWallForm::_refresh_coverage_mode_ui() {
  const bool manual = mwCoverageManualCheck->isChecked();
  // Read-only stops typing and stepping by the user but not setValue, so the sync below can still
  // write the default.
  mwCoveragePerBag->setReadOnly(!manual);
  mwCoveragePerBag->setButtonSymbols(manual ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons);
  // Unticking Manual replaces the typed value with the default. Ticking it changes nothing here,
  // so the user starts from the value last shown.
  _sync_masonry_coverage_default();
}

void MasonryWallForm::set_material_product_rows(const std::vector<MaterialLibraryRecord>& rows) {
  _material_rows = rows;
  _set_material_product_combo_options(mwAdhesiveProduct, _material_rows, PRODUCT_PLACEHOLDER);
  // Called directly because the index may be the same after the combo is refilled, and then no
  // signal comes, although the product behind it may have another coverage.
  _update_material_info();
  _refresh_material_usage_table();
}

// ---- instant plaster ---------------------------------------------------------------------------

void MasonryWallForm::_apply_masonry_plaster_product_defaults() {
  QString key = mwPlasterInstantProduct->currentData().toString().trimmed().toLower();
  // With nothing chosen the lookup still needs a key, so "custom" stands for it. The key is
  // trimmed and lower-cased first, which makes data of blanks count as empty too.
  if (key.isEmpty()) key = "custom";
  const architecture::PlasterInstantProduct product = architecture::plaster_instant_product_defaults(to_utf8(key));
  // A product without a positive coverage gets 2.0, so the box does not take over a zero. The
  // basis label is updated afterwards because the coverage has just changed.
  mwPlasterCoveragePerBag->setValue(product.coverage_per_bag > 0.0 ? product.coverage_per_bag : 2.0);
  _update_masonry_plaster_basis_label();
}

}  // namespace kalvoro::ui
