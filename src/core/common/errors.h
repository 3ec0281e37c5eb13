#pragma once
// Failures carry the text shown to the user; each user action catches KalvoroError
// (or std::exception) and shows it in a themed box.
#include <stdexcept>
#include <string>

namespace kalvoro {

class KalvoroError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value the user or a stored payload gave cannot be used.
class InvalidInputError : public KalvoroError {
 public:
  using KalvoroError::KalvoroError;
};

// A project, item, file or template that was asked for does not exist.
class NotFoundError : public KalvoroError {
 public:
  using KalvoroError::KalvoroError;
};

// An operation failed while running (file locked, write failed, store busy).
class OperationError : public KalvoroError {
 public:
  using KalvoroError::KalvoroError;
};

}  // namespace kalvoro
