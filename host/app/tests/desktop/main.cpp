// The main window's and the settings forms' tests: one QApplication for all of them, on the
// offscreen platform unless another is chosen, in a folder of their own for the files they write.
#include <gtest/gtest.h>

#include <QApplication>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/qt/qtfrontend.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("knjige-desktop-tests-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::current_path(folder);
  QApplication app(argc, argv);
  fw::qt::setupApplication(app);
  int rc = RUN_ALL_TESTS();
  fs::current_path(fs::temp_directory_path());
  std::error_code ec;
  fs::remove_all(folder, ec);
  return rc;
}
