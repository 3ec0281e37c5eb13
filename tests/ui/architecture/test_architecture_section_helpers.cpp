// The Sketch Workspace section in both arrangements and the Output Geometry strip.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include <memory>

#include "ui/architecture/architecture_section_helpers.h"
#include "ui/forms/base_form.h"

namespace kalvoro::ui {
namespace {

// Builds two shared form sections for a bare form and checks their widgets without ever showing
// them. The sketch section is made once in the "split" arrangement, with the edit actions in a
// row, and once as "stacked", with them on a second page; the geometry strip is made from a list
// of headers. OwnerForm gives the helpers a BaseForm to work for and adds nothing of its own.
class OwnerForm : public BaseForm {
 public:
  OwnerForm() : BaseForm("floor_finish", "Uji Lantai") {}
};

// QLayout::indexOf gives -1 for a widget that is not in the row, and a null row counts as not
// holding it.
bool row_holds(QHBoxLayout* row, QWidget* widget) { return row && row->indexOf(widget) >= 0; }

TEST(ArchitectureSectionHelpers, SketchWorkspaceSectionInBothArrangements) {
  std::unique_ptr<OwnerForm> owner(BaseForm::create<OwnerForm>());
  for (const QString mode : {"split", "stacked"}) {
    SCOPED_TRACE(mode.toStdString());
    // Each arrangement gets just one of the two height limits, 114 for split or 126 for stacked,
    // and the other stays empty. Different numbers show which limit was applied.
    const SketchWorkspaceSection section = create_architecture_sketch_workspace_section(
        owner.get(), mode == "split" ? std::optional<int>(114) : std::nullopt,
        mode == "stacked" ? std::optional<int>(126) : std::nullopt, mode, QMargins(8, 4, 8, 6), 6, 36);
    // Declared after the owner, so each turn deletes its group first; a QObject leaves its parent
    // when it is deleted, and the owner cannot delete it twice.
    std::unique_ptr<QGroupBox> group(section.group);
    ASSERT_NE(section.group, nullptr);
    EXPECT_EQ(section.group->title(), "Sketch Workspace");
    EXPECT_EQ(section.group->property(BaseForm::SECTION_SPAN_PROPERTY).toInt(), 1);
    EXPECT_EQ(section.group->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(section.group->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    ASSERT_NE(section.layout, nullptr);
    EXPECT_EQ(section.layout->contentsMargins(), QMargins(8, 4, 8, 6));
    EXPECT_EQ(section.open_button->text(), "Buka Sketch Workspace");
    EXPECT_EQ(section.clear_button->text(), "Reset Sketch");
    EXPECT_EQ(section.edit_button->text(), "Edit Sketch Tersimpan");
    EXPECT_EQ(section.commit_button->text(), "Update Ke Proyek");
    EXPECT_EQ(section.cancel_button->text(), "Batal Edit");
    EXPECT_GE(section.open_button->minimumHeight(), 30);
    EXPECT_EQ(section.summary_label->text(), "Sketch kosong.");
    EXPECT_FALSE(section.summary_label->wordWrap());
    EXPECT_TRUE(section.edit_status_label->text().isEmpty());
    // isHidden tells whether a widget was itself hidden, so it works on a window that is never
    // shown, where isVisible would be false for everything.
    EXPECT_TRUE(section.edit_status_label->isHidden());
    if (mode == "split") {
      EXPECT_EQ(section.group->maximumHeight(), 114);
      EXPECT_EQ(section.action_stack, nullptr);
      ASSERT_NE(section.edit_action_row, nullptr);
      EXPECT_TRUE(row_holds(section.edit_action_row, section.commit_button));
      EXPECT_TRUE(row_holds(section.edit_action_row, section.cancel_button));
      EXPECT_TRUE(section.commit_button->isHidden());
      EXPECT_TRUE(section.cancel_button->isHidden());
      EXPECT_FALSE(section.edit_button->isHidden());
    } else {
      EXPECT_EQ(section.group->maximumHeight(), 126);
      EXPECT_EQ(section.edit_action_row, nullptr);
      ASSERT_NE(section.action_stack, nullptr);
      EXPECT_EQ(section.action_stack->count(), 2);
      EXPECT_EQ(section.action_stack->maximumHeight(), 36);
      EXPECT_EQ(section.action_stack->minimumHeight(), 36);
      // The buttons may sit deeper inside a page, so ancestry is checked and not a direct parent.
      EXPECT_TRUE(section.action_stack->widget(0)->isAncestorOf(section.edit_button));
      EXPECT_TRUE(section.action_stack->widget(1)->isAncestorOf(section.commit_button));
      EXPECT_TRUE(section.action_stack->widget(1)->isAncestorOf(section.cancel_button));
    }
  }
}

TEST(ArchitectureSectionHelpers, OutputGeometryStripHasOneValueLabelPerHeader) {
  std::unique_ptr<OwnerForm> owner(BaseForm::create<OwnerForm>());
  const QStringList headers{"Luas Bruto", "Void", "Luas Netto"};
  auto [group, values] = create_architecture_output_geometry_group(owner.get(), headers);
  std::unique_ptr<QGroupBox> holder(group);
  EXPECT_EQ(group->title(), "Output Geometry");
  EXPECT_EQ(group->property(BaseForm::SECTION_SPAN_PROPERTY).toInt(), 2);
  // An ASSERT, because the loop below indexes the values by header position and a shorter list
  // would be read past its end.
  ASSERT_EQ(values.size(), 3u);
  const QList<QLabel*> labels = group->findChildren<QLabel*>();
  for (int i = 0; i < headers.size(); ++i) {
    EXPECT_EQ(values[i]->text(), "-");
    EXPECT_EQ(values[i]->alignment(), Qt::AlignCenter);
    // Looks for the header among all labels of the group, so its exact place in the layout stays
    // free.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel* label) { return label->text() == headers[i]; }));
  }
}

}  // namespace
}  // namespace kalvoro::ui
