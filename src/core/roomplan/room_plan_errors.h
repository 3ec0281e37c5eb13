#pragma once
// The two refusals of the room plan engine. The planner shows their texts unchanged,
// so each carries the whole user message.
#include "core/common/errors.h"

namespace kalvoro::roomplan {

// A row index (wall, void or door) outside its list.
class IndexError : public InvalidInputError {
 public:
  using InvalidInputError::InvalidInputError;
};

// A geometric refusal: zero-length walls, points at an end, radii that do not fit.
class ValueError : public InvalidInputError {
 public:
  using InvalidInputError::InvalidInputError;
};

}  // namespace kalvoro::roomplan
