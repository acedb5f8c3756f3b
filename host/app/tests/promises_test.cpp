// What the program promises, run through its commands as a user runs them: nothing smuggled into
// a bank file, files written whole, books made only when asked, stored values no form would write
// refused, a locked database named with its wait, filters that say what they cannot read. Each
// case looks at the exit code, the message, the books and the target file afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "books_program.h"
#include "framework/data/database.h"

namespace {

namespace fs = std::filesystem;
using program::crlfLines;
using program::fileBytes;
using program::Outcome;

// Runs the built program as a child process and judges it from outside, by exit code, printed text
// and what is left on disk. The cases share no state but the test's own work folder, where they
// make demo books, then spoil, lock or replace them before a command runs. Snapshots and reference
// exports are therefore taken before the run they are compared with, and leftovers of an earlier
// round are removed or made anew. Messages are matched as literal text, so a change of wording in
// the program has to be made here too.
class PromisesTest : public program::BooksProgramTest {};


// ---- Nothing smuggled into a bank file ----

TEST_F(PromisesTest, AControlCharacterInAFieldKeepsTheOrderOutOfTheBankFile) {
  // The column name is pasted into the SQL, since a placeholder cannot stand for a name, while the
  // text is bound as a value.
  struct Case {
    const char* column;
    const char* label;  // as the report of left-out orders names the field
    // A std::string and not a char pointer, because one case carries a NUL in the middle of its
    // text.
    std::string text;
    std::string character;  // as the reason names it
  };
  // A CR LF in the purpose would make a second line: a forged order with another account.
  const std::string forged = "Zakup\r\n160-0000000000099-99   Lažni primalac";
  // Places count from 1, in characters and not bytes: in "Šabac" and a TAB the Š takes two bytes
  // in UTF-8, yet the TAB is at place 6. Of several control characters the first is named, so the
  // forged purpose reports its CR at 6 and not the LF after it. The NUL text is joined from pieces
  // because a plain literal would end at the NUL.
  const std::vector<Case> cases = {
      {"S1", "Svrha plaćanja", forged, "CR (kod 13) na mestu 6"},
      {"P1", "Naziv primaoca", "Mlekara\nŠabac", "LF (kod 10) na mestu 8"},
      {"P3", "Mesto primaoca", "Šabac\t", "TAB (kod 9) na mestu 6"},
      {"POZIVO", "Poziv na broj odobrenja", std::string("97 12") + '\0' + "34", "NUL (kod 0) na mestu 6"},
      {"RACUNP", "Račun primaoca", "160-12345\x7f-78", "DEL (kod 127) na mestu 10"},
  };
  const std::string clean = books("clean.db");
  for (const char* format : {"halcom", "office"}) {
    // clean.db is exported twice, once per format, and both runs pass --again; the spoiled books
    // below are new for each case and go without it.
    ASSERT_EQ(run("export --db " + clean + " --series 1 --format " + std::string(format) + " --again --file " +
                  (home_ / "clean.txt").string()).code, 0);
    // The count comes from a clean export, so the test does not depend on how many orders the demo
    // books hold.
    const std::size_t all = crlfLines(fileBytes(home_ / "clean.txt")).size();
    // The widths include the CR LF that crlfLines leaves on each line: 182 + 2 for halcom, 180 + 2
    // for office.
    const std::size_t width = std::string(format) == "halcom" ? 184 : 182;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(format) + ", " + c.column);
      // Fresh books for each case, removed at its end, so that neither the spoiled field nor the
      // export of one case reaches the next.
      const std::string db = books("b.db");
      sql(db, std::string("UPDATE VIRMANI SET ") + c.column + " = ? WHERE BROJ = 1 AND RB = 2", {c.text});
      const fs::path file = home_ / "nalozi.txt";
      const Outcome r = run("export --db " + db + " --series 1 --format " + format + " --file " + file.string(), true);
      // Code 3 means the file was written but an order was left out, as distinct from 0 for a full
      // export and 1 for a refused one.
      EXPECT_EQ(r.code, 3) << r.out;
      EXPECT_NE(r.out.find("  nalog 2, "), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(std::string(c.label) + ": kontrolni znak " + c.character + "."), std::string::npos) << r.out;
      const std::vector<std::string> lines = crlfLines(fileBytes(file));
      // Exactly one line fewer: the spoiled order is gone and the others stay. Had the CR LF of
      // the forged purpose got through, it would have added a line instead.
      EXPECT_EQ(lines.size(), all - 1);
      for (const std::string& l : lines) {
        EXPECT_EQ(l.size(), width);
        // The bound stops before the closing CR LF, and adding 2 to i rather than subtracting it
        // from the size keeps a very short line from wrapping around. The cast matters where char
        // is signed: a byte from 0x80 up would be negative there and pass for a control character.
        for (std::size_t i = 0; i + 2 < l.size(); ++i)
          EXPECT_FALSE(static_cast<unsigned char>(l[i]) < 0x20 || l[i] == 0x7f) << "at " << i;
      }
      fs::remove(db);
    }
  }
}

// ---- Files written whole or not at all ----

TEST_F(PromisesTest, AFileThatCannotBeWrittenWholeLeavesTheTargetAndSaysSo) {
  const std::string db = books();
  fs::create_directories(home_ / "fascikla");
  // An earlier export stands in the target, so that a refused filter can be shown to leave its
  // bytes alone.
  std::ofstream(home_ / "nalozi.txt") << "PRETHODNI IZVOZ\r\n";
  struct Case {
    std::string args;
    std::string message;
    // Looks at the disk after the run; nullptr where the exit code and the message are enough.
    std::function<void()> check;
  };
  // The system's own wording for a full disk, asked for at run time because it differs between C
  // libraries.
  const std::string disk = std::system_category().message(ENOSPC);
  const std::vector<Case> cases = {
      {"print IspisObracunaKAM --calculation 1 --pdf /dev/full", disk,
       [] { EXPECT_FALSE(fs::exists("/dev/full.pdf")); }},
      {"export --series 1 --format halcom --file /dev/full", disk, nullptr},
      {"export --series 1 --format office --file " + (home_ / "fascikla").string(), "je fascikla, a ne datoteka",
       [&] { EXPECT_TRUE(fs::is_empty(home_ / "fascikla")); }},
      {"print IspisTrake --series 1 --pdf " + (home_ / "fascikla").string(), "je fascikla, a ne datoteka", nullptr},
      {"export --series 1 --format halcom --file " + (home_ / "nalozi.txt").string() + " --query 'VIR:NEMA=1'",
       "Upit nije ispravan", [&] { EXPECT_EQ(fileBytes(home_ / "nalozi.txt"), "PRETHODNI IZVOZ\r\n"); }},
      {"export --series 1 --format halcom --file " + (home_ / "nema" / "nalozi.txt").string(),
       "ne može da se napravi: datoteka ili fascikla ne postoji (" + std::system_category().message(ENOENT) + ")", [&] { EXPECT_FALSE(fs::exists(home_ / "nema")); }},
  };
  for (const Case& c : cases) {
    // Where /dev/full is not a device, writing to it would not fail with a full disk and the case
    // would prove nothing.
    if (c.args.find("/dev/full") != std::string::npos && !program::deviceHere("/dev/full")) continue;
    SCOPED_TRACE(c.args);
    const Outcome r = run(c.args + " --db " + db, true);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    if (c.check) c.check();
    // No file whose name starts with a dot may remain in the work folder after a failure, such as
    // a half-written temporary beside the target. Subfolders are not searched; the case with the
    // folder as target checks for itself that it is still empty.
    for (const auto& e : fs::directory_iterator(home_)) EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  }
}

// The ending .pdf is added when the name has no extension and no such file exists yet: "obracun"
// becomes "obracun.pdf", while "stari" is already there and is written as named. Anything after a
// later dot counts as an extension, so "obracun.v1" stays, but the leading dot of ".skriveni" does
// not make one.
TEST_F(PromisesTest, APdfNameIsTakenAsGivenAndGetsPdfOnlyWithoutAnExtension) {
  const std::string db = books();
  std::ofstream(home_ / "stari") << "STARO";
  struct Case {
    std::string given, written;
  };
  for (const Case& c : {Case{"obracun", "obracun.pdf"}, Case{"obracun.v1", "obracun.v1"}, Case{"stari", "stari"},
                        Case{".skriveni", ".skriveni.pdf"}}) {
    SCOPED_TRACE(c.given);
    // Run from the work folder because the names are relative; the message must still give the
    // full path.
    const Outcome r = run("print IspisKamObr --calculation 1 --db " + db + " --pdf " + c.given, true, home_);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("je upisan u " + (home_ / c.written).string() + "."), std::string::npos) << r.out;
    // rfind with position 0 asks whether the file begins with %PDF. For "stari" this also shows
    // that the old text was replaced.
    EXPECT_EQ(fileBytes(home_ / c.written).rfind("%PDF", 0), 0u);
  }
}

TEST_F(PromisesTest, APdfGoesToAPipeAsAStreamWithoutWaitingOnIt) {
  const std::string db = books();
  const fs::path pipe = home_ / "cev";
  // The pipe must exist before the run, or the name would be taken for a new ordinary file.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Nobody reads: refused at once, not waited on.
  Outcome r = run("print IspisTrake --series 1 --db " + db + " --pdf " + pipe.string(), true);
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("Niko ne čita iz cevi"), std::string::npos) << r.out;
  // Someone reads: the whole document arrives.
  const fs::path copy = home_ / "primljeno.pdf";
  // cat waits in the pipe until a writer opens it and ends when the writer closes it. The timeout
  // bounds the join below should no document ever come.
  std::thread reader([&] { program::shell("timeout 60 cat '" + pipe.string() + "' > '" + copy.string() + "'"); });
  // The reader may not have opened the pipe yet when the program starts, and the program then
  // refuses at once, as above. So the run is repeated with a short pause, up to 100 times, and
  // stops at the first success, since cat takes one document and leaves.
  for (int tries = 0; tries < 100; ++tries) {
    r = run("print IspisTrake --series 1 --db " + db + " --pdf " + pipe.string(), true);
    if (r.code == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The copy is complete only once cat has ended, so the join comes before pdfinfo reads it.
  reader.join();
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(program::shell("pdfinfo '" + copy.string() + "'").out.find("Pages:"), std::string::npos);
}

TEST_F(PromisesTest, TwoExportsToOneFileNeverMixTheirLines) {
  const std::string db = books();
  const fs::path file = home_ / "nalozi.txt";
  // What each format writes when it runs alone; the two differ, so a mixture would match neither.
  std::string whole[2];
  const char* formats[2] = {"halcom", "office"};
  for (int f = 0; f < 2; ++f) {
    ASSERT_EQ(run("export --db " + db + " --series 1 --format " + formats[f] + " --again --file " + file.string()).code, 0);
    whole[f] = fileBytes(file);
  }
  // How the two processes overlap varies from run to run, so one round would show little.
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    // Both threads may call run() at once because it only reads home_ and starts a process of its
    // own.
    std::thread a([&] { run("export --db " + db + " --series 1 --format halcom --again --file " + file.string()); });
    std::thread b([&] { run("export --db " + db + " --series 1 --format office --again --file " + file.string()); });
    a.join();
    b.join();
    const std::string got = fileBytes(file);
    // Which export finishes last is open, so either one is accepted, as long as the file holds it
    // whole.
    EXPECT_TRUE(got == whole[0] || got == whole[1]) << got;
  }
}

// ---- Books made only when asked ----

TEST_F(PromisesTest, CommandsRefuseBooksThatDoNotExistAndMakeNone) {
  const std::string demo = books("demo.db");
  // One way for the --db path to hold no books, with the part of the message that tells it from
  // the others.
  struct Kind {
    const char* name;
    std::function<void(const fs::path&)> make;  // nothing: the file does not exist
    std::string message;
  };
  const std::vector<Kind> kinds = {
      {"a path that does not exist", nullptr, "“ ne postoji."},
      {"an empty file", [](const fs::path& p) { std::ofstream(p).flush(); }, "je prazna: u njoj nema knjiga."},
      {"a text file", [](const fs::path& p) { std::ofstream(p) << "nije baza\n"; }, "nije baza podataka (file is not a database)."},
      {"another program's database",
       [](const fs::path& p) {
         auto d = fw::openSqlite(p.string());
         d->exec("CREATE TABLE beleske (tekst TEXT)");
         // In this journal mode the closed database has no -wal or -shm file beside it, so one
         // found after the run was made by the program.
         d->exec("PRAGMA journal_mode=DELETE");
         d->close();
       },
       "je baza podataka, ali u njoj nema knjiga ovog programa."},
  };
  // The empty command starts the program with no command at all, the way its window is opened;
  // that must refuse such books too.
  const std::vector<std::string> commands = {"compute --all", "compute 1", "export --series 1 --format halcom --file x.txt",
                                             "print IspisTrake --series 1 --pdf x.pdf", ""};
  for (const Kind& k : kinds) {
    for (const std::string& command : commands) {
      SCOPED_TRACE(std::string(k.name) + ": knjige " + command);
      const fs::path db = home_ / "tipfeler.db";
      // The name is the same in each round, so what the previous one left there has to go first.
      fs::remove(db);
      if (k.make) k.make(db);
      // The marker stands for a missing file and differs from the empty content of an empty one,
      // so a run that creates even a file of zero bytes is noticed.
      const std::string before = fs::exists(db) ? fileBytes(db) : "(nema)";
      const std::size_t size = before.size();
      const Outcome r = run(command + " --db " + db.string(), true, home_);
      EXPECT_EQ(r.code, 1) << r.out;
      EXPECT_NE(r.out.find(db.string()), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(k.message), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("knjige demo --db "), std::string::npos) << r.out;  // how books are made
      const std::string after = fs::exists(db) ? fileBytes(db) : "(nema)";
      // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not the raw bytes
      // of a database.
      EXPECT_TRUE(after == before) << "the file changed: " << size << " bytes, now " << after.size();
      for (const char* suffix : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(fs::exists(db.string() + suffix)) << suffix;
      EXPECT_FALSE(fs::exists(home_ / "x.txt"));
      EXPECT_FALSE(fs::exists(home_ / "x.pdf"));
    }
  }
  EXPECT_FALSE(fs::exists(home_ / "knjige.db"));  // nor the default books
}

TEST_F(PromisesTest, AnOdbcSourceWithoutBooksIsRefusedAndNotMade) {
  const fs::path missing = home_ / "server" / "knjige.db";
  // The folder is made and only the file is missing, so SQLite could create the database on
  // connecting; the refusal alone keeps it from appearing.
  fs::create_directories(missing.parent_path());
  // The connection string has equals signs of its own, so the setting's value must run from the
  // first one to the end of the line.
  std::ofstream(home_ / "knjige.INI") << "[Database]\nDriver=odbc\nDialect=sqlite\nConnection=Driver=SQLite3;Database="
                                      << missing.string() << "\n";
  // No --db is given here: the source comes from the settings file in the work folder.
  for (const std::string& command : {std::string("compute --all"), std::string("")}) {
    SCOPED_TRACE(command);
    const Outcome r = run(command, true, home_);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("Database=" + missing.string()), std::string::npos) << r.out;  // the source, named
    EXPECT_NE(r.out.find("knjige demo"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(missing)) << r.out;
  }
}

// ---- Stored values no form would write ----

TEST_F(PromisesTest, StoredValuesNoFormWouldWriteAreRefusedNeverReadAsZero) {
  // A stored value is changed by SQL, behind the program's back, and one command is run on the
  // books. The code is 3 where an export leaves the order out, 1 where a computation or the
  // opening of the books fails, and 0 where a report is printed with the value marked.
  struct Case {
    std::string name, update, command;
    int code;
    std::vector<std::string> messages;
    std::function<void(const std::string& db, const std::string& out)> check;
    std::string unconstrained = {};  // made anew without NOT NULL first, as another program might make it
  };
  const std::string series = "export --series 1 --format halcom --file nalozi.txt";
  const std::string order2 = " WHERE BROJ = 1 AND RB = 2";
  // The opening of the reason for a left-out order. It names the order by number, recipient and
  // account, so the person can find it, and ends where the fault of the value begins.
  auto leftOut = [&](const std::string& field) {
    return "nalog 2, Transport Ćuprija, račun 310-208833-43: Vrednost polja " + field + " u knjigama nije ispravna: ";
  };
  // What fresh demo books hold, for the runs that must leave the books as they were.
  const std::string reference = books("reference.db");
  auto untouched = [&](const std::string& query) { return value(reference, query); };
  // With order 2 left out, the export of series 1 still writes its two other lines.
  auto twoLines = [&](const std::string&, const std::string&) { EXPECT_EQ(crlfLines(fileBytes(home_ / "nalozi.txt")).size(), 2u); };
  // The whole numbers are chosen so that a careless narrowing would hide them: 70000 cut to 16
  // bits reads as 4464, and the schema version 4294967297, which is 2 to the power 32 plus 1,
  // reads as 1 in 32 bits. 1e999 is beyond a double, and SQLite stores it as infinity.
  const std::vector<Case> cases = {
      {"an amount stored as text", "UPDATE VIRMANI SET IZNOS = 'dvesta'" + order2, series, 3,
       {leftOut("VIR:IZNOS") + "tekst „dvesta“ umesto broja (tabela VIRMANI, red "}, twoLines},
      {"an amount stored as a blob", "UPDATE VIRMANI SET IZNOS = X'3132'" + order2, series, 3,
       {leftOut("VIR:IZNOS") + "binarni podatak (BLOB) u koloni IZNOS"}, twoLines},
      {"an infinite amount", "UPDATE VIRMANI SET IZNOS = 1e999" + order2, series, 3,
       {leftOut("VIR:IZNOS") + "+beskonačno umesto iznosa"}, twoLines},
      {"a payment code of four digits", "UPDATE VIRMANI SET SH = 1289" + order2, series, 3,
       {leftOut("VIR:SH") + "1289 je van opsega polja (0 do 999)"}, twoLines},
      {"a model of three digits", "UPDATE VIRMANI SET MO = 197" + order2, series, 3,
       {leftOut("VIR:MO") + "197 je van opsega polja (0 do 99)"}, twoLines},
      {"a negative payment code", "UPDATE VIRMANI SET SH = -5" + order2, series, 3, {leftOut("VIR:SH") + "-5 je van opsega"},
       twoLines},
      {"an order number above what the field holds", "UPDATE VIRMANI SET RB = 70000" + order2, series, 3,
       {"70000 je van opsega polja (-32768 do 32767)"}, twoLines},
      {"a debit stored as text, for the engine", "UPDATE KAMPRO SET DUGUJE = 'abc' WHERE BROJ = 1 AND rowid = (SELECT MIN(rowid) FROM KAMPRO WHERE BROJ = 1)",
       "compute 1", 1, {"polje KAMPRO:DUGUJE: tekst „abc“ umesto broja.", "Obračun 00001 nije ponovo izračunat"},
       [&](const std::string& db, const std::string&) {  // the lines the books held before the run
         EXPECT_EQ(value(db, "SELECT COUNT(*) FROM KAMSTA WHERE BROJ = 1"), untouched("SELECT COUNT(*) FROM KAMSTA WHERE BROJ = 1"));
       }},
      {"an infinite rate, for the engine", "UPDATE KSTOPE SET P_STOPA = -1e999 WHERE VK = 1 AND rowid = (SELECT MAX(rowid) FROM KSTOPE WHERE VK = 1)",
       "compute 1", 1, {"polje KST:P_STOPA: -beskonačno umesto iznosa."}, nullptr},
      {"a header's total stored as text: the others are computed", "UPDATE KAMOBR SET KAMATA = 'puno' WHERE BROJ = 2",
       "compute --all", 1, {"Tabela KAMOBR, red 2, polje KAMOBR:KAMATA: tekst „puno“ umesto broja.", "Obračun 00003"},
       [&](const std::string& db, const std::string&) {
         EXPECT_EQ(value(db, "SELECT COUNT(*) FROM KAMSTA WHERE BROJ = 2"), untouched("SELECT COUNT(*) FROM KAMSTA WHERE BROJ = 2"));
         EXPECT_EQ(value(db, "SELECT KAMATA FROM KAMOBR WHERE BROJ = 2"), "puno");  // not read as 0, not written over
         // One unreadable header does not stop the rest: calculation 3 has its lines although the
         // command ends with code 1.
         EXPECT_NE(value(db, "SELECT COUNT(*) FROM KAMSTA WHERE BROJ = 3"), "0");
       }},
      {"an infinite interest line, for a report",
       "INSERT INTO KAMSTA (BROJ, DUGPOT, ODDANA, DODANA, D_STOPA, M_STOPA, G_STOPA, IZNOS, KAMATA, RECNO) "
       "VALUES (1, 'D', 81200, 81210, 0, 0, 0, 1000, 1e999, '000010001')",
       "print IspisObracunaKAM --calculation 1 --pdf obracun.pdf", 0,
       {"u izveštaju su odštampane kao „####“", "polje KAMSTA:KAMATA: +beskonačno umesto iznosa."},
       [&](const std::string&, const std::string&) {
         const std::string text = program::shell("pdftotext -raw '" + (home_ / "obracun.pdf").string() + "' -").out;
         EXPECT_NE(text.find("####"), std::string::npos) << text;  // the line and the total
         // An infinite number formatted in the usual way would print as "inf"; the report must
         // show the marks instead.
         EXPECT_EQ(text.find("inf"), std::string::npos) << text;
         EXPECT_NE(text.find("UKUPAN IZNOS KAMATE: ####"), std::string::npos) << text;
       }},
      {"an amount stored as NULL", "UPDATE VIRMANI SET IZNOS = NULL" + order2, series, 3,
       {leftOut("VIR:IZNOS") + "prazna vrednost (NULL) umesto broja"}, twoLines, "VIRMANI"},
      {"a debit stored as NULL, for the engine: the lines stay",
       "UPDATE KAMPRO SET DUGUJE = NULL WHERE BROJ = 1 AND rowid = (SELECT MIN(rowid) FROM KAMPRO WHERE BROJ = 1)", "compute 1",
       1, {"polje KAMPRO:DUGUJE: prazna vrednost (NULL) umesto broja.", "Obračun 00001 nije ponovo izračunat"},
       [&](const std::string& db, const std::string&) {
         EXPECT_EQ(value(db, "SELECT COUNT(*) FROM KAMSTA WHERE BROJ = 1"), untouched("SELECT COUNT(*) FROM KAMSTA WHERE BROJ = 1"));
         EXPECT_EQ(value(db, "SELECT KAMATA FROM KAMOBR WHERE BROJ = 1"), untouched("SELECT KAMATA FROM KAMOBR WHERE BROJ = 1"));
       },
       "KAMPRO"},
      {"a schema version that does not fit its integer", "UPDATE SCHEMA_VERZIJA SET VERZIJA = 4294967297", "compute --all", 1,
       {"Verzija baze podataka (tabela SCHEMA_VERZIJA) nije ispravna: 4294967297 je van opsega polja"},
       [&](const std::string& db, const std::string&) { EXPECT_EQ(value(db, "SELECT VERZIJA FROM SCHEMA_VERZIJA"), "4294967297"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Otherwise a case whose export wrote nothing would have the lines of the previous case
    // counted as its own.
    fs::remove(home_ / "nalozi.txt");
    const std::string db = books("b.db");
    // Has to come before the update, because a NOT NULL column would refuse the NULL.
    if (!c.unconstrained.empty()) unconstrained(db, c.unconstrained);
    sql(db, c.update);
    // Taken after the spoiling and before the run, so a difference can come only from the command.
    const std::string kamsta = rows(db, "KAMSTA");
    const Outcome r = run(c.command + " --db " + db, true, home_);
    EXPECT_EQ(r.code, c.code) << r.out;
    for (const std::string& m : c.messages) EXPECT_NE(r.out.find(m), std::string::npos) << m << "\n" << r.out;
    // The cases that run "compute 1" all expect a failure, so the stored interest lines must be
    // the same row for row, not merely as many.
    if (c.command == "compute 1") {
      EXPECT_EQ(rows(db, "KAMSTA"), kamsta);  // the engine changed nothing
    }
    if (c.check) c.check(db, r.out);
    fs::remove(db);
  }
}

// ---- A locked database ----

TEST_F(PromisesTest, ALockedDatabaseIsWaitedForThenNamedWithTheWorkAndTheWait) {
  const std::string db = books();
  const std::string before = rows(db, "KAMSTA");
  // A wait of one second keeps the test short and gives the message a known number to name.
  std::ofstream(home_ / "knjige.INI") << "[Database]\nLockWait=1\n";
  // Another program writes to the books and does not let go.
  auto other = fw::openSqlite(db);
  other->begin();
  // Sets a column to itself: the data stay the same, but the open transaction now holds the write
  // lock.
  fw::execute(*other, "UPDATE NAZIVI SET NAZIV2 = NAZIV2");
  const Outcome r = run("compute 1 --db " + db, true);
  // Released as soon as the run is over, so that neither the comparison of rows nor the second run
  // meets the lock.
  other->rollback();
  other->close();
  EXPECT_EQ(r.code, 1) << r.out;
  // The first element is a std::string by concatenation, so the others are made one too: a braced
  // list in a range-for needs a single element type.
  for (const std::string& m : {"baza „" + db + "“ je zauzeta", std::string("čekanje od 1 s je isteklo (database is locked)"),
                               std::string("Obračun 00001 nije ponovo izračunat")})
    EXPECT_NE(r.out.find(m), std::string::npos) << m << "\n" << r.out;
  EXPECT_EQ(rows(db, "KAMSTA"), before);
  // The wait is a setting, and a setting that is no wait is refused.
  std::ofstream(home_ / "knjige.INI") << "[Database]\nLockWait=pet\n";
  const Outcome bad = run("compute 1 --db " + db, true);
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.out.find("Podešavanje LockWait=pet u grupi [Database] nije ispravno"), std::string::npos) << bad.out;
}

// ---- Filters ----

TEST_F(PromisesTest, AFilterSaysWhatItCannotReadAndReadsTheNestingAPersonWrites) {
  const std::string db = books();
  const fs::path file = home_ / "nalozi.txt";
  ASSERT_EQ(run("export --db " + db + " --series 1 --format office --file " + file.string() + " --query 'VIR:IZNOS>1000'").code, 0);
  // The bytes that the later runs must either reproduce or leave as they are.
  const std::string expected = fileBytes(file);
  // Two hundred levels of parentheses select what the plain condition selects.
  const Outcome nested = run("export --db " + db + " --series 1 --format office --again --file " + file.string() + " --query '" +
                                 std::string(200, '(') + "VIR:IZNOS>1000" + std::string(200, ')') + "'",
                             true);
  EXPECT_EQ(nested.code, 0) << nested.out;
  EXPECT_EQ(fileBytes(file), expected);
  // A number that does not fit is refused with its text; the file stays as it was.
  const Outcome huge = run("export --db " + db + " --series 1 --format office --again --file " + file.string() + " --query 'VIR:IZNOS>" +
                               std::string(309, '9') + "'",
                           true);
  EXPECT_EQ(huge.code, 1) << huge.out;
  EXPECT_NE(huge.out.find("Upit nije ispravan: Broj „999999999999999999999999999999…“ u filteru je izvan opsega"),
            std::string::npos)
      << huge.out;
  EXPECT_EQ(fileBytes(file), expected);
  // Conditions within conditions deeper than the database reads are refused in words, before any
  // order is read.
  std::string deep = "VIR:IZNOS>1000";
  // Even passes wrap the condition in AND and odd ones in OR, so neighbouring levels never share
  // an operator. Two passes give (VIR:RB = 9 OR (VIR:IZNOS < 5000 AND VIR:IZNOS>1000)). Two
  // hundred bare parentheses were accepted above, while 35 such levels are refused: what counts is
  // the depth of the conditions, not of the brackets.
  for (int i = 0; i < 35; ++i) deep = std::string(i % 2 ? "(VIR:RB = 9 OR " : "(VIR:IZNOS < 5000 AND ") + deep + ")";
  const Outcome tooDeep =
      run("export --db " + db + " --series 1 --format office --again --file " + file.string() + " --query '" + deep + "'", true);
  EXPECT_EQ(tooDeep.code, 1) << tooDeep.out;
  EXPECT_NE(tooDeep.out.find("Upit nije ispravan: Filter ima previše uslova jedan u drugom (AND, OR, NOT i funkcije jedna u "
                             "drugoj) za bazu podataka"),
            std::string::npos)
      << tooDeep.out;
  EXPECT_EQ(fileBytes(file), expected);
}

}  // namespace
