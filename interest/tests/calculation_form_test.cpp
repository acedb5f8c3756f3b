// The calculation header form: the next free number, a number someone else took meanwhile, codes
// with their leading zeros, the lookups, view mode, and a take-over that fails as a whole.
#include "framework/core/keys.h"
#include "framework/core/picture.h"
#include "framework/testing/headless.h"
#include "host/merdal/merdal.h"
#include "interest/calculation_form.h"
#include "interest/takeover.h"
#include "interposed_db.h"
#include "ledger.h"

using testing_support::day;

namespace {

namespace uf = tolvex::update_kamobr;
namespace ps = tolvex::preuzmi_stavke;
namespace mn = merdal::browse_nazivi;

// Every test follows one pattern: seed the ledger, queue the keystrokes and checks on a Headless,
// then open the form, which plays them. The checks inside the script see the live windows; what is
// asserted after the call returns is the response, the messages and the stored rows. The database
// is a new in-memory one for each test, so numbering starts from an empty KAMOBR unless the test
// saves headers itself.
class CalculationFormTest : public testing_support::LedgerTest {
 protected:
  void SetUp() override {
    auto db = std::make_unique<testing_support::InterposedDatabase>(fw::openSqlite(":memory:"));
    // The plain pointer has to be taken before the move on the next line, which leaves db empty.
    // The hook onPrepare is set through it later, while attach() holds the object.
    db_ = db.get();
    dormat::attach(std::move(db));
    routeMessages();
    seedLedger();
  }

  // Types a new calculation of account 201 for partner 00101 on 30.04.23, rate type 1.
  static fw::testing::Headless& typeHeader(fw::testing::Headless& ui, const char* broj = "") {
    // This queues input and opens nothing; the steps run once insertForm() opens the window. The
    // returned Headless is still on this window, so a caller can chain further steps for it.
    ui.on("UpdateKAMOBR");
    // An empty broj leaves the number field untouched, which is how a test asks the form to
    // allocate the number itself.
    if (*broj) ui.type(uf::Broj, broj);
    return ui.type(uf::Sintetika, "201").type(uf::Analitika, "00101").type(uf::Datum, "30.4.23").type(uf::Vk, "1");
  }
  // Call it after the script is complete: the form runs to its close inside UPDATEKAMOBR(), so
  // steps queued afterwards would come too late. The global response is read straight after,
  // before another form can overwrite it.
  static std::uint8_t insertForm() {
    newHeader();
    dormat::G().GLOBALREQUEST = fw::REQ_INSERT;
    UPDATEKAMOBR();
    return dormat::G().GLOBALRESPONSE;
  }
  // The saved record stays in the KAMOBR buffer, and tests that view or change a calculation build
  // on that. A failed ASSERT here ends this helper alone, not the test that called it.
  static void saveHeader(std::int32_t broj, const char* opis = "Postojeći") {
    addHeader(broj, day(30, 6, 2023));
    dormat::KAMOBR().OPIS = opis;
    ASSERT_EQ(dormat::KAMOBR_FM().update(), fw::Result::Ok);
  }
  // Reads the description from the table, not from the buffer, so a test sees what was really
  // stored even when the buffer holds the form's unsaved text.
  static std::string opisOf(std::int32_t broj) {
    return fw::toText(fw::queryValue(fw::threadDatabase(), "SELECT OPIS FROM KAMOBR WHERE BROJ=?", {std::int64_t{broj}}));
  }
  // Another user saves calculation `broj` at this moment.
  static void otherUserSaves(fw::Database& db, const fw::Value& broj) {
    // Written as plain SQL so that the form's KAMOBR buffer is not disturbed. The partner and
    // description differ from what typeHeader() enters, so the two users' rows can be told apart
    // afterwards.
    fw::execute(db, "INSERT INTO KAMOBR (BROJ, SINTETIKA, ANALITIKA, DATUM, VALUTA, OPIS, KONF, GLAVNICA, KAMATA, KNJIZI, "
                    "SINPRI, ANAPRI, PROKNJIZEN, VK) VALUES (?, '201', '00102', 0, 0, 'Drugi korisnik', 0, 0, 0, 0, '', '', 0, 1)",
                {broj});
  }

  // Not owned: the object was handed to dormat::attach() in SetUp.
  testing_support::InterposedDatabase* db_ = nullptr;
};

TEST_F(CalculationFormTest, AnEmptyNumberGetsTheNextFreeOne) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> existing;
    std::int32_t expected;
  };
  // Gaps are not filled: with 1, 2 and 7 saved, 3 is free, yet the new calculation gets 8.
  for (const Case& c : {Case{"the first calculation is number 1", {}, 1},
                        Case{"otherwise the highest number plus one", {1, 2, 7}, 8}}) {
    SCOPED_TRACE(c.name);
    // Both cases share one database. The first leaves calculation 1 behind, which would collide
    // with the 1 the second case saves.
    fw::execute(fw::threadDatabase(), "DELETE FROM KAMOBR");
    for (auto n : c.existing) saveHeader(n);
    fw::testing::Headless ui;
    typeHeader(ui)
        .check([](fw::ui::Window& w) {
          EXPECT_EQ(w.title, "Form KAMOBR");
          EXPECT_EQ(w.status.at(0), "Record Will Be Added");
          EXPECT_EQ(w.at(uf::Broj).screen, "00000");
          EXPECT_EQ(w.at(uf::Naziv).screen, "Mlekara Šabac a.d.");
          EXPECT_EQ(w.at(uf::VkOpis).screen, "Zakonska zatezna kamata");
          EXPECT_TRUE(w.at(uf::TabKontiranje).hidden);
        })
        .press(uf::Ok);
    EXPECT_EQ(insertForm(), fw::RESP_COMPLETED);
    ASSERT_TRUE(ui.ok()) << ui.report();
    // After a completed insert the buffer must carry the allocated number, since the caller learns
    // it from there.
    EXPECT_EQ(dormat::KAMOBR().BROJ, c.expected);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM KAMOBR WHERE BROJ=?", {std::int64_t{c.expected}}), 1);
    EXPECT_TRUE(ui.messages.empty());  // nothing was taken over, nothing to say
    EXPECT_EQ(rows("SELECT COUNT(*) FROM KAMPRO"), 0);
  }
}

// Another user saves first, between this form's number and its write: an allocated number is
// taken anew; a typed one is refused by the unique key and the form stays open.
TEST_F(CalculationFormTest, ANumberSomeoneElseSavedMeanwhile) {
  saveHeader(1);
  saveHeader(2);
  bool raced = false;
  // The hook sees each statement before it is prepared. Returning null lets it run on the real
  // database; returning a RowStatement answers it with a made-up row instead.
  db_->onPrepare = [&](std::string_view sql, fw::Database& real) -> std::unique_ptr<fw::Statement> {
    const bool numbering = sql.find("MAX(K.BROJ)") != std::string_view::npos;
    // The form's check of a typed number, counted by the database (dormat::countWhere).
    const bool check = sql.find("SELECT COUNT(*) FROM") != std::string_view::npos &&
                       sql.find("KAMOBR") != std::string_view::npos && sql.find("BROJ") != std::string_view::npos;
    // One race per arming: once raced is set, the form's second attempt at numbering reaches the
    // real table and can succeed.
    if (raced || (!numbering && !check)) return nullptr;
    raced = true;
    if (numbering) {
      // The number is worked out first and then given away. With 1 and 2 saved it is 3; the other
      // user stores 3, and the form is handed the same, now stale, 3. Its write hits the unique
      // key, and numbering again gives 4.
      const fw::Value next = fw::queryValue(real, "SELECT IFNULL(MAX(K.BROJ)+1,1) FROM KAMOBR AS K");
      otherUserSaves(real, next);
      return std::make_unique<testing_support::RowStatement>(std::vector<fw::Value>{"1", next, std::int64_t{0}, std::int64_t{0}});
    }
    // The other user's row 5 is in the table by now, but the check is answered with a count of 0.
    // The form therefore goes on to its write, and the refusal has to come from the unique key.
    otherUserSaves(real, std::int64_t{5});
    return std::make_unique<testing_support::RowStatement>(std::vector<fw::Value>{std::int64_t{0}});
  };
  {
    SCOPED_TRACE("allocated");
    fw::testing::Headless ui;
    typeHeader(ui).type(uf::Opis, "Moj obračun").press(uf::Ok);
    EXPECT_EQ(insertForm(), fw::RESP_COMPLETED);
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_TRUE(raced);
    EXPECT_EQ(dormat::KAMOBR().BROJ, 4);
    EXPECT_EQ(opisOf(3), "Drugi korisnik");
    EXPECT_EQ(opisOf(4), "Moj obračun");
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
  }
  {
    SCOPED_TRACE("typed");
    // Arms the hook again; without this the typed number would meet no competing save and 5 would
    // simply be stored.
    raced = false;
    fw::testing::Headless ui;
    typeHeader(ui, "5").type(uf::Opis, "Moj drugi").press(uf::Ok);
    // A second visit to the same window, after the refused save: the typed number must still be on
    // screen, and Cancel is needed to end the form.
    ui.on("UpdateKAMOBR").check([](fw::ui::Window& w) { EXPECT_EQ(w.at(uf::Broj).screen, "00005"); }).press(uf::Cancel);
    EXPECT_EQ(insertForm(), fw::RESP_CANCELLED);
    ASSERT_TRUE(ui.ok()) << ui.report();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("već postoji"), std::string::npos) << ui.messages[0].text;
    EXPECT_EQ(opisOf(5), "Drugi korisnik");
  }
}

// Here the row exists before the form opens, so the form's own check finds it and no write is
// tried. The focus lands on Cancel, and the older calculation keeps its description.
TEST_F(CalculationFormTest, ATypedNumberInUseIsRefusedBeforeTheSave) {
  saveHeader(12);
  fw::testing::Headless ui;
  typeHeader(ui, "12")
      .press(uf::Ok)
      .check([](fw::ui::Window& w) { EXPECT_EQ(w.focus, uf::Cancel); })
      .press(uf::Cancel);
  EXPECT_EQ(insertForm(), fw::RESP_CANCELLED);
  ASSERT_TRUE(ui.ok()) << ui.report();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Obračun sa tim rednim brojem već postoji!");
  EXPECT_GE(ui.beeps, 1);
  EXPECT_EQ(opisOf(12), "Postojeći");
}

TEST_F(CalculationFormTest, AFailedNumberingStatementIsSaidWithTheServersCodeAndNothingIsSaved) {
  db_->onPrepare = [](std::string_view sql, fw::Database&) -> std::unique_ptr<fw::Statement> {
    // Thrown while the statement is being prepared, as a locked SQLite database would report it.
    // The form joins code and text into "5 # database is locked", puts the focus on the number and
    // stays open.
    if (sql.find("MAX(K.BROJ)") != std::string_view::npos) throw fw::DbError(5, "", "database is locked");
    return nullptr;
  };
  fw::testing::Headless ui;
  typeHeader(ui)
      .press(uf::Ok)
      .check([](fw::ui::Window& w) { EXPECT_EQ(w.focus, uf::Broj); })
      .press(uf::Cancel);
  EXPECT_EQ(insertForm(), fw::RESP_CANCELLED);
  ASSERT_TRUE(ui.ok()) << ui.report();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "5 # database is locked");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM KAMOBR"), 0);
}

// After calculation 99999 there is no number to give: the form says so and saves nothing, rather
// than saving under 10000, the first five characters of 100000.
TEST_F(CalculationFormTest, NoNumberPastFiveDigitsIsGiven) {
  saveHeader(99999);
  fw::testing::Headless ui;
  typeHeader(ui)
      .press(uf::Ok)
      .check([](fw::ui::Window& w) { EXPECT_EQ(w.focus, uf::Broj); })
      .press(uf::Cancel);
  EXPECT_EQ(insertForm(), fw::RESP_CANCELLED);
  ASSERT_TRUE(ui.ok()) << ui.report();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Obračun broj 99999 već postoji, a veći broj obračun ne može da ima. Obračun nije sačuvan.");
  // The one row is the 99999 saved at the start, so nothing was written under a shortened number.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM KAMOBR"), 1);
}

// Accounts are padded to three characters and partners to five: "1" becomes "001" and "101"
// becomes "00101", while a code typed in full stays as it is. The date, due date and rate type are
// left untyped on purpose, because their defaults are checked too.
TEST_F(CalculationFormTest, CodesAreKeptWithTheirLeadingZeros) {
  addAccount("001", "Konto jedan");
  addAccount("012", "Konto dvanaest");
  struct Case {
    const char* sintetika;
    const char* analitika;
    const char* storedSintetika;
    const char* storedAnalitika;
  };
  // Follows the numbers the form allocates: the table starts empty and no case deletes its row, so
  // the three cases are saved as 1, 2 and 3.
  int n = 0;
  for (const Case& c : {Case{"1", "101", "001", "00101"}, Case{"12", "00102", "012", "00102"},
                        Case{"201", "201", "201", "00201"}}) {
    SCOPED_TRACE(c.sintetika);
    fw::testing::Headless ui;
    ui.on("UpdateKAMOBR")
        .type(uf::Sintetika, c.sintetika)
        .type(uf::Analitika, c.analitika)
        .check([&](fw::ui::Window& w) {
          EXPECT_EQ(w.at(uf::Sintetika).screen, c.storedSintetika);
          EXPECT_EQ(w.at(uf::Analitika).screen, c.storedAnalitika);
        })
        .type(uf::Sinpri, "662")
        .press(uf::Ok);
    EXPECT_EQ(insertForm(), fw::RESP_COMPLETED);
    ASSERT_TRUE(ui.ok()) << ui.report();
    ++n;
    // The buffer still holds what the form left in it. Clearing it and fetching by number makes
    // the checks below read the stored record.
    dormat::KAMOBR_DEF().clear();
    dormat::KAMOBR().BROJ = n;
    ASSERT_EQ(dormat::KAMOBR_FM().fetch("PO_BROJU"), fw::Result::Ok);
    EXPECT_EQ(dormat::KAMOBR().SINTETIKA.str(), c.storedSintetika);
    EXPECT_EQ(dormat::KAMOBR().ANALITIKA.str(), c.storedAnalitika);
    EXPECT_EQ(dormat::KAMOBR().SINPRI.str(), "662");
    EXPECT_EQ(dormat::KAMOBR().DATUM, fw::today());           // a new calculation starts on today
    EXPECT_EQ(dormat::KAMOBR().VALUTA, dormat::KAMOBR().DATUM);  // an empty due date is the date
    EXPECT_EQ(dormat::KAMOBR().VK, 1);
  }
}

TEST_F(CalculationFormTest, AnUnknownPartnerOpensTheListAndCancellingKeepsTheFocusThere) {
  fw::testing::Headless ui;
  // No partner has this code, so leaving the field opens the partner list. The scripted windows
  // must come in the order in which the program opens them: form, list, form.
  ui.on("UpdateKAMOBR").type(uf::Sintetika, "201").type(uf::Analitika, "999");
  ui.on("KOMITENTI").close();
  ui.on("UpdateKAMOBR")
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(w.focus, uf::Analitika);
        EXPECT_TRUE(w.at(uf::ButtonPreuzmiRacun).hidden);  // no partner, nothing to take over
        EXPECT_EQ(w.at(uf::Naziv).screen, "");
      })
      .type(uf::Analitika, "998");
  // The second unknown code opens the list again; this time Enter on the second row takes partner
  // 00102, and the take-over button comes back with the name.
  ui.on("KOMITENTI").pick(mn::List, 2).key(mn::List, fw::EnterKey);
  ui.on("UpdateKAMOBR")
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(w.at(uf::Analitika).screen, "00102");
        EXPECT_EQ(w.at(uf::Naziv).screen, "Ćirić i sinovi d.o.o.");
        EXPECT_FALSE(w.at(uf::ButtonPreuzmiRacun).hidden);
      })
      .press(uf::Cancel);
  EXPECT_EQ(insertForm(), fw::RESP_CANCELLED);
  ASSERT_TRUE(ui.ok()) << ui.report();
}

TEST_F(CalculationFormTest, ViewModeShowsTheRecordReadOnlyAndOkOnlyCloses) {
  saveHeader(3);
  // saveHeader() left record 3 in the buffer, so these two fields are added to that record before
  // it is viewed.
  dormat::KAMOBR().KNJIZI = 1;
  dormat::KAMOBR().SINPRI = "662";
  ASSERT_EQ(dormat::KAMOBR_FM().update(), fw::Result::Ok);
  fw::testing::Headless ui;
  ui.on("UpdateKAMOBR")
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(w.status.at(0), "View Record");
        // The failing control's number is printed with the message, because the loop would
        // otherwise not tell which field was open to typing.
        for (int e : {uf::Broj, uf::Sintetika, uf::Analitika, uf::Datum, uf::Valuta, uf::OdDatuma, uf::Opis, uf::Vk,
                      uf::Sinpri, uf::Anapri})
          EXPECT_TRUE(w.at(e).readOnly) << e;
        for (int b : {uf::ButtonSintetika, uf::ButtonAnalitika, uf::ButtonPreuzmiRacun, uf::ButtonPreuzmiKarticu,
                      uf::ButtonVk, uf::ButtonSinpri})
          EXPECT_TRUE(w.at(b).disabled) << b;
        EXPECT_FALSE(w.at(uf::TabKontiranje).hidden);  // posting allowed: its accounts show
        EXPECT_EQ(w.at(uf::Sinpri).screen, "662");
      })
      .type(uf::Opis, "Izmena")
      .press(uf::Ok);
  // insertForm() cannot be used here: it would start a new header and ask for an insert.
  dormat::G().GLOBALREQUEST = fw::REQ_VIEW;
  UPDATEKAMOBR();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(dormat::G().GLOBALRESPONSE, fw::RESP_CANCELLED);
  // The text typed into the read-only field was dropped and Ok wrote nothing, which agrees with
  // the cancelled response.
  EXPECT_EQ(opisOf(3), "Postojeći");
}

// Changing a record differs from adding one in two ways seen here: the number cannot be edited,
// and the take-over button is hidden. The posting accounts follow the Knjizi box at once, without
// a save.
TEST_F(CalculationFormTest, AChangeKeepsTheNumberAndPostingShowsItsAccounts) {
  saveHeader(3);
  fw::testing::Headless ui;
  ui.on("UpdateKAMOBR")
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(w.status.at(0), "Record Will Be Changed");
        EXPECT_TRUE(w.at(uf::Broj).readOnly);
        EXPECT_TRUE(w.at(uf::TabKontiranje).hidden);
        EXPECT_TRUE(w.at(uf::ButtonPreuzmiRacun).hidden);
        EXPECT_EQ(w.at(uf::Konf).choice, uf::MetodProst);  // the simple method, as saved
      })
      .toggle(uf::Knjizi)
      .check([](fw::ui::Window& w) { EXPECT_FALSE(w.at(uf::TabKontiranje).hidden); })
      .type(uf::Opis, "Izmenjen")
      .choose(uf::Konf, uf::MetodUplate)
      .press(uf::Ok);
  dormat::G().GLOBALREQUEST = fw::REQ_CHANGE;
  UPDATEKAMOBR();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(dormat::G().GLOBALRESPONSE, fw::RESP_COMPLETED);
  EXPECT_EQ(opisOf(3), "Izmenjen");
  EXPECT_EQ(rows("SELECT KNJIZI FROM KAMOBR WHERE BROJ=3"), 1);
  EXPECT_EQ(rows("SELECT KONF FROM KAMOBR WHERE BROJ=3"), 2);  // payments to interest first
}

TEST_F(CalculationFormTest, CancellingTheOpenItemListBlanksTheDescriptionAndTakesNothing) {
  fw::testing::Headless ui;
  typeHeader(ui).type(uf::Opis, "Nešto").press(uf::ButtonPreuzmiRacun);
  // Building the list runs one step per tick of the progress window, so the script has to tick it
  // through to the end before the list itself opens.
  ui.on("Executing query...").tickToEnd();
  ui.on("PreuzmiStavkeKAM").close();
  ui.on("UpdateKAMOBR").check([](fw::ui::Window& w) { EXPECT_EQ(w.at(uf::Opis).screen, ""); }).press(uf::Ok);
  EXPECT_EQ(insertForm(), fw::RESP_COMPLETED);
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(rows("SELECT COUNT(*) FROM KAMOBR"), 1);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM KAMPRO"), 0);
  // The value left in IZB_VEZA when the list is closed without a choice. The Ok that followed
  // saved the header and took no postings.
  EXPECT_EQ(tolvex::chosen().IZB_VEZA.str(), "xxx");
}

TEST_F(CalculationFormTest, AFailingTakeOverLeavesTheHeaderSavedWithoutAnyChange) {
  // The credits of the card cannot be written: the debits written before them go too.
  fw::threadDatabase().exec(
      "CREATE TRIGGER no_credits BEFORE INSERT ON KAMPRO WHEN NEW.POTRAZUJE<>0 BEGIN SELECT RAISE(ABORT,'kartica zaključana'); END");
  // The card's period has to contain at least one credit. The trigger fires on credits alone, so
  // without one the take-over would succeed and there would be no failure to test.
  dormat::G().ODDATUMA = day(1, 1, 2023);
  fw::testing::Headless ui;
  typeHeader(ui).press(uf::ButtonPreuzmiKarticu).press(uf::Ok);
  EXPECT_EQ(insertForm(), fw::RESP_COMPLETED);
  ASSERT_TRUE(ui.ok()) << ui.report();
  ASSERT_EQ(ui.messages.size(), 1u);
  // One message must carry three things: the database's reason, that no item was taken, and the
  // five-digit number under which the header was saved.
  const std::string& text = ui.messages[0].text;
  EXPECT_NE(text.find("kartica zaključana"), std::string::npos) << text;
  EXPECT_NE(text.find("Nijedna stavka nije preuzeta"), std::string::npos) << text;
  EXPECT_NE(text.find("00001"), std::string::npos) << text;
  EXPECT_EQ(rows("SELECT COUNT(*) FROM KAMOBR WHERE BROJ=1"), 1);
  // The debits are written first and pass the trigger, so a count of 0 shows they were undone
  // together with the failed credits.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM KAMPRO"), 0);
}

TEST_F(CalculationFormTest, TheNumberingTableIsTheFormsOwnAndGoesWithIt) {
  struct Case {
    std::uint8_t request;
    bool own;
  };
  saveHeader(3);
  for (const Case& c : {Case{fw::REQ_INSERT, true}, Case{fw::REQ_CHANGE, false}}) {
    // Filled by the check while the form is open and used after it has closed; it has to outlive
    // the script for the last query to look for the same table.
    std::string name;
    fw::testing::Headless ui;
    ui.on("UpdateKAMOBR")
        .check([&](fw::ui::Window&) {
          name = dormat::G().AINC_DAT.str();
          EXPECT_EQ(rows("SELECT COUNT(*) FROM sqlite_master WHERE name=?", {name}), 1);
        })
        .press(uf::Cancel);
    if (c.request == fw::REQ_INSERT) newHeader();
    dormat::G().GLOBALREQUEST = c.request;
    UPDATEKAMOBR();
    ASSERT_TRUE(ui.ok()) << ui.report();
    if (c.own) {
      EXPECT_EQ(name.rfind("zzz_ainc_kam_", 0), 0u) << name;
      // The prefix is 13 characters long, which leaves 17 for the part that makes the name this
      // form's own.
      EXPECT_EQ(name.size(), 30u) << name;
    } else {
      EXPECT_EQ(name, "zzz_ainc");
    }
    // The same query found one table while the form was open. Here it must find none, even though
    // the form was cancelled.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM sqlite_master WHERE name=?", {name}), 0);
  }
}

// A bookkeeper looks at the card before computing: the header's account and partner open it.
TEST_F(CalculationFormTest, TheHeadersAccountAndPartnerOpenTheirCard) {
  fw::testing::Headless ui;
  typeHeader(ui).press(uf::ButtonKartica);
  ui.on("KARTICA KOMITENTA")
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(w.at(merdal::browse_kartica::Konto).screen, "201");
        EXPECT_EQ(w.at(merdal::browse_kartica::Partner).screen, "00101");
        EXPECT_EQ(w.at(merdal::browse_kartica::PartnerNaziv).screen, "Mlekara Šabac a.d.");
        EXPECT_EQ(w.at(merdal::browse_kartica::List).list.cells.size(), 5u);  // 00101's postings on 201
      })
      .close();
  // Back from the card, the form must still show its own partner. The card is opened in the middle
  // of an insert and may not disturb the header being typed.
  ui.on("UpdateKAMOBR")
      .check([](fw::ui::Window& w) { EXPECT_EQ(w.at(uf::Naziv).screen, "Mlekara Šabac a.d."); })
      .press(uf::Cancel);
  insertForm();
  ASSERT_TRUE(ui.ok()) << ui.report();
}

}  // namespace
