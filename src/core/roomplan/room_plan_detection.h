#pragma once
// Room detection: traces the closed faces of the wall network, insets them by their wall
// bodies, measures each room (a loop of walls inside it is a hole in it; each void is
// taken off one room), hands codes, names, finishes and layer stacks on from the previous
// rooms, links rooms through their doors, stops their skirting at those doors and
// collects the plan's issue texts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/roomplan/room_plan_draft.h"

namespace kalvoro::roomplan {

// A previous room is taken over only when its identity score beats this.
inline constexpr double kRoomMatchThreshold = -2.0;
// Door probes reach at least this far from the wall's line, and this far past its face.
inline constexpr double kDoorProbeMinimumM = 0.08;
inline constexpr double kDoorProbeClearanceM = 0.05;
inline constexpr double kDoorProbeToleranceFactor = 4.0;

// Writes rooms, room memory, issues and the doors' connected codes into the draft and
// returns it.
RoomPlanDraft& detect_rooms_in_draft(RoomPlanDraft& draft);

// Codes of at most two rooms beside the door: the room on the left of the host wall's
// direction first.
std::vector<std::string> _rooms_touching_door(const RoomPlanDoorRow& opening, const std::vector<RoomPlanRoom>& rooms,
                                              const RoomPlanDraft& draft, double tolerance);

// "R-" and a number of at least two digits.
std::string _room_code(int number);
// The number whose _room_code is the text, if any (at most nine digits are read).
std::optional<int> _room_code_number(std::string_view code);

}  // namespace kalvoro::roomplan
