#pragma once
// The identifying header every element payload carries under its own prefix: mark,
// floor, grid, quantity and concrete grade ("beamMark", "beamFloor", "beamGrid",
// "beamQty", "beamConcrete"), read one way for every element calculation.
#include <string>
#include <string_view>

#include "core/common/json.h"
#include "core/engine/payload_keys.h"
#include "core/engine/records.h"

namespace kalvoro::engine {

// How an element type reads its quantity. The types differ on purpose, and each keeps
// its own reading so that no stored project computes differently.
enum class QtyReading {
  // A whole count (beams, tie beams, columns, round columns, stairs).
  whole,
  // A real amount that scales the quantities as stored (1.5 stays 1.5); the result's
  // count is the amount cut toward zero, checked when the result takes it (slabs,
  // walls, retaining walls, footings).
  amount,
  // Tolerant, as for a stack read from its segments: anything unreadable counts as 1,
  // and the count is kept within [1, 1e9].
  tolerant,
};

struct ElementHeaderKeys {
  std::string_view prefix;            // "beam" reads beamMark, beamFloor, ...
  std::string_view default_concrete;  // the grade of a payload without one
  std::string_view code_without_mark; // the result's code when the mark is empty, e.g. "B-XX"
  QtyReading qty_reading = QtyReading::whole;
};

struct ElementHeader {
  std::string mark;      // as stored, "" when absent
  std::string code;      // the mark, else the type's code
  std::string floor;     // "-" when absent
  std::string grid;      // "-" when absent
  std::string concrete;  // a known grade: an unknown one gives the first of the table
  MixRow mix;            // the grade's mix
  double qty_amount = 1.0;

  // The whole count; for QtyReading::amount, throws InvalidInputError when the amount
  // does not fit a count.
  int qty() const;
  // Sets the result's code, mark, floor, grid, qty, concrete and mix.
  void apply_to(CalculationResult& result) const;

 private:
  friend struct HeaderReader;
  int count_ = 1;
  // The stored amount and its key for the deferred check of QtyReading::amount (null when
  // the count is count_): a number, or it would not have been read.
  Json qty_value_;
  std::string qty_key_;
};

// Reads the header. A quantity that is not a number throws InvalidInputError (the
// tolerant reading never throws); texts never fail. Absent quantities are 1.
ElementHeader read_element_header(const Json& data, const ElementHeaderKeys& keys);

// The header fields of a payload struct, read by the same rules.
struct HeaderValues {
  const KeyValue& mark;
  const KeyValue& floor;
  const KeyValue& grid;
  const KeyValue& qty;
  const KeyValue& concrete;
};
ElementHeader read_element_header(const HeaderValues& values, const ElementHeaderKeys& keys);

}  // namespace kalvoro::engine
