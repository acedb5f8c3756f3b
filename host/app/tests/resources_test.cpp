// Every window resource of both modules and of the ledger lookups, checked as data.
#include <gtest/gtest.h>

#include <set>

#include "framework/core/picture.h"
#include "framework/ui/binding.h"
#include "framework/ui/listformat.h"
#include "framework/ui/resource.h"
#include "host/merdal/merdal.h"
#include "interest/module.h"
#include "payorders/module.h"

namespace {

using namespace fw::ui;

TEST(WindowResources, EveryWindowIsWellFormed) {
  // Touch the modules so their resources are registered.
  tolvex::frame();
  pavren::frame();
  auto windows = allWindows();
  ASSERT_GE(windows.size(), 7u);
  for (const WindowResource* w : windows) {
    SCOPED_TRACE(w->group + " " + w->name);
    std::set<std::string> equates, locals;
    for (const auto& l : w->locals) locals.insert(l.name);
    for (int n = 1; n <= w->count(); ++n) {
      const Control& c = w->control(n);
      SCOPED_TRACE("control " + std::to_string(n) + " " + c.equate);
      if (!c.equate.empty()) EXPECT_TRUE(equates.insert(c.equate).second) << "equate used twice";
      // Containers come before what they hold, and hold what they may.
      if (c.parent != 0) {
        ASSERT_GE(c.parent, 1);
        ASSERT_LT(c.parent, n);
        Kind pk = w->control(c.parent).kind;
        if (c.kind == Kind::Tab) EXPECT_EQ(pk, Kind::Sheet);
        else if (c.kind == Kind::Radio) EXPECT_EQ(pk, Kind::Option);
        else EXPECT_TRUE(pk == Kind::Tab || pk == Kind::Group || pk == Kind::Option) << kindName(pk);
      } else {
        EXPECT_NE(c.kind, Kind::Tab);
        EXPECT_NE(c.kind, Kind::Radio);
      }
      if (!c.use.empty()) EXPECT_TRUE(locals.count(c.use) || resolveVariable(c.use)) << "unknown variable " << c.use;
      if (!c.picture.empty()) EXPECT_TRUE(fw::isValidPicture(c.picture)) << c.picture;
      if (c.kind == Kind::List) {
        EXPECT_NO_THROW(parseListFormat(c.format)) << c.format;
      }
      for (const auto& m : c.popup) {
        ASSERT_GE(m.control, 1) << m.text;
        ASSERT_LE(m.control, w->count()) << m.text;
        EXPECT_EQ(w->control(m.control).kind, Kind::Button) << m.text;
        EXPECT_EQ(w->control(m.control).text, m.text) << "a popup item carries its button's caption";
      }
    }
  }
}

TEST(WindowResources, TheRateWindowsAreWhereTheModuleOpensThem) {
  tolvex::frame();
  for (const char* name : {"P19$QUICKWINDOW", "P51$QUICKWINDOW", "P60$QUICKWINDOW", "P74$QUICKWINDOW"})
    EXPECT_NE(findWindow("tolvex$tolvex001", name), nullptr) << name;
  const WindowResource* notice = findWindow("tolvex$tolvex002", "P58$WINDOWP");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->title, "OBRAČUN KAMATE U TOKU...");
  EXPECT_EQ(notice->count(), 0);
}

}  // namespace
