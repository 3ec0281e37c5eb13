#include <gtest/gtest.h>

#include <QApplication>

#include "core/common/program_locale.h"
#include "support/test_env.h"

int main(int argc, char** argv) {
  kalvoro::test::prepare_environment();
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  // The machine's locale, as the program applies it after making its application object.
  kalvoro::apply_program_locale();
  QApplication::setStyle("Fusion");
  QApplication::setApplicationName("Kalvoro");
  QApplication::setOrganizationName("Kalvoro");
  return RUN_ALL_TESTS();
}
