// The creditors window with the accounts of the highlighted partner, the accounts edited in place,
// the partner and account forms, the three modes of the list and deletes that take accounts along.
#include "payorders/creditors.h"

#include "framework/core/keys.h"
#include "host/dormat/records.h"
#include "payorders/checks.h"
#include "payorders/tests/fixture.h"

namespace {

using namespace pavren_test;
namespace bp = pavren::browse_poverioci;
namespace up = pavren::unos_poverioca;
namespace ur = pavren::update_rpover;
using fw::ui::BtnNo;
using fw::ui::BtnYes;
using Rows = std::vector<std::string>;

// Drives the partner list, the partner form and the account form with scripted user steps, then
// checks both the screen and the tables. A window test queues its steps on a Headless object,
// calls the entry point, which plays them, and asserts ui.ok() before it trusts the results.
// Requests, responses and record buffers are shared state, so a test sets them just before the
// call that reads them. The cases of one test share one database, so they either clean up after
// themselves or run in an order that keeps the row numbers right.
class CreditorsTest : public PayOrdersTest {
 protected:
  // By name the partners stand as 00201, 00102, 00104, by code as 00102, 00104, 00201, so the two
  // orders can be told apart. Partner 00102 has no account, 00104 has one and 00201 has two; the
  // tests rely on these counts and on the row numbers that follow from the names.
  void SetUp() override {
    PayOrdersTest::SetUp();
    addPartner("00201", "Agrohemija Čačak", "Ljubićska 18", "Čačak", "104345672");
    addPartner("00104", "Žitopromet a.d.", "Železnička 3", "Zrenjanin", "103012348");
    addPartner("00102", "Ćirić i sinovi d.o.o.", "Cara Dušana 44", "Niš", "101456783");
    addAccount("00201", "265-1100077-07");
    addAccount("00201", "170-3000456-52");
    addAccount("00104", "325-9500012345-43");
  }
  // Counts the rows in the table itself, so it shows what was saved and not what a list displays.
  static std::int64_t accountsOf(const char* code) {
    return number("SELECT COUNT(*) FROM RPOVER WHERE ANALITIKA=?", {std::string(code)});
  }
};

TEST_F(CreditorsTest, TheTabsChooseTheOrderAndTheHighlightedPartnerShowsItsDetailsAndAccounts) {
  // Steps are only queued here; they run inside BROWSEPOVERIOCI() below. What a check captures by
  // reference must therefore still exist during that call.
  fw::testing::Headless ui;
  ui.on("BrowsePoverioci").check([](fw::ui::Window& w) {
    EXPECT_EQ(w.title, "KOMITENTI");
    // The first tab, "Naziv": by name, in Serbian alphabetical order.
    EXPECT_EQ(column(w, bp::List, 1), (Rows{"Agrohemija Čačak", "Ćirić i sinovi d.o.o.", "Žitopromet a.d."}));
    EXPECT_EQ(w.at(bp::Naziv).screen, "Agrohemija Čačak");
    EXPECT_EQ(w.at(bp::Adresa).screen, "Ljubićska 18");
    EXPECT_EQ(w.at(bp::Sediste).screen, "Čačak");
    EXPECT_EQ(w.at(bp::Pib).screen, "104345672");
    // The accounts are listed by number: 170 comes first although SetUp inserts 265 before it.
    EXPECT_EQ(column(w, bp::Accounts, 0), (Rows{"170-3000456-52", "265-1100077-07"}));
    EXPECT_TRUE(w.at(bp::Select).hidden);  // not opened to select
  });
  // Rows are picked counting from 1, so 2 is Ćirić i sinovi in the order of names; the down key in
  // the next step then reaches Žitopromet, the third.
  ui.pick(bp::List, 2).check([](fw::ui::Window& w) {
    EXPECT_EQ(w.at(bp::Naziv).screen, "Ćirić i sinovi d.o.o.");
    EXPECT_TRUE(w.at(bp::Accounts).list.cells.empty());  // a partner without accounts
  });
  ui.key(bp::List, fw::DownKey).check([](fw::ui::Window& w) {
    EXPECT_EQ(w.at(bp::Sediste).screen, "Zrenjanin");
    EXPECT_EQ(column(w, bp::Accounts, 0), (Rows{"325-9500012345-43"}));
  });
  // "Sifra": by code.
  ui.tab(bp::CurrentTab, bp::TabSifra).check([](fw::ui::Window& w) {
    EXPECT_EQ(column(w, bp::List, 0), (Rows{"00102", "00104", "00201"}));
  });
  // Typing in the list moves to the first code that begins with the typed text. With 002 that is
  // 00201, since the other two codes begin with 001.
  ui.typeInList(bp::List, "002").check([](fw::ui::Window& w) {
    EXPECT_EQ(w.at(bp::Naziv).screen, "Agrohemija Čačak");
  });
  ui.close();
  BROWSEPOVERIOCI();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(response(), fw::RESP_COMPLETED);
}

TEST_F(CreditorsTest, AccountsAreInsertedChangedAndDeletedInTheList) {
  fw::testing::Headless ui;
  ui.on("BrowsePoverioci").pick(bp::List, 2);  // Ćirić, without accounts
  // Insert opens an empty row in the list, the cell is filled, and Enter saves the row. editCell()
  // counts columns from 1, while column() counts them from 0, so both mean the account number
  // here.
  ui.key(bp::Accounts, fw::InsertKey).editCell(bp::Accounts, 1, "310-208833-43").key(bp::Accounts, fw::EnterKey);
  ui.check([](fw::ui::Window& w) {
    EXPECT_EQ(w.at(bp::Accounts).list.editRow, -1);
    EXPECT_EQ(column(w, bp::Accounts, 0), (Rows{"310-208833-43"}));
  });
  // Enter has two roles: on a row that is not being edited it opens the row for change, and on an
  // open row it saves it.
  ui.key(bp::Accounts, fw::EnterKey).editCell(bp::Accounts, 1, "310-208834-40").key(bp::Accounts, fw::EnterKey);
  ui.key(bp::Accounts, fw::InsertKey).editCell(bp::Accounts, 1, "840-31547-62").key(bp::Accounts, fw::EnterKey);
  ui.check([](fw::ui::Window& w) {
    EXPECT_EQ(column(w, bp::Accounts, 0), (Rows{"310-208834-40", "840-31547-62"}));
  });
  // Row 1 is 310-208834-40, so after the confirmed delete only 840-31547-62 is left.
  ui.pick(bp::Accounts, 1).key(bp::Accounts, fw::DeleteKey).answer(BtnYes);
  ui.close();
  BROWSEPOVERIOCI();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // The delete question is the only message, which also shows that the two inserts and the change,
  // with sound control numbers, asked nothing.
  EXPECT_EQ(messageTexts(ui), (Rows{"Da li zaista želite da obrišete ovaj red?"}));
  EXPECT_EQ(text("SELECT GROUP_CONCAT(RACUN) FROM RPOVER WHERE ANALITIKA='00102'"), "840-31547-62");
  EXPECT_EQ(accountsOf("00201"), 2);  // the other partners' accounts are as they were
}

TEST_F(CreditorsTest, AnAccountFailingItsControlNumberIsKeptOnlyWhenTheUserSaysSo) {
  struct Case {
    const char* name;
    const char* account;
    unsigned answer;  // 0: no question expected
    // Used three ways below: whether the row has left edit mode after the answer, whether Esc is
    // needed, and how many accounts are in the table at the end.
    bool saved;
  };
  // The control number 43 fits 310-208833: the digits 310, then 208833 filled with zeros to 13
  // digits, then 00, leave 55 when divided by 97, and 98 - 55 = 43. So 44 raises the question. The
  // last case has no dashes and no control number, and it is asked about in the same way.
  const Case cases[] = {
      {"a sound account", "310-208833-43", 0, true},
      {"a wrong control number, corrected", "310-208833-44", BtnNo, false},
      {"a wrong control number, kept", "310-208833-44", BtnYes, true},
      {"not an account at all, kept", "310 208833", BtnYes, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fw::testing::Headless ui;
    ui.on("BrowsePoverioci").pick(bp::List, 2);
    ui.key(bp::Accounts, fw::InsertKey).editCell(bp::Accounts, 1, c.account).key(bp::Accounts, fw::EnterKey);
    if (c.answer) ui.answer(c.answer);
    // An editRow of 0 or more means the row is still open. Answering No keeps it open for
    // correction, so the next step has to leave it with Esc before the window is closed.
    ui.check([&](fw::ui::Window& w) { EXPECT_EQ(w.at(bp::Accounts).list.editRow >= 0, !c.saved); });
    if (!c.saved) ui.key(bp::Accounts, fw::EscKey);
    ui.close();
    BROWSEPOVERIOCI();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(ui.messages.size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_NE(ui.messages[0].text.find("Da li ipak želite da ga zadržite?"), std::string::npos);
    }
    EXPECT_EQ(accountsOf("00102"), c.saved ? 1 : 0);
    // Removes what the case saved. Without it the next case would start with an account already
    // there, and the count of 0 or 1 would no longer hold.
    fw::execute(fw::threadDatabase(), "DELETE FROM RPOVER WHERE ANALITIKA='00102'");
  }
}

// Each block opens the list anew with its own script, so the steps and messages of one mode do not
// mix with those of another.
TEST_F(CreditorsTest, TheModesOfTheList) {
  // Opened to select: Select is offered, closing cancels, choosing completes with the partner.
  {
    fw::testing::Headless ui;
    ui.on("BrowsePoverioci").check([](fw::ui::Window& w) {
      EXPECT_FALSE(w.at(bp::Select).hidden);
      EXPECT_EQ(popupTexts(w, bp::List).front(), "&Select");
    });
    ui.close();
    request(fw::REQ_SELECT);
    BROWSEPOVERIOCI();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(response(), fw::RESP_CANCELLED);
  }
  {
    fw::testing::Headless ui;
    ui.on("BrowsePoverioci").pick(bp::List, 3).press(bp::Select);
    request(fw::REQ_SELECT);
    BROWSEPOVERIOCI();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(response(), fw::RESP_COMPLETED);
    // The choice is handed back in the NAZIVI buffer. ADRESA is checked too, because a caller may
    // count on the whole record and not just on its code. Row 3 by name is Žitopromet, 00104.
    EXPECT_EQ(dormat::NAZIVI().ANALITIKA.str(), "00104");
    EXPECT_EQ(dormat::NAZIVI().ADRESA.str(), "Železnička 3");
  }
  // A lookup starts at the partner named in the buffer, or the next one after that name.
  {
    fw::testing::Headless ui;
    ui.on("BrowsePoverioci").check([](fw::ui::Window& w) {
      const auto& ls = w.at(bp::List).list;
      EXPECT_EQ(ls.cells.at(static_cast<std::size_t>(ls.selected)).at(1), "Žitopromet a.d.");
    });
    ui.close();
    // Clears what the selection in the block before left in the buffer, so that the name alone
    // decides where the list starts.
    dormat::NAZIVI_DEF().clear();
    // Only the beginning of a name, and in lower case: the list still starts at Žitopromet a.d.,
    // so case does not matter in the search.
    dormat::NAZIVI().NAZIV1 = "žito";
    request(fw::REQ_SELECT);
    BROWSEPOVERIOCI();
    ASSERT_TRUE(ui.ok()) << ui.report();
  }
  // Opened to view: neither list inserts, changes or deletes.
  {
    fw::testing::Headless ui;
    ui.on("BrowsePoverioci").check([](fw::ui::Window& w) {
      for (int list : {bp::List, bp::Accounts}) {
        const Rows items = popupTexts(w, list);
        for (const char* action : {"&Insert", "&Change", "&Delete"})
          EXPECT_EQ(std::find(items.begin(), items.end(), action), items.end()) << action;
      }
    });
    // The keys are tried as well as the menus, since an action missing from the menu could still
    // be reached by its key. The editRow of -1 in the next check shows that no account row was
    // opened.
    ui.key(bp::List, fw::InsertKey).key(bp::Accounts, fw::InsertKey).key(bp::Accounts, fw::DeleteKey);
    ui.check([](fw::ui::Window& w) { EXPECT_EQ(w.at(bp::Accounts).list.editRow, -1); });
    ui.close();
    request(fw::REQ_VIEW);
    BROWSEPOVERIOCI();
    ASSERT_TRUE(ui.ok()) << ui.report();
    // Three is the number of accounts SetUp inserts, so nothing was added or removed.
    EXPECT_EQ(number("SELECT COUNT(*) FROM RPOVER"), 3);
  }
  // Closed in browse mode: completed.
  {
    fw::testing::Headless ui;
    ui.on("BrowsePoverioci").close();
    BROWSEPOVERIOCI();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(response(), fw::RESP_COMPLETED);
  }
}

TEST_F(CreditorsTest, ANewPartnerGetsAFiveDigitCodeAndTheFormsAreTitledByTheirRequest) {
  fw::testing::Headless ui;
  // Insert on the list opens the partner form. The script finds that form by its title here and by
  // its procedure name in other tests; on() takes either.
  ui.on("BrowsePoverioci").key(bp::List, fw::InsertKey);
  ui.on("Adding a NAZIVI Record")
      .type(up::Sifra, "7")
      .check([](fw::ui::Window& w) { EXPECT_EQ(w.at(up::Sifra).screen, "00007"); })
      .type(up::Naziv, "Mlin Kraljevo")
      .type(up::Adresa, "Ibarska 4")
      .type(up::Sediste, "Kraljevo")
      .type(up::Pib, "106901236")
      .press(up::Ok);
  ui.on("BrowsePoverioci").check([](fw::ui::Window& w) {
    const auto& ls = w.at(bp::List).list;
    // By name, Mlin Kraljevo falls between Ćirić and Žitopromet, so the list has to look the new
    // record up to stand on it. The Enter that follows opens the highlighted row, and would change
    // another partner if the list stood elsewhere.
    EXPECT_EQ(ls.cells.at(static_cast<std::size_t>(ls.selected)).at(0), "00007");  // the list stands on it
    EXPECT_TRUE(w.at(bp::Accounts).list.cells.empty());
  });
  ui.key(bp::List, fw::EnterKey);
  ui.on("Changing a NAZIVI Record").type(up::Sediste, "Kraljevo, Ribnica").press(up::Ok);
  ui.on("BrowsePoverioci").tab(bp::CurrentTab, bp::TabSifra).check([](fw::ui::Window& w) {
    EXPECT_EQ(column(w, bp::List, 0), (Rows{"00007", "00102", "00104", "00201"}));  // the code sorts as text
  });
  ui.close();
  BROWSEPOVERIOCI();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(text("SELECT SEDISTE FROM NAZIVI WHERE ANALITIKA='00007'"), "Kraljevo, Ribnica");

  // The titles of the forms by request; other requests keep the resource's own.
  struct Case {
    std::uint8_t request;
    const char* nazivi;
    const char* rpover;
  };
  const Case cases[] = {{fw::REQ_VIEW, "View Record", "View Record"},
                        {fw::REQ_INSERT, "Adding a NAZIVI Record", "Adding a RPOVER Record"},
                        {fw::REQ_CHANGE, "Changing a NAZIVI Record", "Changing a RPOVER Record"}};
  // Three requests for two forms make six openings. Each is cancelled at once, since only the
  // title matters, and so each must end with RESP_CANCELLED.
  for (const Case& c : cases) {
    for (bool partner : {true, false}) {
      fw::testing::Headless t;
      t.on(partner ? "UnosPoverioca" : "UpdateRPOVER").check([&](fw::ui::Window& w) {
        EXPECT_EQ(w.title, partner ? c.nazivi : c.rpover);
      });
      // The two Cancel numbers come from different enumerations; int{} gives both branches of the
      // conditional one type.
      t.press(partner ? int{up::Cancel} : int{ur::Cancel});
      if (c.request == fw::REQ_CHANGE) {
        // A change works on the current row.
        (partner ? dormat::NAZIVI_FM() : dormat::RPOVER_FM()).setCurrentRow(1);
      }
      request(c.request);
      partner ? UNOSPOVERIOCA() : UPDATERPOVER();
      ASSERT_TRUE(t.ok()) << t.report();
      EXPECT_EQ(response(), fw::RESP_CANCELLED);
    }
  }
}

TEST_F(CreditorsTest, TheHistoryKeyRecallsAFieldOfTheLastSavedPartner) {
  fw::testing::Headless ui;
  // The first form saves a record with Valjevo, and the second recalls it. Both openings are
  // scripted in advance and are used up by the two UNOSPOVERIOCA() calls in turn.
  ui.on("UnosPoverioca").type(up::Sifra, "300").type(up::Naziv, "Prvi").type(up::Sediste, "Valjevo").press(up::Ok);
  ui.on("UnosPoverioca")
      .type(up::Sifra, "301")
      .type(up::Naziv, "Drugi")
      .focus(up::Sediste)
      .key(up::Sediste, fw::CtrlH)
      .check([](fw::ui::Window& w) { EXPECT_EQ(w.at(up::Sediste).screen, "Valjevo"); })
      .press(up::Ok);
  request(fw::REQ_INSERT);
  UNOSPOVERIOCA();
  request(fw::REQ_INSERT);
  UNOSPOVERIOCA();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // The typed 301 is stored as 00301. Nothing was typed into the seat field of the second form, so
  // the value in the table can come only from the recall.
  EXPECT_EQ(text("SELECT SEDISTE FROM NAZIVI WHERE ANALITIKA='00301'"), "Valjevo");
}

TEST_F(CreditorsTest, DeletingAPartnerNamesTheAccountsThatGoWithIt) {
  struct Case {
    const char* name;
    int row;  // in order of names
    unsigned answer;
    const char* question;
    bool deleted;
  };
  // The order of the cases matters because the rows are numbered anew after a delete. The first
  // case deletes nothing, the second removes row 3, and row 2 is still Ćirić for the third. With
  // the last two swapped, Žitopromet would have moved up to row 2.
  const Case cases[] = {
      {"two accounts, kept", 1, BtnNo,
       "Poverilac „Agrohemija Čačak“ ima 2 računa. Brisanjem se brišu i oni.\n\nDa li zaista želite da obrišete "
       "poverioca „Agrohemija Čačak“?",
       false},
      {"one account, deleted", 3, BtnYes,
       "Poverilac „Žitopromet a.d.“ ima 1 račun. Brisanjem se briše i on.\n\nDa li zaista želite da obrišete "
       "poverioca „Žitopromet a.d.“?",
       true},
      {"no account", 2, BtnYes, "Da li zaista želite da obrišete poverioca „Ćirić i sinovi d.o.o.“?", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string code;
    fw::testing::Headless ui;
    // Takes the code from the record buffer while the partner is highlighted and still exists. The
    // counts after the window has closed need it.
    ui.on("BrowsePoverioci").pick(bp::List, c.row).check([&](fw::ui::Window&) { code = dormat::NAZIVI().ANALITIKA.str(); });
    ui.key(bp::List, fw::DeleteKey).answer(c.answer);
    ui.on("BrowsePoverioci").close();
    BROWSEPOVERIOCI();
    ASSERT_TRUE(ui.ok()) << ui.report();
    ASSERT_EQ(messageTexts(ui), (Rows{c.question}));
    EXPECT_EQ(number("SELECT COUNT(*) FROM NAZIVI WHERE ANALITIKA=?", {code}), c.deleted ? 0 : 1);
    if (c.deleted) {
      EXPECT_EQ(accountsOf(code.c_str()), 0);
    }
  }
  // The first case answered No, so its two accounts must have outlived the deletes of the other
  // partners too.
  EXPECT_EQ(accountsOf("00201"), 2);
}

// A partner that the ledger's postings or calculations use is neither deleted nor given another
// code: refused before anything is asked, naming how many of each use it; nothing changes.
TEST_F(CreditorsTest, APartnerThatPostingsOrCalculationsUseKeepsItsRecordAndItsCode) {
  struct Case {
    const char* name;
    int postings, calculations;
    bool renumber;  // change its code instead of deleting it
    const char* said;
  };
  // The words follow the number as Serbian needs: 1 and 21 take the singular knjiženje, 12 takes
  // knjiženja, and 2, 3 and 5 take obračuna.
  const Case cases[] = {
      {"postings and calculations", 12, 2, false, "Partner 00102 ima 12 knjiženja i 2 obračuna; ne može se obrisati."},
      {"one posting", 1, 0, false, "Partner 00102 ima 1 knjiženje; ne može se obrisati."},
      {"calculations only", 0, 5, false, "Partner 00102 ima 5 obračuna; ne može se obrisati."},
      {"twenty-one postings, a new code", 21, 0, true, "Partner 00102 ima 21 knjiženje; ne može da dobije drugu šifru."},
      {"three calculations, a new code", 0, 3, true, "Partner 00102 ima 3 obračuna; ne može da dobije drugu šifru."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fw::Database& db = fw::threadDatabase();
    // Both tables are emptied first, so that the numbers in the message are those of this case and
    // not a sum with the cases before it.
    fw::execute(db, "DELETE FROM SKPROMET");
    fw::execute(db, "DELETE FROM KAMOBR");
    for (int i = 0; i < c.postings; ++i)
      fw::execute(db, "INSERT INTO SKPROMET (SINTETIKA, ANALITIKA, DUGPOT, IZNOS) VALUES ('201', '00102', 'D', 100)");
    for (int i = 1; i <= c.calculations; ++i)
      fw::execute(db, "INSERT INTO KAMOBR (BROJ, SINTETIKA, ANALITIKA) VALUES (?, '201', '00102')", {std::int64_t{i}});
    fw::testing::Headless ui;
    ui.on("BrowsePoverioci").pick(bp::List, 2);  // Ćirić i sinovi, 00102
    if (c.renumber) {
      ui.key(bp::List, fw::EnterKey);
      ui.on("Changing a NAZIVI Record").type(up::Sifra, "777").press(up::Ok);
      ui.on("Changing a NAZIVI Record").press(up::Cancel);  // the form stays open after the refusal
    } else {
      ui.key(bp::List, fw::DeleteKey);
    }
    ui.on("BrowsePoverioci").close();
    BROWSEPOVERIOCI();
    ASSERT_TRUE(ui.ok()) << ui.report();
    // Exactly one message means that the refusal came without a question before or after it. The
    // text is searched for the sentence only, so what else the message says is not fixed here.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(c.said), std::string::npos) << ui.messages[0].text;
    // The record must still be there under its old code. This covers both kinds of case, the
    // refused delete and the refused new code.
    EXPECT_EQ(number("SELECT COUNT(*) FROM NAZIVI WHERE ANALITIKA='00102'"), 1);
    EXPECT_EQ(number("SELECT COUNT(*) FROM SKPROMET WHERE ANALITIKA='00102'"), c.postings);
    EXPECT_EQ(number("SELECT COUNT(*) FROM KAMOBR WHERE ANALITIKA='00102'"), c.calculations);
  }
}

// A relation that stops a delete (a rate type that calculations still use) is named, and nothing
// is asked or deleted.
TEST_F(CreditorsTest, ARelationThatRestrictsRefusesTheDeleteInWords) {
  dormat::VKAM_DEF().clear();
  dormat::VKAM().VK = 1;
  ASSERT_EQ(dormat::VKAM_FM().insert(), fw::Result::Ok);
  for (int broj : {1, 2}) {
    dormat::KAMOBR_DEF().clear();
    dormat::KAMOBR().BROJ = broj;
    dormat::KAMOBR().VK = 1;
    ASSERT_EQ(dormat::KAMOBR_FM().insert(), fw::Result::Ok);
  }
  // The buffer is set back to rate type 1, the record whose delete is asked about next.
  // Calculations 1 and 2, inserted above, both use it.
  dormat::VKAM().VK = 1;
  fw::testing::Headless ui;
  // Calls the check directly, without a window. The refusal does not use the name or the question
  // passed here: the expected message says Vrsta kamatne stope 01, not Vrsta kamate 01.
  EXPECT_FALSE(dormat::confirmDeleteByRelations(dormat::VKAM_FM(), pavren::errors(), "Vrsta kamate 01", "Obrisati?"));
  // In the words of every delete's refusal: the relation's own sentence.
  EXPECT_EQ(messageTexts(ui), (Rows{"Vrsta kamatne stope 01 se koristi u obračunima; ne može se obrisati."}));
  // The singular goes with numbers that end in 1, except those that end in 11: 21 račun, but 11
  // računa.
  EXPECT_EQ(pavren::counted(21, "račun", "računa"), "21 račun");
  EXPECT_EQ(pavren::counted(11, "račun", "računa"), "11 računa");
}

TEST_F(CreditorsTest, TheAccountFormWarnsOfAWrongControlNumber) {
  struct Case {
    const char* typed;
    std::vector<unsigned> answers;
    bool saved;
  };
  // No answers means that no question is expected. For 205-1234567 the control number is 41: the
  // digits with 00 at the end leave 57 when divided by 97, and 98 - 57 = 41. So 40 is asked about.
  const Case cases[] = {{"205-1234567-41", {}, true}, {"205-1234567-40", {BtnYes}, true}, {"205-1234567-40", {BtnNo}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.answers.empty() ? "" : c.answers[0] == BtnYes ? " kept" : " corrected"));
    fw::testing::Headless ui;
    ui.on("UpdateRPOVER").type(ur::Racun, c.typed).press(ur::Ok);
    for (unsigned a : c.answers) ui.answer(a);
    // No returns the user to the account field with the form still open, so the script must cancel
    // it to end the call.
    if (!c.saved) ui.on("UpdateRPOVER").check([](fw::ui::Window& w) { EXPECT_EQ(w.focus, ur::Racun); }).press(ur::Cancel);
    // The form is given its partner through the buffer; the script types only the account.
    // Clearing first keeps fields of the previous case out of the new record.
    dormat::RPOVER_DEF().clear();
    dormat::RPOVER().ANALITIKA = "00102";
    request(fw::REQ_INSERT);
    UPDATERPOVER();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(response(), c.saved ? fw::RESP_COMPLETED : fw::RESP_CANCELLED);
    EXPECT_EQ(accountsOf("00102"), c.saved ? 1 : 0);
    // Each case expects to find 0 or 1 accounts, so the saved one is removed before the next.
    fw::execute(fw::threadDatabase(), "DELETE FROM RPOVER WHERE ANALITIKA='00102'");
  }
}

// The accounts of a partner carry its code: a partner with accounts keeps its code.
TEST_F(CreditorsTest, APartnerWithAccountsKeepsItsCode) {
  struct Case {
    const char* code;
    const char* typed;
    const char* after;  // the code the partner has afterwards
    const char* message;
  };
  // Partner 00201 has two accounts and is refused. Partner 00102 has none, so its code changes,
  // and the typed 777 is stored as 00777.
  const Case cases[] = {
      {"00201", "777", "00201", "Poverilac 00201 ima 2 računa; njegova šifra ne može da se promeni dok ih ima."},
      {"00102", "777", "00777", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    fw::testing::Headless ui;
    ui.on("UnosPoverioca").type(up::Sifra, c.typed).press(up::Ok);
    // After the refusal the form is still open and has to be left with Cancel. An accepted change
    // closes it, so no further step is queued then.
    if (c.message) ui.on("UnosPoverioca").press(up::Cancel);
    dormat::NAZIVI().ANALITIKA = c.code;
    // A change needs the whole record in the buffer, so it is read by its code before the form is
    // opened.
    ASSERT_EQ(dormat::NAZIVI_FM().fetch("PO_KONTU"), fw::Result::Ok);
    // The code may change during the call, so the name is kept to find the same partner
    // afterwards.
    const std::string name = dormat::NAZIVI().NAZIV1.str();
    request(fw::REQ_CHANGE);
    UNOSPOVERIOCA();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(messageTexts(ui), c.message ? Rows{c.message} : Rows{});
    EXPECT_EQ(text("SELECT ANALITIKA FROM NAZIVI WHERE NAZIV1=?", {name}), c.after);
  }
  EXPECT_EQ(accountsOf("00201"), 2);
}

}  // namespace
