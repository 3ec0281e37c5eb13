// The visible sections of sketch-first forms: the output strip with its cells by key and
// the sketch workspace group, as a form lays them out; the beam and tie-beam forms' mirrors
// of their workspace, locked by the family's names.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "ui/forms/base_form.h"
#include "ui/forms/beam_form.h"
#include "ui/forms/beam_sketch_link.h"
#include "ui/forms/sketch_form_sections.h"
#include "ui/forms/tie_beam_form.h"
#include "ui/kit/qt_printers.h"

namespace kalvoro::ui {
namespace {

// A minimal form holding just the two sections, so the helpers are tested under BaseForm's real
// layout rules without a full element form around them.
class SketchFirstProbe : public BaseForm {
 public:
  SketchFirstProbe() : BaseForm("beam", "Balok Uji") {}
  OutputGeometryStrip strip;
  SketchWorkspaceGroup workspace;

 protected:
  // Fills the two public members. It cannot take effect from BaseForm's constructor, where a
  // virtual call would not reach this override, so the form has to come from BaseForm::create.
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
  // The count is asserted first because the loop below looks cells up with at, which throws on a
  // missing key.
  ASSERT_EQ(strip.cells.size(), 3u);
  auto* grid = qobject_cast<QGridLayout*>(strip.group->layout());
  ASSERT_NE(grid, nullptr);
  const char* headers[] = {"MARK", "SIZE", "BETON (M3)"};
  const char* keys[] = {"mark", "size", "beton"};
  for (int column = 0; column < 3; ++column) {
    auto* header = qobject_cast<QLabel*>(grid->itemAtPosition(0, column)->widget());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(), headers[column]);
    // Row 0 holds the headers and row 1 the cells. Comparing pointers proves that the cell found
    // by key is the very label placed under its header.
    EXPECT_EQ(grid->itemAtPosition(1, column)->widget(), strip.cells.at(keys[column]));
    EXPECT_TRUE(strip.cells.at(keys[column])->text().isEmpty());
    EXPECT_EQ(grid->columnStretch(column), 1) << "the form's grid rules leave the strip's equal columns";
  }
  set_output_cell(strip.cells, "size", "300X500");
  // A key without a cell is ignored: no cell is created for it and the size cell keeps its text.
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
    // Both groups carry a span of 2 as a dynamic property and end up as children of the form's
    // section grid host.
    EXPECT_EQ(section->property(BaseForm::SECTION_SPAN_PROPERTY).toInt(), 2);
    EXPECT_EQ(section->parentWidget(), form->_section_grid_host);
  }
}

// Every header and size mirror the family's names give is found and locked: a name that
// misses its field would leave a box the user could type into.
TEST(SketchFormSections, BeamAndTieBeamMirrorsLockedByTheirNames) {
  const std::unique_ptr<BaseForm> beam(BaseForm::create<BeamForm>());
  const std::unique_ptr<BaseForm> tie(BaseForm::create<TieBeamForm>());
  // Runs the same checks on both forms, each paired with its own table of field names.
  for (const auto& [form, names] : {std::pair{beam.get(), &sketch_link::BEAM_LINK_NAMES},
                                    std::pair{tie.get(), &sketch_link::TIE_BEAM_LINK_NAMES}}) {
    for (const char* name : {names->mark, names->floor, names->grid, names->start_host, names->end_host,
                             names->internal_hosts}) {
      const auto* edit = form->field_as<QLineEdit>(name);
      ASSERT_NE(edit, nullptr) << name;
      EXPECT_TRUE(edit->isReadOnly()) << name;
    }
    // QAbstractSpinBox is the common base of QSpinBox and QDoubleSpinBox, so one cast covers
    // whole-number and decimal fields alike.
    for (const char* name : {names->length, names->width, names->height, names->qty, names->support_count}) {
      const auto* box = form->field_as<QAbstractSpinBox>(name);
      ASSERT_NE(box, nullptr) << name;
      EXPECT_TRUE(box->isReadOnly()) << name;
    }
    ASSERT_NE(form->field_as<QComboBox>(names->concrete), nullptr);
    // QComboBox has no read-only mode, so the lock on the grade shows as a disabled widget
    // instead.
    EXPECT_FALSE(form->field_as<QComboBox>(names->concrete)->isEnabled()) << names->concrete;
  }
}

}  // namespace
}  // namespace kalvoro::ui
