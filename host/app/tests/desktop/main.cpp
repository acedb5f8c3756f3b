// The main window's and the settings forms' tests: one QApplication for all of them, on the offscreen platform unless another is chosen,
// in a folder of their own for the files they write.
#include <gtest/gtest.h>

#include "framework/qt/testing/driver.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  return fw::qt::testing::runInApplication(argc, argv, "knjige-desktop-tests", [] { return RUN_ALL_TESTS(); });
}
