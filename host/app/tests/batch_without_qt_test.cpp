// The batch commands run without the desktop toolkit: the program links none of it, and only the
// main window and `print` (for its PDF files) load it, as the dynamic loader's own log shows.
#include <gtest/gtest.h>

#include <string>

#include "program.h"

namespace {

using BatchWithoutQt = program::ProgramTest;

// The libraries of the toolkit the dynamic loader opened for the command, by name.
int toolkitLibraries(const std::string& loaderLog) {
  int n = 0;
  for (std::size_t at = 0; (at = loaderLog.find("file=libQt6", at)) != std::string::npos; ++at) ++n;
  return n;
}

TEST_F(BatchWithoutQt, OnlyTheWindowAndPrintLoadTheToolkit) {
  EXPECT_EQ(program::shell("ldd '" KNJIGE_BIN "' | grep -c libQt6").out, "0\n");
  const std::string db = (home_ / "b.db").string();
  struct Case {
    std::string args;
    bool toolkit;
  };
  const Case cases[] = {
      {"demo --db " + db, false},
      {"compute 1 --db " + db, false},
      {"compute --all --csv --db " + db, false},
      {"export --series 1 --format halcom --file " + (home_ / "nalozi.txt").string() + " --db " + db, false},
      {"rates export --type 1 --db " + db, false},
      {"print IspisObracunaKAM --calculation 1 --pdf " + (home_ / "o.pdf").string() + " --db " + db, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const program::Outcome r = run(c.args, true, {}, "LD_DEBUG=files ");
    EXPECT_EQ(r.code, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    EXPECT_NE(r.out.find("calling init"), std::string::npos) << "the loader wrote no log";
    if (c.toolkit) EXPECT_GT(toolkitLibraries(r.out), 0);
    else EXPECT_EQ(toolkitLibraries(r.out), 0) << r.out.substr(0, 2000);
  }
}

}  // namespace
