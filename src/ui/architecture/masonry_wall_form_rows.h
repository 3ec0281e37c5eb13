#pragma once
// The masonry wall form's widget-free rules: its wall-finish material rows (normalised,
// sanitised, merged into one catalogue) and the segments its base finish targets.
#include <QString>

#include <optional>
#include <set>
#include <vector>

#include "core/common/json.h"

namespace kalvoro::ui {

// One wall-finish material entry; waste in per cent, never negative.
struct WorkspaceMaterialRow {
  QString material;
  QString size_label;
  double waste = 0.0;
  QString display;  // the non-empty ones of material and size, joined by " | "

  bool is_blank() const { return material.isEmpty() && size_label.isEmpty() && waste == 0.0; }
  Json to_json() const;
};

using WorkspaceMaterialRows = std::vector<WorkspaceMaterialRow>;

// A source row (material or product_name, size_label or size, waste) as a material row;
// nothing for a source that is not an object, or for a blank row unless keep_blank.
std::optional<WorkspaceMaterialRow> _workspace_material_database_row(const Json& source, bool keep_blank = false);
// Every row of the list that normalises, in order, repeats kept; a non-list gives none.
WorkspaceMaterialRows _sanitize_workspace_material_database_rows(const Json& rows, bool keep_blank = false);
// One row per material and size (trimmed, any case), in order of first appearance; a later
// positive waste replaces the kept row's waste. Blank rows are dropped.
WorkspaceMaterialRows _merge_workspace_material_database_rows(const std::vector<WorkspaceMaterialRows>& groups);
Json _workspace_material_rows_json(const WorkspaceMaterialRows& rows);

// The mark the finish works on: the typed mark, else the mark under edit, else "MW".
QString _masonry_current_mark(const QString& mark_text, const QString& editing_mark);
// In sketch order, the segments whose family mark (base_mark, else segment_prefix, else the
// current mark) is exactly the current mark.
std::vector<int> _masonry_active_segment_indexes(const Json& segments, const QString& current_mark);
// The selection set and the primary index that lie within the segment list; ascending, once.
std::vector<int> _masonry_selected_segment_indexes(const std::set<int>& selection, int primary, int segment_count);
// The finish targets of a scope ("all_segments" when blank): all active segments, the
// primary (else first) selected active segment, or every selected active segment. A
// selection scope without an active selection has no target; an unknown scope takes all.
std::vector<int> _masonry_finish_target_indexes(const QString& scope, const std::vector<int>& active,
                                                const std::vector<int>& selected_sorted, int primary);

}  // namespace kalvoro::ui
