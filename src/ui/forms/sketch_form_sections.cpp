/*
 * Builds the group boxes that sketch-first forms share and returns plain pointers to their
 * widgets. The labels and buttons are children of their group box, so the pointers are borrowed
 * and end with it. Layout wishes travel as dynamic properties on the group, under names that
 * BaseForm defines. The builders neither place a group in the form's layout nor connect a signal;
 * the caller does that, and later writes the strip through its map of cells. The other functions
 * lock mirror fields and prepare or show workspace windows.
 */
#include "ui/forms/sketch_form_sections.h"

#include <QAbstractSpinBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/forms/base_form.h"
#include "ui/forms/beam_sketch_link.h"

namespace kalvoro::ui {

namespace {

constexpr const char* kHeaderStyle =
    "QLabel { color: white; font-weight: bold; font-size: 11px; background: #284c7d; border-radius: 4px; }";
constexpr const char* kValueStyle =
    "QLabel { color: #23456e; font-weight: bold; font-size: 11px; background: #f9fbff;"
    " border: 1px solid #d8e1ef; border-radius: 4px; }";
// A style sheet replaces the native look, so hover, pressed and disabled each need a rule here for
// the user to see the state.
constexpr const char* kWorkspaceButtonStyle =
    "QPushButton { color: white; font-weight: bold; font-size: 12px; border: 1px solid #22416b;"
    " border-radius: 8px; padding: 6px 16px;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3f6aa8, stop:1 #284a79); }"
    "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4d7aba, stop:1 #31568b); }"
    "QPushButton:pressed { background: #244370; }"
    "QPushButton:disabled { color: #d5dce8; background: #9aa8bd; border-color: #8795ab; }";
constexpr const char* kSummaryStyle =
    "QLabel { color: #1f3558; font-size: 12px; font-weight: 600; background: #f9fbff;"
    " border: 1px solid #d8e1ef; border-radius: 8px; }";
constexpr const char* kHintStyle = "QLabel { color: #4a5d7a; font-size: 11px; font-weight: normal; }";

// Narrowest column, so short values still make an even strip.
constexpr int kMinimumCellWidth = 96;
// The inner margins of the cells and labels. Set on the labels, not in their style
// sheets, so that their size hints count them and no text is clipped.
constexpr int kCellMargin = 6;
// In the order left, top, right, bottom.
constexpr QMargins kSummaryMargins{8, 4, 8, 4};
// The workspace group is at least this wide, so its summary and hint wrap into few lines.
constexpr int kWorkspaceMinimumWidth = 640;

// The span of 2 covers both columns of the section grid. The size policy lets the group take spare
// width, while its height stays near its size hint.
void make_full_width_section(QGroupBox* group) {
  group->setProperty(BaseForm::SECTION_SPAN_PROPERTY, 2);
  group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QPushButton* workspace_button(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setMinimumHeight(34);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(kWorkspaceButtonStyle);
  return button;
}

}  // namespace

// Each entry becomes one grid column, header in row 0 and value in row 1. Keys must be unique:
// with a repeated key the map keeps the later label, and the earlier one could no longer be filled
// through it.
OutputGeometryStrip build_output_geometry_strip(BaseForm& form, const std::vector<OutputGeometryColumn>& columns) {
  OutputGeometryStrip strip;
  strip.group = form.create_group_box("Output Geometry");
  make_full_width_section(strip.group);
  // Undoes the stretching for the strip alone: it keeps its own width at the left of the two
  // columns. The flag is stored as an int, so whoever reads the property has to convert it back.
  strip.group->setProperty(BaseForm::SECTION_ALIGNMENT_PROPERTY, int(Qt::AlignLeft));
  strip.group->setProperty(BaseForm::KEEP_GRID_COLUMNS_PROPERTY, true);
  auto* grid = new QGridLayout(strip.group);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);
  grid->setContentsMargins(6, 2, 6, 4);
  for (int column = 0; column < static_cast<int>(columns.size()); ++column) {
    auto* header = new QLabel(columns[column].header, strip.group);
    header->setAlignment(Qt::AlignCenter);
    header->setMinimumHeight(28);
    header->setStyleSheet(kHeaderStyle);
    header->setMargin(kCellMargin);
    auto* value = new QLabel(strip.group);
    value->setAlignment(Qt::AlignCenter);
    // No fixed minimum width: its own text sets its column's least width, so the equal
    // columns never clip it.
    value->setMinimumHeight(34);
    value->setStyleSheet(kValueStyle);
    value->setMargin(kCellMargin);
    // The key is part of the object name, such as OutputCell_beton, so a cell can also be found
    // through Qt's object tree.
    value->setObjectName(QString("OutputCell_%1").arg(columns[column].key));
    grid->addWidget(header, 0, column);
    grid->addWidget(value, 1, column);
    // Equal stretch shares out spare width evenly. With the minimum of 96, nine columns need at
    // least 9 * 96 + 8 * 8 + 12 = 940 pixels, gaps and side margins included.
    grid->setColumnStretch(column, 1);
    grid->setColumnMinimumWidth(column, kMinimumCellWidth);
    strip.cells[columns[column].key] = value;
  }
  return strip;
}

// Looks the key up with find, as operator[] would insert a null label for an unknown key and does
// not work on a const map.
void set_output_cell(const OutputGeometryCells& cells, const QString& key, const QString& text) {
  const auto found = cells.find(key);
  if (found != cells.end() && found->second) found->second->setText(text);
}

// Empties the texts but keeps the labels and the map, so the cells can be filled again.
void clear_output_cells(const OutputGeometryCells& cells) {
  for (const auto& [key, cell] : cells) {
    if (cell) cell->clear();
  }
}

SketchWorkspaceGroup build_sketch_workspace_group(BaseForm& form, const SketchWorkspaceTexts& texts) {
  SketchWorkspaceGroup workspace;
  workspace.group = form.create_group_box("Sketch Workspace");
  // It fills its cell instead of aligning left: the grid sizes a row by a section's height
  // for the cell's width, and the wrapped summary and hint need the height of the width
  // they really get.
  make_full_width_section(workspace.group);
  workspace.group->setMinimumWidth(kWorkspaceMinimumWidth);
  auto* layout = new QVBoxLayout(workspace.group);
  layout->setSpacing(8);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  workspace.open_button = workspace_button(texts.open_button, workspace.group);
  workspace.reset_button = workspace_button(texts.reset_button, workspace.group);
  buttons->addWidget(workspace.open_button);
  buttons->addWidget(workspace.reset_button);
  // The stretch takes the spare width, or the two buttons would spread over the whole row.
  buttons->addStretch();
  layout->addLayout(buttons);

  workspace.summary = new QLabel(texts.empty_summary, workspace.group);
  workspace.summary->setWordWrap(true);
  workspace.summary->setMinimumHeight(44);
  workspace.summary->setStyleSheet(kSummaryStyle);
  workspace.summary->setContentsMargins(kSummaryMargins);
  layout->addWidget(workspace.summary);

  workspace.hint = new QLabel(texts.hint, workspace.group);
  workspace.hint->setWordWrap(true);
  workspace.hint->setStyleSheet(kHintStyle);
  layout->addWidget(workspace.hint);
  return workspace;
}

// The fields may arrive without a parent: adding them to the grid makes them children of the
// group, which then owns them. Registering them under payload keys stays with the caller.
QGroupBox* build_field_group(BaseForm& form, const QString& title,
                             std::initializer_list<std::pair<const char*, QWidget*>> fields) {
  QGroupBox* group = form.create_group_box(title);
  // SlabForm casts this layout back to QGridLayout and puts a hint in column 2, so both the layout
  // type and the free third column are relied on.
  auto* grid = new QGridLayout(group);
  int row = 0;
  for (const auto& [label, widget] : fields) {
    grid->addWidget(new QLabel(label, group), row, 0);
    grid->addWidget(widget, row, 1);
    ++row;
  }
  return group;
}

// A name the form has no field for is passed over, because qobject_cast gives null for null.
// Read-only stops typing but not setText or setValue, so code can still update the mirrors.
// QComboBox has no read-only mode, hence the disabled grade.
void lock_sketch_mirrors(const BaseForm& form, const sketch_link::SketchLinkNames& names) {
  for (const char* name : {names.mark, names.floor, names.grid, names.length, names.width, names.height, names.qty,
                           names.support_count, names.start_host, names.end_host, names.internal_hosts}) {
    QWidget* field = form.field(name);
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->setReadOnly(true);
    if (auto* box = qobject_cast<QAbstractSpinBox*>(field)) box->setReadOnly(true);
  }
  if (QWidget* grade = form.field(names.concrete)) grade->setEnabled(false);
}

// Call it before the window is shown, as Qt applies a changed modality only at the next show.
// Since closing deletes the window, a pointer kept elsewhere must notice that, as a QPointer does.
void make_workspace_window(QDialog* window) {
  window->setModal(false);
  window->setWindowModality(Qt::NonModal);
  window->setAttribute(Qt::WA_DeleteOnClose, true);
}

// Only the minimised bit is swapped for the maximised one, so a window that is not minimised keeps
// its size and state. It serves a hidden window as well as one lying behind others.
void show_workspace_window(QWidget* window) {
  if (window->windowState() & Qt::WindowMinimized) {
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
  }
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace kalvoro::ui
