// The visible sections of sketch-first forms: the output strip with its cells by key and
// the sketch workspace group, as a form lays them out.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "ui/forms/base_form.h"
#include "ui/forms/sketch_form_sections.h"
#include "ui/kit/qt_printers.h"

namespace kalvoro::ui {
namespace {

class SketchFirstProbe : public BaseForm {
 public:
  SketchFirstProbe() : BaseForm("beam", "Balok Uji") {}
  OutputGeometryStrip strip;
  SketchWorkspaceGroup workspace;

 protected:
  void build_form(QVBoxLayout* layout) override {
    strip = build_output_geometry_strip(*this, {{"MARK", "mark"}, {"SIZE", "size"}, {"BETON (M3)", "beton"}});
    workspace = build_sketch_workspace_group(*this, {.empty_summary = "Sketch kosong.", .hint = "Gambar dulu."});
    layout->addWidget(strip.group);
    layout->addWidget(workspace.group);
  }
};

TEST(SketchFormSections, StripCellsByKeyAndTheWorkspaceGroup) {
  std::unique_ptr<SketchFirstProbe> form(BaseForm::create<SketchFirstProbe>());
  const OutputGeometryStrip& strip = form->strip;
  EXPECT_EQ(strip.group->title(), "Output Geometry");
  ASSERT_EQ(strip.cells.size(), 3u);
  auto* grid = qobject_cast<QGridLayout*>(strip.group->layout());
  ASSERT_NE(grid, nullptr);
  const char* headers[] = {"MARK", "SIZE", "BETON (M3)"};
  const char* keys[] = {"mark", "size", "beton"};
  for (int column = 0; column < 3; ++column) {
    auto* header = qobject_cast<QLabel*>(grid->itemAtPosition(0, column)->widget());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(), headers[column]);
    EXPECT_EQ(grid->itemAtPosition(1, column)->widget(), strip.cells.at(keys[column]));
    EXPECT_TRUE(strip.cells.at(keys[column])->text().isEmpty());
    EXPECT_EQ(grid->columnStretch(column), 1) << "the form's grid rules leave the strip's equal columns";
  }
  set_output_cell(strip.cells, "size", "300X500");
  set_output_cell(strip.cells, "none", "x");
  EXPECT_EQ(strip.cells.at("size")->text(), "300X500");
  clear_output_cells(strip.cells);
  EXPECT_TRUE(strip.cells.at("size")->text().isEmpty());

  const SketchWorkspaceGroup& workspace = form->workspace;
  EXPECT_EQ(workspace.group->title(), "Sketch Workspace");
  EXPECT_EQ(workspace.open_button->text(), "Buka / Edit Sketch Workspace");
  EXPECT_EQ(workspace.reset_button->text(), "Reset Sketch");
  EXPECT_GE(workspace.open_button->minimumHeight(), 34);
  EXPECT_EQ(workspace.summary->text(), "Sketch kosong.");
  EXPECT_TRUE(workspace.summary->wordWrap());
  EXPECT_EQ(workspace.hint->text(), "Gambar dulu.");
  for (QGroupBox* section : {strip.group, workspace.group}) {
    EXPECT_EQ(section->property(BaseForm::SECTION_SPAN_PROPERTY).toInt(), 2);
    EXPECT_EQ(section->parentWidget(), form->_section_grid_host);
  }
}

}  // namespace
}  // namespace kalvoro::ui
