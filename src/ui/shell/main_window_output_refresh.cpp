// The refresh that every output except the sketch drawing runs first: drafts saved,
// every stored item recomputed, and the column form's unsaved sketch laid over the
// results so columns drawn but not yet committed reach the outputs. Also the raw item
// rows the share text reads beside the results.
#include <QStatusBar>

#include <cmath>
#include <exception>
#include <functional>
#include <map>
#include <utility>

#include "core/common/convert.h"
#include "core/common/debug_log.h"
#include "core/common/text.h"
#include "core/engine/column_payload.h"
#include "core/engine/column_sources.h"
#include "core/engine/round_column_payload.h"
#include "ui/forms/base_form.h"
#include "ui/forms/column_form.h"
#include "ui/forms/column_form_entries.h"
#include "ui/shell/main_window.h"

namespace kalvoro::ui {

namespace column_keys = engine::column_keys;
namespace round_column_keys = engine::round_column_keys;

namespace {

// The first of the keys whose value reads as non-blank text.
std::string first_text(const Json& row, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    const Json* value = find_key(row, key);
    if (!value) continue;
    const std::string text = trim(to_text(*value));
    if (!text.empty()) return text;
  }
  return {};
}

Json map_rows(const Json* value) {
  Json rows = Json::array();
  if (!value || !value->is_array()) return rows;
  for (const Json& row : *value) {
    if (row.is_object()) rows.push_back(row);
  }
  return rows;
}

Json axis_values(const Json* value) {
  Json axes = Json::array();
  if (value && value->is_array()) {
    for (const Json& entry : *value) {
      if (const auto number = to_optional_double(entry)) axes.push_back(*number);
    }
  }
  if (axes.empty()) axes = Json::array({0.0, 6.0});
  return axes;
}

Json map_or_empty(const Json* value) { return value && value->is_object() ? *value : Json::object(); }

std::string lowered_key(const std::string& key) { return ascii_lower(trim(key)); }

std::string column_id_of(const Json& source) {
  std::string id = trim(value_text(source, "column_id"));
  if (id.empty()) id = trim(value_text(source, "columnId"));
  return id;
}

}  // namespace

// The column form's draft as it stands: the created form's, else the project's stored one.
Json MainWindow::live_column_draft() {
  Json source = Json::object();
  if (BaseForm* form = created_form("column")) {
    try {
      Json exported = form->export_draft_data();
      if (exported.is_object()) source = std::move(exported);
    } catch (const std::exception& error) {
      debug_log(std::string("[UI ERROR] Failed to export live column draft for output: ") + error.what());
      source = Json::object();
    }
  }
  if (source.empty()) {
    const Json* stored = drafts_.find("column");
    if (stored && stored->is_object()) source = *stored;
  }
  return source;
}

std::vector<Json> MainWindow::_build_live_column_draft_items_for_output() {
  const Json source = live_column_draft();
  if (source.empty()) return {};
  const Json columns = map_rows(find_key(source, column_keys::sketch_columns.key));
  if (columns.empty()) return {};
  // The grid each column gets is the text INPUT stores: its own, else from its node axes.
  const Json sketch_state = column_form::state_from_saved_data(source, column_form::Shape::rectangular);

  const Json sketch_block = {
      {column_keys::sketch_axis_segments.key, map_rows(find_key(source, column_keys::sketch_axis_segments.key))},
      {column_keys::sketch_x_axes.key, axis_values(find_key(source, column_keys::sketch_x_axes.key))},
      {column_keys::sketch_y_axes.key, axis_values(find_key(source, column_keys::sketch_y_axes.key))},
      {column_keys::sketch_columns.key, columns},
      {column_keys::sketch_selected_column_id.key, value_text(source, column_keys::sketch_selected_column_id.key)},
      {column_keys::sketch_template_props.key, map_or_empty(find_key(source, column_keys::sketch_template_props.key))},
      {column_keys::sketch_summary.key, map_or_empty(find_key(source, column_keys::sketch_summary.key))},
  };

  std::vector<Json> items;
  int index = 0;
  for (const Json& row : columns) {
    ++index;
    const std::string numbered = "C-" + std::string(index < 10 ? "0" : "") + std::to_string(index);
    std::string fallback = first_text(row, {column_keys::mark.key});
    if (fallback.empty()) fallback = numbered;
    const Json base_source = Json(first_text(row, {column_keys::base_mark.key, column_keys::mark.key, "mark"}));
    double qty = value_double(row, column_keys::qty.key, 0.0);
    if (qty == 0.0) qty = 1.0;
    // The default rounding mode rounds half to even.
    long long rounded_qty = static_cast<long long>(std::nearbyint(qty));
    if (rounded_qty < 1) rounded_qty = 1;
    Json segments = map_rows(find_key(row, "segments"));
    if (!row.contains("segments") || !row["segments"].is_array()) {
      segments = map_rows(find_key(row, column_keys::segments.key));
    }
    const std::string floor = first_text(row, {column_keys::floor.key});
    const std::string concrete = first_text(row, {column_keys::concrete.key});

    Json item = {
        {column_keys::base_mark.key, engine::_normalize_column_base_mark(&base_source, fallback)},
        {column_keys::column_id.key, value_text(row, column_keys::column_id.key)},
        {column_keys::mark.key, first_text(row, {column_keys::mark.key, "mark"})},
        {column_keys::floor.key, floor.empty() ? "GF" : floor},
        {column_keys::grid.key, column_form::grid_text(sketch_state, row, index - 1, column_form::Shape::rectangular)},
        {column_keys::qty.key, rounded_qty},
        {column_keys::concrete.key, concrete.empty() ? "K250" : concrete},
        {column_keys::embed_depth.key, value_double(row, column_keys::embed_depth.key, 0.0)},
        {column_keys::segments.key, segments},
    };
    for (const auto& [key, value] : sketch_block.items()) item[key] = value;
    items.push_back(std::move(item));
  }
  return engine::normalize_column_group_sources(*calculator, std::move(items));
}

std::vector<Json> MainWindow::_build_live_round_column_draft_items_for_output() {
  Json items = Json::array();
  if (auto* form = qobject_cast<ColumnForm*>(created_form("column"))) {
    items = form->_build_round_column_items_from_sketch();
  } else {
    const Json source = live_column_draft();
    const Json* round = find_key(source, column_draft_keys::round_draft);
    if (!round || !round->is_object()) return {};
    const Json state = column_form::state_from_saved_data(*round, column_form::Shape::round);
    if (column_form::entries(state).empty()) return {};
    const Json storage = column_form::storage_payload(state, {}, Json::object(), column_form::Shape::round);
    // A column without segments of its own takes the round fields' single segment.
    const Json segments = map_rows(find_key(*round, round_column_keys::segments.key));
    items = column_form::build_round_items(state, storage, segments.empty() ? Json::object() : segments[0]);
  }
  std::vector<Json> payloads;
  for (Json& item : items) {
    item.erase("__element_type__");  // as the window stores it
    payloads.push_back(std::move(item));
  }
  return payloads;
}

namespace {

using Results = std::vector<engine::CalculationResult>;

// The live columns of one element type computed, each knowing the current result it
// stands in for (by column id, else by code; a later result wins a shared key).
Results live_results_over(const Results& current, const std::string& element_key, const std::vector<Json>& items,
                          const std::function<engine::CalculationResult(const Json&)>& calculate) {
  std::map<std::string, const engine::CalculationResult*> current_by_id;
  std::map<std::string, const engine::CalculationResult*> current_by_code;
  for (const auto& result : current) {
    if (lowered_key(result.element_key) != element_key) continue;
    const std::string id = column_id_of(result.source_data);
    if (!id.empty()) current_by_id[id] = &result;
    const std::string code = trim(result.code);
    if (!code.empty()) current_by_code[code] = &result;
  }
  Results live;
  live.reserve(items.size());
  for (const Json& item : items) {
    engine::CalculationResult result = calculate(item);
    result.element_key = element_key;
    result.source_data = item;
    const engine::CalculationResult* match = nullptr;
    const std::string id = column_id_of(item);
    if (!id.empty()) {
      if (auto found = current_by_id.find(id); found != current_by_id.end()) match = found->second;
    }
    if (!match) {
      if (auto found = current_by_code.find(trim(result.code)); found != current_by_code.end()) match = found->second;
    }
    result.source_item_id = match ? match->source_item_id : std::nullopt;
    result.from_live_draft = true;
    if (match) result.stored_source_data = match->from_live_draft ? match->stored_source_data : match->source_data;
    live.push_back(std::move(result));
  }
  return live;
}

// The current results with each column of the element type replaced by its live result
// (by column id, else by code); live results that replaced none come last, in their order.
Results laid_over(Results current, const std::string& element_key, Results live) {
  std::map<std::string, size_t> live_by_id;
  std::map<std::string, size_t> live_by_code;
  for (size_t i = 0; i < live.size(); ++i) {
    const std::string id = column_id_of(live[i].source_data);
    if (!id.empty()) live_by_id[id] = i;
    const std::string code = trim(live[i].code);
    if (!code.empty()) live_by_code[code] = i;
  }
  Results rebuilt;
  std::vector<bool> used(live.size(), false);
  for (auto& result : current) {
    if (lowered_key(result.element_key) != element_key) {
      rebuilt.push_back(std::move(result));
      continue;
    }
    std::optional<size_t> replacement;
    const std::string id = column_id_of(result.source_data);
    if (!id.empty()) {
      if (auto found = live_by_id.find(id); found != live_by_id.end()) replacement = found->second;
    }
    if (!replacement) {
      if (auto found = live_by_code.find(trim(result.code)); found != live_by_code.end()) replacement = found->second;
    }
    if (replacement) {
      rebuilt.push_back(live[*replacement]);
      used[*replacement] = true;
    } else {
      rebuilt.push_back(std::move(result));
    }
  }
  for (size_t i = 0; i < live.size(); ++i) {
    if (!used[i]) rebuilt.push_back(std::move(live[i]));
  }
  return rebuilt;
}

}  // namespace

void MainWindow::_apply_live_column_draft_overlay() {
  if (current_items().empty()) return;
  const std::vector<Json> live_items = _build_live_column_draft_items_for_output();
  const std::vector<Json> live_round_items = _build_live_round_column_draft_items_for_output();
  if (live_items.empty() && live_round_items.empty()) return;
  // Everything is computed before the current results are taken, so a column that cannot
  // be computed fails the refresh and leaves them as they were.
  Results live = live_results_over(current_items(), "column", live_items,
                                   [&](const Json& item) { return calculator->calculate_column(Json(item)); });
  Results live_round =
      live_results_over(current_items(), "roundcolumn", live_round_items,
                        [&](const Json& item) { return calculator->calculate_round_column(item); });
  Results current = session_.take_items();
  if (!live.empty()) current = laid_over(std::move(current), "column", std::move(live));
  if (!live_round.empty()) current = laid_over(std::move(current), "roundcolumn", std::move(live_round));
  session_.set_items(std::move(current));
}

bool MainWindow::_refresh_items_before_output() {
  if (!current_project_id() || !current_project()) return false;
  _save_project_drafts();
  const QStringList issues = load_items();
  _apply_live_column_draft_overlay();
  if (current_items().empty()) return false;
  QString status = QString("Project: %1 | Items: %2").arg(to_qstring(current_project()->name)).arg(current_items().size());
  if (!issues.isEmpty()) status += QString(" | Warning: %1 item gagal dimuat").arg(issues.size());
  if (status_bar) status_bar->showMessage(status, 5000);
  return true;
}

Json MainWindow::_build_raw_items_for_output() { return outputs_.raw_items(); }

}  // namespace kalvoro::ui
