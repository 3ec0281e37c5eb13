// The masonry wall form's base finish: the hidden finish panel, the wall-finish templates,
// the material catalogue behind the material combo and the item's own material table.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/architecture/architecture_libraries.h"
#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"
#include "ui/architecture/architecture_ui_helpers.h"
#include "ui/architecture/masonry_wall_form.h"
#include "ui/forms/form_values.h"

namespace kalvoro::ui {

using namespace architecture_ui;

namespace segment = geometry::segment;
namespace fk = geometry::rows::finish_assignment_keys;

namespace {

// The catalogue row a material entry carries, beside its data (the material).
constexpr int kMaterialRowRole = Qt::UserRole + 1;

// Decimals and range are set before the value because QDoubleSpinBox rounds and clamps on
// setValue. With the default maximum of 99.99 still in force, the 3000.0 passed for the acian
// height would be cut to 99.99. The box has no parent yet; the layout it is added to gives it one.
QDoubleSpinBox* finish_box(int decimals, double maximum, const QString& suffix, double value) {
  auto* box = new QDoubleSpinBox;
  box->setDecimals(decimals);
  box->setRange(0.0, maximum);
  box->setSuffix(suffix);
  box->setValue(value);
  configure_spinbox_interaction(box);
  return box;
}

// The first string of a pair is what the user sees and the second is the stored key. Defaults,
// templates and the enable rules look entries up by that key, so a caption can change freely but a
// key can't.
QComboBox* entries_combo(const std::vector<std::pair<QString, QString>>& entries) {
  auto* combo = new QComboBox;
  for (const auto& [text, data] : entries) combo->addItem(text, data);
  return combo;
}

// Shared by the plaster, acian and wall finish layers. The keys must stay equal to those
// _apply_finish_defaults searches for ("both", "side_a") and those a template row gives as
// apply_side.
const std::vector<std::pair<QString, QString>> kSides{{"Side A", "side_a"}, {"Side B", "side_b"}, {"2 Sides", "both"}};
const std::vector<std::pair<QString, QString>> kHeightModes{{"Full Wall", "full_wall"},
                                                            {"Custom Height", "custom_height"}};

// The toggle takes grid row 0 across both columns, so the captioned rows start at 1. Adding the
// widgets to the grid makes the group their parent, which then deletes them with itself.
QGroupBox* layer_group(const QString& title, QCheckBox* toggle, const std::vector<std::pair<QString, QWidget*>>& rows) {
  auto* group = new QGroupBox(title);
  auto* grid = new QGridLayout(group);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(6);
  grid->addWidget(toggle, 0, 0, 1, 2);
  int row = 1;
  for (const auto& [caption, widget] : rows) {
    grid->addWidget(_field_label(caption), row, 0);
    grid->addWidget(widget, row, 1);
    ++row;
  }
  return group;
}

// A missing key and a blank value both come back empty, so callers need only one isEmpty test.
QString text_of(const Json& row, std::string_view key) {
  const Json* value = find_key(row, key);
  return value == nullptr ? QString() : to_qstring(to_text(*value)).trimmed();
}

// Missing, null and blank strings count as no value, but a number 0 counts as one. A template with
// waste 0 therefore sets the box to 0, while one with waste "" leaves it alone.
bool has_value(const Json& row, std::string_view key) {
  const Json* value = find_key(row, key);
  if (value == nullptr || value->is_null()) return false;
  return !(value->is_string() && QString::fromStdString(value->get<std::string>()).trimmed().isEmpty());
}

// Packs the row as a QVariantMap so it fits in combo item data under kMaterialRowRole. The readers
// further down fetch "material", "size_label", "waste" and "display" by these exact names, so both
// ends must change together.
QVariantMap row_map(const WorkspaceMaterialRow& row) {
  return {{"material", row.material}, {"size_label", row.size_label}, {"waste", row.waste}, {"display", row.display}};
}

// Every row of the list as a material row (blank rows kept), for a list that mixes shapes.
WorkspaceMaterialRows rows_of(const Json& rows, bool keep_blank) {
  return _sanitize_workspace_material_database_rows(rows, keep_blank);
}

}  // namespace

// Creates every finish widget before laying any out, and must run before the other finish methods,
// since most of them use the pointers unchecked. The starting values given here are set again by
// _apply_finish_defaults, so a changed default has to be changed in both places.
void MasonryWallForm::_build_finish_section() {
  mwFinishGroup = create_group_box("Base Finish on Masonry");
  mwFinishGroup->setObjectName("mwFinishGroup");
  mwFinishGroup->setProperty(SECTION_SPAN_PROPERTY, 2);

  mwFinishScope = entries_combo({{"All Segments in This Mark", "all_segments"},
                                 {"Selected Segment in Sketch", "selected_segment"},
                                 {"Selected Segments in Sketch", "selected_segments"}});
  _configure_medium_combo(mwFinishScope, 220);

  mwPlasterEnabled = new QCheckBox("Plaster");
  mwPlasterApplySide = entries_combo(kSides);
  mwPlasterMode = entries_combo({{"Adukan semen-pasir", "conventional_plaster"}, {"Mortar instant", "instant_plaster"}});
  _configure_compact_combo_with_wide_popup(mwPlasterMode, 116, 36);
  mwPlasterThicknessMm = finish_box(1, 50, " mm", 15.0);
  mwPlasterMixRatio = entries_combo({{"1 : 3", "1:3"}, {"1 : 4", "1:4"}, {"1 : 5", "1:5"}});
  mwPlasterInstantProduct = new QComboBox;
  // The library key becomes the entry's data, and the defaults select the product stored under
  // "custom".
  for (const auto& [key, product] : architecture::plaster_instant_product_library()) {
    mwPlasterInstantProduct->addItem(to_qstring(product.label), to_qstring(key));
  }
  _configure_compact_combo_with_wide_popup(mwPlasterInstantProduct, 116, 52);
  mwPlasterCoveragePerBag = finish_box(2, 100, " m2/sak", 2.0);
  mwPlasterBasisLabel = new QLabel;
  mwPlasterBasisLabel->setWordWrap(true);

  mwAcianEnabled = new QCheckBox("Acian");
  mwAcianApplySide = entries_combo(kSides);
  mwAcianHeightMode = entries_combo(kHeightModes);
  // The box holds whole millimetres despite the M in its name, up to 20000 mm, which is 20 m.
  // Values in metres must be converted before they are set here.
  mwAcianCustomHeightM = finish_box(0, 20000, " mm", 3000.0);
  mwAcianCoveragePerBag = finish_box(2, 100, " m2/sak", 20.0);

  mwCeramicEnabled = new QCheckBox("Wall Finish");
  mwCeramicApplySide = entries_combo(kSides);
  mwCeramicHeightMode = entries_combo(kHeightModes);
  mwCeramicCustomHeightM = finish_box(0, 20000, " mm", 1800.0);
  mwWallFinishTemplate = new QComboBox;
  // The placeholder carries empty data, which _apply_selected_wall_finish_template takes as no
  // template chosen.
  mwWallFinishTemplate->addItem(TEMPLATE_PLACEHOLDER, QString());
  _configure_wide_combo(mwWallFinishTemplate, 300);
  mwCeramicWaste = finish_box(1, 50, " %", 5.0);
  mwCeramicMaterial = new QComboBox;
  mwCeramicMaterial->setEditable(true);
  // Pressing Enter on typed text must not add an entry, because entries are expected to come from
  // the catalogue and carry their row under kMaterialRowRole.
  mwCeramicMaterial->setInsertPolicy(QComboBox::NoInsert);
  _configure_wide_combo(mwCeramicMaterial, 260);
  mwCeramicSizeLabel = new QLineEdit;
  mwCeramicCoveragePerBag = finish_box(2, 100, " m2/sak", 4.0);
  mwFinishStateLabel = new QLabel;
  mwFinishStateLabel->setWordWrap(true);

  auto* layout = new QVBoxLayout(mwFinishGroup);
  auto* scope_row = new QHBoxLayout;
  scope_row->addWidget(_field_label("Finish Scope:"));
  scope_row->addWidget(mwFinishScope);
  scope_row->addStretch(1);
  layout->addLayout(scope_row);
  auto* layers = new QHBoxLayout;
  layers->addWidget(layer_group("Plaster Layer", mwPlasterEnabled,
                                {{"Plaster Side:", mwPlasterApplySide},
                                 {"Material Basis:", mwPlasterMode},
                                 {"Thickness:", mwPlasterThicknessMm},
                                 {"Mix:", mwPlasterMixRatio},
                                 {"Instant Product:", mwPlasterInstantProduct},
                                 {"Coverage:", mwPlasterCoveragePerBag}}));
  layers->addWidget(layer_group("Acian Layer", mwAcianEnabled,
                                {{"Acian Side:", mwAcianApplySide},
                                 {"Height Mode:", mwAcianHeightMode},
                                 {"Custom H:", mwAcianCustomHeightM},
                                 {"Coverage:", mwAcianCoveragePerBag}}));
  layers->addWidget(layer_group("Wall Finish Material", mwCeramicEnabled,
                                {{"Wall Finish Side:", mwCeramicApplySide},
                                 {"Height Mode:", mwCeramicHeightMode},
                                 {"Custom H:", mwCeramicCustomHeightM},
                                 {"Template:", mwWallFinishTemplate},
                                 {"Waste:", mwCeramicWaste},
                                 {"Material:", mwCeramicMaterial},
                                 {"Size / Spec:", mwCeramicSizeLabel},
                                 {"Adhesive Cov.:", mwCeramicCoveragePerBag}}));
  layout->addLayout(layers);
  layout->addWidget(mwPlasterBasisLabel);
  layout->addWidget(mwFinishStateLabel);
}

// Puts the panel back to plaster on both sides at 15 mm and 1:4, with acian and wall finish off.
// Entries are picked by key, so reordering a combo doesn't alter the defaults; a key that is
// absent would give index -1 and leave that combo without a choice.
void MasonryWallForm::_apply_finish_defaults() {
  // Both blockers last to the end of the method, so resetting these two combos can't trigger a
  // template or material being applied over the defaults. The other widgets still emit their
  // signals.
  const QSignalBlocker template_blocker(mwWallFinishTemplate);
  const QSignalBlocker material_blocker(mwCeramicMaterial);
  mwFinishScope->setCurrentIndex(mwFinishScope->findData("all_segments"));
  mwPlasterEnabled->setChecked(true);
  mwPlasterApplySide->setCurrentIndex(mwPlasterApplySide->findData("both"));
  mwPlasterMode->setCurrentIndex(mwPlasterMode->findData("conventional_plaster"));
  mwPlasterThicknessMm->setValue(15.0);
  mwPlasterMixRatio->setCurrentIndex(mwPlasterMixRatio->findData("1:4"));
  mwPlasterInstantProduct->setCurrentIndex(mwPlasterInstantProduct->findData("custom"));
  mwAcianEnabled->setChecked(false);
  mwAcianApplySide->setCurrentIndex(mwAcianApplySide->findData("both"));
  mwAcianHeightMode->setCurrentIndex(mwAcianHeightMode->findData("full_wall"));
  // Starts from the wall's own height, so mwHeight must already hold the wanted value when this
  // runs. The box clamps anything above its 20000 maximum.
  mwAcianCustomHeightM->setValue(mwHeight->value());
  mwAcianCoveragePerBag->setValue(20.0);
  mwCeramicEnabled->setChecked(false);
  mwCeramicApplySide->setCurrentIndex(mwCeramicApplySide->findData("side_a"));
  mwCeramicHeightMode->setCurrentIndex(mwCeramicHeightMode->findData("custom_height"));
  mwCeramicCustomHeightM->setValue(1800.0);
  mwWallFinishTemplate->setCurrentIndex(0);
  mwCeramicWaste->setValue(5.0);
  // The index is cleared first because moving to -1 also empties the edit text. With no current
  // entry, _wall_finish_material_text falls through to the typed text and returns "Wall Finish".
  mwCeramicMaterial->setCurrentIndex(-1);
  mwCeramicMaterial->setEditText("Wall Finish");
  mwCeramicSizeLabel->setText("300x600");
  mwCeramicCoveragePerBag->setValue(4.0);
}

// ---- the hidden panel's lines ------------------------------------------------------------------

void MasonryWallForm::_refresh_masonry_finish_ui() {
  // Enabling is worked out afresh from the toggles and mode combos on each call, so the method can
  // run after any change and in any order. Disabled inputs keep their values and return unchanged
  // when the layer is switched on again.
  const bool plaster = mwPlasterEnabled->isChecked();
  const bool instant = mwPlasterMode->currentData().toString() == "instant_plaster";
  for (QWidget* widget : std::initializer_list<QWidget*>{mwPlasterApplySide, mwPlasterMode, mwPlasterThicknessMm}) {
    widget->setEnabled(plaster);
  }
  // The mix ratio belongs to site-mixed plaster, the product and its coverage to instant plaster.
  // With plaster on and "instant_plaster" chosen, the mix is disabled and the other two are
  // enabled; with plaster off, all three are disabled.
  mwPlasterMixRatio->setEnabled(plaster && !instant);
  mwPlasterInstantProduct->setEnabled(plaster && instant);
  mwPlasterCoveragePerBag->setEnabled(plaster && instant);
  const bool acian = mwAcianEnabled->isChecked();
  for (QWidget* widget : std::initializer_list<QWidget*>{mwAcianApplySide, mwAcianHeightMode, mwAcianCoveragePerBag}) {
    widget->setEnabled(acian);
  }
  // A custom height needs both the layer switched on and the "custom_height" mode; under
  // "full_wall" the box stays disabled but keeps its number.
  mwAcianCustomHeightM->setEnabled(acian && mwAcianHeightMode->currentData().toString() == "custom_height");
  const bool ceramic = mwCeramicEnabled->isChecked();
  for (QWidget* widget : std::initializer_list<QWidget*>{mwCeramicApplySide, mwCeramicHeightMode, mwWallFinishTemplate,
                                                         mwCeramicWaste, mwCeramicMaterial, mwCeramicSizeLabel,
                                                         mwCeramicCoveragePerBag}) {
    widget->setEnabled(ceramic);
  }
  mwCeramicCustomHeightM->setEnabled(ceramic && mwCeramicHeightMode->currentData().toString() == "custom_height");
  _update_masonry_plaster_basis_label();
  _update_masonry_finish_state_labels();
}

void MasonryWallForm::_update_masonry_plaster_basis_label() {
  if (!mwPlasterBasisLabel) return;
  if (!mwPlasterEnabled->isChecked()) {
    mwPlasterBasisLabel->setText("Plaster: off");
  } else if (mwPlasterMode->currentData().toString() == "instant_plaster") {
    mwPlasterBasisLabel->setText(QString("Plaster: %1 | %2 m2/sak")
                                     .arg(mwPlasterInstantProduct->currentText().trimmed())
                                     .arg(mwPlasterCoveragePerBag->value(), 0, 'f', 2));
  } else {
    // Uses the stored key rather than the caption, so the defaults read "Plaster: semen-pasir 1:4
    // | 15.0 mm" and not "1 : 4".
    mwPlasterBasisLabel->setText(QString("Plaster: semen-pasir %1 | %2 mm")
                                     .arg(mwPlasterMixRatio->currentData().toString())
                                     .arg(mwPlasterThicknessMm->value(), 0, 'f', 1));
  }
}

// The target count is resolved at the moment of the call, so a change of scope, selection or
// sketch shows up only after this runs again.
void MasonryWallForm::_update_masonry_finish_state_labels() {
  if (!mwFinishStateLabel) return;
  const auto state = [](bool on) { return on ? QString("on") : QString("off"); };
  mwFinishStateLabel->setText(QString("Acian: %1 | Wall Finish: %2 | Target: %3 seg")
                                  .arg(state(mwAcianEnabled->isChecked()), state(mwCeramicEnabled->isChecked()))
                                  .arg(_resolved_finish_target_indexes().size()));
}

// ---- finish targets ----------------------------------------------------------------------------

std::vector<int> MasonryWallForm::_active_masonry_segment_indexes() const {
  return _masonry_active_segment_indexes(_sketch_segments, _current_sketch_mark());
}

std::vector<int> MasonryWallForm::_selected_sketch_segment_indices_sorted() const {
  // Only an array has segments to count; any other JSON value is treated as a sketch with none, so
  // its size is never mistaken for a segment count.
  const int count = _sketch_segments.is_array() ? static_cast<int>(_sketch_segments.size()) : 0;
  return _masonry_selected_segment_indexes(_selected_sketch_segment_indices, _selected_sketch_segment_index, count);
}

// Nothing is cached: the scope key, the segments found for the current sketch mark and the present
// selection are gathered anew each time, so the result follows the sketch without any
// invalidation.
std::vector<int> MasonryWallForm::_resolved_finish_target_indexes() const {
  return _masonry_finish_target_indexes(mwFinishScope->currentData().toString(), _active_masonry_segment_indexes(),
                                        _selected_sketch_segment_indices_sorted(), _selected_sketch_segment_index);
}

// ---- the item's material rows ------------------------------------------------------------------

void MasonryWallForm::set_workspace_material_database_rows(const Json& rows) {
  // Blank rows are kept because this list backs the editable table, where a row may be added first
  // and filled in later.
  _workspace_material_db_rows = rows_of(rows, true);
  _refresh_wall_finish_material_catalog();
}

void MasonryWallForm::_merge_workspace_material_database_rows(const WorkspaceMaterialRows& rows) {
  // The full qualification is needed because the member of the same name hides the free function
  // inside this class. The rows already held go first in the list, the incoming ones after them.
  _workspace_material_db_rows = ::kalvoro::ui::_merge_workspace_material_database_rows({_workspace_material_db_rows, rows});
  _refresh_wall_finish_material_catalog();
}

// An empty or non-array argument means the sketch's own assignments are used instead. Only objects
// whose wall finish flag is on give a row; a missing flag counts as off. Assignments that the row
// builder turns down are skipped without an error.
WorkspaceMaterialRows MasonryWallForm::_workspace_material_database_rows_from_assignments(const Json& assignments) const {
  const Json& source = assignments.is_array() && !assignments.empty() ? assignments : _sketch_finish_assignments;
  WorkspaceMaterialRows rows;
  if (!source.is_array()) return rows;
  for (const Json& assignment : source) {
    if (!assignment.is_object()) continue;
    const Json* enabled = find_key(assignment, fk::wall_finish_enabled.key.data());
    if (enabled == nullptr || !to_bool(*enabled, false)) continue;
    const Json source_row{{"material", assignment.value(fk::wall_finish_material.key.data(), Json(""))},
                          {"size_label", assignment.value(fk::wall_finish_size_label.key.data(), Json(""))},
                          {"waste", assignment.value(fk::wall_finish_waste.key.data(), Json(nullptr))}};
    if (auto row = _workspace_material_database_row(source_row)) rows.push_back(*row);
  }
  return rows;
}

// Turns the current panel inputs into a row for the material table. It returns nothing only if the
// layer is off, the size is empty, the material is empty or the stock "wall finish" text, and
// waste is 0. Straight after the defaults, size 300x600 and waste 5 are set, so a row is still
// attempted although the layer is off.
std::optional<WorkspaceMaterialRow> MasonryWallForm::_workspace_material_database_seed_row() const {
  const QString material = _wall_finish_material_text();
  const QString size = mwCeramicSizeLabel->text().trimmed();
  const double waste = mwCeramicWaste->value();
  if (!mwCeramicEnabled->isChecked() && size.isEmpty() &&
      (material.isEmpty() || material.compare("wall finish", Qt::CaseInsensitive) == 0) && waste == 0.0) {
    return std::nullopt;
  }
  return _workspace_material_database_row(
      Json{{"material", to_utf8(material)}, {"size_label", to_utf8(size)}, {"waste", waste}});
}

// Combines three sources in a fixed order: the base rows handed to the form, the item's own table,
// then the materials used by the sketch's assignments. Base rows drop their blanks here, since
// they aren't edited in the table.
WorkspaceMaterialRows MasonryWallForm::_effective_wall_finish_material_rows() const {
  return ::kalvoro::ui::_merge_workspace_material_database_rows(
      {rows_of(_base_wall_finish_material_rows, false), _workspace_material_db_rows,
       _workspace_material_database_rows_from_assignments()});
}

void MasonryWallForm::set_wall_finish_material_rows(const Json& rows) {
  // Anything but an array is stored as an empty list, so passing such a value clears the base
  // rows.
  _base_wall_finish_material_rows = rows.is_array() ? rows : Json::array();
  _refresh_wall_finish_material_catalog();
}

// Rebuilds the combo from the merged rows while keeping the user's material, then redraws the
// table. Every change to the base or item rows ends here, so both views stay in step with the
// data.
void MasonryWallForm::_refresh_wall_finish_material_catalog() {
  _wall_finish_material_rows = _effective_wall_finish_material_rows();
  // Must be read before the clear below, which drops the current entry and the typed text with it.
  const QString remembered = _wall_finish_material_text();
  {
    // Clearing and refilling move the current index several times; the blocker keeps those passing
    // states from being applied to the size and waste boxes. It ends with this scope, so restoring
    // the remembered material afterwards does signal.
    const QSignalBlocker blocker(mwCeramicMaterial);
    mwCeramicMaterial->clear();
    mwCeramicMaterial->addItem(MATERIAL_PLACEHOLDER, QString());
    for (const WorkspaceMaterialRow& row : _wall_finish_material_rows) {
      // A row without a material stays in the editable table but has nothing to offer as a choice.
      if (row.material.isEmpty()) continue;
      mwCeramicMaterial->addItem(row.display.isEmpty() ? row.material : row.display, row.material);
      const int index = mwCeramicMaterial->count() - 1;
      mwCeramicMaterial->setItemData(index, row_map(row), kMaterialRowRole);
      mwCeramicMaterial->setItemData(index, static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
    }
    // Nothing current until the remembered text is set back.
    mwCeramicMaterial->setCurrentIndex(-1);
  }
  _set_wall_finish_material_text(remembered);
  _refresh_material_usage_table();
}

// The catalogue row of the current entry outranks the visible text, because an entry may show a
// longer display text than its material. An entry shown as "Granite 600x600" whose row holds
// "Granite" gives "Granite". The placeholder has no row, so it falls through to the text.
QString MasonryWallForm::_wall_finish_material_text() const {
  const int index = mwCeramicMaterial->currentIndex();
  if (index >= 0) {
    const QString material = mwCeramicMaterial->itemData(index, kMaterialRowRole).toMap().value("material").toString();
    if (!material.trimmed().isEmpty()) return material.trimmed();
  }
  return mwCeramicMaterial->currentText().trimmed();
}

// Looks for an entry whose material or display text equals the wanted one exactly, case included,
// and takes the first if several match. Entry captions are tried next. Empty text skips the search
// and ends with no entry and an empty edit field.
void MasonryWallForm::_set_wall_finish_material_text(const QString& text) {
  const QString wanted = text.trimmed();
  int found = -1;
  if (!wanted.isEmpty()) {
    for (int i = 0; i < mwCeramicMaterial->count() && found < 0; ++i) {
      const QVariantMap row = mwCeramicMaterial->itemData(i, kMaterialRowRole).toMap();
      if (!row.isEmpty() && (row.value("material").toString() == wanted || row.value("display").toString() == wanted)) {
        found = i;
      }
    }
    if (found < 0) found = mwCeramicMaterial->findText(wanted, Qt::MatchExactly | Qt::MatchCaseSensitive);
  }
  if (found >= 0) {
    // Setting the index it already has emits no change signal, so the row is applied directly in
    // that case; otherwise the index change is what announces the new material.
    if (mwCeramicMaterial->currentIndex() == found) {
      _apply_selected_wall_finish_material();
    } else {
      mwCeramicMaterial->setCurrentIndex(found);
    }
    return;
  }
  // No entry holds the text: leave no entry current, so the text reads back as set.
  {
    const QSignalBlocker blocker(mwCeramicMaterial);
    mwCeramicMaterial->setCurrentIndex(-1);
  }
  // Comes after the index change because moving to -1 empties the edit field. It is outside the
  // blocker, so listeners still hear of the new text.
  mwCeramicMaterial->setEditText(wanted);
}

// Copies the current entry's row into the panel. An empty size leaves the size field as it was,
// but waste is always written: a row with no size and waste 0 keeps "300x600" and sets waste to 0.
void MasonryWallForm::_apply_selected_wall_finish_material() {
  const int index = mwCeramicMaterial->currentIndex();
  if (index < 0) return;
  const QVariantMap row = mwCeramicMaterial->itemData(index, kMaterialRowRole).toMap();
  if (row.isEmpty()) return;
  {
    // Swaps the longer display text for the plain material without signalling a further edit. The
    // current index stays, so the row can still be read.
    const QSignalBlocker blocker(mwCeramicMaterial);
    mwCeramicMaterial->setEditText(row.value("material").toString());
  }
  const QString size = row.value("size_label").toString();
  if (!size.isEmpty()) mwCeramicSizeLabel->setText(size);
  mwCeramicWaste->setValue(row.value("waste").toDouble());
}

// ---- templates ---------------------------------------------------------------------------------

void MasonryWallForm::set_wall_finish_template_rows(const Json& rows) {
  _wall_finish_template_rows = rows.is_array() ? rows : Json::array();
  // Taken before the rebuild, which resets the choice. The mark is remembered rather than the
  // position, because the new rows may come in another order.
  const QString remembered = mwWallFinishTemplate->currentData().toString().trimmed();
  {
    const QSignalBlocker blocker(mwWallFinishTemplate);
    mwWallFinishTemplate->clear();
    mwWallFinishTemplate->addItem(TEMPLATE_PLACEHOLDER, QString());
    for (const Json& row : _wall_finish_template_rows) {
      const QString mark = text_of(row, "template_mark");
      // The mark is the key by which a chosen entry finds its row again, so a row without one
      // can't be offered.
      if (mark.isEmpty()) continue;
      const QString display = text_of(row, "display");
      mwWallFinishTemplate->addItem(display.isEmpty() ? mark : display, mark);
    }
    mwWallFinishTemplate->setCurrentIndex(0);
  }
  // Choosing the remembered template again runs its rule once more.
  if (!remembered.isEmpty()) _set_combo_to_data(mwWallFinishTemplate, remembered);
  _refresh_material_usage_table();
}

// Looks up the chosen mark and copies its row into the wall finish inputs. Fields the row lacks
// leave their inputs alone, so a template may be partial. If two rows share a mark, the first one
// supplies the values.
void MasonryWallForm::_apply_selected_wall_finish_template() {
  const QString mark = mwWallFinishTemplate->currentData().toString().trimmed();
  if (mark.isEmpty()) return;
  const Json* found = nullptr;
  for (const Json& row : _wall_finish_template_rows) {
    if (text_of(row, "template_mark") == mark) {
      found = &row;
      break;
    }
  }
  if (found == nullptr) return;
  const Json& row = *found;
  const Json* enabled = find_key(row, "enabled");
  // Choosing a template switches the layer on unless the row says otherwise; a missing or null
  // flag counts as on.
  mwCeramicEnabled->setChecked(enabled == nullptr || enabled->is_null() ? true : to_bool(*enabled, true));
  if (find_key(row, "apply_side") != nullptr) _set_combo_to_data(mwCeramicApplySide, text_of(row, "apply_side"));
  if (find_key(row, "height_mode") != nullptr) _set_combo_to_data(mwCeramicHeightMode, text_of(row, "height_mode"));
  if (has_value(row, "custom_height_m")) {
    // The row stores metres and the box holds millimetres, so 1.8 becomes 1800.
    mwCeramicCustomHeightM->setValue(static_cast<double>(segment::_mm_value_from_m(row["custom_height_m"], 0)));
  }
  // The material goes first because selecting it can bring in the catalogue row's own size and
  // waste. The template's values then win: a catalogue row of 300x600 with 5 and a template of
  // 600x600 with 10 ends as 600x600 with 10.
  if (const QString material = text_of(row, "material"); !material.isEmpty()) _set_wall_finish_material_text(material);
  if (const QString size = text_of(row, "size_label"); !size.isEmpty()) mwCeramicSizeLabel->setText(size);
  // The box's present value is passed as the fallback for a figure that can't be read.
  if (has_value(row, "waste")) mwCeramicWaste->setValue(segment::_safe_float(row["waste"], mwCeramicWaste->value()));
  if (has_value(row, "coverage_per_bag")) {
    mwCeramicCoveragePerBag->setValue(segment::_safe_float(row["coverage_per_bag"], mwCeramicCoveragePerBag->value()));
  }
}

// ---- the material table ------------------------------------------------------------------------

void MasonryWallForm::_refresh_material_usage_table() { _refresh_material_database_table(); }

// Table row i always shows element i of the item's rows, and the add and remove methods rely on
// that match. Cells are reused where they exist, and the given row, or else the one current before
// the redraw, is selected at the end.
void MasonryWallForm::_refresh_material_database_table(std::optional<int> select_row) {
  QTableWidget* table = mwMaterialUsageTable;
  if (!table) return;
  // Read before setRowCount, which may remove the current row and move the selection.
  const int selected = select_row.value_or(table->currentRow());
  // setText and setItem make the table report changes. Without this flag the handler would read
  // back a half-filled table and replace the very list the loop below is walking.
  _loading_workspace_material_db_table = true;
  table->setRowCount(static_cast<int>(_workspace_material_db_rows.size()));
  int row_index = 0;
  for (const WorkspaceMaterialRow& row : _workspace_material_db_rows) {
    // Zero waste is shown as an empty cell, while 7.5 is shown as "7.5".
    const QString waste = row.waste > 0.0 ? QString::number(row.waste, 'f', 1) : QString();
    const QString cells[3] = {row.material, row.size_label, waste};
    for (int column = 0; column < 3; ++column) {
      QTableWidgetItem* item = table->item(row_index, column);
      if (item == nullptr) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
        // The table takes ownership of the item, so later redraws find it again and only change
        // its text.
        table->setItem(row_index, column, item);
      }
      item->setText(cells[column]);
    }
    ++row_index;
  }
  _loading_workspace_material_db_table = false;
  if (selected >= 0 && selected < table->rowCount()) {
    table->selectRow(selected);
    // Sets the current cell as well as the selection, because removal goes by currentRow.
    table->setCurrentCell(selected, 0);
  }
}

// Reads the whole table back, not just the edited cell, then rebuilds the catalogue and redraws
// the table from the cleaned rows. The redraw sets the loading flag, so it returns at once from
// here instead of looping.
void MasonryWallForm::_handle_workspace_material_database_item_changed() {
  if (_loading_workspace_material_db_table) return;
  QTableWidget* table = mwMaterialUsageTable;
  Json rows = Json::array();
  for (int row = 0; row < table->rowCount(); ++row) {
    const auto cell = [&](int column) {
      const QTableWidgetItem* item = table->item(row, column);
      return item ? item->text().trimmed() : QString();
    };
    rows.push_back(Json{{"material", to_utf8(cell(0))}, {"size_label", to_utf8(cell(1))}, {"waste", to_utf8(cell(2))}});
  }
  // Blank rows are kept; dropping them would shift the later rows and make a newly added empty row
  // vanish on the next edit.
  _workspace_material_db_rows = rows_of(rows, true);
  _refresh_wall_finish_material_catalog();
}

// Adds a row seeded from the panel, or a blank one if the panel gives nothing. Blank rows skip the
// duplicate check, so several can be added in turn.
void MasonryWallForm::_add_workspace_material_database_row() {
  const WorkspaceMaterialRow candidate = _workspace_material_database_seed_row().value_or(WorkspaceMaterialRow{});
  if (!candidate.material.isEmpty() || !candidate.size_label.isEmpty()) {
    const QString material = candidate.material.trimmed().toLower();
    const QString size = candidate.size_label.trimmed().toLower();
    for (std::size_t i = 0; i < _workspace_material_db_rows.size(); ++i) {
      const WorkspaceMaterialRow& row = _workspace_material_db_rows[i];
      // Material and size together identify a row, ignoring case and outer spaces; waste is left
      // out. "Granite" with "600x600" matches "granite" with "600X600", and the existing row is
      // selected instead of adding another.
      if (row.material.trimmed().toLower() == material && row.size_label.trimmed().toLower() == size) {
        _refresh_material_database_table(static_cast<int>(i));
        return;
      }
    }
  }
  _workspace_material_db_rows.push_back(candidate);
  _refresh_wall_finish_material_catalog();
  // The catalogue refresh has already redrawn the table with the old selection; this second pass
  // moves it to the new last row, index 3 when there were three rows before.
  _refresh_material_database_table(static_cast<int>(_workspace_material_db_rows.size()) - 1);
}

// Removes just the current row, even when more are selected. Having no current row gives -1 and
// does nothing.
void MasonryWallForm::_remove_selected_workspace_material_database_rows() {
  const int current = mwMaterialUsageTable->currentRow();
  if (current < 0 || current >= static_cast<int>(_workspace_material_db_rows.size())) return;
  _workspace_material_db_rows.erase(_workspace_material_db_rows.begin() + current);
  _refresh_wall_finish_material_catalog();
  const int count = static_cast<int>(_workspace_material_db_rows.size());
  if (count == 0) {
    mwMaterialUsageTable->clearSelection();
    // Resets currentRow to -1, so another removal on the empty table stops at the range check.
    mwMaterialUsageTable->setCurrentCell(-1, -1);
    return;
  }
  // Keeps the selection in place, or moves it up after the last row goes: removing index 2 of
  // three rows leaves two and selects index 1, while removing index 0 selects the new index 0.
  _refresh_material_database_table(std::min(current, count - 1));
}

}  // namespace kalvoro::ui
