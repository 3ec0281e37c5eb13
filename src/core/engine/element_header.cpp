/*
 * Turns the prefixed header fields of an element payload into one ElementHeader. Both public
 * readers only gather pointers to the stored values, from raw JSON or from a payload struct, and
 * hand them to the same HeaderReader, so the two sources follow one set of rules. Two of the
 * quantity readings settle the count at once; the amount reading keeps the stored value, and its
 * range check waits until qty() or apply_to() runs.
 */
#include "core/engine/element_header.h"

#include <algorithm>

#include "core/common/convert.h"
#include "core/engine/calculator.h"
#include "core/engine/constants.h"

namespace kalvoro::engine {

namespace {

std::string prefixed(std::string_view prefix, std::string_view field) {
  std::string key;
  key.reserve(prefix.size() + field.size());
  key.append(prefix).append(field);
  return key;
}

}  // namespace

int ElementHeader::qty() const {
  if (qty_value_.is_null()) return count_;
  // The amount was read as a number already; only its range is left to check.
  return stored_count(&qty_value_, qty_key_, 1);
}

void ElementHeader::apply_to(CalculationResult& result) const {
  result.code = code;
  result.mark = mark;
  result.floor = floor;
  result.grid = grid;
  result.qty = qty();
  result.concrete = concrete;
  result.mix = mix;
}

// The stored values of the five fields, nullptr for an absent one.
struct HeaderReader {
  std::string_view qty_key;
  const Json* mark;
  const Json* floor;
  const Json* grid;
  const Json* qty;
  const Json* concrete;

  ElementHeader read(const ElementHeaderKeys& keys) const {
    ElementHeader header;
    switch (keys.qty_reading) {
      case QtyReading::whole:
        header.count_ = stored_count(qty, qty_key, 1);
        header.qty_amount = header.count_;
        break;
      case QtyReading::amount:
        header.qty_amount = stored_number(qty, qty_key, 1.0);
        // An absent amount leaves qty_value_ null, so qty() returns count_, which still holds its
        // initial 1.
        if (qty) {
          header.qty_value_ = *qty;
          header.qty_key_ = qty_key;
        }
        break;
      case QtyReading::tolerant:
        // The clamp works in long long, before the cast to int, so a value beyond the int range
        // ends at 1000000000 and 0 or -4 ends at 1.
        header.count_ = static_cast<int>(std::clamp<long long>(qty ? to_int(*qty, 1) : 1, 1, 1000000000));
        header.qty_amount = header.count_;
        break;
    }
    // The grade is replaced by a known one first, so mix_row does not meet a grade that would give
    // its all-zero row.
    header.concrete = safe_concrete_key(stored_text(concrete, keys.default_concrete));
    header.mix = mix_row(header.concrete);
    header.mark = stored_text(mark, "");
    header.code = header.mark.empty() ? std::string(keys.code_without_mark) : header.mark;
    header.floor = stored_text(floor, "-");
    header.grid = stored_text(grid, "-");
    return header;
  }
};

ElementHeader read_element_header(const Json& data, const ElementHeaderKeys& keys) {
  // HeaderReader keeps only a view of this string, so it must stay alive until read() returns.
  const std::string qty_key = prefixed(keys.prefix, "Qty");
  return HeaderReader{qty_key,
                      find_key(data, prefixed(keys.prefix, "Mark")),
                      find_key(data, prefixed(keys.prefix, "Floor")),
                      find_key(data, prefixed(keys.prefix, "Grid")),
                      find_key(data, qty_key),
                      find_key(data, prefixed(keys.prefix, "Concrete"))}
      .read(keys);
}

ElementHeader read_element_header(const HeaderValues& values, const ElementHeaderKeys& keys) {
  return HeaderReader{values.qty.key(),           values.mark.stored_or_null(), values.floor.stored_or_null(),
                      values.grid.stored_or_null(), values.qty.stored_or_null(), values.concrete.stored_or_null()}
      .read(keys);
}

}  // namespace kalvoro::engine
