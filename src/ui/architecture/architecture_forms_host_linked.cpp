// The host-linked wall finish form: finish type defaults (thickness, side), the plaster
// material basis with the mortar library, the material product of the chosen group, the
// payload older projects hold and its checks, and a draft restore that brings the stored
// product back.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "core/architecture/architecture_libraries.h"
#include "core/architecture/wall_finish_payload.h"
#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/segment_rows.h"
#include "ui/architecture/architecture_form_widgets.h"
#include "ui/architecture/architecture_forms.h"
#include "ui/architecture/architecture_payload_fields.h"
#include "ui/architecture/architecture_ui_helpers.h"
#include "ui/forms/form_values.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

using namespace architecture_ui;
namespace segment = geometry::segment;

namespace {

constexpr const char* kInfoStyle = "font-size: 11px; color: #425d80;";

// Wraps long text and applies the shared small style. The label has no parent yet; the layout it
// is added to gives it one.
QLabel* info_label(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setStyleSheet(kInfoStyle);
  return label;
}

QString fixed(double value, int decimals) { return to_qstring(format_fixed(value, decimals)); }

}  // namespace

HostLinkedWallFinishForm::HostLinkedWallFinishForm(QWidget* parent)
    : BaseForm("wall_finish", "Input Data Wall Finish", parent) {}

void HostLinkedWallFinishForm::build_form(QVBoxLayout* layout) {
  QGroupBox* general = create_group_box("Data Umum");
  wfMark = new QLineEdit;
  wfFloor = new QLineEdit;
  wfZone = new QLineEdit;
  // The quantity starts at its lower limit of 1, so an item cannot be entered with a count of
  // zero.
  wfQty = _whole_box(1, 9999, {}, 1);
  _add_general_fields(general, wfMark, wfFloor, wfZone, wfQty);

  QGroupBox* host = create_group_box("Host && Finish");
  wfHostMark = new QLineEdit;
  wfType = new QComboBox;
  _set_master_type_combo_options(wfType, {}, TYPE_PLACEHOLDER);
  _configure_wide_combo(wfType, 260);
  wfApplySide = _data_combo({{"Side A", "side_a"}, {"Side B", "side_b"}, {"Both Sides", "both"}});
  // Index 2 is "both" in the list above, which makes both sides the starting choice. Reordering
  // that list means changing this number.
  wfApplySide->setCurrentIndex(2);
  wfManualArea = _real_box(2, 0.0, 99999.0, " m2", 0.0);
  wfWaste = _real_box(1, 0.0, 50.0, " %", 7.0);
  // The second text of each pair is the group key that _refresh_material_product_options compares
  // with the material rows. That comparison is made in lower case, so the keys here must stay
  // lower case.
  wfProductGroup = _data_combo({{"Plaster", "plaster"},
                               {"Acian", "acian"},
                               {"Skim Coat", "skimcoat"},
                               {"Perekat HT", "ht_adhesive"},
                               {"Perekat Granit", "granite_adhesive"},
                               {"Perekat Batu Alam", "stone_adhesive"}});
  wfMaterialProduct = new QComboBox;
  _set_material_product_combo_options(wfMaterialProduct, {}, PRODUCT_PLACEHOLDER);
  _configure_wide_combo(wfMaterialProduct, 260);
  wfMaterialInfo = info_label(NO_PRODUCT_INFO);
  auto* host_grid = new QGridLayout(host);
  _add_caption_pair(host_grid, 0, 0, "Host Wall Mark:", wfHostMark);
  _add_caption_pair(host_grid, 0, 2, "Finish Type:", wfType);
  _add_caption_pair(host_grid, 1, 0, "Apply Side:", wfApplySide);
  _add_caption_pair(host_grid, 1, 2, "Manual Area:", wfManualArea);
  _add_caption_pair(host_grid, 2, 0, "Waste:", wfWaste);
  _add_caption_pair(host_grid, 2, 2, "Material Group:", wfProductGroup);
  _add_caption_pair(host_grid, 3, 0, "Material Product:", wfMaterialProduct, 3);
  host_grid->addWidget(wfMaterialInfo, 4, 0, 1, 4);

  QGroupBox* plaster = create_group_box("Plaster Material");
  // "none" comes first and is therefore the starting basis, which leaves the mix and instant
  // mortar boxes disabled until the user picks one of the other two.
  wfMaterialMode = _data_combo({{"Tidak dihitung", "none"},
                               {"Adukan semen-pasir", "conventional_plaster"},
                               {"Mortar instant", "instant_plaster"}});
  wfThicknessMm = _real_box(1, 0.0, 100.0, " mm", 0.0);
  wfMixRatio = _data_combo({{"1 : 3", "1:3"}, {"1 : 4", "1:4"}, {"1 : 5", "1:5"}});
  wfInstantProduct = new QComboBox;
  // The library key is the datum and the label is the caption; a product without a label shows its
  // key, so no entry is blank.
  for (const auto& [key, product] : architecture::plaster_instant_product_library()) {
    wfInstantProduct->addItem(to_qstring(product.label.empty() ? key : product.label), to_qstring(key));
  }
  _configure_wide_combo(wfInstantProduct, 260);
  // The 0.0 does not last: _apply_instant_product_defaults at the end of build_form puts in the
  // coverage of the first product in the list.
  wfInstantCoveragePerBag = _real_box(2, 0.0, 100.0, " m2/sak", 0.0);
  wfInstantBasisLabel = info_label({});
  auto* plaster_grid = new QGridLayout(plaster);
  _add_caption_pair(plaster_grid, 0, 0, "Material Basis:", wfMaterialMode);
  _add_caption_pair(plaster_grid, 0, 2, "Thickness:", wfThicknessMm);
  _add_caption_pair(plaster_grid, 1, 0, "Mix Adukan:", wfMixRatio);
  _add_caption_pair(plaster_grid, 1, 2, "Mortar Instant:", wfInstantProduct);
  _add_caption_pair(plaster_grid, 2, 0, "Coverage / sak:", wfInstantCoveragePerBag);
  plaster_grid->addWidget(wfInstantBasisLabel, 2, 2, 1, 2);

  QGroupBox* rule = create_group_box("Finish Rule");
  auto* rule_layout = new QVBoxLayout(rule);
  rule_layout->addWidget(info_label(
      "Gunakan host masonry wall yang sama untuk beberapa finish. 'Both Sides' = plaster/finish 2 sisi. "
      "'Side A' atau 'Side B' = plaster/finish 1 sisi.\n"
      "Jika finish adalah plester, pilih material basis: adukan semen-pasir atau mortar instant."));

  for (QGroupBox* group : {general, host, plaster, rule}) {
    group->setProperty(SECTION_SPAN_PROPERTY, 1);
    layout->addWidget(group);
  }
  namespace keys = architecture::wall_finish_keys;
  // The product and basis information stand for no payload key.
  static constexpr engine::KeyDescriptor material_info{.key = "wfMaterialInfo", .type = engine::KeyType::text};
  // Both local descriptors are static because the table below takes references to them, and a
  // reference kept after build_form returns must still be valid.
  static constexpr engine::KeyDescriptor instant_basis{.key = "wfInstantBasisLabel", .type = engine::KeyType::text};
  const std::pair<const engine::KeyDescriptor&, QWidget*> fields[] = {
      {keys::mark, wfMark},
      {keys::floor, wfFloor},
      {keys::zone, wfZone},
      {keys::qty, wfQty},
      {keys::host_mark, wfHostMark},
      {keys::type, wfType},
      {keys::apply_side, wfApplySide},
      {keys::manual_area, wfManualArea},
      {keys::waste, wfWaste},
      {keys::product_group, wfProductGroup},
      {keys::material_product, wfMaterialProduct},
      {material_info, wfMaterialInfo},
      {keys::material_mode, wfMaterialMode},
      {keys::thickness, wfThicknessMm},
      {keys::mix_ratio, wfMixRatio},
      {keys::instant_product, wfInstantProduct},
      {keys::instant_coverage_per_bag, wfInstantCoveragePerBag},
      {instant_basis, wfInstantBasisLabel},
  };
  for (const auto& [key, widget] : fields) {
    widget->setObjectName(to_qstring(key.key));
    register_field(key, widget);
  }

  // Connected after the boxes have their starting values, so filling the lists above does not run
  // the rules. The three calls below then run them once in a known order. The finish type rule is
  // left out, as no type is chosen yet.
  connect(wfType, &QComboBox::currentIndexChanged, this, [this] { _apply_finish_type_defaults(); });
  connect(wfMaterialMode, &QComboBox::currentIndexChanged, this, [this] { _refresh_plaster_mode_ui(); });
  connect(wfInstantProduct, &QComboBox::currentIndexChanged, this, [this] { _apply_instant_product_defaults(); });
  connect(wfProductGroup, &QComboBox::currentIndexChanged, this, [this] { _refresh_material_product_options(); });
  connect(wfMaterialProduct, &QComboBox::currentIndexChanged, this, [this] { _update_material_product_info(); });
  _apply_instant_product_defaults();
  _refresh_plaster_mode_ui();
  _refresh_material_product_options();
}

// ---- master data -------------------------------------------------------------------------------

void HostLinkedWallFinishForm::set_finish_type_options(const QStringList& type_names) {
  // Refilling the list must not count as the user choosing a type, or the type's default thickness
  // and side would overwrite what stands in the boxes.
  const QSignalBlocker blocker(wfType);
  _set_master_type_combo_options(wfType, type_names, TYPE_PLACEHOLDER);
}

void HostLinkedWallFinishForm::set_finish_type_rows(const std::vector<WallFinishTypeRecord>& rows) {
  // The rows are stored before the list is filled, because _apply_finish_type_defaults looks up
  // the chosen name in them. The list follows the order of this container.
  _finish_type_rows_by_name = wall_finish_type_rows_by_name(rows);
  QStringList names;
  for (const auto& entry : _finish_type_rows_by_name) names << entry.first;
  set_finish_type_options(names);
  // The refill above was silent, so the defaults of the type now selected are applied here
  // explicitly. With the placeholder selected this does nothing.
  _apply_finish_type_defaults();
}

void HostLinkedWallFinishForm::set_material_product_rows(const std::vector<MaterialLibraryRecord>& rows) {
  _material_rows = rows;
  _refresh_material_product_options();
}

// ---- rules -------------------------------------------------------------------------------------

void HostLinkedWallFinishForm::_apply_finish_type_defaults() {
  const QString name = wfType->currentData().toString().trimmed();
  if (name.isEmpty()) return;
  // Starts out blank, so a name without a row gives a thickness of 0 and leaves the box untouched.
  // The loop does not stop at a match: with repeated names the last row counts.
  WallFinishTypeRecord row;
  for (const auto& entry : _finish_type_rows_by_name) {
    if (entry.first == name) row = entry.second;
  }
  // Zero and unreadable text both mean the type has no default. A row with "15" sets the box to 15
  // mm, an empty one leaves the current thickness in place.
  if (const double thickness = _parse_numeric_text(to_qstring(row.thickness), 0.0); thickness > 0.0) {
    wfThicknessMm->setValue(thickness);
  }
  if (const std::optional<QString> side = wall_finish_apply_side(to_qstring(row.apply_default))) {
    // findData gives -1 for a side the list lacks, and an index of -1 would leave the box without
    // a choice; the lower bound turns that into the first entry, Side A.
    wfApplySide->setCurrentIndex(std::max(0, wfApplySide->findData(*side)));
  }
}

QString HostLinkedWallFinishForm::_instant_product_key() const {
  const QString key = wfInstantProduct->currentData().toString().trimmed().toLower();
  // An empty choice becomes "custom", so the library lookup and the payload both receive a usable
  // key.
  return key.isEmpty() ? QString("custom") : key;
}

void HostLinkedWallFinishForm::_apply_instant_product_defaults() {
  const architecture::PlasterInstantProduct product =
      architecture::plaster_instant_product_defaults(to_utf8(_instant_product_key()));
  // A product without a coverage of its own gets 2.0 m2 per sak as a starting value, which the
  // user can change in instant mode. A product with 2.5 puts 2.5 in the box.
  wfInstantCoveragePerBag->setValue(product.coverage_per_bag > 0.0 ? product.coverage_per_bag : 2.0);
  wfInstantBasisLabel->setText(QString("Basis produk: %1 mm / %2 m2 per sak")
                                   .arg(fixed(product.reference_thickness_mm, 1), fixed(product.coverage_per_bag, 2)));
}

// Switches the boxes on and off without touching their values, so going to another basis and back
// finds the earlier input. The thickness box is left alone and stays usable in all three modes.
void HostLinkedWallFinishForm::_refresh_plaster_mode_ui() {
  const QString mode = wfMaterialMode->currentData().toString();
  wfMixRatio->setEnabled(mode == "conventional_plaster");
  const bool instant = mode == "instant_plaster";
  wfInstantProduct->setEnabled(instant);
  wfInstantCoveragePerBag->setEnabled(instant);
  wfInstantBasisLabel->setEnabled(instant);
}

void HostLinkedWallFinishForm::_refresh_material_product_options() {
  const QString group = wfProductGroup->currentData().toString().trimmed().toLower();
  std::vector<MaterialLibraryRecord> rows;
  for (const MaterialLibraryRecord& row : _material_rows) {
    // Both sides are trimmed and put in lower case, so a library row marked " Plaster" still falls
    // under the "plaster" group. A group without rows leaves just the placeholder.
    if (to_qstring(row.material_group).trimmed().toLower() == group) rows.push_back(row);
  }
  {
    // Keeps the refill from running the product rule on passing selections. The call below applies
    // it once, to the product that is selected in the end.
    const QSignalBlocker blocker(wfMaterialProduct);
    _set_material_product_combo_options(wfMaterialProduct, rows, PRODUCT_PLACEHOLDER);
  }
  _update_material_product_info();
}

void HostLinkedWallFinishForm::_update_material_product_info() {
  const QVariantMap row = _selected_combo_row(wfMaterialProduct);
  wfMaterialInfo->setText(material_product_info_text(row, NO_PRODUCT_INFO));
  // The information text is set before this return, so going back to the placeholder clears the
  // old product's text while the thickness and coverage keep their values.
  if (row.isEmpty()) return;
  // The product's thickness replaces the one in the box, including one that came from the finish
  // type: whichever of the two was chosen last decides. A product without a thickness changes
  // nothing.
  if (const double thickness = _parse_numeric_text(row.value("thickness"), 0.0); thickness > 0.0) {
    wfThicknessMm->setValue(thickness);
  }
  // The coverage box belongs to instant mortar, so a product's coverage is taken over in that mode
  // alone. In the other modes the figure of the instant product stays.
  if (wfMaterialMode->currentData().toString() == "instant_plaster") {
    if (const double coverage = _parse_numeric_text(row.value("coverage"), 0.0); coverage > 0.0) {
      wfInstantCoveragePerBag->setValue(coverage);
    }
  }
}

// ---- payload, checks, drafts -------------------------------------------------------------------

Json HostLinkedWallFinishForm::get_data() {
  const QString key = _instant_product_key();
  const QVariantMap row = _selected_combo_row(wfMaterialProduct);
  const auto text = [&row](const char* name) { return to_utf8(row.value(name).toString()); };
  architecture::WallFinishPayload payload;
  // Comes first because later lines replace some of the collected values, among them the product,
  // whose box holds a whole row as its datum.
  collect_fields(payload);
  trim_text_values({&payload.mark, &payload.floor, &payload.zone, &payload.host_mark});
  keep_text_values({&payload.type, &payload.apply_side, &payload.material_mode, &payload.mix_ratio,
                    &payload.product_group});
  // The thickness box holds millimetres as the payload does.
  payload.thickness.set(wfThicknessMm->value());
  payload.instant_product.set(to_utf8(key));
  payload.instant_product_label.set(to_utf8(wfInstantProduct->currentText().trimmed()));
  // Looked up in the library by key, not taken from the thickness box: it is the thickness the
  // product's coverage refers to, while the box holds the thickness of this finish.
  payload.instant_reference_thickness.set(
      architecture::plaster_instant_product_defaults(to_utf8(key)).reference_thickness_mm);
  // The product list's datum is its whole row; the payload keeps the row's texts.
  payload.material_product.set(text("product_name"));
  payload.material_brand.set(text("brand"));
  payload.material_coverage.set(text("coverage"));
  payload.material_thickness.set(text("thickness"));
  return payload.to_host_linked_json();
}

bool HostLinkedWallFinishForm::validate() {
  // The values are gathered into a plain struct, so the check itself needs no widgets. Type and
  // basis go in by datum, which keeps the placeholder and translated captions out of the rules.
  HostLinkedWallFinishCheckValues values;
  values.finish_type = wfType->currentData().toString();
  values.host_mark = wfHostMark->text();
  values.manual_area_m2 = wfManualArea->value();
  values.material_mode = wfMaterialMode->currentData().toString();
  values.thickness_mm = wfThicknessMm->value();
  values.instant_coverage_per_bag = wfInstantCoveragePerBag->value();
  const std::optional<QString> problem = host_linked_wall_finish_validation_problem(values);
  if (!problem) return true;
  themed_warning(this, "Validasi Error", *problem);
  return false;
}

void HostLinkedWallFinishForm::restore_draft_data(const Json& data) {
  namespace keys = architecture::wall_finish_keys;
  // The generic restore runs first, with the form's slots still connected. Type, group and product
  // rules therefore fire during it and can overwrite boxes already restored, which the rest of
  // this method puts right.
  BaseForm::restore_draft_data(data);
  if (!data.is_object()) return;
  // The box holds millimetres as the payload does; the generic restore reads a millimetre
  // box's value as metres.
  const std::optional<double> thickness = stored_finish_number(data, keys::thickness.key);
  const std::optional<double> coverage = stored_finish_number(data, keys::instant_coverage_per_bag.key);
  // Restoring the group chose its first product over the stored one, and that product's
  // thickness and coverage over the stored ones: a draft comes back as it was saved.
  if (data.contains(keys::material_product.key)) {
    {
      // With the signal live, selecting the product would run _update_material_product_info and
      // write its thickness again. As the slot is held back, the information text is set by hand
      // afterwards.
      const QSignalBlocker blocker(wfMaterialProduct);
      _select_material_product(wfMaterialProduct, to_qstring(to_text(data[keys::material_product.key])),
                               to_qstring(to_text(segment::_row_value(data, keys::material_brand.key))));
    }
    wfMaterialInfo->setText(material_product_info_text(_selected_combo_row(wfMaterialProduct), NO_PRODUCT_INFO));
  }
  // These two come last so that nothing overwrites them. A draft saved with 12 mm for a product of
  // 15 mm returns to 12, even though the product rule put 15 in the box on the way. A missing
  // number leaves its box as it is.
  if (thickness) wfThicknessMm->setValue(*thickness);
  if (coverage) wfInstantCoveragePerBag->setValue(*coverage);
}

}  // namespace kalvoro::ui
