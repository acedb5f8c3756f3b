// The set-up every test of the payment-order module shares: the books on a database, the payment
// tables reporting through the module's error object into message boxes of the scripted front end,
// and a fresh folder of the test's own as the current folder, where the module writes its settings,
// layouts and files. closeModule undoes it all in reverse.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "framework/data/database.h"
#include "framework/ui/frontend.h"
#include "host/dormat/database.h"
#include "host/dormat/tables.h"
#include "payorders/module.h"

namespace pavren_test {

class ModuleTest : public ::testing::Test {
 protected:
  // `stem` names the test's folder in the temporary directory, with the process and the test.
  void openModule(std::unique_ptr<fw::Database> db, const std::string& stem) {
    dormat::attach(std::move(db));
    pavren::errors().setSink(&boxes_);
    for (std::string_view t : dormat::paymentTables())
      if (fw::FileManager* fm = dormat::fileManager(t)) fm->setErrors(&pavren::errors());
    dir_ = std::filesystem::temp_directory_path() /
           (stem + "-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void closeModule() {
    pavren::settings().remove("IzaberiDatotekuEbankVIR", "Fascikla");  // the module's settings outlive the test
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
    for (std::string_view t : dormat::paymentTables())
      if (fw::FileManager* fm = dormat::fileManager(t)) fm->setErrors(&dormat::ownErrors());
    pavren::errors().setSink(nullptr);
    dormat::disconnect();
  }

  fw::ui::MessageBoxSink boxes_;
  std::filesystem::path dir_;

 private:
  std::filesystem::path previous_;
};

}  // namespace pavren_test
