// The manual page that the package installs names every command of the program and every option
// each command takes, as the command table declares them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "host/app/options.h"

namespace {

TEST(ManualPage, NamesEveryCommandAndItsOptions) {
  std::ifstream in(KNJIGE_SOURCE_DIR "/packaging/knjige.1");
  ASSERT_TRUE(in) << KNJIGE_SOURCE_DIR "/packaging/knjige.1";
  std::string page(std::istreambuf_iterator<char>(in), {});
  // roff writes a minus sign as \-.
  for (std::size_t at; (at = page.find("\\-")) != std::string::npos;) page.erase(at, 1);
  for (const host::CommandSpec& c : host::commands()) {
    SCOPED_TRACE(c.name.empty() ? "knjige" : c.name);
    if (!c.name.empty()) { EXPECT_NE(page.find(".B knjige " + c.name), std::string::npos); }
    for (const host::OptionSpec& o : c.options) EXPECT_NE(page.find(o.name), std::string::npos) << o.name;
  }
}

}  // namespace
