#pragma once
// The floor finish templates and layer stacks that rooms are given, their built-in
// defaults and their stored documents. Records are values: an edit builds a new record.
// Every operation hands back new lists, so callers may change what they get freely.
// Callers treat an empty list as the default list.
#include <string>
#include <vector>

#include "core/common/json.h"

namespace kalvoro::roomplan {

struct RoomFinishTemplate {
  std::string template_code;
  std::string template_name;
  std::string finish_category;
  std::string material_name;
  std::string size_label;
  double waste_percent = 0.0;
  std::string purchase_unit;
  double purchase_coverage = 0.0;  // m2 of final area per purchase unit
  std::string adhesive_material;
  std::string adhesive_unit;
  double adhesive_rate_per_m2 = 0.0;
  std::string grout_material;
  std::string grout_unit;
  double grout_rate_per_m2 = 0.0;
  bool has_skirting = false;
  std::string skirting_material;
  std::string skirting_unit;
  bool operator==(const RoomFinishTemplate&) const = default;
};

struct RoomLayerItem {
  int layer_order = 0;
  std::string layer_type;
  std::string material_name;
  double qty_per_m2 = 0.0;  // per m2 of a room's net area
  std::string unit;
  std::string purchase_unit;       // empty: the same as unit
  double purchase_coverage = 0.0;  // 0: one unit per purchase unit
  double thickness_mm = 0.0;
  bool operator==(const RoomLayerItem&) const = default;
};

struct RoomLayerStack {
  std::string stack_code;
  std::string stack_name;
  std::string preview_layers;
  std::vector<RoomLayerItem> items;
  bool operator==(const RoomLayerStack&) const = default;
};

std::vector<RoomFinishTemplate> default_room_finish_templates();
std::vector<RoomLayerStack> default_room_layer_stacks();
// The code of the first stack; an empty list counts as the default list ("LS-01").
std::string default_room_layer_stack_code(const std::vector<RoomLayerStack>& stacks = {});

std::vector<RoomFinishTemplate> clone_room_finish_templates(const std::vector<RoomFinishTemplate>& templates = {});
std::vector<RoomLayerStack> clone_room_layer_stacks(const std::vector<RoomLayerStack>& stacks = {});

// JSON arrays of documents, one key per field in field order; reals always as reals.
Json export_room_finish_templates_dict(const std::vector<RoomFinishTemplate>& templates = {});
Json export_room_layer_stacks_dict(const std::vector<RoomLayerStack>& stacks = {});

// Null, or an array of maps and nulls. Missing keys give empty text, 0 or false. Throws
// InvalidInputError when a number field holds text that is not a number, or when the
// list or an entry is of another kind; nothing is restored then.
std::vector<RoomFinishTemplate> restore_room_finish_templates_dict(const Json& documents = Json());
std::vector<RoomLayerStack> restore_room_layer_stacks_dict(const Json& documents = Json());

}  // namespace kalvoro::roomplan
