#include "ui/shell/project_session.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <optional>
#include <unordered_map>

#include "core/common/convert.h"
#include "core/common/debug_log.h"
#include "core/common/json_identity.h"
#include "core/common/text.h"
#include "core/engine/calculator.h"
#include "core/engine/column_sources.h"
#include "core/engine/element_registry.h"
#include "ui/shell/workspace_helpers.h"

namespace kalvoro::ui {

// ---- The project ------------------------------------------------------------------------

void ProjectSession::open(long long project_id, std::optional<ProjectRecord> record) {
  project_id_ = project_id;
  project_ = std::move(record);
  forget_computed_results();
}

void ProjectSession::refresh_project() {
  if (!project_id_) {
    project_.reset();
    return;
  }
  project_ = store_ ? store_->get_project(*project_id_) : std::nullopt;
}

void ProjectSession::clear() {
  project_id_.reset();
  project_.reset();
  items_.clear();
  forget_computed_results();
  references_.clear();
  reported_issues_.reset();
}

// ---- Results ----------------------------------------------------------------------------

ProjectSession::CalculatorSettings ProjectSession::settings_of(const engine::Calculator& calculator) {
  return {calculator.steel_grade, calculator.loss_stirrup_enabled, calculator.splice_overlap_factor,
          calculator.cover_above_ground_m, calculator.cover_buried_m};
}

void ProjectSession::set_aside_items() {
  if (items_computed_) {
    set_aside_ = std::exchange(items_, {});
  } else {
    items_.clear();
    set_aside_.clear();
  }
}

QStringList ProjectSession::recompute_items(
    const engine::Calculator& calculator, const std::function<void(const std::vector<ItemRecord>&)>& before_calculation) {
  if (!project_id_ || !store_) {
    items_.clear();
    forget_computed_results();
    return {};
  }
  // The store's own list, read only: the results copy the payloads of the items computed.
  const std::shared_ptr<const std::vector<ItemRecord>> view = store_->get_items_view(*project_id_);
  return recompute_items(calculator, *view, before_calculation);
}

QStringList ProjectSession::recompute_items(
    const engine::Calculator& calculator, const std::vector<ItemRecord>& items,
    const std::function<void(const std::vector<ItemRecord>&)>& before_calculation) {
  // The last recompute's results, by item, when they were computed under these settings.
  std::vector<engine::CalculationResult> previous;
  std::unordered_map<long long, std::size_t> held_before;
  std::unordered_map<long long, std::size_t> revision_before;
  std::vector<std::pair<long long, std::size_t>> columns_before;
  if (items_computed_ && computed_with_ == settings_of(calculator)) {
    previous = set_aside_.empty() ? std::exchange(items_, {}) : std::exchange(set_aside_, {});
    held_before = std::exchange(held_sketch_of_, {});
    revision_before = std::exchange(revision_of_, {});
    columns_before = std::exchange(columns_read_, {});
  }
  items_.clear();
  forget_computed_results();
  QStringList issues;
  if (!project_id_ || !store_) return issues;
  // The last results stand item by item as the items do (a commit that updated one row): each
  // result that holds stays where it is, the others are replaced, and only the rows whose
  // revision is not the one recorded change the revision record.
  const bool results_in_place =
      !previous.empty() && previous.size() == items.size() &&
      std::equal(items.begin(), items.end(), previous.begin(), [](const ItemRecord& item, const auto& result) {
        return item.id != 0 && result.source_item_id == item.id;
      });
  std::unordered_map<long long, engine::CalculationResult*> previous_of;
  if (!results_in_place) {
    previous_of.reserve(previous.size());
    for (engine::CalculationResult& result : previous) {
      if (result.source_item_id && *result.source_item_id != 0) previous_of.emplace(*result.source_item_id, &result);
    }
  }
  // Whether the item of a stored row has a result of the last recompute.
  const auto has_previous = [&](long long id) { return results_in_place || previous_of.contains(id); };
  if (before_calculation) before_calculation(items);

  // A column family is computed from one template member, so all columns are
  // normalised together before any of them is computed; each column is then computed from
  // its normalised payload, the other items from their stored ones.
  // Sketch rows that the store read from one text are identical, which spares proving it.
  std::vector<std::pair<long long, std::size_t>> columns_now;
  for (const ItemRecord& item : items) {
    if (item.element_type == "column" && item.data.is_object()) columns_now.emplace_back(item.id, item.revision);
  }
  // A row whose revision is the one its result was computed from is that very row.
  const auto same_revision = [&](const ItemRecord& item) {
    if (item.revision == 0) return false;
    const auto before = revision_before.find(item.id);
    return before != revision_before.end() && before->second == item.revision;
  };
  // Every column as the last recompute normalised it, each with its result: the
  // normalisation would give every one the payload it was computed from.
  const bool columns_as_before =
      columns_now == columns_before && std::all_of(columns_now.begin(), columns_now.end(), [&](const auto& column) {
        const auto before = revision_before.find(column.first);
        return column.first != 0 && column.second != 0 && has_previous(column.first) &&
               before != revision_before.end() && before->second == column.second;
      });
  std::vector<std::size_t> column_positions;
  std::vector<Json> column_payloads;
  std::vector<std::size_t> proven_sketches;
  for (std::size_t i = 0; i < items.size() && !columns_as_before; ++i) {
    if (items[i].element_type == "column" && items[i].data.is_object()) {
      column_positions.push_back(i);
      column_payloads.push_back(items[i].data);
      proven_sketches.push_back(
          items[i].shared_value_number(engine::column_keys::sketch_columns.key).value_or(engine::kUnprovenSketch));
    }
  }
  std::unordered_map<long long, std::size_t> held_now;
  // By item: the sketch row that computing a normalised column resolves it against, as
  // its normalisation found it, so that no column searches its sketch's rows again.
  std::vector<std::optional<std::size_t>> sketch_row_of(items.size());
  std::vector<std::optional<Json>> normalized_of(column_payloads.empty() ? 0 : items.size());
  if (!column_payloads.empty()) {
    std::vector<std::size_t> held;
    std::vector<std::size_t> rows;
    std::vector<Json> normalized = engine::normalize_column_group_sources(calculator, std::move(column_payloads),
                                                                          proven_sketches, &held, &rows);
    for (std::size_t k = 0; k < column_positions.size() && k < normalized.size(); ++k) {
      const ItemRecord& item = items[column_positions[k]];
      normalized_of[column_positions[k]] = std::move(normalized[k]);
      if (k < held.size() && held[k] != engine::kUnprovenSketch && item.id != 0) held_now[item.id] = held[k];
      if (k < rows.size()) sketch_row_of[column_positions[k]] = rows[k];
    }
  }
  // The payload an item is computed from: its normalised one, else the stored one.
  const auto data_of = [&](std::size_t i) -> const Json& {
    return !normalized_of.empty() && normalized_of[i] ? *normalized_of[i] : items[i].data;
  };
  // A result holding the rows its item now holds, read from one stored text, need not
  // have them compared.
  const auto same_source = [&](const engine::CalculationResult& result, const ItemRecord& item, const Json& data) {
    const auto now = held_now.find(item.id);
    const auto before = held_before.find(item.id);
    if (now == held_now.end() || before == held_before.end() || now->second != before->second) {
      return identical_json(result.source_data, data);
    }
    return identical_json(result.source_data, data,
                          [](std::string_view key) { return key == engine::column_keys::sketch_columns.key; });
  };
  // An item described as it was computed: a column with its normalised payload.
  const auto describe_issue = [&](std::size_t i, const QString& error) {
    if (normalized_of.empty() || !normalized_of[i]) return describe_item_load_issue(items[i], error);
    ItemRecord shown = items[i];
    shown.data = *normalized_of[i];
    return describe_item_load_issue(shown, error);
  };

  // Whether the last recompute's result of item i holds for it now.
  const auto still_holds = [&](std::size_t i, const engine::CalculationResult& result) {
    const ItemRecord& item = items[i];
    const Json& data = data_of(i);
    // Without a normalisation a column holds its stored payload, not the normalised one
    // its result was computed from, so only its revision can tell.
    const bool column = item.element_type == "column" && data.is_object();
    if (column && columns_as_before) return same_revision(item);
    if (!column && same_revision(item)) return true;
    return data.is_object() && result.element_key == item.element_type && same_source(result, item, data);
  };
  // The result of item i computed anew, or nothing with its issue told.
  const auto computed = [&](std::size_t i) -> std::optional<engine::CalculationResult> {
    const ItemRecord& item = items[i];
    const Json& data = data_of(i);
    const engine::ElementType* type = engine::find_element_type(item.element_type);
    if (type == nullptr || type->calculate == nullptr) {
      issues << describe_issue(i, to_qstring(engine::unknown_element_type_message(item.element_type)));
      return std::nullopt;
    }
    try {
      engine::CalculationResult result = sketch_row_of[i] ? calculator.calculate_column(data, *sketch_row_of[i])
                                                          : (calculator.*(type->calculate))(data);
      result.element_key = item.element_type;
      if (data.is_object()) {
        result.source_data = normalized_of.empty() || !normalized_of[i] ? data : std::move(*normalized_of[i]);
      } else {
        result.source_data = Json::object();
      }
      result.source_item_id = item.id;
      return result;
    } catch (const std::exception& error) {
      debug_log(std::string("[UI ERROR] Error calculating item: ") + error.what());
      issues << describe_issue(i, to_qstring(error.what()));
      return std::nullopt;
    }
  };
  if (results_in_place) {
    // The record is changed where it stands, each row's entry only once its own checks read it.
    std::unordered_map<long long, std::size_t>& revisions = revision_before;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const ItemRecord& item = items[i];
      const bool recorded = same_revision(item);
      std::optional<engine::CalculationResult> result;
      if (!still_holds(i, previous[i]) && !(result = computed(i))) {
        revisions.erase(item.id);
        continue;
      }
      if (!recorded) {
        if (item.revision != 0) revisions[item.id] = item.revision;
        else revisions.erase(item.id);
      }
      if (result) previous[kept] = std::move(*result);
      else if (kept != i) previous[kept] = std::move(previous[i]);
      ++kept;
    }
    previous.resize(kept);
    items_ = std::move(previous);
    revision_of_ = std::move(revisions);
  } else {
    items_.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      const ItemRecord& item = items[i];
      // A result is a function of its element type, its (normalised) payload and the
      // calculator's settings alone.
      if (const auto kept = previous_of.find(item.id); kept != previous_of.end()) {
        engine::CalculationResult& result = *kept->second;
        previous_of.erase(kept);
        if (still_holds(i, result)) {
          if (item.revision != 0) revision_of_[item.id] = item.revision;
          items_.push_back(std::move(result));
          continue;
        }
      }
      if (std::optional<engine::CalculationResult> result = computed(i)) {
        if (item.revision != 0) revision_of_[item.id] = item.revision;
        items_.push_back(std::move(*result));
      }
    }
  }
  items_computed_ = true;
  computed_with_ = settings_of(calculator);
  held_sketch_of_ = columns_as_before ? std::move(held_before) : std::move(held_now);
  columns_read_ = std::move(columns_now);
  return issues;
}

QString ProjectSession::describe_item_load_issue(const ItemRecord& item, const QString& error) {
  QString identity;
  for (const char* key : {"mark", "name", "gridAxis", "grid_axis", "grid", "floor", "from", "to"}) {
    identity = payload_identity_text(find_key(item.data, key));
    if (!identity.isEmpty()) break;
  }
  if (identity.isEmpty() && item.id != 0) identity = QString("ID %1").arg(item.id);
  QString label = element_display_name(to_qstring(item.element_type));
  if (!identity.isEmpty()) label += " [" + identity + "]";
  return label + ": " + error;
}

bool ProjectSession::issues_are_new(const QStringList& issues) {
  if (issues.isEmpty()) {
    reported_issues_.reset();
    return false;
  }
  if (reported_issues_ == issues) return false;
  reported_issues_ = issues;
  return true;
}

// ---- References -------------------------------------------------------------------------

void ProjectSession::refresh_references() {
  references_.clear();
  if (project_id_ && store_) references_ = store_->list_project_references(*project_id_);
}

std::optional<ReferenceRecord> ProjectSession::primary_reference() const {
  for (const ReferenceRecord& reference : references_) {
    if (reference.is_primary) return reference;
  }
  if (!references_.empty()) return references_.front();
  return std::nullopt;
}

// ---- Linked workbook --------------------------------------------------------------------

ExcelLinkInfo ProjectSession::linked_workbook() const {
  ExcelLinkInfo info;
  if (!project_) return info;
  info.path = to_qstring(trim(project_->excel_file_path.value_or("")));
  info.name = to_qstring(trim(project_->excel_file_name.value_or("")));
  info.last_export = project_->excel_last_export;
  info.initialized = project_->excel_export_initialized;
  info.exists = !info.path.isEmpty() && QFileInfo::exists(info.path);
  return info;
}

void ProjectSession::store_linked_workbook(const QString& workbook_path, const std::optional<QString>& last_export) {
  if (!project_id_ || !store_) return;
  store_->set_project_excel_link(*project_id_, to_utf8(workbook_path), std::nullopt,
                                 last_export ? std::optional<std::string>(to_utf8(*last_export)) : std::nullopt, true);
  refresh_project();
}

}  // namespace kalvoro::ui
