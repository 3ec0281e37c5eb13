#pragma once
// The named rules of the sketch row reader (sketch_rows.h): where a sketch or an engine
// reads rows by a rule of its own, it names the rule here. Kept apart so that the row
// helpers can name a rule without the whole reader.

namespace kalvoro::geometry::rows {

// Rows that are not maps: left out of the list, or a failure naming the list.
enum class RowsNotMaps { skip, fail };

// How a row given by direction and length runs when its direction is not one of the four
// presets ("right", "left", "up", "down").
enum class OtherDirections {
  run_right,             // every other word runs right (the masonry engine)
  by_angle_word,         // "by_angle" runs along angle_deg, any other word right (boundary sketches)
  by_angle_or_diagonal,  // "by_angle" and "diagonal" run along angle_deg (segment-chain sketches)
  along_angle,           // every other word, blank aside, runs along angle_deg (boundary engine, slab)
};

// What a segment's length is: its chord, or for an arc its arc length (the length the
// sketch shows).
enum class SegmentLength { chord, arc };

// What a base mark of blanks only becomes: the sketch gives it "MW"; the masonry engine
// reads it as blank and gives it the default mark ("MW" only when that too is blank).
enum class BlankBaseMark { mw, default_mark };

// A stored control point at the origin: kept (drawing and the slab engine), or taken for
// a lost one and replaced by the default arc's (the sketch's normalising).
enum class ControlAtOrigin { kept, default_arc };

// Where a void's length comes from: length_m alone, or for a wall-finish void height_m when
// the row has no length_m key at all.
enum class VoidLength { length_only, height_when_length_absent };

// When a polygon's last point repeats its first, it is dropped: from three points on (the
// sketches keep a closed pair), or from two (the slab engine).
enum class RepeatedClosingPoint { dropped_from_three_points, dropped_from_two_points };

}  // namespace kalvoro::geometry::rows
