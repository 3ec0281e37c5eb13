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
  if (qty_entry_.is_null()) return count_;
  // The amount was read as a number already; only its range is left to check.
  return payload_count(qty_entry_, qty_entry_.begin().key(), 1);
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

ElementHeader read_element_header(const Json& data, const ElementHeaderKeys& keys) {
  ElementHeader header;
  const std::string qty_key = prefixed(keys.prefix, "Qty");
  switch (keys.qty_reading) {
    case QtyReading::whole:
      header.count_ = payload_count(data, qty_key, 1);
      header.qty_amount = header.count_;
      break;
    case QtyReading::amount:
      header.qty_amount = payload_number(data, qty_key, 1.0);
      if (const Json* stored = find_key(data, qty_key)) header.qty_entry_ = Json{{qty_key, *stored}};
      break;
    case QtyReading::tolerant: {
      const Json* stored = find_key(data, qty_key);
      header.count_ = static_cast<int>(std::clamp<long long>(stored ? to_int(*stored, 1) : 1, 1, 1000000000));
      header.qty_amount = header.count_;
      break;
    }
  }
  header.concrete = safe_concrete_key(payload_text(data, prefixed(keys.prefix, "Concrete"), keys.default_concrete));
  header.mix = mix_row(header.concrete);
  header.mark = payload_text(data, prefixed(keys.prefix, "Mark"), "");
  header.code = header.mark.empty() ? std::string(keys.code_without_mark) : header.mark;
  header.floor = payload_text(data, prefixed(keys.prefix, "Floor"), "-");
  header.grid = payload_text(data, prefixed(keys.prefix, "Grid"), "-");
  return header;
}

}  // namespace kalvoro::engine
