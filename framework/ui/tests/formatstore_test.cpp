/*
 * Checks ListFormatStore through its public calls, most tests working on a database file in a
 * temporary directory of their own. A layout is a format string found by application, procedure,
 * sort order and name, and each such application, procedure and sort order can have one layout in
 * use. The tests save first, then read back through load, names, current and currentFormat.
 * Failures come back as false, an empty list or nullopt, and lastError() tells a real failure from
 * a plain absence.
 */
#include "framework/ui/formatstore.h"

#include <gtest/gtest.h>

#include "framework/data/database.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fw::ui::ListFormatStore;

// The three strings are all accepted by save() and all differ, so a load that returned another
// list's layout, or one since replaced, would not compare equal.
const std::string kKamate =
    "53C|M~DATUM~@D5@[75R(2)|M~GODISNJA~C(0)@n17.4@80R(2)|M~MESECNA~C(0)@n15.6@64R(2)|M~DNEVNA~C(0)@n15.6@]|M~K A M A "
    "T N A  S T O P A (%)~";
const std::string kShort = "53C|M~DATUM~@D5@75R(2)|M~GODISNJA~C(0)@n17.4@";
const std::string kAccount = "80L(2)|M~RACUN~@s20@";

class FormatStoreTest : public ::testing::Test {
 protected:
  // file_ is just a path at this point. Nothing is created there, which the first test relies on
  // when it checks that the constructor leaves the disk alone.
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "formatstore-XXXXXX").string();
    // mkdtemp writes the unique name over the six X's in place, so tmpl is the directory's real
    // name only after this call and dir_ has to be set after it.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    file_ = (dir_ / "Formats.FDB").string();
  }
  void TearDown() override {
    // The error_code overload reports through ec instead of throwing, so a failed cleanup does not
    // fail a test that has passed.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
  std::string file_;
};

TEST_F(FormatStoreTest, SaveLoadReplaceAndRemove) {
  ListFormatStore store(file_);
  EXPECT_FALSE(fs::exists(file_)) << "the file is made on first use, not by the constructor";
  // A read is enough to make the file. A list with nothing saved gives an empty result and leaves
  // lastError() empty.
  EXPECT_TRUE(store.names("tolvex", "BrowseKAMOBR", 1).empty());
  EXPECT_TRUE(store.lastError().empty()) << store.lastError();
  EXPECT_TRUE(fs::exists(file_));

  ASSERT_TRUE(store.save("tolvex", "BrowseKAMOBR", 1, "Široko", kKamate)) << store.lastError();
  ASSERT_TRUE(store.save("tolvex", "BrowseKAMOBR", 1, "Kratko", kShort)) << store.lastError();
  // The names come back in order of name, not of saving: "Široko" was saved first but is listed
  // second.
  EXPECT_EQ(store.names("tolvex", "BrowseKAMOBR", 1), (std::vector<std::string>{"Kratko", "Široko"}));
  EXPECT_EQ(store.load("tolvex", "BrowseKAMOBR", 1, "Široko"), kKamate);

  // Saving under a name that exists replaces that layout.
  ASSERT_TRUE(store.save("tolvex", "BrowseKAMOBR", 1, "Kratko", kAccount));
  EXPECT_EQ(store.load("tolvex", "BrowseKAMOBR", 1, "Kratko"), kAccount);
  EXPECT_EQ(store.names("tolvex", "BrowseKAMOBR", 1).size(), 2u);

  // Blanks around a name, as a fixed-width entry gives them, name the same layout.
  EXPECT_EQ(store.load("tolvex", "BrowseKAMOBR", 1, "  Kratko   "), kAccount);

  ASSERT_TRUE(store.remove("tolvex", "BrowseKAMOBR", 1, "Kratko")) << store.lastError();
  EXPECT_EQ(store.names("tolvex", "BrowseKAMOBR", 1), (std::vector<std::string>{"Široko"}));
  EXPECT_EQ(store.load("tolvex", "BrowseKAMOBR", 1, "Kratko"), std::nullopt);
  EXPECT_TRUE(store.lastError().empty()) << "a missing layout is not a failure to read";

  // Removing what is not there is a failure, unlike loading it. The message has to carry both the
  // layout's name and the words for "does not exist".
  EXPECT_FALSE(store.remove("tolvex", "BrowseKAMOBR", 1, "Kratko"));
  EXPECT_NE(store.lastError().find("Kratko"), std::string::npos) << store.lastError();
  EXPECT_NE(store.lastError().find("ne postoji"), std::string::npos) << store.lastError();
}

// A layout longer than any list could use (another program's write, a damaged store) is not
// read: it is told, and the list keeps its own layout.
TEST_F(FormatStoreTest, ALayoutLongerThanItsLimitIsNotRead) {
  ListFormatStore store(file_);
  ASSERT_TRUE(store.save("tolvex", "BrowseKAMOBR", 1, "Kratko", kShort)) << store.lastError();
  struct Case {
    std::size_t length;
    bool read;
  };
  // The limit is inclusive: 64 * 1024 = 65536 characters are read and 65537 are not. The last
  // case, 50 << 20 = 52428800, is far past it and must give the same message.
  for (const Case& c : {Case{64 * 1024, true}, Case{64 * 1024 + 1, false}, Case{50 << 20, false}}) {
    SCOPED_TRACE(c.length);
    {
      // The text is written through a second connection, past the checks of save(), and that
      // connection is closed before the store reads again.
      auto db = fw::openSqlite(file_);
      fw::execute(*db, "UPDATE LIST_LAYOUTS SET FORMAT = ? WHERE NAME = 'Kratko'", {std::string(c.length, 'x')});
      db->close();
    }
    // The x's come back as they were written, so load() judges the length of a stored layout and
    // not its syntax.
    const auto got = store.load("tolvex", "BrowseKAMOBR", 1, "Kratko");
    EXPECT_EQ(got.has_value(), c.read);
    if (c.read) {
      EXPECT_EQ(got->size(), c.length);
    } else {
      EXPECT_EQ(store.lastError(), "Izgled liste \"Kratko\" je duži od 64 KB, pa nije pročitan.");
    }
  }
}

TEST_F(FormatStoreTest, ApplicationsProceduresAndSortOrdersDoNotMix) {
  // Each later row differs from the first in exactly one part of the key: the application, the
  // procedure or the sort order. A lookup that ignored one of them would return the wrong format
  // for some row.
  struct Key {
    std::string app, procedure;
    int sortOrder;
    std::string format;
  };
  const std::vector<Key> keys = {
      {"tolvex", "BrowseKAMOBR", 1, kKamate},
      {"pavren", "BrowseKAMOBR", 1, kShort},
      {"tolvex", "BrowseKOMIT", 1, kAccount},
      {"tolvex", "BrowseKAMOBR", 2, "29L(2)|M~Sifra~@n05@"},
  };
  ListFormatStore store(file_);
  for (const Key& k : keys) ASSERT_TRUE(store.save(k.app, k.procedure, k.sortOrder, "Moj", k.format)) << store.lastError();
  ASSERT_TRUE(store.setCurrent("tolvex", "BrowseKAMOBR", 2, "Moj"));

  for (const Key& k : keys) {
    SCOPED_TRACE(k.app + "/" + k.procedure + "/" + std::to_string(k.sortOrder));
    EXPECT_EQ(store.load(k.app, k.procedure, k.sortOrder, "Moj"), k.format);
    EXPECT_EQ(store.names(k.app, k.procedure, k.sortOrder), (std::vector<std::string>{"Moj"}));
  }
  // Sort order 1 has a layout "Moj" as well, yet the choice made for sort order 2 does not reach
  // it.
  EXPECT_EQ(store.current("tolvex", "BrowseKAMOBR", 1), std::nullopt);
  EXPECT_EQ(store.current("pavren", "BrowseKAMOBR", 2), std::nullopt);
  EXPECT_EQ(store.current("tolvex", "BrowseKAMOBR", 2), "Moj");

  // Removing one leaves the layouts of the same name elsewhere alone.
  ASSERT_TRUE(store.remove("tolvex", "BrowseKAMOBR", 1, "Moj"));
  EXPECT_EQ(store.load("tolvex", "BrowseKAMOBR", 1, "Moj"), std::nullopt);
  // Starts at 1 because keys[0] is the layout just removed.
  for (std::size_t i = 1; i < keys.size(); ++i)
    EXPECT_EQ(store.load(keys[i].app, keys[i].procedure, keys[i].sortOrder, "Moj"), keys[i].format);
  EXPECT_EQ(store.current("tolvex", "BrowseKAMOBR", 2), "Moj");
}

TEST_F(FormatStoreTest, LayoutInUseAndBackToDefault) {
  ListFormatStore store(file_);
  EXPECT_EQ(store.current("tolvex", "BrowseKAMOBR", 1), std::nullopt);
  EXPECT_TRUE(store.lastError().empty()) << "the default format is not a failure";

  // A name with no saved layout cannot be put in use. The refusal leaves the list on its default.
  EXPECT_FALSE(store.setCurrent("tolvex", "BrowseKAMOBR", 1, "Nepoznat"));
  EXPECT_NE(store.lastError().find("Nepoznat"), std::string::npos) << store.lastError();
  EXPECT_EQ(store.current("tolvex", "BrowseKAMOBR", 1), std::nullopt);

  ASSERT_TRUE(store.save("tolvex", "BrowseKAMOBR", 1, "Široko", kKamate));
  ASSERT_TRUE(store.save("tolvex", "BrowseKAMOBR", 1, "Kratko", kShort));
  ASSERT_TRUE(store.setCurrent("tolvex", "BrowseKAMOBR", 1, "Široko")) << store.lastError();
  EXPECT_EQ(store.current("tolvex", "BrowseKAMOBR", 1), "Široko");
  EXPECT_EQ(store.currentFormat("tolvex", "BrowseKAMOBR", 1), kKamate);
  ASSERT_TRUE(store.setCurrent("tolvex", "BrowseKAMOBR", 1, "Kratko"));
  EXPECT_EQ(store.currentFormat("tolvex", "BrowseKAMOBR", 1), kShort);

  // Replacing the layout in use keeps it in use, with the new string.
  ASSERT_TRUE(store.save("tolvex", "BrowseKAMOBR", 1, "Kratko", kAccount));
  EXPECT_EQ(store.currentFormat("tolvex", "BrowseKAMOBR", 1), kAccount);

  // The empty name is how a caller goes back to the default. It succeeds and removes no layout.
  ASSERT_TRUE(store.setCurrent("tolvex", "BrowseKAMOBR", 1, ""));
  EXPECT_EQ(store.current("tolvex", "BrowseKAMOBR", 1), std::nullopt);
  EXPECT_EQ(store.currentFormat("tolvex", "BrowseKAMOBR", 1), std::nullopt);
  EXPECT_TRUE(store.lastError().empty());

  // Removing the layout in use goes back to the default, and a new layout of that name is not
  // in use by accident.
  ASSERT_TRUE(store.setCurrent("tolvex", "BrowseKAMOBR", 1, "Široko"));
  // The removal has to clear the choice along with the layout. If the name stayed recorded, the
  // save two steps below would put the new "Široko" in use.
  ASSERT_TRUE(store.remove("tolvex", "BrowseKAMOBR", 1, "Široko"));
  EXPECT_EQ(store.current("tolvex", "BrowseKAMOBR", 1), std::nullopt);
  ASSERT_TRUE(store.save("tolvex", "BrowseKAMOBR", 1, "Široko", kKamate));
  EXPECT_EQ(store.current("tolvex", "BrowseKAMOBR", 1), std::nullopt);
}

TEST_F(FormatStoreTest, LayoutsSurviveReopeningTheFile) {
  const std::string serbian = "60L(2)|M~Šifra čćđž~@s10@70R(2)|M~Iznos ŠĐŽ~C(0)@n-15.2@";
  {
    // The inner scope destroys the first store, so the second one can get its answers only from
    // the file.
    ListFormatStore store(file_);
    ASSERT_TRUE(store.save("pavren", "BrowseKAMOBR", 3, "Čačak — đački", serbian)) << store.lastError();
    ASSERT_TRUE(store.save("pavren", "BrowseKAMOBR", 3, "Žuto", kShort));
    ASSERT_TRUE(store.setCurrent("pavren", "BrowseKAMOBR", 3, "Čačak — đački"));
  }
  ListFormatStore again(file_);
  EXPECT_EQ(again.names("pavren", "BrowseKAMOBR", 3), (std::vector<std::string>{"Čačak — đački", "Žuto"}));
  EXPECT_EQ(again.load("pavren", "BrowseKAMOBR", 3, "Čačak — đački"), serbian);
  EXPECT_EQ(again.current("pavren", "BrowseKAMOBR", 3), "Čačak — đački");
  EXPECT_EQ(again.currentFormat("pavren", "BrowseKAMOBR", 3), serbian);
}

TEST_F(FormatStoreTest, RefusesBadFormatsAndEmptyNames) {
  ListFormatStore store(file_);
  ASSERT_TRUE(store.save("tolvex", "BrowseKAMOBR", 1, "Moj", kShort));

  // The bad picture stands in the first column, and the message must give both the picture and the
  // column, counted from 1.
  EXPECT_FALSE(store.save("tolvex", "BrowseKAMOBR", 1, "Moj", "39C|M~VRSTA~@x9@"));
  EXPECT_NE(store.lastError().find("\"x9\""), std::string::npos) << store.lastError();
  EXPECT_NE(store.lastError().find("kolona 1"), std::string::npos) << store.lastError();
  EXPECT_EQ(store.load("tolvex", "BrowseKAMOBR", 1, "Moj"), kShort) << "a refused save leaves the old layout";

  EXPECT_FALSE(store.save("tolvex", "BrowseKAMOBR", 1, "Drugi", ""));
  EXPECT_FALSE(store.lastError().empty());
  // A name made of blanks counts as empty once the blanks around it are dropped, so it is refused
  // even with a good format.
  EXPECT_FALSE(store.save("tolvex", "BrowseKAMOBR", 1, "   ", kShort));
  EXPECT_NE(store.lastError().find("naziv"), std::string::npos) << store.lastError();
  EXPECT_EQ(store.names("tolvex", "BrowseKAMOBR", 1), (std::vector<std::string>{"Moj"}));
}

TEST(FormatStore, UnwritablePathFailsEveryCallWithoutThrowing) {
  // No file can be created under this path, so the store cannot open its database. The constructor
  // still succeeds, and the failure shows at each call.
  const std::string path = "/proc/nope/Formats.FDB";
  ListFormatStore store(path);
  EXPECT_NO_THROW({
    EXPECT_FALSE(store.save("tolvex", "BrowseKAMOBR", 1, "Moj", kShort));
    EXPECT_NE(store.lastError().find(path), std::string::npos) << store.lastError();

    EXPECT_TRUE(store.names("tolvex", "BrowseKAMOBR", 1).empty());
    EXPECT_FALSE(store.lastError().empty());
    EXPECT_EQ(store.load("tolvex", "BrowseKAMOBR", 1, "Moj"), std::nullopt);
    EXPECT_FALSE(store.lastError().empty());
    EXPECT_EQ(store.current("tolvex", "BrowseKAMOBR", 1), std::nullopt);
    EXPECT_FALSE(store.lastError().empty());
    EXPECT_FALSE(store.setCurrent("tolvex", "BrowseKAMOBR", 1, ""));
    EXPECT_FALSE(store.lastError().empty());
    EXPECT_FALSE(store.remove("tolvex", "BrowseKAMOBR", 1, "Moj"));
    EXPECT_FALSE(store.lastError().empty());
  });
}

TEST(FormatStore, RelativePathIsFixedAtConstruction) {
  ListFormatStore store;
  // The default file name is joined to the working directory when the store is made, so a later
  // change of directory does not move the store.
  EXPECT_EQ(fs::path(store.path()), fs::current_path() / "Formats.FDB");
  // The in-memory name must stay as given. Joined to a directory it would name an ordinary file.
  ListFormatStore memory(":memory:");
  EXPECT_EQ(memory.path(), ":memory:");
  // A private in-memory database lives as long as its connection, so the load below finds the
  // layout only if the store keeps one connection open between calls.
  ASSERT_TRUE(memory.save("tolvex", "BrowseKAMOBR", 1, "Moj", kShort)) << memory.lastError();
  EXPECT_EQ(memory.load("tolvex", "BrowseKAMOBR", 1, "Moj"), kShort);
}

}  // namespace
