// The masonry wall form's holders: a fresh form, the wall-type and coverage rules, the
// instant-plaster rule, the wall-finish templates and catalogue, the material table, and
// the form inside the architecture window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

#include "ui/architecture/architecture_main_window.h"
#include "ui/architecture/architecture_ui_helpers.h"
#include "ui/architecture/masonry_wall_form.h"
#include "ui/kit/qt_printers.h"
#include "ui/shell/main_window_test_support.h"

namespace kalvoro::ui {
using namespace architecture_ui;
namespace {

// Exercises the masonry wall form through its widgets and checks how a change in one field carries
// over to others. A wall type or adhesive product sets the coverage, a plaster product sets its
// own, and a template or catalogue entry fills the finish fields. The material table feeds the
// catalogue, and get_data turns the fields into the payload. Several tests supply rows, choose an
// entry and supply rows again to see what survives. The last one passes the same kind of data
// through the receiver interface of a form inside the architecture window.
std::unique_ptr<MasonryWallForm> make_form() {
  return std::unique_ptr<MasonryWallForm>(BaseForm::create<MasonryWallForm>());
}

// A library record for the masonry wall scope. The coverage is free text, such as "1,25 m2" or
// "-", from which the form has to extract the number.
MaterialLibraryRecord product(long long id, const std::string& brand, const std::string& name,
                              const std::string& coverage) {
  MaterialLibraryRecord row;
  row.id = id;
  row.usage_scope = "masonry_wall";
  row.brand = brand;
  row.product_name = name;
  row.coverage = coverage;
  return row;
}

// A cell without an item reads as an empty string, so it shows up as a difference in the
// comparison and is not dereferenced.
QStringList table_row(const QTableWidget* table, int row) {
  QStringList cells;
  for (int column = 0; column < table->columnCount(); ++column) {
    cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
  }
  return cells;
}

// The custom height is in metres here, while the form's box holds millimetres. The second row has
// a blank mark and is expected to be skipped.
const Json kTemplates = Json::parse(R"([
  {"template_mark": "WF-01", "display": "WF-01 | Granit", "enabled": true, "apply_side": "both",
   "height_mode": "custom_height", "custom_height_m": 1.2, "material": "Granit", "size_label": "600x600",
   "waste": 7, "coverage_per_bag": 3.5},
  {"template_mark": " ", "display": "no mark"}
])");

// Pins the state a user meets before touching anything. Length boxes hold millimetres, so the wall
// height reads 3000 and the ceramic height 1800.
TEST(MasonryWallForm, FreshFormHoldsTheDefaults) {
  auto form = make_form();
  EXPECT_EQ(form->mwTypeName->currentData().toString(), "AAC 100");
  EXPECT_EQ(form->mwTypeName->count(), 4);
  EXPECT_EQ(form->mwCoreMaterial->text(), "AAC Block");
  EXPECT_DOUBLE_EQ(form->mwModuleWidth->value(), 600.0);
  EXPECT_DOUBLE_EQ(form->mwModuleHeight->value(), 200.0);
  EXPECT_DOUBLE_EQ(form->mwThickness->value(), 100.0);
  EXPECT_DOUBLE_EQ(form->mwHeight->value(), 3000.0);
  EXPECT_DOUBLE_EQ(form->mwWaste->value(), 5.0);
  // Comparing text() and not value() covers the decimals and the unit suffix too.
  EXPECT_EQ(form->mwCoveragePerBag->text(), "10.00 m2/sak");
  EXPECT_EQ(form->mwMark->text(), "MW-01");
  EXPECT_EQ(form->mwFloor->text(), "Lantai 1");
  EXPECT_EQ(form->mwAdhesiveProduct->currentText(), MasonryWallForm::PRODUCT_PLACEHOLDER);
  EXPECT_TRUE(form->mwPlasterEnabled->isChecked());
  EXPECT_EQ(form->mwPlasterApplySide->currentData().toString(), "both");
  EXPECT_DOUBLE_EQ(form->mwPlasterThicknessMm->value(), 15.0);
  EXPECT_EQ(form->mwPlasterMixRatio->currentData().toString(), "1:4");
  EXPECT_EQ(form->mwPlasterInstantProduct->currentText(), "Custom / Manual");
  EXPECT_DOUBLE_EQ(form->mwPlasterCoveragePerBag->value(), 2.0);
  EXPECT_FALSE(form->mwAcianEnabled->isChecked());
  EXPECT_DOUBLE_EQ(form->mwAcianCustomHeightM->value(), 3000.0);
  EXPECT_EQ(form->mwAcianCoveragePerBag->text(), "20.00 m2/sak");
  EXPECT_FALSE(form->mwCeramicEnabled->isChecked());
  EXPECT_EQ(form->mwCeramicApplySide->currentData().toString(), "side_a");
  EXPECT_EQ(form->mwCeramicHeightMode->currentData().toString(), "custom_height");
  EXPECT_DOUBLE_EQ(form->mwCeramicCustomHeightM->value(), 1800.0);
  EXPECT_EQ(form->_wall_finish_material_text(), "Wall Finish");
  EXPECT_EQ(form->mwCeramicSizeLabel->text(), "300x600");
  EXPECT_EQ(form->mwCeramicWaste->text(), "5.0 %");
  EXPECT_EQ(form->mwCeramicCoveragePerBag->text(), "4.00 m2/sak");
  EXPECT_EQ(form->mwWallFinishTemplate->count(), 1);
  EXPECT_EQ(form->mwMaterialUsageTable->rowCount(), 0);
  EXPECT_EQ(form->mwWorkspaceSummaryLabel->text(), "Sketch kosong.");
  EXPECT_EQ(form->btn_add->text(), "INPUT MASONRY_WALL KE PROYEK");

  // isVisible stays false until the form is shown, and sizes settle once the pending layout events
  // are processed.
  form->resize(980, 640);
  form->show();
  QApplication::processEvents();
  // Only "Workspace & Materials" and the add button show; the holders are the form's own.
  EXPECT_TRUE(form->mwWorkspaceGroup->isVisible());
  for (QWidget* hidden : std::initializer_list<QWidget*>{form->mwInfoGroup, form->mwSystemGroup, form->mwSketchGroup,
                                                         form->mwFinishGroup, form->mwThickness, form->mwHeight,
                                                         form->mwGeometrySource}) {
    EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
  }
  EXPECT_TRUE(form->btn_add->isVisible());
  // The hidden groups and fields are children of the form, so they live as long as it does and
  // their values can still be read.
  EXPECT_EQ(form->mwInfoGroup->parentWidget(), form.get());
  EXPECT_EQ(form->mwLength->parentWidget(), form.get());
  EXPECT_EQ(form->field("mwCeramicMaterial"), form->mwCeramicMaterial);

  // Texts whole with a sketch summary and material rows in place.
  form->_apply_sketch_payload(Json::parse(R"({"segments": [{"length_m": 4.0, "height_m": 2.8}, {"length_m": 2.5}],
      "openings": [{"segment_index": 0, "width_m": 0.9, "height_m": 2.1}]})"));
  form->set_workspace_material_database_rows(Json::parse(R"([{"material": "Granit Lantai Premium", "size_label": "600x1200", "waste": 7}])"));
  // Lets the layout take in the new texts before widths and heights are measured.
  QApplication::processEvents();
  for (QPushButton* button : {form->mwWorkspaceOpenBtn, form->mwWorkspaceClearBtn, form->mwMaterialDbAddBtn,
                              form->mwMaterialDbRemoveBtn, form->btn_add}) {
    EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
  }
  // The label's text wraps, so the height it needs depends on the width it was given.
  EXPECT_GE(form->mwWorkspaceSummaryLabel->height(),
            form->mwWorkspaceSummaryLabel->heightForWidth(form->mwWorkspaceSummaryLabel->width()));
  // Writes a picture for viewing when the variable is set; an ordinary run writes no file.
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    form->grab().save(folder + "/masonry_wall_form.png");
  }
}

TEST(MasonryWallForm, WallTypesAndCoverage) {
  auto form = make_form();
  // Choosing a type fills module size, thickness, mortar coefficient and layer factor at once.
  // Clay brick brings a coverage of 0, unlike AAC 100 with its 10.
  form->mwTypeName->setCurrentIndex(form->mwTypeName->findData("Clay Brick 120"));
  EXPECT_DOUBLE_EQ(form->mwModuleWidth->value(), 200.0);
  EXPECT_DOUBLE_EQ(form->mwModuleHeight->value(), 50.0);
  EXPECT_DOUBLE_EQ(form->mwThickness->value(), 120.0);
  EXPECT_DOUBLE_EQ(form->_legacy_mortar_coeff, 18.0);
  EXPECT_DOUBLE_EQ(form->_current_layer_factor, 1.0);
  EXPECT_DOUBLE_EQ(form->mwCoveragePerBag->value(), 0.0);
  // The payload holds the boxes' millimetres as metres, small ones too.
  const Json clay = form->get_data();
  EXPECT_DOUBLE_EQ(clay["mwModuleHeight"].get<double>(), 0.05);
  EXPECT_DOUBLE_EQ(clay["mwThickness"].get<double>(), 0.12);
  EXPECT_DOUBLE_EQ(clay["mwModuleWidth"].get<double>(), 0.2);
  EXPECT_DOUBLE_EQ(clay["mwPlasterThicknessMm"].get<double>(), 15.0);  // the plaster stays in millimetres
  form->mwTypeName->setCurrentIndex(form->mwTypeName->findData("Clay Brick 120 Double Layer"));
  // Two layers of 120 mm brick give 2 x 120 = 240 mm.
  EXPECT_DOUBLE_EQ(form->mwThickness->value(), 240.0);
  EXPECT_DOUBLE_EQ(form->_current_layer_factor, 2.0);

  // A stored older name selects its type.
  form->_apply_sketch_payload(Json{{"mwTypeName", "Concrete Block 150 + Plaster 2 Side"}});
  // The plaster suffix of the stored name does not keep the type from being found.
  EXPECT_EQ(form->mwTypeName->currentText(), "Concrete Block 150");
  EXPECT_DOUBLE_EQ(form->mwModuleWidth->value(), 400.0);

  form->set_material_product_rows({product(11, "Mortar Utama", "MU-380", "1,25 m2"), product(12, "X", "Tanpa", "-")});
  // Two products make two entries, so the placeholder is gone once there are rows. The first
  // product becomes current, and its "1,25 m2" is read with a decimal comma as 1.25.
  EXPECT_EQ(form->mwAdhesiveProduct->count(), 2);
  EXPECT_DOUBLE_EQ(form->mwCoveragePerBag->value(), 1.25);
  form->mwAdhesiveProduct->setCurrentIndex(1);  // a coverage text without a number: the wall type's
  EXPECT_DOUBLE_EQ(form->mwCoveragePerBag->value(), 0.0);

  // The same rows again keep the chosen product by its id, also when its texts changed.
  form->set_material_product_rows({product(11, "Mortar Utama", "MU-380", "1,25 m2"), product(12, "X", "Tanpa", "5 m2")});
  // Identity is the record id: product 12 stays chosen while its coverage goes from "-" to "5 m2",
  // and the new number takes effect at once.
  EXPECT_EQ(_selected_combo_row(form->mwAdhesiveProduct).value("id").toLongLong(), 12);
  EXPECT_DOUBLE_EQ(form->mwCoveragePerBag->value(), 5.0);

  // Manual keeps the coverage through type and product changes; clearing it restores.
  form->mwCoverageManualCheck->setChecked(true);
  EXPECT_FALSE(form->mwCoveragePerBag->isReadOnly());
  form->mwCoveragePerBag->setValue(7.5);
  form->mwTypeName->setCurrentIndex(form->mwTypeName->findData("AAC 100"));
  form->mwAdhesiveProduct->setCurrentIndex(0);
  // Neither AAC 100's own 10 nor the first product's 1.25 replaces the typed 7.5 while manual is
  // on.
  EXPECT_DOUBLE_EQ(form->mwCoveragePerBag->value(), 7.5);
  form->mwCoverageManualCheck->setChecked(false);
  EXPECT_TRUE(form->mwCoveragePerBag->isReadOnly());
  // Worked out from the current product and not restored from an earlier value: product 11 was
  // chosen while manual was on, and 5.0 stood in the box before that.
  EXPECT_DOUBLE_EQ(form->mwCoveragePerBag->value(), 1.25);

  form->set_material_product_rows({});
  EXPECT_EQ(form->mwAdhesiveProduct->count(), 1);
  EXPECT_DOUBLE_EQ(form->mwCoveragePerBag->value(), 10.0);  // AAC 100's own
}

TEST(MasonryWallForm, InstantPlasterProductSetsItsCoverage) {
  auto form = make_form();
  form->mwPlasterInstantProduct->setCurrentIndex(form->mwPlasterInstantProduct->findData("sikawall_161"));
  EXPECT_DOUBLE_EQ(form->mwPlasterCoveragePerBag->value(), 4.0);
  // A typed value lasts until the next product change; going back to custom gives the default 2.0
  // and not this 9.0.
  form->mwPlasterCoveragePerBag->setValue(9.0);
  form->mwPlasterInstantProduct->setCurrentIndex(form->mwPlasterInstantProduct->findData("custom"));
  EXPECT_DOUBLE_EQ(form->mwPlasterCoveragePerBag->value(), 2.0);
}

TEST(MasonryWallForm, TemplatesApplyAndFallBack) {
  auto form = make_form();
  form->set_wall_finish_template_rows(kTemplates);
  ASSERT_EQ(form->mwWallFinishTemplate->count(), 2);  // the row without a mark is no entry
  EXPECT_EQ(form->mwWallFinishTemplate->itemText(1), "WF-01 | Granit");
  // Choosing the entry is enough to run the template, with no separate apply step. Its 1.2 m
  // height arrives as 1200 mm in the box.
  form->mwWallFinishTemplate->setCurrentIndex(1);
  EXPECT_TRUE(form->mwCeramicEnabled->isChecked());
  EXPECT_EQ(form->mwCeramicApplySide->currentData().toString(), "both");
  EXPECT_DOUBLE_EQ(form->mwCeramicCustomHeightM->value(), 1200.0);
  EXPECT_EQ(form->_wall_finish_material_text(), "Granit");
  EXPECT_EQ(form->mwCeramicSizeLabel->text(), "600x600");
  EXPECT_DOUBLE_EQ(form->mwCeramicWaste->value(), 7.0);
  EXPECT_DOUBLE_EQ(form->mwCeramicCoveragePerBag->value(), 3.5);

  // Supplied again, the chosen template runs once more over changed fields.
  form->mwCeramicSizeLabel->setText("300x300");
  form->mwCeramicCustomHeightM->setValue(900.0);
  form->set_wall_finish_template_rows(kTemplates);
  EXPECT_EQ(form->mwWallFinishTemplate->currentData().toString(), "WF-01");
  EXPECT_EQ(form->mwCeramicSizeLabel->text(), "600x600");
  EXPECT_DOUBLE_EQ(form->mwCeramicCustomHeightM->value(), 1200.0);

  // Rows without its mark fall back to the manual entry and leave the fields.
  form->mwCeramicSizeLabel->setText("300x300");
  form->set_wall_finish_template_rows(Json::parse(R"([{"template_mark": "WF-02", "custom_height_m": ""}])"));
  EXPECT_EQ(form->mwWallFinishTemplate->currentText(), MasonryWallForm::TEMPLATE_PLACEHOLDER);
  EXPECT_EQ(form->mwCeramicSizeLabel->text(), "300x300");
  // Index 1 is WF-02 now. Its empty height text is skipped and not read as 0, so the 1200 set by
  // WF-01 stays.
  form->mwWallFinishTemplate->setCurrentIndex(1);  // an empty custom height leaves it
  EXPECT_DOUBLE_EQ(form->mwCeramicCustomHeightM->value(), 1200.0);
}

TEST(MasonryWallForm, CatalogueAndTypedMaterials) {
  auto form = make_form();
  form->set_wall_finish_material_rows(Json::parse(R"([
    {"material": "Granit", "size_label": "600x600", "waste": 5},
    {"material": "Granit", "size_label": "300x600", "waste": 4},
    {"product_name": "Keramik", "size": "400x400", "waste": 0}
  ])"));
  ASSERT_EQ(form->mwCeramicMaterial->count(), 4);  // placeholder and three entries
  EXPECT_EQ(form->mwCeramicMaterial->itemText(0), MasonryWallForm::MATERIAL_PLACEHOLDER);
  // The third row uses product_name and size in place of material and size_label, and still gets
  // the same form of display text.
  EXPECT_EQ(form->mwCeramicMaterial->itemText(3), "Keramik | 400x400");
  EXPECT_EQ(form->_wall_finish_material_text(), "Wall Finish");  // not in the catalogue: kept as typed

  // Two entries share a material: the first wins and brings its size and waste.
  form->_set_wall_finish_material_text("Granit");
  EXPECT_EQ(form->mwCeramicMaterial->currentIndex(), 1);
  // The field shows the bare material and not the entry's display text "Granit | 600x600".
  EXPECT_EQ(form->mwCeramicMaterial->currentText(), "Granit");
  EXPECT_EQ(form->mwCeramicSizeLabel->text(), "600x600");
  EXPECT_DOUBLE_EQ(form->mwCeramicWaste->value(), 5.0);

  // A text no entry holds clears the current entry, so it reads back as set.
  form->_set_wall_finish_material_text(" Marmer Lokal ");
  // With an index still set, the combo's current data would go on describing the old entry beside
  // the new text.
  EXPECT_EQ(form->mwCeramicMaterial->currentIndex(), -1);
  EXPECT_EQ(form->_wall_finish_material_text(), "Marmer Lokal");
  form->mwCeramicEnabled->setChecked(true);
  EXPECT_EQ(form->get_data()["mwWallFinishMaterial"], "Marmer Lokal");
  // A rebuild keeps the typed text.
  form->set_wall_finish_material_rows(Json::array());
  EXPECT_EQ(form->_wall_finish_material_text(), "Marmer Lokal");
}

TEST(MasonryWallForm, MaterialTableAddEditRemove) {
  auto form = make_form();
  QTableWidget* table = form->mwMaterialUsageTable;
  // The new row is seeded from the current finish fields, here the defaults, and becomes the
  // current row.
  form->mwMaterialDbAddBtn->click();
  ASSERT_EQ(table->rowCount(), 1);
  EXPECT_EQ(table_row(table, 0), (QStringList{"Wall Finish", "300x600", "5.0"}));
  EXPECT_EQ(table->currentRow(), 0);
  form->mwMaterialDbAddBtn->click();  // the same row is only selected
  EXPECT_EQ(table->rowCount(), 1);

  // A typed waste is read as a number: "7,5" as 7.5 and "-3" as 3.
  table->item(0, 2)->setText("7,5");
  // Editing a cell writes through to the stored row, and the cell is then rewritten in normal form
  // with one decimal.
  EXPECT_DOUBLE_EQ(form->_workspace_material_db_rows.at(0).waste, 7.5);
  EXPECT_EQ(table->item(0, 2)->text(), "7.5");
  table->item(0, 2)->setText("-3");
  EXPECT_EQ(table->item(0, 2)->text(), "3.0");
  table->item(0, 0)->setText("Granit");
  // The catalogue follows the table.
  EXPECT_EQ(form->mwCeramicMaterial->findText("Granit | 300x600"), 1);

  // Without a seed the add button adds blank rows, which stay out of the catalogue and payload.
  form->mwCeramicSizeLabel->clear();
  form->mwCeramicWaste->setValue(0.0);
  // "Wall Finish" is the default name, so without a size and a waste it does not count as a seed.
  // With size 300x600 and 5 % waste it did, at the first click above.
  form->_set_wall_finish_material_text("Wall Finish");
  form->mwMaterialDbAddBtn->click();
  // Blank rows are not matched against each other, unlike the repeated seeded row, so this click
  // adds another one.
  form->mwMaterialDbAddBtn->click();
  EXPECT_EQ(table->rowCount(), 3);
  EXPECT_EQ(form->mwCeramicMaterial->count(), 2);
  EXPECT_EQ(form->get_data()["mwWorkspaceMaterialDatabaseRows"].size(), 1u);

  table->setCurrentCell(2, 0);
  form->mwMaterialDbRemoveBtn->click();
  EXPECT_EQ(table->rowCount(), 2);
  // Removing the last row moves the selection to the new last one, so a further click still has a
  // target.
  EXPECT_EQ(table->currentRow(), 1);
  table->setCurrentCell(0, 0);
  form->mwMaterialDbRemoveBtn->click();
  table->setCurrentCell(0, 0);
  form->mwMaterialDbRemoveBtn->click();
  EXPECT_EQ(table->rowCount(), 0);
  // An emptied table has no current row, and the next click has to cope with that -1.
  EXPECT_EQ(table->currentRow(), -1);
  form->mwMaterialDbRemoveBtn->click();  // nothing to remove
  EXPECT_EQ(table->rowCount(), 0);
}

TEST(MasonryWallForm, MergeExampleGivesOneRowWithTheLaterWaste) {
  auto form = make_form();
  form->set_workspace_material_database_rows(Json::parse(R"([{"material": "Granit", "size_label": "600x600", "waste": 5}])"));
  // Rows match on material and size after trimming and ignoring case, so "granit" with "600X600 "
  // is the same row as "Granit" with "600x600". Of the wastes 5, 0 and 7 the last one is kept, and
  // the display text stays "Granit | 600x600".
  form->_merge_workspace_material_database_rows(_sanitize_workspace_material_database_rows(Json::parse(R"([
    {"material": "granit", "size_label": "600X600 ", "waste": 0},
    {"material": "Granit", "size_label": "600x600", "waste": 7}
  ])")));
  ASSERT_EQ(form->_workspace_material_db_rows.size(), 1u);
  EXPECT_EQ(form->_workspace_material_db_rows[0].display, "Granit | 600x600");
  EXPECT_DOUBLE_EQ(form->_workspace_material_db_rows[0].waste, 7.0);
  EXPECT_EQ(table_row(form->mwMaterialUsageTable, 0), (QStringList{"Granit", "600x600", "7.0"}));
}

using test::WorkspaceTest;

TEST_F(WorkspaceTest, ArchitectureWindowShowsTheFormAndTakesItsMasterData) {
  const long long project = make_project("Rumah Arsitek", "architecture");
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  auto* form = dynamic_cast<MasonryWallForm*>(window->get_form("masonry_wall"));
  ASSERT_NE(form, nullptr);
  // Going through BaseForm shows that the receiver interface can be reached by a runtime cast from
  // the base pointer, without knowing the concrete form.
  auto* receiver = dynamic_cast<MasonryMasterDataReceiver*>(static_cast<BaseForm*>(form));
  ASSERT_NE(receiver, nullptr);
  receiver->set_material_product_rows({product(3, "Perekat", "AAC Mortar", "9 m2/sak")});
  receiver->set_wall_finish_template_rows(kTemplates);
  receiver->set_wall_finish_material_rows(Json::parse(R"([{"material": "Granit", "size_label": "600x600", "waste": 5}])"));
  // The label joins brand, name and coverage text. As the first row, the product is chosen at
  // once, so its 9 replaces AAC 100's 10.
  EXPECT_EQ(form->mwAdhesiveProduct->currentText(), "Perekat - AAC Mortar | 9 m2/sak");
  EXPECT_DOUBLE_EQ(form->mwCoveragePerBag->value(), 9.0);
  EXPECT_EQ(form->mwWallFinishTemplate->count(), 2);
  EXPECT_EQ(form->mwCeramicMaterial->findText("Granit | 600x600"), 1);
  // isVisibleTo asks whether the button would show if the window did, so the window itself need
  // not be on screen.
  EXPECT_TRUE(form->btn_add->isVisibleTo(window));
}

}  // namespace
}  // namespace kalvoro::ui
