/*
 * Resolves a stored type key to its registry entry and runs that entry's structural calculation on
 * a payload.
 */
#include "core/engine/element_registry.h"

#include "core/common/errors.h"

namespace kalvoro::engine {

std::string unknown_element_type_message(std::string_view key) {
  return "Tipe elemen tidak dikenali: " + (key.empty() ? std::string("-") : std::string(key));
}

const ElementType& element_type(std::string_view key) {
  if (const ElementType* type = find_element_type(key)) return *type;
  throw InvalidInputError(unknown_element_type_message(key));
}

CalculationResult calculate_element(const Calculator& calculator, std::string_view type, const Json& payload) {
  const ElementType& entry = element_type(type);
  // Architecture types are found in the table but have no calculation. Calling through a null
  // member pointer is undefined, so they are refused here.
  if (entry.calculate == nullptr) throw InvalidInputError(unknown_element_type_message(type));
  CalculationResult result = (calculator.*entry.calculate)(payload);
  result.element_key = std::string(entry.key);
  return result;
}

}  // namespace kalvoro::engine
