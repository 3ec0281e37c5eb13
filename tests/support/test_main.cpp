#include <gtest/gtest.h>

#include "core/common/program_locale.h"
#include "support/test_env.h"

int main(int argc, char** argv) {
  kalvoro::test::prepare_environment();
  // The machine's locale, as the program applies it.
  kalvoro::apply_program_locale();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
