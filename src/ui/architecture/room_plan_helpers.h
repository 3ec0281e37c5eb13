#pragma once
// The room floor planner's small parsing and widget helpers, its Finish Template Manager
// and its panel dialog. In their own namespace: other sketches have helpers of the same
// names that follow other rules.
#include <QDialog>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "core/common/json.h"
#include "core/roomplan/room_plan_draft.h"
#include "core/roomplan/room_plan_templates.h"

class QGroupBox;
class QPushButton;
class QTableWidget;

namespace kalvoro::ui::room_plan {

// Lengths up to and including this, typed into a millimetre field, are metres.
inline constexpr double kMetreThreshold = 50.0;

QPushButton* _tool_button(const QString& text, bool primary = false);
// Gives a button the primary (blue) or secondary (light) look of _tool_button; disabled
// buttons turn grey in both. Narrow columns (the planner's tool rail) pass a smaller side
// padding so their longest label stays whole.
void _style_tool_button(QPushButton* button, bool primary, int side_padding = 8);
QGroupBox* _group_title(const QString& text);

// Commas read as points; blanks around and an exponent allowed; absent unless finite.
std::optional<double> _float_or_none(const QString& text);
// Negative gives 0; up to the threshold metres as typed, above it millimetres.
std::optional<double> _length_text_to_m(const QString& text, double threshold = kMetreThreshold);
// Whole millimetres, ties to even, then " mm".
QString _format_mm(double length_m);
// The cell's trimmed text; empty when the cell holds no item.
QString _cell_text(const QTableWidget* table, int row, int column);
bool _parse_boolish(const QString& text);
// "Partition" for partitions, "SW" for every other type.
QString _segment_display_name(const QString& segment_type);
// The trimmed, lower-cased element type of a map ("element_type") or of a record.
std::string _item_element_type(const Json& item);
template <class Record>
  requires requires(const Record& record) { record.element_type; }
std::string _item_element_type(const Record& record) {
  return _item_element_type(Json{{"element_type", record.element_type}});
}

// The workbook name the planner's exports propose, without suffix: plan code and floor
// ("smart_room_plan" and "floor" when empty) joined by "_", blanks and characters no file
// name may hold turned into "_".
QString _suggested_workbook_name(const roomplan::RoomPlanDraft& draft);
// Asks where to write the room plan workbook, proposing the suggested name in the home
// folder's "Documents"; empty when cancelled.
QString _prompt_room_plan_workbook_path(QWidget* parent, const roomplan::RoomPlanDraft& draft);

// The planner's list of floor finish templates as one editable table. The table is the
// state: templates() reads it, and OK accepts only when it reads.
class FinishTemplateManagerDialog : public QDialog {
  Q_OBJECT

 public:
  static const QStringList HEADERS;

  explicit FinishTemplateManagerDialog(const std::vector<roomplan::RoomFinishTemplate>& templates,
                                       QWidget* parent = nullptr);

  // Rows without code or name are left out. Throws InvalidInputError for a repeated code
  // or a number cell that does not read as a number.
  std::vector<roomplan::RoomFinishTemplate> templates() const;
  QTableWidget* table() const { return table_; }

  void add_row();
  void duplicate_row();
  void remove_row();
  void accept() override;

 private:
  void append_row(const QStringList& texts);

  QTableWidget* table_ = nullptr;
};

// Runs the manager modally; the new list when accepted, nothing when cancelled.
std::optional<std::vector<roomplan::RoomFinishTemplate>> edit_finish_templates(
    QWidget* parent, const std::vector<roomplan::RoomFinishTemplate>& templates);

// A small window that hosts one group box of the planner form; not modal.
class PlannerPanelDialog : public QDialog {
  Q_OBJECT

 public:
  PlannerPanelDialog(const QString& title, QGroupBox* group, QWidget* parent = nullptr);
};

}  // namespace kalvoro::ui::room_plan
