#pragma once
// A small architecture project computed through the calculation road, shared by the tests
// of the outputs, so that a renamed computed key fails there rather than being written
// by hand into a fixture.
#include <string>
#include <vector>

#include "core/architecture/calculation_road.h"
#include "core/common/json.h"

namespace kalvoro::architecture::testing {

inline Json road_item(long long id, const std::string& type, Json data) {
  return {{"id", id}, {"element_type", type}, {"data", std::move(data)}};
}

// A straight sketch segment 1 m high.
inline Json sketch_line(double x0, double x1, const std::string& mark) {
  return {{"start_x", x0}, {"start_y", 0.0}, {"end_x", x1}, {"end_y", 0.0}, {"base_mark", mark}, {"height_m", 1.0}};
}

// A wall of 0.5 x 0.25 m blocks (0.125 m2, exact in binary), no waste, 1 m high: a metre
// of wall is eight blocks.
inline Json block_wall(const std::string& mark, const std::string& floor, double length_m) {
  return {{"mwMark", mark},           {"mwFloor", floor},         {"mwTypeName", "AAC 100"}, {"mwLength", length_m},
          {"mwHeight", 1.0},          {"mwThickness", 0.1},       {"mwWaste", 0},            {"mwModuleWidth", 0.5},
          {"mwModuleHeight", 0.25},   {"mwCoveragePerBag", 10.0}};
}

// The same wall drawn as segments of the given lengths, one after the other.
inline Json sketched_block_wall(const std::string& mark, const std::string& floor, const std::vector<double>& lengths) {
  Json wall = block_wall(mark, floor, 0.0);
  wall.erase("mwLength");
  wall["mwGeometrySource"] = "interactive_sketch";
  Json segments = Json::array();
  double x = 0.0;
  for (double length : lengths) {
    segments.push_back(sketch_line(x, x + length, mark));
    x += length;
  }
  wall["mwSketchSegments"] = segments;
  return wall;
}

inline std::vector<ArchitectureItemResult> computed(const Json& items) {
  return calculate_architecture_items(items).results;
}

// A manual wall, a sketched wall of three segments with a practical column on its last,
// a ceiling, a paint and an opening.
inline Json sample_project_items() {
  Json sketched = sketched_block_wall("MW-02", "Lantai 2", {1.3, 1.3, 2.0});
  sketched["mwSketchPracticalColumns"] = Json::array({{{"segment_index", 2}}});
  return Json::array({
      road_item(1, "masonry_wall", block_wall("MW-01", "Lantai 1", 1.3125)),
      road_item(2, "masonry_wall", sketched),
      road_item(3, "ceiling",
                {{"ceilMark", "CL-01"}, {"ceilFloor", "Lantai 1"}, {"ceilLength", 4.0}, {"ceilWidth", 5.0},
                 {"ceilWaste", 5}, {"ceilSystemType", "conventional_hollow_gypsum"}, {"ceilBoardThicknessMm", 9}}),
      road_item(4, "paint",
                {{"paintMark", "PT-01"}, {"paintFloor", "Lantai 1"}, {"paintType", "Emulsion"},
                 {"paintManualArea", 40.0}, {"paintCoats", 2}, {"paintCoverage", 6.4}, {"paintWaste", 0}}),
      road_item(5, "opening",
                {{"opMark", "D-01"}, {"opFloor", "Lantai 1"}, {"opType", "Door"}, {"opWidth", 0.9},
                 {"opHeight", 2.1}, {"opQty", 2}, {"opHostCategory", "masonry_wall"}, {"opHostMark", "MW-01"}}),
  });
}

}  // namespace kalvoro::architecture::testing

namespace kalvoro::architecture::testing {

// A sketched wall of one segment per (length, height) with a practical column on each
// segment given in `columns`; the column settings come from `settings`.
inline Json wall_with_columns(const std::string& mark, const std::vector<std::pair<double, double>>& segments,
                              const Json& column_rows, const Json& settings = Json::object()) {
  std::vector<double> lengths;
  for (const auto& segment : segments) lengths.push_back(segment.first);
  Json wall = sketched_block_wall(mark, "1", lengths);
  for (size_t i = 0; i < segments.size(); ++i) wall["mwSketchSegments"][i]["height_m"] = segments[i].second;
  wall["mwSketchPracticalColumns"] = column_rows;
  for (const auto& [key, value] : settings.items()) wall[key] = value;
  return wall;
}

}  // namespace kalvoro::architecture::testing
