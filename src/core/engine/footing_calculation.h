#pragma once
// Pad footings: the four bar meshes that Calculator::calculate_footing details, and the
// fast total of many footings that the footing form's preview strip shows. Both read the
// meshes through footing_mesh_bars, so the preview cannot drift from the engine.
#include <array>
#include <vector>

#include "core/common/json.h"
#include "core/engine/footing_payload.h"

namespace kalvoro::engine {

class Calculator;

// One bar mesh of a pad: bars along X run across the length and are counted across the
// width, bars along Y the other way. Top bars end in two standard hooks, bottom bars turn
// up into two vertical legs as high as the pad less the covers.
struct FootingMesh {
  const char* label;     // "Atas-X"
  const char* position;  // "atas" or "bawah"
  const char* direction; // "X" or "Y"
  KeyValue FootingPayload::* dia;
  KeyValue FootingPayload::* spacing;
  bool top;
};

inline constexpr std::array<FootingMesh, 4> FOOTING_MESHES{{
    {"Atas-X", "atas", "X", &FootingPayload::top_x_dia, &FootingPayload::top_x_spacing, true},
    {"Atas-Y", "atas", "Y", &FootingPayload::top_y_dia, &FootingPayload::top_y_spacing, true},
    {"Bawah-X", "bawah", "X", &FootingPayload::bottom_x_dia, &FootingPayload::bottom_x_spacing, false},
    {"Bawah-Y", "bawah", "Y", &FootingPayload::bottom_y_dia, &FootingPayload::bottom_y_spacing, false},
}};

// The pad's sizes (m) and what the calculator settles once for every mesh.
struct FootingPad {
  double length = 0.0;
  double width = 0.0;
  double thick = 0.0;
  double qty = 1.0;           // the stored amount
  double cover = 0.0;         // buried cover, m
  double hook_factor = 12.0;  // bar diameters per hook
};

// The bars of one mesh before splicing.
struct FootingMeshBars {
  int dia = 0;                 // mm
  double spacing_mm = 0.0;
  int count = 0;               // bars of all the pads of the payload
  double span = 0.0;           // clear run between the covers, m
  double hook_per_end = 0.0;   // m, top meshes only
  double leg = 0.0;            // vertical leg, m, bottom meshes only
  double cut_before_laps = 0.0;
};

// Reads the mesh's diameter and spacing from the payload (missing keys take the table's
// defaults; a value that is not a number throws InvalidInputError) and lays the bars out.
FootingMeshBars footing_mesh_bars(const FootingMesh& mesh, const FootingPad& pad, const FootingPayload& data);
FootingMeshBars footing_mesh_bars(const FootingMesh& mesh, const FootingPad& pad, const Json& data);

// The nett quantities of a list of footing payloads.
struct FootingPreviewTotals {
  double rebar_kg = 0.0;
  double beton_m3 = 0.0;
  double formwork_m2 = 0.0;
  double b0_m3 = 0.0;
};

// What aggregating calculate_footing of every payload would give as nett steel weight,
// concrete, formwork and B0 concrete, in one pass with no result records. A payload whose
// quantity (read as a whole number) is 0 or less, or whose length, width or thickness is 0
// or less, adds nothing. Values that are not numbers throw as calculate_footing does.
FootingPreviewTotals _fast_aggregate_footing_preview(const Calculator& calculator, const std::vector<Json>& payloads);

}  // namespace kalvoro::engine
