/*
 * Declares the round-column variant of the stack editor, whose overrides do the table access, the
 * seed row, the segment check and the entry sizes for the frame in the base class.
 */
#pragma once
// The stack editor of one sketched round column; the frame is StackEditorDialog's.
#include "core/engine/round_column_payload.h"
#include "ui/forms/column_stack_editor_dialog.h"

namespace kalvoro::ui {

class RoundColumnStackEditorDialog : public StackEditorDialog {
  Q_OBJECT

 public:
  RoundColumnStackEditorDialog(ColumnForm* owner, const std::string& column_id, const Json& entry,
                               QWidget* parent = nullptr);

 protected:
  void fill_table(const Json& segments) override;
  Json read_table() const override;
  Json default_seed() const override;
  void append_seed_row(const Json& seed) override;
  void write_row(int row, const Json& segment) override;
  void update_side_panel() override;
  std::optional<std::string> stack_fault(const Json& segments, const std::string& prefix) const override;
  // Takes the key from the round column's payload descriptor, so the editor and the payload cannot
  // drift apart in its spelling.
  std::string mark_key() const override { return std::string(engine::round_column_keys::mark.key); }
  void set_entry_sizes(const Json& segments) override;
};

}  // namespace kalvoro::ui
