// The section grid of BaseForm, compact widths and grid column roles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>
#include <set>

#include "ui/forms/base_form.h"

namespace kalvoro::ui {
namespace {

// A form whose sections and grid are given by the test.
class SectionForm : public BaseForm {
 public:
  // Tests make instances through BaseForm::create rather than by constructor, since build_form is
  // virtual and a base constructor would not reach the override below.
  SectionForm(QWidget* parent = nullptr, bool embedded = false)
      : BaseForm("testform", "Sections", parent, embedded) {}

  // Read once while the form is built. A shorter list leaves the remaining sections at span 1.
  std::vector<int> spans{1, 2, 1};
  // In section order, which the tests index directly. The boxes belong to their Qt parents, so
  // these pointers are valid only while the form lives.
  std::vector<QGroupBox*> boxes;
  QComboBox* wide_combo = nullptr;
  QComboBox* zero_combo = nullptr;
  QGridLayout* detail_grid = nullptr;

 protected:
  // Puts the sections in a plain vertical layout, one below the other. Turning that into the grid
  // is left to BaseForm, which is what the tests look at.
  void build_form(QVBoxLayout* layout) override {
    _section_grid_columns = 1;  // replaced by the reflow
    for (std::size_t i = 0; i < 3; ++i) {
      QGroupBox* box = create_group_box(QString("Section %1").arg(i));
      box->setProperty(SECTION_SPAN_PROPERTY, spans.size() > i ? spans[i] : 1);
      boxes.push_back(box);
      layout->addWidget(box);
    }
    layout->addStretch();  // dropped by the reflow
    detail_grid = new QGridLayout(boxes[0]);
    detail_grid->addWidget(new QLabel("Mark/Group:"), 0, 0);
    detail_grid->addWidget(new QLineEdit, 0, 1);
    detail_grid->addWidget(new QLabel("mm"), 0, 2);
    // Covers columns 1 and 2, which pushes its unit label to column 3. Column 2 therefore holds
    // the "mm" of row 0 and the end of this spin box, the mixed case that the role test needs.
    detail_grid->addWidget(new QSpinBox, 1, 1, 1, 2);
    detail_grid->addWidget(new QLabel("mm"), 1, 3);
    wide_combo = new QComboBox;
    wide_combo->setProperty(COMPACT_WIDTH_PROPERTY, 205);
    zero_combo = new QComboBox;
    // Zero is not a usable width; the compact width test expects the standard field width for it.
    zero_combo->setProperty(COMPACT_WIDTH_PROPERTY, 0);
    detail_grid->addWidget(wide_combo, 2, 1);
    detail_grid->addWidget(zero_combo, 3, 1);
  }
};

// A form that embeds a SectionForm as a section of its own, as the wall form does.
class HostForm : public BaseForm {
 public:
  HostForm() : BaseForm("testhost", "Host") {}

  SectionForm* inner = nullptr;

 protected:
  void build_form(QVBoxLayout* layout) override {
    // The inner form is complete, with a section grid of its own, before it becomes a section
    // here. It has no parent until addWidget hands it to the host's widget tree.
    inner = BaseForm::create<SectionForm>();
    // Span 2 gives the embedded form the full row of the host's two columns.
    inner->setProperty(SECTION_SPAN_PROPERTY, 2);
    layout->addWidget(inner);
  }
};

struct Cell {
  int row;
  int column;
  int column_span;
};

// A widget that is not in the grid gives {-1, -1, 0}, so a missing section fails a comparison
// instead of passing as cell 0, 0.
Cell cell_of(QGridLayout* grid, QWidget* widget) {
  const int index = grid->indexOf(widget);
  Cell cell{-1, -1, 0};
  if (index < 0) return cell;
  int row_span = 0;
  grid->getItemPosition(index, &cell.row, &cell.column, &row_span, &cell.column_span);
  return cell;
}

TEST(FormSections, ReflowMakesATwoColumnGridOfTheSections) {
  std::unique_ptr<SectionForm> form(BaseForm::create<SectionForm>());
  EXPECT_EQ(form->_section_grid_columns, 2);
  EXPECT_EQ(form->_section_grid_max_columns, 2);
  ASSERT_EQ(form->_section_widgets.size(), 3u);
  QGridLayout* grid = form->_section_grid_layout;
  const Cell a = cell_of(grid, form->boxes[0]);
  const Cell b = cell_of(grid, form->boxes[1]);
  const Cell c = cell_of(grid, form->boxes[2]);
  // With spans 1, 2, 1, the first section takes row 0. The second needs both columns and only one
  // is free, so it moves to row 1. The third starts row 2, and the gap beside the first is not
  // filled afterwards.
  EXPECT_EQ((std::tuple{a.row, a.column, a.column_span}), (std::tuple{0, 0, 1}));
  EXPECT_EQ((std::tuple{b.row, b.column, b.column_span}), (std::tuple{1, 0, 2}));
  EXPECT_EQ((std::tuple{c.row, c.column, c.column_span}), (std::tuple{2, 0, 1}));
}

// A tab's form is built on its page, already shown: every section joins its grid as it is
// added, none stands alone as a window meanwhile, and the form waits hidden for its window.
TEST(FormSections, AFormBuiltOnAShownPageOpensNoWindowOfItsOwn) {
  // Declared before the form's pointer so that it is destroyed after it. The other way round, the
  // page would delete its child form first and the pointer would delete it again.
  QWidget page;
  page.resize(900, 700);
  page.show();
  // Windows that exist already, the page among them, are set aside so that only those opened by
  // building the form are checked.
  const QWidgetList listed = QApplication::topLevelWidgets();
  const std::set<QWidget*> before(listed.begin(), listed.end());
  std::unique_ptr<SectionForm> form(BaseForm::create<SectionForm>(&page));
  // A combo's list is a window of the combo's; any other is a part left without its form.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (before.count(window)) continue;
    // Climbs the parents until the form is found. A stray window ends at null, which fails the
    // comparison below.
    QWidget* owner = window->parentWidget();
    while (owner && owner != form.get()) owner = owner->parentWidget();
    EXPECT_EQ(owner, form.get()) << window->metaObject()->className();
    EXPECT_FALSE(window->isVisible()) << window->metaObject()->className();
  }
  ASSERT_EQ(form->boxes.size(), 3u);
  for (QGroupBox* box : form->boxes) EXPECT_EQ(box->parentWidget(), form->_section_grid_host);
  EXPECT_FALSE(form->isVisible());
}

TEST(FormSections, ALoneHalfSectionTakesHalfTheRowAfterTheGridPass) {
  // The pass that sets every grid's columns to their content leaves the section grids'
  // two shared columns alone, the form's own and an embedded form's.
  std::unique_ptr<HostForm> host(BaseForm::create<HostForm>());
  // Section widths are only real once the layout has run, so the host gets a size and is shown
  // before anything is measured.
  host->resize(1000, 700);
  host->show();
  // The null entry stands for the host, which is not a SectionForm and can't be in this list
  // itself.
  for (SectionForm* form : {static_cast<SectionForm*>(nullptr), host->inner}) {
    QGridLayout* grid = form ? form->_section_grid_layout : host->_section_grid_layout;
    SCOPED_TRACE(form ? "embedded" : "host");
    EXPECT_EQ(grid->columnStretch(0), 1);
    EXPECT_EQ(grid->columnStretch(1), 1);
    EXPECT_EQ(grid->verticalSpacing(), 10);
  }
  QWidget* section_grid = host->inner->_section_grid_host;
  // The 8 is the gap between the two columns: a grid 900 wide gives (900 - 8) / 2 = 446 for each.
  // One pixel of tolerance covers odd widths.
  const double half = (section_grid->width() - 8) / 2.0;
  EXPECT_NEAR(host->inner->boxes[0]->width(), half, 1.0);  // row 0, alone
  EXPECT_NEAR(host->inner->boxes[1]->width(), section_grid->width(), 1.0);
}

TEST(FormSections, HiddenSectionsTakeNoCellAndReturnInOrder) {
  std::unique_ptr<SectionForm> form(BaseForm::create<SectionForm>());
  // The form is never shown in this test, so isVisible() is false for every section. What sets
  // this one apart is the explicit hide().
  form->boxes[1]->hide();
  form->refresh_section_layout();
  QGridLayout* grid = form->_section_grid_layout;
  EXPECT_EQ(grid->indexOf(form->boxes[1]), -1);
  EXPECT_EQ(cell_of(grid, form->boxes[2]).column, 1);  // C now sits beside A
  form->boxes[1]->show();
  form->refresh_section_layout();
  // Both later sections are back in the rows of the first layout, so hiding leaves no lasting
  // change in the order.
  EXPECT_EQ(cell_of(grid, form->boxes[1]).row, 1);
  EXPECT_EQ(cell_of(grid, form->boxes[2]).row, 2);
}

// Qt reads a column span of -1 as "up to the edge", so unclamped values could change the layout
// rather than just look odd.
TEST(FormSections, SpansAreClampedToTheColumnCount) {
  const struct {
    int span;
    int expected_span;
  } cases[] = {{3, 2}, {0, 1}, {-4, 1}};
  for (const auto& entry : cases) {
    std::unique_ptr<SectionForm> form(BaseForm::create<SectionForm>());
    // The span is changed after the form was built, and the refresh must read the property again.
    form->boxes[0]->setProperty(BaseForm::SECTION_SPAN_PROPERTY, entry.span);
    form->refresh_section_layout();
    EXPECT_EQ(cell_of(form->_section_grid_layout, form->boxes[0]).column_span, entry.expected_span) << entry.span;
  }
}

TEST(FormSections, PackingLeftAddsOneStretchingColumn) {
  std::unique_ptr<SectionForm> form(BaseForm::create<SectionForm>());
  // The flag takes effect at the next refresh. The two section columns then stop stretching, and
  // an extra third column takes the spare width.
  form->_section_grid_pack_left = true;
  form->refresh_section_layout();
  QGridLayout* grid = form->_section_grid_layout;
  EXPECT_EQ(grid->columnStretch(0), 0);
  EXPECT_EQ(grid->columnStretch(1), 0);
  EXPECT_EQ(grid->columnStretch(2), 1);
}

TEST(FormSections, GridColumnsGetMinimumWidthsByRole) {
  std::unique_ptr<SectionForm> form(BaseForm::create<SectionForm>());
  QGridLayout* grid = form->detail_grid;
  EXPECT_EQ(BaseForm::_detect_grid_column_role(grid, 0), "label");
  EXPECT_EQ(BaseForm::_detect_grid_column_role(grid, 1), "field");
  // The label decides the role here, not the end of the spanning field.
  EXPECT_EQ(BaseForm::_detect_grid_column_role(grid, 2), "unit");  // "mm", and a spin box spanning in
  EXPECT_EQ(BaseForm::_detect_grid_column_role(grid, 3), "unit");
  EXPECT_EQ(grid->columnMinimumWidth(0), BaseForm::LABEL_COL_MIN);
  EXPECT_EQ(grid->columnMinimumWidth(1), BaseForm::FIELD_COL_MIN);
  EXPECT_EQ(grid->columnMinimumWidth(3), BaseForm::UNIT_COL_MIN);
  EXPECT_EQ(grid->horizontalSpacing(), 8);
  EXPECT_EQ(grid->verticalSpacing(), 10);

  // This layout has no parent widget, so it takes no ownership of the widgets added to it, and
  // they are deleted by hand at the end.
  QGridLayout tail;
  tail.addWidget(new QLineEdit, 0, 0, 1, 2);
  // Nothing starts in column 1; it only holds the end of the field from column 0.
  EXPECT_EQ(BaseForm::_detect_grid_column_role(&tail, 1), "span_tail");
  tail.addWidget(new QLabel("Catatan"), 1, 2);
  EXPECT_EQ(BaseForm::_detect_grid_column_role(&tail, 2), "label");
  EXPECT_EQ(BaseForm::_detect_grid_column_role(&tail, 5), "label");  // no widgets at all
  qDeleteAll(std::vector<QWidget*>{tail.itemAt(0)->widget(), tail.itemAt(1)->widget()});
}

TEST(FormSections, CompactWidths) {
  std::unique_ptr<SectionForm> form(BaseForm::create<SectionForm>());
  EXPECT_EQ(form->wide_combo->width(), 205);
  EXPECT_EQ(form->wide_combo->minimumWidth(), 205);
  EXPECT_EQ(form->zero_combo->minimumWidth(), BaseForm::FIELD_WIDTH_STANDARD);
  // The search goes through all levels, so it also finds the editor inside the spin box, not only
  // the line edit added directly.
  for (QLineEdit* edit : form->boxes[0]->findChildren<QLineEdit*>()) {
    EXPECT_EQ(edit->maximumWidth(), BaseForm::FIELD_WIDTH_EXTENDED);
  }
}

}  // namespace
}  // namespace kalvoro::ui
