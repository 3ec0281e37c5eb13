/*
 * Parses hex colour strings into components between 0 and 1.
 */
#include "core/pdf/styles.h"

#include <cctype>

#include "core/common/errors.h"

namespace kalvoro::pdf {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Colour Colour::from_hex(std::string_view hex) {
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  bool valid = hex.size() >= 6;
  // Every digit is checked, including leading ones that are dropped afterwards.
  for (char c : hex) valid = valid && hex_digit(c) >= 0;
  if (!valid) throw InvalidInputError("Warna tidak valid: \"" + std::string(hex) + "\".");
  // For "FF203D67" this leaves "203D67", whose red is 0x20 = 32, so 32 / 255 or about 0.125.
  hex = hex.substr(hex.size() - 6);
  auto component = [&](size_t at) {
    return (hex_digit(hex[at]) * 16 + hex_digit(hex[at + 1])) / 255.0;
  };
  return {component(0), component(2), component(4)};
}

}  // namespace kalvoro::pdf
