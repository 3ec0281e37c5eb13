#pragma once
// Node keys and point coincidence, shared by every chain sketch (segment, boundary, beam).
// A node key names a point by its x and y in metres, each in fixed point with exactly four
// decimals (ties to even on the exact binary value), joined by "|": (1.25, -0.4) gives
// "1.2500|-0.4000". A negative value that shows as zero keeps its sign, so "-0.0000" and
// "0.0000" are different nodes.
#include <string>
#include <string_view>

#include "core/geometry/polygon_ops.h"

namespace kalvoro::geometry {

// Fixed point at the given decimals without the report formatter's zero-sign clean-up.
std::string fixed_keep_sign(double value, int decimals);

std::string format_node_key(double x, double y);

// (x, y) of a key split at its first "|", both parts real numbers in decimal or exponent
// notation. Throws InvalidInputError on a malformed key ("1.5|2|3", "1.5", "a|b").
PointXY parse_node_key_strict(std::string_view key);

// Both axes within epsilon of each other (inclusive).
bool points_coincide(double x1, double y1, double x2, double y2, double epsilon);

}  // namespace kalvoro::geometry
