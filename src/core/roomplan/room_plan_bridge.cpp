/*
 * Derives a plan's readiness and its workbook rows from the draft. The schedule, finish, layer and
 * procurement builders index the template or stack list by code and then walk the rooms in draft
 * order, while the adjacency builder walks the openings. Procurement first sums quantities in a
 * sorted map and turns them into order quantities at the end. No state is kept between calls, so a
 * builder can run alone. The waste arithmetic stands in both the finish and the procurement
 * builder, and the two must change together to agree.
 */
#include "core/roomplan/room_plan_bridge.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/roomplan/room_plan_validation.h"

namespace kalvoro::roomplan {
namespace {

// Returns a reference either to the caller's list or to defaults, which is filled on demand. Both
// must outlive the result, which is why the caller supplies the second vector.
const std::vector<RoomFinishTemplate>& templates_in_use(const std::vector<RoomFinishTemplate>& templates,
                                                        std::vector<RoomFinishTemplate>& defaults) {
  if (!templates.empty()) return templates;
  defaults = default_room_finish_templates();
  return defaults;
}

// The code is matched exactly, without trimming, and an unknown one gives null. The pointer leads
// into the map and holds as long as the map does.
const RoomFinishTemplate* find_template(const RoomFinishTemplateMap& templates, const std::string& code) {
  const auto found = templates.find(code);
  return found == templates.end() ? nullptr : &found->second;
}

// Purchase bucket identity, in listing order: category, item, spec, unit, purchase unit,
// coverage.
using BucketKey = std::tuple<std::string, std::string, std::string, std::string, std::string, double>;

// Case is ignored, so "Error" and "error" count alike; a record with some other severity adds
// nothing.
int count_severity(const std::vector<RoomPlanIssueDetail>& details, std::string_view severity) {
  return static_cast<int>(std::count_if(details.begin(), details.end(), [&](const RoomPlanIssueDetail& detail) {
    return iequals_ascii(value_text(detail, "severity"), severity);
  }));
}

}  // namespace

RoomFinishTemplateMap _template_map(const std::vector<RoomFinishTemplate>& templates) {
  std::vector<RoomFinishTemplate> defaults;
  RoomFinishTemplateMap by_code;
  // The rows are copied into the map, so it stays valid once the local defaults are gone.
  for (const RoomFinishTemplate& row : templates_in_use(templates, defaults)) by_code[row.template_code] = row;
  return by_code;
}

RoomLayerStackMap _stack_map(const std::vector<RoomLayerStack>& stacks) {
  RoomLayerStackMap result;
  // The list is kept beside the map because the map sorts by code and would lose which stack came
  // first.
  result.stacks = stacks.empty() ? default_room_layer_stacks() : stacks;
  for (const RoomLayerStack& stack : result.stacks) result.by_code[stack.stack_code] = stack;
  return result;
}

// The result points into by_code, so the map object has to outlive it. An unknown code is treated
// like a blank one and leads to the default stack.
const RoomLayerStack* _effective_layer_stack(const RoomPlanRoom& room, const RoomLayerStackMap& stacks) {
  auto found = stacks.by_code.find(trim(room.layer_stack_code));
  if (found == stacks.by_code.end()) {
    if (stacks.stacks.empty()) return nullptr;
    found = stacks.by_code.find(default_room_layer_stack_code(stacks.stacks));
  }
  return found == stacks.by_code.end() ? nullptr : &found->second;
}

std::string _safe_room_name(const std::string& code, const std::string& name) {
  std::string trimmed = trim(name);
  return trimmed.empty() ? code : trimmed;
}

RoomPlanStatus build_room_plan_status(const RoomPlanDraft& draft) {
  return build_room_plan_status(draft, build_room_plan_issue_details(draft));
}

// Assignment issues come from a validation run of their own, not from the given details, so the
// draft and the details must describe the same state of the plan.
RoomPlanStatus build_room_plan_status(const RoomPlanDraft& draft, const std::vector<RoomPlanIssueDetail>& details) {
  RoomPlanStatus status;
  status.summary = summarize_room_plan_draft(draft);
  const long long outer_count = value_int(status.summary, "outer_count");
  const long long room_count = value_int(status.summary, "room_count");
  status.assignment_issue_count = static_cast<int>(validate_room_assignment_issues(draft).size());
  status.error_count = count_severity(details, "error");
  status.warning_count = count_severity(details, "warning");
  status.info_count = count_severity(details, "info");
  // Three sides are the fewest that can enclose an area.
  status.ready_for_room_detection = outer_count >= 3;
  status.ready_for_assignment = room_count > 0;
  // Warnings and infos do not hold back the export; an error, an assignment issue or a plan
  // without rooms does.
  status.ready_for_export = room_count > 0 && status.error_count == 0 && status.assignment_issue_count == 0;
  return status;
}

// One row per room in draft order. An unknown finish code is still shown, with an empty material,
// while the stack column shows the stack in effect, which can differ from the code stored in the
// room.
std::vector<RoomScheduleRow> build_room_schedule_rows(const RoomPlanDraft& draft,
                                                      const std::vector<RoomFinishTemplate>& templates,
                                                      const std::vector<RoomLayerStack>& stacks) {
  const RoomFinishTemplateMap template_by_code = _template_map(templates);
  const RoomLayerStackMap stack_by_code = _stack_map(stacks);
  std::vector<RoomScheduleRow> rows;
  rows.reserve(draft.rooms.size());
  for (const RoomPlanRoom& room : draft.rooms) {
    RoomScheduleRow row;
    row.no = static_cast<int>(rows.size()) + 1;
    row.room_code = room.room_code;
    row.room_name = _safe_room_name(room.room_code, room.room_name);
    row.floor = draft.floor_name;
    row.finish_template = room.finish_template_code;
    if (const RoomFinishTemplate* finish = find_template(template_by_code, room.finish_template_code)) {
      row.finish_material = finish->material_name;
    }
    if (const RoomLayerStack* stack = _effective_layer_stack(room, stack_by_code)) row.layer_stack = stack->stack_code;
    row.gross_area_m2 = room.gross_area_m2;
    row.void_area_m2 = room.void_area_m2;
    row.net_area_m2 = room.net_area_m2;
    row.perimeter_m = room.perimeter_m;
    row.skirting_m = room.skirting_m;
    std::vector<std::string> connected;
    // Blank codes are dropped so that the joined text has no empty places: "R1", " " and "R3" give
    // "R1, R3".
    for (const std::string& code : room.connected_room_codes) {
      if (!trim_view(code).empty()) connected.push_back(code);
    }
    row.connected_rooms = join(connected, ", ");
    rows.push_back(std::move(row));
  }
  return rows;
}

// One row per pair of rooms that share a door. The map orders the pairs by code as text, so "R10"
// comes before "R2".
std::vector<RoomAdjacencyRow> build_room_adjacency_rows(const RoomPlanDraft& draft) {
  std::map<std::string, std::string> name_by_code;
  for (const RoomPlanRoom& room : draft.rooms) {
    // Trimmed keys, because the codes read from the openings are trimmed before the lookup.
    name_by_code[trim(room.room_code)] = _safe_room_name(room.room_code, room.room_name);
  }
  struct Pair {
    int door_count = 0;
    std::vector<std::string> refs;
  };
  std::map<std::pair<std::string, std::string>, Pair> pairs;
  for (std::size_t index = 0; index < draft.openings.size(); ++index) {
    const RoomPlanDoorRow& opening = draft.openings[index];
    if (!_is_door_entry(opening)) continue;
    std::vector<std::string> codes;
    // A missing or non-array value leaves codes empty. Repeats are dropped, so a door naming "R1"
    // twice has one code and joins no pair.
    if (const Json* stored = find_key(opening, "connected_room_codes"); stored && stored->is_array()) {
      for (const Json& value : *stored) {
        std::string code = trim(to_text(value));
        if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(std::move(code));
      }
    }
    if (codes.size() < 2) continue;
    // The first two codes make the pair, and minmax puts them in order, so a door from "R2" to
    // "R1" counts in the same entry as one from "R1" to "R2".
    Pair& pair = pairs[std::minmax(codes[0], codes[1])];
    ++pair.door_count;
    // The number is the place among all openings, not among doors: a door that follows one
    // non-door entry is "D-2".
    pair.refs.push_back("D-" + std::to_string(index + 1));
  }
  // A code that no room carries is shown in place of a name.
  const auto display_name = [&](const std::string& code) {
    const auto found = name_by_code.find(code);
    return found == name_by_code.end() ? code : found->second;
  };
  std::vector<RoomAdjacencyRow> rows;
  for (const auto& [codes, pair] : pairs) {
    RoomAdjacencyRow row;
    row.no = static_cast<int>(rows.size()) + 1;
    row.room_a_code = codes.first;
    row.room_a_name = display_name(codes.first);
    row.room_b_code = codes.second;
    row.room_b_name = display_name(codes.second);
    row.door_count = pair.door_count;
    row.door_refs = join(pair.refs, ", ");
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<RoomFinishRow> build_room_finish_rows(const RoomPlanDraft& draft,
                                                  const std::vector<RoomFinishTemplate>& templates) {
  const RoomFinishTemplateMap template_by_code = _template_map(templates);
  std::vector<RoomFinishRow> rows;
  rows.reserve(draft.rooms.size());
  for (const RoomPlanRoom& room : draft.rooms) {
    RoomFinishRow row;
    row.no = static_cast<int>(rows.size()) + 1;
    row.room_code = room.room_code;
    row.room_name = _safe_room_name(room.room_code, room.room_name);
    row.finish_code = room.finish_template_code;
    row.net_area_m2 = room.net_area_m2;
    // Stands when the template is unknown: the area then carries no waste, and the accessory
    // quantities stay 0.
    row.final_area_m2 = room.net_area_m2;
    if (const RoomFinishTemplate* finish = find_template(template_by_code, room.finish_template_code)) {
      row.material = finish->material_name;
      row.size_spec = finish->size_label;
      row.waste_percent = finish->waste_percent;
      // With 10 percent waste, 20 m2 becomes 22 m2. Adhesive and grout are taken on the enlarged
      // area, so a rate of 5 per m2 gives 110, not 100.
      row.final_area_m2 = room.net_area_m2 * (1.0 + finish->waste_percent / 100.0);
      row.adhesive_qty = row.final_area_m2 * finish->adhesive_rate_per_m2;
      row.adhesive_unit = finish->adhesive_unit;
      row.grout_qty = row.final_area_m2 * finish->grout_rate_per_m2;
      row.grout_unit = finish->grout_unit;
      row.skirting_m = finish->has_skirting ? room.skirting_m : 0.0;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// One row per layer of a room's effective stack, numbered through the whole plan rather than from
// 1 in each room. Quantities use the net area without waste.
std::vector<RoomLayerRow> build_room_layer_rows(const RoomPlanDraft& draft, const std::vector<RoomLayerStack>& stacks) {
  const RoomLayerStackMap stack_by_code = _stack_map(stacks);
  std::vector<RoomLayerRow> rows;
  for (const RoomPlanRoom& room : draft.rooms) {
    const RoomLayerStack* stack = _effective_layer_stack(room, stack_by_code);
    if (!stack) continue;
    for (const RoomLayerItem& item : stack->items) {
      RoomLayerRow row;
      row.no = static_cast<int>(rows.size()) + 1;
      row.room_code = room.room_code;
      row.room_name = _safe_room_name(room.room_code, room.room_name);
      row.stack_code = stack->stack_code;
      row.layer_order = item.layer_order;
      row.layer_type = item.layer_type;
      row.material = item.material_name;
      row.thickness_mm = item.thickness_mm;
      row.qty = room.net_area_m2 * item.qty_per_m2;
      row.unit = item.unit;
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

// Sums equal materials over all rooms, then converts the sums. Rounding up once per bucket
// matters: three rooms needing 0.4 of a box each make 1.2 and order 2 boxes, where rounding per
// room would order 3.
std::vector<RoomProcurementRow> build_room_procurement_rows(const RoomPlanDraft& draft,
                                                            const std::vector<RoomFinishTemplate>& templates,
                                                            const std::vector<RoomLayerStack>& stacks) {
  const RoomFinishTemplateMap template_by_code = _template_map(templates);
  const RoomLayerStackMap stack_by_code = _stack_map(stacks);
  // Coverage is part of the key and compared exactly, so the same material with two coverages
  // gives two lines.
  std::map<BucketKey, double> buckets;
  for (const RoomPlanRoom& room : draft.rooms) {
    const double net_area = room.net_area_m2;
    if (const RoomFinishTemplate* finish = find_template(template_by_code, room.finish_template_code)) {
      const double final_area = net_area * (1.0 + finish->waste_percent / 100.0);
      buckets[{"Finish", finish->material_name, finish->size_label, "m2", finish->purchase_unit,
               finish->purchase_coverage}] += final_area;
      if (finish->adhesive_rate_per_m2 > 0.0 && !finish->adhesive_material.empty()) {
        // The template code serves as spec, which keeps the adhesive of two templates on separate
        // lines. Equal units and a coverage of 1 make the order quantity the plain total.
        buckets[{"Accessory", finish->adhesive_material, finish->template_code, finish->adhesive_unit,
                 finish->adhesive_unit, 1.0}] += final_area * finish->adhesive_rate_per_m2;
      }
      if (finish->grout_rate_per_m2 > 0.0 && !finish->grout_material.empty()) {
        buckets[{"Accessory", finish->grout_material, finish->template_code, finish->grout_unit, finish->grout_unit,
                 1.0}] += final_area * finish->grout_rate_per_m2;
      }
      if (finish->has_skirting && !finish->skirting_material.empty()) {
        // Skirting is a length taken from the room as it is, without the waste percentage.
        buckets[{"Accessory", finish->skirting_material, finish->template_code, finish->skirting_unit,
                 finish->skirting_unit, 1.0}] += room.skirting_m;
      }
    }
    if (const RoomLayerStack* stack = _effective_layer_stack(room, stack_by_code)) {
      for (const RoomLayerItem& item : stack->items) {
        // A layer without a purchase unit is bought in its own unit, and a coverage of 0 counts as
        // 1.
        buckets[{"Layer", item.material_name, item.layer_type, item.unit,
                 item.purchase_unit.empty() ? item.unit : item.purchase_unit,
                 item.purchase_coverage != 0.0 ? item.purchase_coverage : 1.0}] += net_area * item.qty_per_m2;
      }
    }
  }
  std::vector<RoomProcurementRow> rows;
  rows.reserve(buckets.size());
  for (const auto& [key, total] : buckets) {
    const auto& [category, item, spec, unit, purchase_unit, coverage] = key;
    RoomProcurementRow row;
    row.no = static_cast<int>(rows.size()) + 1;
    row.category = category;
    row.item = item;
    row.spec = spec;
    row.total_qty = total;
    row.unit = unit;
    row.purchase_unit = purchase_unit.empty() ? unit : purchase_unit;
    row.conversion = coverage;
    // Conversion needs a positive coverage, which also keeps the division valid, and a purchase
    // unit that differs from the quantity's unit.
    const bool in_purchase_units = coverage > 0.0 && !purchase_unit.empty() && purchase_unit != unit;
    // For 44 m2 at 1.44 m2 per box, 30.56 is rounded up to 31 boxes. Without conversion a total of
    // 12.5 stays 12.5.
    row.order_qty = in_purchase_units ? std::ceil(total / coverage) : total;
    rows.push_back(std::move(row));
  }
  return rows;
}

RoomPlanExportPackage build_room_plan_export_package(const RoomPlanDraft& draft,
                                                     const std::vector<RoomFinishTemplate>& templates,
                                                     const std::vector<RoomLayerStack>& stacks) {
  RoomPlanExportPackage package = build_room_plan_export_rows(draft, templates, stacks);
  package.status = build_room_plan_status(draft);
  return package;
}

// The status keeps its defaults here, so its ready flags read false whatever the plan holds;
// build_room_plan_export_package fills it in.
RoomPlanExportPackage build_room_plan_export_rows(const RoomPlanDraft& draft,
                                                  const std::vector<RoomFinishTemplate>& templates,
                                                  const std::vector<RoomLayerStack>& stacks) {
  RoomPlanExportPackage package;
  package.room_schedule = build_room_schedule_rows(draft, templates, stacks);
  package.room_adjacency = build_room_adjacency_rows(draft);
  package.room_finish = build_room_finish_rows(draft, templates);
  package.room_layer = build_room_layer_rows(draft, stacks);
  package.procurement = build_room_procurement_rows(draft, templates, stacks);
  return package;
}

}  // namespace kalvoro::roomplan
