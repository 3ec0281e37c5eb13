// The masonry form's wall-finish master data: template rows gathered from the family
// templates and the project's stored items, and the material catalogue drawn from them.
// Older projects may still hold "wall_finish" templates and items of the former wall
// finish forms; they are offered under their own keys.
#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "core/architecture/masonry_wall_payload.h"
#include "core/architecture/wall_finish_payload.h"
#include "core/common/text.h"
#include "ui/architecture/architecture_main_window.h"
#include "ui/shell/family_template_manager.h"

namespace kalvoro::ui {

namespace {

// A JSON string gives its bare text without quotes, null gives an empty text, and other values
// their JSON form, such as 1.5 or true.
std::string text_of(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}

// The check for the key comes first because reading a missing key from a const JSON object with []
// is not allowed.
std::string trimmed(const Json& payload, std::string_view key) {
  return payload.contains(key) ? trim(text_of(payload[key])) : std::string();
}

// The value a masonry payload holds under the key, else the fallback.
Json present_or(const engine::KeyValue& value, Json fallback) { return value.present() ? value.stored() : fallback; }

std::string trimmed(const engine::KeyValue& value) {
  return value.present() ? trim(text_of(value.stored())) : std::string();
}

// The mwWallFinish text, else the mwCeramic one when that is empty.
std::string first_non_empty(const engine::KeyValue& first, const engine::KeyValue& second) {
  std::string value = trimmed(first);
  return value.empty() ? trimmed(second) : value;
}

// The stored flag may be a boolean, a number or a text. A text counts as true whenever it is not
// empty, whatever it says; null, lists and objects count as false.
bool truthy(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0.0;
  if (value.is_string()) return !value.get<std::string>().empty();
  return false;
}

// A payload without the flag counts as not enabled.
bool masonry_finish_enabled(const architecture::MasonryWallPayload& payload) {
  return truthy(present_or(payload.finish_as_stored(architecture::WallFinishSetting::enabled), false));
}

// "Granit" with "60x60" gives "Granit 60x60"; when one of the two is empty, the other stands alone
// without a stray space.
std::string joined_finish(const std::string& material, const std::string& size_label) {
  if (material.empty()) return size_label;
  return size_label.empty() ? material : material + " " + size_label;
}

// A masonry row; a stored item fills the defaults that a family template leaves absent.
Json masonry_row(const architecture::MasonryWallPayload& payload, const std::string& mark, bool stored) {
  using Setting = architecture::WallFinishSetting;
  // For a stored item without a custom height this gives 1.8; for a family template it gives null,
  // so a reader can tell a value left open from one that was set.
  const auto absent_or = [stored](Json fallback) { return stored ? std::move(fallback) : Json(); };
  // The return type is spelled out so the lambda hands on the payload's own value by reference
  // instead of a copy.
  const auto setting = [&payload](Setting name) -> const engine::KeyValue& { return payload.finish_as_stored(name); };
  const std::string material = first_non_empty(payload.wall_finish_material, payload.ceramic_material);
  const std::string size_label = first_non_empty(payload.wall_finish_size_label, payload.ceramic_size_label);
  const std::string finish = joined_finish(material, size_label);
  // With the mark "W1" and no finish text, a stored item shows "W1 | Wall Finish" while a template
  // shows just "W1". With a finish text both show mark and finish.
  std::string display = mark;
  if (stored) display = mark + " | " + (finish.empty() ? std::string("Wall Finish") : finish);
  else if (!finish.empty()) display = mark + " | " + finish;
  return {
      {"template_mark", mark},
      {"display", display},
      {"enabled", true},
      {"apply_side", present_or(setting(Setting::apply_side), absent_or("side_a"))},
      {"height_mode", present_or(setting(Setting::height_mode), absent_or("custom_height"))},
      {"custom_height_m", present_or(setting(Setting::custom_height), absent_or(1.8))},
      {"material", material},
      {"size_label", size_label},
      {"waste", present_or(setting(Setting::waste), absent_or(0.0))},
      {"coverage_per_bag", present_or(setting(Setting::coverage), absent_or(""))},
  };
}

// Gives an older wall finish the same keys as a masonry row, so callers need not tell them apart.
// Its type stands in as the material, there is no size, and the height is the full wall with a
// null custom height.
Json legacy_row(const Json& payload, const std::string& mark) {
  const architecture::WallFinishPayload finish = architecture::WallFinishPayload::from_json(payload);
  const auto stored_or = [](const engine::KeyValue& value, Json fallback) {
    return value.present() ? value.stored() : fallback;
  };
  const std::string type = trimmed(payload, architecture::wall_finish_keys::type.key);
  return {
      {"template_mark", mark},
      {"display", mark + " | " + type},
      {"enabled", true},
      {"apply_side", stored_or(finish.apply_side, "both")},
      {"height_mode", "full_wall"},
      {"custom_height_m", Json()},
      {"material", type},
      {"size_label", ""},
      {"waste", stored_or(finish.waste, 0.0)},
      {"coverage_per_bag", stored_or(finish.instant_coverage_per_bag, "")},
  };
}

// The form used to compare and sort rows: trimmed and in lower case, with a missing or null value
// as an empty text.
std::string lowered(const Json& row, const char* key) { return ascii_lower(trim(text_of(row.value(key, Json(""))))); }

}  // namespace

Json ArchitectureMainWindow::_list_saved_wall_finish_sources() const {
  Json rows = Json::array();
  // Without a database or an open project the answer is an empty list, not null, so callers can
  // loop over it at once.
  if (!db || !current_project_id()) return rows;
  for (const ItemRecord& item : db->get_items(*current_project_id())) {
    const std::string type = ascii_lower(trim(item.element_type));
    const Json& data = item.data;
    if (!data.is_object()) continue;
    if (type == "masonry_wall") {
      const architecture::MasonryWallPayload masonry = architecture::MasonryWallPayload::from_json(data);
      const Json row = masonry_row(masonry, trimmed(masonry.mark), true);
      // A stored wall is offered when its finish is enabled or when it still names a material or
      // size. Family templates are held to the flag alone.
      const bool offered = masonry_finish_enabled(masonry) || !row["material"].get<std::string>().empty() ||
                           !row["size_label"].get<std::string>().empty();
      // The mark is the key under which the row is merged later, so an item without one is
      // dropped.
      if (offered && !row["template_mark"].get<std::string>().empty()) rows.push_back(row);
    } else if (type == "wall_finish") {
      namespace keys = architecture::wall_finish_keys;
      const std::string mark = trimmed(data, keys::mark.key);
      if (!trimmed(data, keys::type.key).empty() && !mark.empty()) rows.push_back(legacy_row(data, mark));
    }
  }
  return rows;
}

Json ArchitectureMainWindow::_list_masonry_wall_finish_family_templates() const {
  Json rows = Json::array();
  if (!db) return rows;
  // Sources are merged by rank: masonry templates, then older wall finish templates, then the
  // project's stored items. The set of marks lets a later source add only marks not taken yet.
  const Json all = get_all_family_templates(db);
  std::set<std::string> marks;
  if (const auto masonry = all.find("masonry_wall"); masonry != all.end() && masonry->is_object()) {
    for (const auto& [family, payload] : masonry->items()) {
      if (!payload.is_object()) continue;
      const architecture::MasonryWallPayload masonry = architecture::MasonryWallPayload::from_json(payload);
      if (!masonry_finish_enabled(masonry)) continue;
      const std::string mark = trim(family);
      rows.push_back(masonry_row(masonry, mark, false));
      marks.insert(mark);
    }
  }
  if (const auto legacy = all.find("wall_finish"); legacy != all.end() && legacy->is_object()) {
    for (const auto& [family, payload] : legacy->items()) {
      const std::string mark = trim(family);
      // An older template is skipped when its mark is blank or already taken, or when it has no
      // type, since the type is all that could serve as its material.
      if (mark.empty() || marks.contains(mark) || !payload.is_object() ||
          trimmed(payload, architecture::wall_finish_keys::type.key).empty()) {
        continue;
      }
      rows.push_back(legacy_row(payload, mark));
      marks.insert(mark);
    }
  }
  for (const Json& row : _list_saved_wall_finish_sources()) {
    const std::string mark = row["template_mark"].get<std::string>();
    // The insert tests and records the mark in one step, so of several stored items with the same
    // mark only the first is kept.
    if (mark.empty() || !marks.insert(mark).second) continue;
    rows.push_back(row);
  }
  // Orders by the plain character values of the marks, so capitals come before small letters: "B1"
  // stands ahead of "a1".
  std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
    return a["template_mark"].get<std::string>() < b["template_mark"].get<std::string>();
  });
  return rows;
}

Json ArchitectureMainWindow::_list_masonry_wall_finish_material_rows() const {
  return _wall_finish_material_rows_of(_list_masonry_wall_finish_family_templates());
}

// Reduces template rows to one row per material and size. Each row must carry the waste and
// coverage keys, even if null, because they are read without a check; both row builders above
// write them.
Json ArchitectureMainWindow::_wall_finish_material_rows_of(const Json& templates) {
  Json rows = Json::array();
  std::set<std::pair<std::string, std::string>> seen;
  for (const Json& row : templates) {
    const std::string material = trim(text_of(row.value("material", Json(""))));
    // Rows without a material are dropped before anything is recorded. "Granit" with "60x60" and
    // "granit " with "60X60" fold to the same pair, so the first row wins and supplies the
    // spelling, waste and coverage.
    if (material.empty() || !seen.insert({lowered(row, "material"), lowered(row, "size_label")}).second) continue;
    const std::string size_label = trim(text_of(row.value("size_label", Json(""))));
    // Null waste or coverage, as a family template leaves it, becomes an empty text here, so users
    // of the catalogue do not meet null.
    rows.push_back({{"display", size_label.empty() ? material : material + " | " + size_label},
                    {"material", material},
                    {"size_label", size_label},
                    {"waste", row["waste"].is_null() ? Json("") : row["waste"]},
                    {"coverage_per_bag", row["coverage_per_bag"].is_null() ? Json("") : row["coverage_per_bag"]}});
  }
  // Sorts by the same folded pair that removed the duplicates, so letter case does not split a
  // material's sizes apart.
  std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
    return std::pair(lowered(a, "material"), lowered(a, "size_label")) <
           std::pair(lowered(b, "material"), lowered(b, "size_label"));
  });
  return rows;
}

}  // namespace kalvoro::ui
