// The host-linked wall finish form: finish type defaults, the mortar and product rules,
// the five checks, the payload and a draft that comes back as it was saved.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>

#include <memory>

#include "support/form_grab.h"
#include "ui/architecture/architecture_forms.h"
#include "ui/kit/scripted_dialog_responder.h"

namespace kalvoro::ui {
namespace {

std::unique_ptr<HostLinkedWallFinishForm> make_form() {
  return std::unique_ptr<HostLinkedWallFinishForm>(BaseForm::create<HostLinkedWallFinishForm>());
}

// The thickness and side stay raw text, as a stored record would hold them, so the form under test
// has to read "12 mm" as 12.0 itself.
WallFinishTypeRecord type_row(const char* name, const char* thickness, const char* side) {
  WallFinishTypeRecord row;
  row.type_name = name;
  row.thickness = thickness;
  row.apply_default = side;
  return row;
}

// The brand is the same for each row, so rows differ only in the group, name, coverage and
// thickness a test passes in. Coverage and thickness are texts with units and may use a decimal
// comma.
MaterialLibraryRecord material(long long id, const char* group, const char* name, const char* coverage,
                               const char* thickness) {
  MaterialLibraryRecord row;
  row.id = id;
  row.material_group = group;
  row.brand = "Merek";
  row.product_name = name;
  row.coverage = coverage;
  row.thickness = thickness;
  return row;
}

TEST(HostLinkedWallFinishForm, FinishTypeRowsAndSides) {
  auto form = make_form();
  // Starts from a known side, because the first row's "Sisi A" must leave the combo as it was.
  form->wfApplySide->setCurrentIndex(0);  // Side A
  // Four rows give two entries: the blank name is dropped, and " Keramik " is trimmed and merged
  // with the later "Keramik", which supplies the thickness and side.
  form->set_finish_type_rows({type_row("Plester", "12 mm", "Sisi A"), type_row(" Keramik ", "", "x"),
                              type_row("Keramik", "8 mm", " 2 SISI "), type_row("  ", "99", "both")});
  ASSERT_EQ(form->wfType->count(), 2);
  EXPECT_EQ(form->wfType->itemData(1), "Keramik");
  EXPECT_DOUBLE_EQ(form->wfThicknessMm->value(), 12.0);
  EXPECT_EQ(form->wfApplySide->currentData(), "side_a");  // "Sisi A" names no side
  form->wfType->setCurrentIndex(1);
  EXPECT_DOUBLE_EQ(form->wfThicknessMm->value(), 8.0);  // the later row's values
  EXPECT_EQ(form->wfApplySide->currentData(), "both");

  // Matching ignores case and takes several spellings of one side. A text that names no side gives
  // nullopt, not a default, which is what lets a caller keep the current choice.
  const std::pair<const char*, std::optional<QString>> sides[] = {
      {"Side A", QString("side_a")}, {"side_b", QString("side_b")}, {"BOTH SIDES", QString("both")},
      {"2 sisi", QString("both")},   {"Sisi A", std::nullopt},       {"", std::nullopt}};
  for (const auto& [text, side] : sides) EXPECT_EQ(wall_finish_apply_side(text), side) << text;
}

TEST(HostLinkedWallFinishForm, MortarAndProductRules) {
  auto form = make_form();
  EXPECT_EQ(form->wfInstantProduct->currentData(), "custom");
  EXPECT_DOUBLE_EQ(form->wfInstantCoveragePerBag->value(), 2.0);
  EXPECT_EQ(form->wfInstantBasisLabel->text(), "Basis produk: 10.0 mm / 2.00 m2 per sak");
  // A fresh form is not in an instant mortar mode, so the product choice is locked while the
  // thickness stays open for typing.
  EXPECT_FALSE(form->wfInstantProduct->isEnabled());
  EXPECT_TRUE(form->wfThicknessMm->isEnabled());

  // The three rows cover two groups. Only the two "plaster" rows belong to the group shown, so the
  // adhesive must not appear in the combo.
  form->set_material_product_rows({material(1, "plaster", "Mortar X", "1,5 m2/sak", "10 mm"),
                                   material(2, "plaster", "Mortar Y", "3 m2/sak", ""),
                                   material(3, "ht_adhesive", "Perekat", "4 m2/sak", "3 mm")});
  EXPECT_EQ(form->wfMaterialProduct->count(), 2);
  EXPECT_DOUBLE_EQ(form->wfThicknessMm->value(), 10.0);
  form->wfMaterialProduct->setCurrentIndex(1);
  EXPECT_DOUBLE_EQ(form->wfInstantCoveragePerBag->value(), 2.0);  // basis "none": left
  form->wfMaterialMode->setCurrentIndex(form->wfMaterialMode->findData("instant_plaster"));
  EXPECT_TRUE(form->wfInstantProduct->isEnabled());
  EXPECT_FALSE(form->wfMixRatio->isEnabled());
  // Row 1 was current, so this is a real index change; Qt emits no currentIndexChanged when the
  // same index is set again. In instant mode the product's "1,5 m2/sak" is now taken over as 1.5,
  // where the earlier choice left the 2.0 alone.
  form->wfMaterialProduct->setCurrentIndex(0);
  EXPECT_DOUBLE_EQ(form->wfInstantCoveragePerBag->value(), 1.5);

  // A group without rows leaves the four material keys empty.
  form->wfProductGroup->setCurrentIndex(form->wfProductGroup->findData("stone_adhesive"));
  const Json data = form->get_data();
  // The count pins the payload's shape: a key added to or dropped from the form has to be matched
  // here.
  EXPECT_EQ(data.size(), 21u);
  for (const char* key : {"wfMaterialProduct", "wfMaterialBrand", "wfMaterialCoverage", "wfMaterialThickness"}) {
    EXPECT_EQ(data[key], "") << key;
  }
  EXPECT_EQ(form->wfMaterialInfo->text(), HostLinkedWallFinishForm::NO_PRODUCT_INFO);
  EXPECT_EQ(data["wfInstantReferenceThicknessMm"], 10.0);
  // Tests the JSON type and not the value, so a quantity written as a floating-point number would
  // fail.
  EXPECT_TRUE(data["wfQty"].is_number_integer());
}

TEST(HostLinkedWallFinishForm, TheFiveChecks) {
  // Has to be in place before validate() runs, because each refusal is read back through last().
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  // No finish types have been loaded, so the type check refuses before the host mark or area is
  // looked at.
  EXPECT_FALSE(form->validate());
  EXPECT_EQ(dialogs.last()->text, "Wall Finish Type belum tersedia. Isi dulu di Architecture Master Data.");
  form->set_finish_type_rows({type_row("Plester", "", "")});
  // Spaces alone count as no host mark. With a type now present, the second check is the one
  // reached.
  form->wfHostMark->setText("  ");
  EXPECT_FALSE(form->validate());
  EXPECT_EQ(dialogs.last()->text, "Isi host wall mark atau manual area untuk wall finish.");
  // The mark is still blank here, so the area alone satisfies the check.
  form->wfManualArea->setValue(12.5);
  EXPECT_TRUE(form->validate());  // basis "none" needs no thickness

  // Calls the rule without a form, with a type and a mark given and the numbers at zero. Each step
  // then repairs only what was just refused, so the next message also shows the order of the
  // checks.
  HostLinkedWallFinishCheckValues v{"Plester", "MW-01", 0.0, "conventional_plaster", 0.0, 0.0};
  EXPECT_EQ(host_linked_wall_finish_validation_problem(v), "Thickness plaster harus > 0 mm untuk adukan semen-pasir.");
  v.material_mode = "instant_plaster";
  EXPECT_EQ(host_linked_wall_finish_validation_problem(v), "Thickness plaster harus > 0 mm untuk mortar instant.");
  // A thickness of 10 passes, and the coverage, still 0.0, is refused next.
  v.thickness_mm = 10.0;
  EXPECT_EQ(host_linked_wall_finish_validation_problem(v), "Coverage area per sak mortar instant harus > 0.");
  v.instant_coverage_per_bag = 2.0;
  EXPECT_EQ(host_linked_wall_finish_validation_problem(v), std::nullopt);
}

TEST(HostLinkedWallFinishForm, DraftComesBackAsSaved) {
  // Product 2 carries 14 mm and 3 m2, unlike the 10.0 and 2.75 typed below, so a restore that let
  // the product's own values win would be noticed.
  const std::vector<MaterialLibraryRecord> rows{material(1, "plaster", "Mortar X", "1,5 m2/sak", "10 mm"),
                                                material(2, "plaster", "Mortar Y", "3 m2/sak", "14 mm")};
  auto form = make_form();
  form->set_finish_type_rows({type_row("Plester", "", "")});
  form->set_material_product_rows(rows);
  form->wfMaterialMode->setCurrentIndex(form->wfMaterialMode->findData("instant_plaster"));
  form->wfMaterialProduct->setCurrentIndex(1);
  // Typed after the product is chosen, since choosing one in instant mode writes its own numbers
  // into these fields.
  form->wfThicknessMm->setValue(10.0);
  form->wfInstantCoveragePerBag->setValue(2.75);
  const Json draft = form->export_draft_data();

  auto restored = make_form();
  // The types and products are loaded before the draft is restored, because a combo can only
  // select an entry it already holds.
  restored->set_finish_type_rows({type_row("Plester", "", "")});
  restored->set_material_product_rows(rows);
  restored->restore_draft_data(draft);
  EXPECT_EQ(restored->wfMaterialProduct->currentIndex(), 1);
  EXPECT_DOUBLE_EQ(restored->wfThicknessMm->value(), 10.0);
  EXPECT_DOUBLE_EQ(restored->wfInstantCoveragePerBag->value(), 2.75);
  // Compares the whole payload, which catches a field the three checks above do not name.
  EXPECT_EQ(restored->get_data(), draft);
}

TEST(HostLinkedWallFinishForm, ScreenGrab) {
  auto form = make_form();
  form->set_finish_type_rows({type_row("Plester", "12 mm", "both")});
  form->wfMaterialMode->setCurrentIndex(2);
  test::save_grab(*form, "host_linked_wall_finish_form", 1400, 560);
}

}  // namespace
}  // namespace kalvoro::ui
