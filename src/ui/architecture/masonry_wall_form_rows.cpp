/*
 * Turns loose JSON into uniform wall finish rows and works out which wall segments a finish
 * applies to, keeping no state between calls. Material rows go through one normaliser: the
 * sanitiser uses it on incoming JSON, the merge uses it again on rows sent out through to_json, so
 * trimming, alternate keys and the waste floor apply alike. The segment half is a chain: the
 * current mark decides the active segments, the raw selection is cut to the list's range, and the
 * target rule combines both with the scope. Its indexes are positions in the segment list, so they
 * go stale when that list changes.
 */
#include "ui/architecture/masonry_wall_form_rows.h"

#include <algorithm>

#include "core/common/convert.h"
#include "core/geometry/sketch_rows.h"
#include "ui/architecture/architecture_ui_helpers.h"

namespace kalvoro::ui {

using namespace architecture_ui;

namespace {

QString trimmed_text(const Json* value) {
  return value == nullptr ? QString() : QString::fromStdString(to_text(*value)).trimmed();
}

// The first key present wins, even when its text is empty: an explicit empty material
// does not borrow the product name.
QString first_present_text(const Json& source, std::string_view key, std::string_view alternate_key) {
  const Json* value = find_key(source, key);
  return trimmed_text(value != nullptr ? value : find_key(source, alternate_key));
}

QString row_display(const QString& material, const QString& size_label) {
  QStringList parts;
  if (!material.isEmpty()) parts << material;
  if (!size_label.isEmpty()) parts << size_label;
  return parts.join(" | ");
}

// The separator U+001F keeps the two parts apart, so "ab" with "c" and "a" with "bc" give
// different keys.
QString merge_key(const WorkspaceMaterialRow& row) {
  return row.material.trimmed().toLower() + QChar(u'\x1f') + row.size_label.trimmed().toLower();
}

}  // namespace

Json WorkspaceMaterialRow::to_json() const {
  Json row = Json::object();
  row["material"] = material.toStdString();
  row["size_label"] = size_label.toStdString();
  row["waste"] = waste;
  row["display"] = display.toStdString();
  return row;
}

std::optional<WorkspaceMaterialRow> _workspace_material_database_row(const Json& source, bool keep_blank) {
  if (!source.is_object()) return std::nullopt;
  WorkspaceMaterialRow row;
  row.material = first_present_text(source, "material", "product_name");
  row.size_label = first_present_text(source, "size_label", "size");
  // Only unsigned numbers are read, so a typed "-3" counts as 3.
  row.waste = std::max(0.0, _parse_numeric_text(trimmed_text(find_key(source, "waste")), 0.0));
  // A row with nothing but a waste, say 5, is not blank and stays, with an empty display.
  if (!keep_blank && row.is_blank()) return std::nullopt;
  row.display = row_display(row.material, row.size_label);
  return row;
}

WorkspaceMaterialRows _sanitize_workspace_material_database_rows(const Json& rows, bool keep_blank) {
  WorkspaceMaterialRows result;
  if (!rows.is_array()) return result;
  for (const Json& source : rows) {
    if (auto row = _workspace_material_database_row(source, keep_blank)) result.push_back(std::move(*row));
  }
  return result;
}

WorkspaceMaterialRows _merge_workspace_material_database_rows(const std::vector<WorkspaceMaterialRows>& groups) {
  WorkspaceMaterialRows result;
  // Grows in step with result, so the position of a key is also the position of its row. Granite
  // 60x60 at 5, then granite 60X60 at 0, then GRANITE 60x60 at 8 leave one row spelled Granite
  // with waste 8: the 0 is passed over and the first spelling stays.
  QStringList keys;
  for (const WorkspaceMaterialRows& group : groups) {
    for (const WorkspaceMaterialRow& source : group) {
      // The round trip through JSON trims the texts again and rebuilds display, so the key and the
      // kept row do not depend on how the source row was made.
      const auto row = _workspace_material_database_row(source.to_json());
      if (!row) continue;
      const QString key = merge_key(*row);
      const qsizetype at = keys.indexOf(key);
      if (at < 0) {
        keys << key;
        result.push_back(*row);
      } else if (row->waste > 0.0) {
        result[static_cast<std::size_t>(at)].waste = row->waste;
      }
    }
  }
  return result;
}

Json _workspace_material_rows_json(const WorkspaceMaterialRows& rows) {
  Json list = Json::array();
  for (const WorkspaceMaterialRow& row : rows) list.push_back(row.to_json());
  return list;
}

QString _masonry_current_mark(const QString& mark_text, const QString& editing_mark) {
  if (const QString mark = mark_text.trimmed(); !mark.isEmpty()) return mark;
  if (const QString mark = editing_mark.trimmed(); !mark.isEmpty()) return mark;
  return "MW";
}

std::vector<int> _masonry_active_segment_indexes(const Json& segments, const QString& current_mark) {
  std::vector<int> result;
  if (!segments.is_array()) return result;
  int index = 0;
  for (const Json& segment : segments) {
    QString family = trimmed_text(find_key(segment, geometry::rows::segment_keys::base_mark.key));
    if (family.isEmpty()) family = trimmed_text(find_key(segment, "segment_prefix"));
    if (family.isEmpty()) family = current_mark.trimmed();
    // Reached only when the current mark is blank: an unmarked segment then takes it as it stands,
    // and so matches.
    if (family.isEmpty()) family = current_mark;
    if (family == current_mark) result.push_back(index);
    // Segments of other marks are counted too, since the result holds positions in the full list.
    ++index;
  }
  return result;
}

std::vector<int> _masonry_selected_segment_indexes(const std::set<int>& selection, int primary, int segment_count) {
  // The set sorts and removes repeats: selection {4, 1, 9} with primary 2 and 5 segments gives 1,
  // 2, 4. A primary of -1 fails the range check and adds nothing.
  std::set<int> within;
  for (const int index : selection) {
    if (index >= 0 && index < segment_count) within.insert(index);
  }
  if (primary >= 0 && primary < segment_count) within.insert(primary);
  return {within.begin(), within.end()};
}

std::vector<int> _masonry_finish_target_indexes(const QString& scope, const std::vector<int>& active,
                                                const std::vector<int>& selected_sorted, int primary) {
  QString requested = scope.trimmed().toLower();
  if (requested.isEmpty()) requested = "all_segments";
  if (requested == "all_segments") return active;
  const auto is_active = [&active](int index) { return std::find(active.begin(), active.end(), index) != active.end(); };
  // With active 0, 2, 3 and selected 1, 2, 3 this becomes 2, 3. Scope selected_segment then gives
  // 3 for primary 3, but 2 for primary 1, which is selected yet not active.
  std::vector<int> chosen;
  for (const int index : selected_sorted) {
    if (is_active(index)) chosen.push_back(index);
  }
  if (requested == "selected_segment") {
    if (is_active(primary)) return {primary};
    if (!chosen.empty()) return {chosen.front()};
    return {};
  }
  if (requested == "selected_segments") return chosen;
  return active;  // an unknown scope reads as all segments, as the engine reads it
}

}  // namespace kalvoro::ui
