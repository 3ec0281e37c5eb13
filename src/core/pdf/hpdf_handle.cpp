/*
 * Owns a libharu document and turns its callback errors into exceptions raised later, from
 * check(), outside the C frames.
 */
#include "core/pdf/hpdf_handle.h"

#include <fmt/format.h>

#include "core/common/errors.h"

namespace kalvoro::pdf::detail {

HpdfHandle::HpdfHandle() {
  // Passes this object's address as the callback's user data, so the handle must stay where it was
  // built.
  doc_ = HPDF_New(&HpdfHandle::on_error, this);
  if (doc_ == nullptr) throw OperationError("Library PDF (libharu) tidak dapat dimuat.");
}

HpdfHandle::~HpdfHandle() {
  if (doc_ != nullptr) HPDF_Free(doc_);
}

void HpdfHandle::check(const char* step) {
  if (error_ == 0) return;
  // Copied before the reset, since the message still needs them.
  auto error = error_;
  auto detail = detail_;
  error_ = 0;
  detail_ = 0;
  HPDF_ResetError(doc_);
  throw OperationError(
      fmt::format("Gagal membuat PDF ({}): kode libharu 0x{:04X}, detail {}.", step, error, detail));
}

void HpdfHandle::ignore(HPDF_STATUS code) {
  if (error_ != code) return;
  error_ = 0;
  detail_ = 0;
  HPDF_ResetError(doc_);
}

void HpdfHandle::on_error(HPDF_STATUS error, HPDF_STATUS detail, void* user_data) {
  auto* self = static_cast<HpdfHandle*>(user_data);
  // Keeps the first error; later ones are often mere consequences.
  if (self->error_ == 0) {
    self->error_ = error;
    self->detail_ = detail;
  }
}

}  // namespace kalvoro::pdf::detail
