#pragma once
// The two visible sections of a sketch-first form (beam, tie beam, slab, wall, footing,
// column): the "Output Geometry" strip, one row of headers over one row of value cells
// found by key, and the "Sketch Workspace" group with its open and reset buttons, the
// summary of the kept sketch and a hint. Both span the section grid's two columns, the
// strip aligned left at its own width; the form keeps the returned widgets under its own
// names.
#include <QString>

#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

class QDialog;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace kalvoro::ui {

class BaseForm;

namespace sketch_link {
struct SketchLinkNames;
}

struct OutputGeometryColumn {
  QString header;  // "MARK", "BETON (M3)", ...
  QString key;     // the cell's key: "mark", "beton", ...
};

// The value cells by key; texts start empty.
using OutputGeometryCells = std::map<QString, QLabel*>;

struct OutputGeometryStrip {
  QGroupBox* group = nullptr;
  OutputGeometryCells cells;
};

// The strip titled "Output Geometry": equal columns in the given order.
OutputGeometryStrip build_output_geometry_strip(BaseForm& form, const std::vector<OutputGeometryColumn>& columns);
// Sets one cell's text; an unknown key changes nothing.
void set_output_cell(const OutputGeometryCells& cells, const QString& key, const QString& text);
// Empties every cell.
void clear_output_cells(const OutputGeometryCells& cells);

struct SketchWorkspaceTexts {
  QString open_button = "Buka / Edit Sketch Workspace";
  QString reset_button = "Reset Sketch";
  QString empty_summary = "Sketch kosong.";
  QString hint;
};

struct SketchWorkspaceGroup {
  QGroupBox* group = nullptr;
  QPushButton* open_button = nullptr;
  QPushButton* reset_button = nullptr;
  QLabel* summary = nullptr;  // word-wrapped, starts with the empty-summary text
  QLabel* hint = nullptr;
};

// The group titled "Sketch Workspace": the two buttons at the left of their row, then the
// summary and the hint. It connects nothing.
SketchWorkspaceGroup build_sketch_workspace_group(BaseForm& form, const SketchWorkspaceTexts& texts);

// A group of the hidden input fields: one "label: field" row per field, in order.
QGroupBox* build_field_group(BaseForm& form, const QString& title,
                             std::initializer_list<std::pair<const char*, QWidget*>> fields);

// The header and size fields a sketch-first beam or tie-beam form holds as mirrors of its
// workspace, found by the family's names: the texts and sizes made read-only, the grade
// combo disabled; only the workspace changes them.
void lock_sketch_mirrors(const BaseForm& form, const sketch_link::SketchLinkNames& names);

// A sketch workspace as a window of its own beside the main window: not modal, and deleted
// when the user closes it.
void make_workspace_window(QDialog* window);
// Shows a workspace window: one that is minimised comes back maximised; then it is raised
// and made active.
void show_workspace_window(QWidget* window);

// Holds a form's field-change refreshes for a scope: an apply or a restore changes many
// fields at once, and whoever holds refreshes once at the end.
class RefreshHold {
 public:
  explicit RefreshHold(int& hold) : hold_(hold) { ++hold_; }
  ~RefreshHold() { --hold_; }
  RefreshHold(const RefreshHold&) = delete;
  RefreshHold& operator=(const RefreshHold&) = delete;

 private:
  int& hold_;
};

}  // namespace kalvoro::ui
