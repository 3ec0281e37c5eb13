#pragma once
// The texts the beam sketch canvas writes beside spans and while an end is stretched.
#include <string>

#include "core/common/json.h"

namespace kalvoro::beam_sketch {

// "62 mm": metres as whole millimetres, halves to even, the sign kept; empty counts as 0
// and a value that is no number gives "0 mm".
std::string _length_text_mm(const Json& value_m);
// "dX +1200 mm | dY +0 mm": both deltas in whole millimetres with their sign always written;
// a delta that is no number counts as 0.
std::string _delta_text_mm(const Json& dx_m, const Json& dy_m);
// "30.0 deg": one decimal; below 0.05 in magnitude 0.0, within 0.05 of 180 in magnitude 180.0.
std::string _stretch_angle_text(double angle_deg);

}  // namespace kalvoro::beam_sketch
