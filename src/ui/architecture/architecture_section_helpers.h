#pragma once
// The "Sketch Workspace" section of a sketch-driven architecture form and its "Output
// Geometry" strip. The section connects nothing: the owning form wires its buttons.
#include <QMargins>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace kalvoro::ui {

class BaseForm;

inline constexpr const char* _SKETCH_SUMMARY_STYLE = "font-size: 11px; color: #425d80; font-weight: 600;";
inline constexpr const char* _SKETCH_EDIT_STATUS_STYLE = "font-size: 11px; color: #8a4f12; font-weight: 700;";
inline constexpr const char* _OUTPUT_HEADER_STYLE =
    "background: #203a63; color: #ffffff; font-size: 11px; font-weight: 700; padding: 6px 4px;"
    " border: 1px solid #cfd9e8;";
inline constexpr const char* _OUTPUT_VALUE_STYLE =
    "background: #f7f9fc; color: #203a63; font-size: 12px; font-weight: 700; padding: 8px 4px;"
    " border: 1px solid #d6dfea;";

struct SketchWorkspaceSection {
  QGroupBox* group = nullptr;
  QVBoxLayout* layout = nullptr;
  QPushButton* open_button = nullptr;
  QPushButton* clear_button = nullptr;
  QPushButton* edit_button = nullptr;
  QPushButton* commit_button = nullptr;
  QPushButton* cancel_button = nullptr;
  QLabel* summary_label = nullptr;
  QLabel* edit_status_label = nullptr;
  QStackedWidget* action_stack = nullptr;  // "stacked" only: page 0 edit, page 1 commit and cancel
  QHBoxLayout* edit_action_row = nullptr;  // "split" only: commit and cancel, hidden until editing
};

// action_mode "split" or "stacked"; margins left, top, right, bottom.
SketchWorkspaceSection create_architecture_sketch_workspace_section(
    BaseForm* owner, std::optional<int> fixed_height = std::nullopt, std::optional<int> maximum_height = std::nullopt,
    const QString& action_mode = "split", const QMargins& margins = QMargins(8, 6, 8, 8), int spacing = 6,
    int action_stack_height = 32);

// Asks before a reset button empties a drawn sketch, which no undo brings back: true when
// the sketch is empty already or the user answers Yes. The box is titled with the button's
// text and names what goes.
bool _confirm_sketch_reset(QWidget* parent, bool sketch_empty, const QString& button_text, const QString& what);

// The group and its value labels ("-") in header order.
std::pair<QGroupBox*, std::vector<QLabel*>> create_architecture_output_geometry_group(
    BaseForm* owner, const QStringList& headers, const QString& title = "Output Geometry",
    const QString& accent = "orange", int section_span_columns = 2);

}  // namespace kalvoro::ui
