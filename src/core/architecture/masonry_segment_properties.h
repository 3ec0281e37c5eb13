#pragma once
// The properties a masonry sketch shows for one segment: its geometry, finish layers and
// their quantities, gross area, what its openings, practical columns and beams and main
// columns take away (with an audit text for each kind), and its net area and volume. A
// preview worked out from the sketch rows and the workspace's current inputs; practical
// columns stand over their host's whole height, as the engine takes them.
#include <string>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "core/geometry/segment_edits.h"

namespace kalvoro::architecture {

// What the properties read: the sketch lists and the inputs that stand in for sizes and
// flags a row lacks.
struct SegmentPropertiesInput {
  geometry::segment::SketchModel model;
  Json plaster_defaults = Json::object();
  double default_wall_height_m = 4.0;
  double wall_thickness_m = 0.1;
  double kp_width_mm = 100.0;
  double kp_depth_mm = 150.0;
  bool kp_wiremesh = false;
  double bp_width_mm = 100.0;
  double bp_depth_mm = 150.0;
  bool bp_wiremesh = false;
  double k_width_mm = 300.0;
  double k_depth_mm = 600.0;
};

using PropertyPairs = std::vector<std::pair<std::string, std::string>>;

// The whole list, "Kode" (the given code) first; empty for an index outside the list.
PropertyPairs masonry_segment_properties_rows(const SegmentPropertiesInput& input, int segment_index,
                                              const std::string& code);
// "Plaster", "Acian", "Wall Finish" (and "Template Finish"); empty outside the list.
PropertyPairs masonry_segment_finish_properties_rows(const SegmentPropertiesInput& input, int segment_index);
// The acian and wall-finish quantities of a segment with a finish assignment, for one face
// of gross minus opening area.
PropertyPairs masonry_segment_finish_metric_rows(const SegmentPropertiesInput& input, int segment_index,
                                                 double gross_area_m2, double opening_area_m2, double height_m);
// "H 1500 mm" in the custom-height mode, else "Full Wall".
std::string masonry_finish_height_text(const std::string& mode, double custom_height_m);
// "KP-1: 150 mm x 3000 mm x 1 = 0.45 m2 | ..."; "-" when the segment has none.
std::string masonry_kp_audit_text(const SegmentPropertiesInput& input, int segment_index, double segment_height_m);
std::string masonry_bp_audit_text(const SegmentPropertiesInput& input, int segment_index, double segment_length_m);
// "K-1: node end (4.00, 0.00) -> 150 mm x 3000 mm x 1 = 0.45 m2 | ..."; "-" when none.
std::string masonry_main_column_audit_text(const SegmentPropertiesInput& input, int segment_index,
                                           double segment_height_m);

}  // namespace kalvoro::architecture
