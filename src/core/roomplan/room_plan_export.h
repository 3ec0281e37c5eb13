#pragma once
// The room plan workbook: five sheets (room schedule, adjacency, finish, layer and
// procurement), built anew each time from the plan and its templates and stacks.
#include <filesystem>
#include <string>
#include <vector>

#include "core/common/json.h"
#include "core/roomplan/room_plan_draft.h"
#include "core/roomplan/room_plan_templates.h"
#include "core/xlsx/workbook.h"

namespace kalvoro::roomplan {

inline constexpr double kRoomPlanDataRowHeight = 18.0;
inline constexpr double kRoomPlanMarginWidth = 5.0;

// A map whose "message" is the planner's export confirmation text.
Json room_plan_export_stage_message();

// Empty lists stand for the defaults.
xlsx::Workbook build_room_plan_export_workbook(const RoomPlanDraft& draft,
                                               const std::vector<RoomFinishTemplate>& templates = {},
                                               const std::vector<RoomLayerStack>& stacks = {});

// Writes the workbook to the path exactly as given, replacing a file there only once the
// new one is complete; missing folders are created. Throws the workbook layer's
// FileLockedError or FileAccessError, leaving an existing file as it was.
std::filesystem::path export_room_plan_excel(const std::filesystem::path& path, const RoomPlanDraft& draft,
                                             const std::vector<RoomFinishTemplate>& templates = {},
                                             const std::vector<RoomLayerStack>& stacks = {});

// A number rounded half to even at the decimals, as the numeric cells receive it.
double _fmt(double value, int decimals);

}  // namespace kalvoro::roomplan
