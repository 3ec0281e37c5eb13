/*
 * Sets the C library's locale, LC_ALL first because it would overwrite LC_NUMERIC, then Qt's
 * default.
 */
#include "core/common/program_locale.h"

#include <QLocale>

#include <clocale>

namespace kalvoro {

void apply_program_locale() {
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());
}

}  // namespace kalvoro
