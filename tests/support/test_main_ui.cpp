#include <gtest/gtest.h>

#include <QApplication>

#include "support/test_env.h"

int main(int argc, char** argv) {
  kalvoro::test::prepare_environment();
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setStyle("Fusion");
  QApplication::setApplicationName("Kalvoro");
  QApplication::setOrganizationName("Kalvoro");
  return RUN_ALL_TESTS();
}
