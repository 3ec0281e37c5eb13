#pragma once
// The project share text: a short plain-text summary of a structural project's
// quantities for pasting into a WhatsApp chat. Headings use the service's mark-up
// (*bold*, _italic_). It reads the same project totals as the workbook and the PDF report
// and adds concrete materials, working-floor (B0) quantities and steel per diameter.
#include <string>

#include "core/common/json.h"
#include "core/engine/records.h"

namespace kalvoro::reports {

// `project` holds `name`, `location`, `date` (null counts as an empty map). `items` are
// the results as computed, not split per span. `raw_items` are the stored item rows in
// the order of the results; only each row's `data` map (the stored payload) is read, and
// a missing row or one that is not a map gives an empty payload; rows beyond the results
// are ignored. Lines are joined by a line feed, with none at the end. An empty result
// list throws InvalidInputError "Belum ada item untuk diringkas ke WhatsApp.".
std::string build_project_whatsapp_message(const Json& project,
                                           const std::vector<engine::CalculationResult>& items,
                                           const engine::LossFactors& loss,
                                           const engine::ReuseFactors& reuse,
                                           const Json& raw_items = Json::array());

// Kind of working floor: "screed" and "screed_b0" give "screed_b0"; "plastik",
// "plastik_cor" and "plastic_cor" give "plastik_cor"; any other text comes back trimmed
// in lower case; absent gives "".
std::string _normalize_lantai_kerja_type(const Json& value);

// The first kind named by the payload's tieB0Type, retB0Type, footB0Type; else
// "screed_b0" for slabOnGround or beamOnGround, or for a slab, beam, retaining wall,
// footing or tie beam with B0 volume; else "".
std::string _resolve_item_b0_mode(const engine::CalculationResult& item, const Json& payload);

// The first of retHeelB0Thick, retB0Thick, tieB0Thick, footB0Thick, slabB0Thick,
// beamB0Thick that reads as a number above 0 (m); 0 when none.
double _resolve_item_b0_thickness(const engine::CalculationResult& item, const Json& payload);

}  // namespace kalvoro::reports
