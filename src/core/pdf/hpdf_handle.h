#pragma once
// Internal: one libharu document with its errors caught. libharu reports errors
// through a C callback; throwing from there would unwind through C frames, so the
// callback only records the error and callers check after each step.
#include <hpdf.h>

#include <string>

namespace kalvoro::pdf::detail {

class HpdfHandle {
 public:
  HpdfHandle();
  ~HpdfHandle();
  HpdfHandle(const HpdfHandle&) = delete;
  HpdfHandle& operator=(const HpdfHandle&) = delete;

  HPDF_Doc get() const { return doc_; }
  bool failed() const { return error_ != 0; }
  // Throws OperationError naming `step` and libharu's error codes when an error was
  // recorded since the last check, and clears it.
  void check(const char* step);
  // Forgets a recorded error of this code (libharu reports the end of a stream read
  // as an error even when everything was read).
  void ignore(HPDF_STATUS code);

 private:
  static void on_error(HPDF_STATUS error, HPDF_STATUS detail, void* user_data);

  HPDF_Doc doc_ = nullptr;
  HPDF_STATUS error_ = 0;
  HPDF_STATUS detail_ = 0;
};

}  // namespace kalvoro::pdf::detail
