#pragma once
// What the planner shows and exports of a plan with detected rooms: its readiness and
// the five row sets of the room plan workbook. Computed on demand; the draft is only read.
// An empty template or stack list stands for the default list.
#include <map>
#include <string>
#include <vector>

#include "core/roomplan/room_plan_draft.h"
#include "core/roomplan/room_plan_validation.h"
#include "core/roomplan/room_plan_templates.h"

namespace kalvoro::roomplan {

struct RoomPlanStatus {
  RoomPlanSummary summary;
  bool ready_for_room_detection = false;
  bool ready_for_assignment = false;
  bool ready_for_export = false;
  int assignment_issue_count = 0;
  int error_count = 0;
  int warning_count = 0;
  int info_count = 0;
};

struct RoomScheduleRow {
  int no = 0;
  std::string room_code;
  std::string room_name;
  std::string floor;
  std::string finish_template;
  std::string finish_material;
  std::string layer_stack;
  double gross_area_m2 = 0.0;
  double void_area_m2 = 0.0;
  double net_area_m2 = 0.0;
  double perimeter_m = 0.0;
  double skirting_m = 0.0;
  std::string connected_rooms;
  bool operator==(const RoomScheduleRow&) const = default;
};

struct RoomAdjacencyRow {
  int no = 0;
  std::string room_a_code;
  std::string room_a_name;
  std::string room_b_code;
  std::string room_b_name;
  std::string connection_type = "Door";
  int door_count = 0;
  std::string door_refs;
  bool operator==(const RoomAdjacencyRow&) const = default;
};

struct RoomFinishRow {
  int no = 0;
  std::string room_code;
  std::string room_name;
  std::string finish_code;
  std::string material;
  std::string size_spec;
  double net_area_m2 = 0.0;
  double waste_percent = 0.0;
  double final_area_m2 = 0.0;
  double adhesive_qty = 0.0;
  std::string adhesive_unit;
  double grout_qty = 0.0;
  std::string grout_unit;
  double skirting_m = 0.0;
  std::string unit = "m2";
  bool operator==(const RoomFinishRow&) const = default;
};

struct RoomLayerRow {
  int no = 0;
  std::string room_code;
  std::string room_name;
  std::string stack_code;
  int layer_order = 0;
  std::string layer_type;
  std::string material;
  double thickness_mm = 0.0;
  double qty = 0.0;
  std::string unit;
  bool operator==(const RoomLayerRow&) const = default;
};

struct RoomProcurementRow {
  int no = 0;
  std::string category;  // "Finish", "Accessory" or "Layer"
  std::string item;
  std::string spec;
  double total_qty = 0.0;
  std::string unit;
  std::string purchase_unit;
  double conversion = 0.0;  // quantity per purchase unit
  double order_qty = 0.0;
  bool operator==(const RoomProcurementRow&) const = default;
};

struct RoomPlanExportPackage {
  RoomPlanStatus status;
  std::vector<RoomScheduleRow> room_schedule;
  std::vector<RoomAdjacencyRow> room_adjacency;
  std::vector<RoomFinishRow> room_finish;
  std::vector<RoomLayerRow> room_layer;
  std::vector<RoomProcurementRow> procurement;
};

RoomPlanStatus build_room_plan_status(const RoomPlanDraft& draft);
// The same from the plan's issue records, already built (RoomPlanIssueCache).
RoomPlanStatus build_room_plan_status(const RoomPlanDraft& draft, const std::vector<RoomPlanIssueDetail>& details);
std::vector<RoomScheduleRow> build_room_schedule_rows(const RoomPlanDraft& draft,
                                                      const std::vector<RoomFinishTemplate>& templates = {},
                                                      const std::vector<RoomLayerStack>& stacks = {});
std::vector<RoomAdjacencyRow> build_room_adjacency_rows(const RoomPlanDraft& draft);
std::vector<RoomFinishRow> build_room_finish_rows(const RoomPlanDraft& draft,
                                                  const std::vector<RoomFinishTemplate>& templates = {});
std::vector<RoomLayerRow> build_room_layer_rows(const RoomPlanDraft& draft, const std::vector<RoomLayerStack>& stacks = {});
std::vector<RoomProcurementRow> build_room_procurement_rows(const RoomPlanDraft& draft,
                                                            const std::vector<RoomFinishTemplate>& templates = {},
                                                            const std::vector<RoomLayerStack>& stacks = {});
RoomPlanExportPackage build_room_plan_export_package(const RoomPlanDraft& draft,
                                                     const std::vector<RoomFinishTemplate>& templates = {},
                                                     const std::vector<RoomLayerStack>& stacks = {});
// The five row lists alone, the status left as it is made: what the workbook writes,
// without running the plan's checks.
RoomPlanExportPackage build_room_plan_export_rows(const RoomPlanDraft& draft,
                                                  const std::vector<RoomFinishTemplate>& templates = {},
                                                  const std::vector<RoomLayerStack>& stacks = {});

using RoomFinishTemplateMap = std::map<std::string, RoomFinishTemplate>;
// The stacks by code, and the list they came from: a room without a stack of its own
// gets the list's first stack.
struct RoomLayerStackMap {
  std::vector<RoomLayerStack> stacks;
  std::map<std::string, RoomLayerStack> by_code;
};

// By code as stored (a later entry replaces an earlier one); an empty list gives the defaults.
RoomFinishTemplateMap _template_map(const std::vector<RoomFinishTemplate>& templates = {});
RoomLayerStackMap _stack_map(const std::vector<RoomLayerStack>& stacks = {});
// The stack of the room's trimmed code, else the first stack's; null only without stacks.
const RoomLayerStack* _effective_layer_stack(const RoomPlanRoom& room, const RoomLayerStackMap& stacks);
// The trimmed name, else the code.
std::string _safe_room_name(const std::string& code, const std::string& name);

}  // namespace kalvoro::roomplan
