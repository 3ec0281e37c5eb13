#pragma once
// How the options of the masonry sketch workspace become its state: the seed maps of the
// member inputs, the wall type, plaster and finish-editor maps, the selection set, the
// first mark and the window sizes. No widgets; the workspace dialog only calls these.
//
// Presence is kept apart from zero: a stored 0 stays 0, and only an absent or unreadable
// value takes the fallback. The `given` sets name the keys whose stored value was readable,
// so the workspace can put exactly those back over what its lists derived.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/architecture/masonry_wall_payload.h"
#include "core/common/json.h"

namespace kalvoro::architecture {

inline constexpr double kSketchDefaultWallHeightM = 4.0;
inline constexpr double kSketchMinimumWallHeightM = 0.1;
inline constexpr double kSketchDefaultWallThicknessM = 0.1;
inline constexpr double kSketchMinimumWallThicknessM = 0.01;

// "MW" unless the trimmed prefix is not blank.
std::string sketch_segment_prefix(std::string_view prefix);
// The mark trimmed, or the prefix when the mark is empty; "MW" when that leaves a blank.
std::string sketch_initial_mark(std::string_view mark, std::string_view prefix);
// A text option a caller holds as Json: a text as stored, nothing as empty, any other value
// its text.
std::string sketch_option_text(const Json& value);
// Metres with fallback and floor: a value that is not finite, or as Json does not read,
// takes the fallback.
double sketch_default_wall_height_m(double value);
double sketch_default_wall_height_m(const Json& value);
double sketch_wall_thickness_m(double value);
double sketch_wall_thickness_m(const Json& value);

// The indexes inside 0 .. count - 1, plus the primary when inside.
std::set<int> sketch_selection_set(const std::vector<int>& indices, long long primary, long long count);

// The practical column (KP), practical beam (BP) and main column (K) seed maps: the given
// map when it is a non-empty map, else the default map.
Json practical_column_default_map(double default_wall_height_m);
Json practical_beam_default_map();
Json main_column_default_map();
Json sketch_member_defaults(const Json& given, const Json& default_map);

struct NormalisedSketchMap {
  Json values = Json::object();
  std::set<std::string> given;  // keys whose stored value was present and readable
};

// Each map is read as a masonry payload; a map given as Json is read into one first.
NormalisedSketchMap normalize_sketch_spec_data(const MasonryWallPayload& spec_data, double wall_thickness_m);
NormalisedSketchMap normalize_sketch_spec_data(const Json& spec_data, double wall_thickness_m);
NormalisedSketchMap normalize_sketch_plaster_defaults(const MasonryWallPayload& plaster_defaults);
NormalisedSketchMap normalize_sketch_plaster_defaults(const Json& plaster_defaults);
// Each wall-finish setting under the name the form writes it first (mwCeramic* for the
// flag, side, height mode and custom height; mwWallFinish* for material, size, waste and
// coverage), else under its twin.
NormalisedSketchMap normalize_sketch_finish_editor_defaults(const MasonryWallPayload& defaults,
                                                            double default_wall_height_m);
NormalisedSketchMap normalize_sketch_finish_editor_defaults(const Json& defaults, double default_wall_height_m);

// The finish editor's state (its fourteen mw* keys) and a FinishAssignmentRow of one segment.
Json finish_assignment_row_from_state(const Json& state, long long segment_index);
// The defaults overlaid with the row's fields read back (numbers as reals, nothing as 0.0).
Json finish_state_from_assignment_row(const Json& row, const Json& defaults);
// The defaults with acian and wall finish switched off: a workspace session, and a new
// mark within one, start without a finish until the user assigns one.
Json finish_defaults_without_layers(const Json& defaults);
// What the editor's defaults keep of a state the user gave some segments: every setting,
// but the two on/off flags stay the defaults' own, so that segments without an assignment
// neither show nor take over a finish that belongs to other segments.
Json finish_defaults_from_segment_state(const Json& state, const Json& defaults);
// The assignments with the state stored for each valid index (inside 0 .. count - 1): a
// segment with neither acian nor wall finish on loses its row. Sorted by segment index.
Json store_finish_assignments(const Json& assignments, const std::set<int>& indexes, const Json& state,
                              long long count);

struct SketchWindowSizes {
  int width = 0;
  int height = 0;
  int minimum_width = 0;
  int minimum_height = 0;
  int canvas_height = 0;
};
// From the available screen area (width, height); nothing sizes for a 1366 x 768 screen.
struct ScreenArea {
  int width = 0;
  int height = 0;
};
SketchWindowSizes sketch_window_sizes(std::optional<ScreenArea> available);

}  // namespace kalvoro::architecture
