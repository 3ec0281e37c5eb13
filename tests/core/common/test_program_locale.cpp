// The program's locale: the machine's, but numbers keep "." in the C library.
#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/common/numbers.h"
#include "core/common/program_locale.h"

namespace kalvoro {
namespace {

// The statements run in a fixed order: record the C locale and LC_ALL, switch both plus the Qt
// default to Indonesian, call apply_program_locale, check, then put LC_ALL and the C locale back.
TEST(ProgramLocale, AnIndonesianMachineKeepsThePointInNumbers) {
  const char* old_env = std::getenv("LC_ALL");
  // Copied into a string at once, because the later setenv may invalidate the pointer getenv
  // returned.
  const std::optional<std::string> previous = old_env ? std::optional<std::string>(old_env) : std::nullopt;
  // A null locale only asks for the current one.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // Skipping here needs no clean-up: a refused setlocale leaves the locale unchanged and nothing
  // else has been touched.
  if (!std::setlocale(LC_ALL, "id_ID.UTF-8")) GTEST_SKIP() << "the id_ID.UTF-8 locale is not installed";
  ::setenv("LC_ALL", "id_ID.UTF-8", 1);
  QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
  apply_program_locale();
  EXPECT_EQ(std::string(std::localeconv()->decimal_point), ".");
  EXPECT_NE(std::string(std::setlocale(LC_CTYPE, nullptr)).find("id_ID"), std::string::npos);
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f", 1.5);
  EXPECT_EQ(std::string(text), "1.50");
  EXPECT_EQ(std::strtod("2.75", nullptr), 2.75);
  EXPECT_EQ(format_fixed(1234.5, 1), "1234.5");
  EXPECT_EQ(QLocale().toString(2.5, 'f', 1), "2.5");
  EXPECT_EQ(QLocale().toDouble("3.5"), 3.5);
  if (previous) ::setenv("LC_ALL", previous->c_str(), 1); else ::unsetenv("LC_ALL");
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace kalvoro
