#pragma once
// One key of a key table: the key, its type, unit, default, range and the older names it
// is also read under. The element payloads (core/engine) and the sketch rows
// (core/geometry) describe their keys with it, so a key is spelled in its table and
// nowhere else.
#include <array>
#include <limits>
#include <string_view>

namespace kalvoro {

enum class KeyType {
  text,   // a free text, a grade or a choice's datum
  whole,  // a count, a diameter or a spacing in whole millimetres
  real,   // a length in metres, an amount
  flag,   // a switch
  map,    // a nested document kept as stored (a sketch)
};

// How a stored value stands in for the default.
enum class KeyReading {
  as_stored,      // only an absent key takes the default
  blank_is_unset, // absent, null, blank text and 0 take the default too
};

struct KeyRange {
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
};

struct KeyDescriptor {
  std::string_view key;
  KeyType type = KeyType::real;
  std::string_view unit{};           // "m", "mm" or "" (a count, a text)
  double number_default = 0.0;       // what an absent number reads as (a flag: 1 or 0)
  std::string_view text_default{};   // what an absent text reads as
  KeyRange range{};                  // what a form lets the user enter, in the key's unit
  KeyReading reading = KeyReading::as_stored;
  std::array<std::string_view, 2> older_names{};  // read as this key when it is absent
};

}  // namespace kalvoro
