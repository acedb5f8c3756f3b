// The order form: a new order primed with the firm's data and numbered within its series, the
// creditor looked up by name, the accounts from their lists, the purpose lines remembered, the
// control-number warnings, numbers another user took first, and what fails on the way.
#include "payorders/order_form.h"

#include "framework/core/keys.h"
#include "host/dormat/control_number.h"
#include "payorders/exports.h"
#include "payorders/creditors.h"
#include "payorders/tests/fixture.h"

namespace {

using namespace pavren_test;
namespace uv = pavren::unos_virmana;
namespace bp = pavren::browse_poverioci;
using fw::ui::BtnNo;
using fw::ui::BtnYes;
using Rows = std::vector<std::string>;

// Written out as 4 in some SQL below and as 00004 in the expected messages, which have to follow
// if it changes.
constexpr std::int16_t kSeries = 4;

// Two partners are enough for the cases: one with two accounts to choose from, and one with a
// single account at the Treasury. In the partner list they are rows 1 and 2, which is what pick
// relies on.
class OrderFormTest : public PayOrdersTest {
 protected:
  void SetUp() override {
    PayOrdersTest::SetUp();
    addSeries(kSeries, "Dobavljači, mart");
    addPartner("00201", "Agrohemija Čačak", "Ljubićska 18", "Čačak");
    addPartner("00203", "Elektrodistribucija Kraljevo", "Dositejeva 21", "Kraljevo");
    addAccount("00201", "170-3000456-52");
    addAccount("00201", "265-1100077-07");
    addAccount("00203", "840-31547-62");
    // Two accounts of the firm, so the payer's account has to be chosen on a new order; the second
    // also serves as the creditor's account in the question about paying the firm itself.
    addOwnAccount("160-245588-27");
    addOwnAccount("205-1234567-41");
  }
  // A new order of the series, as the order list starts it.
  static void newOrder(std::int16_t series = kSeries) {
    // Clearing the buffer leaves RB at 0, and the form takes that as a number still to be given. A
    // test that wants a number set beforehand has to set it after this call.
    dormat::VIRMANI_DEF().clear();
    dormat::VIRMANI().BROJ = series;
    request(fw::REQ_INSERT);
  }
  // An existing order in the buffer, to change or view.
  static void existing(std::int16_t series, std::int16_t rb, std::uint8_t r) {
    // The key PO_RB needs both the series and the number in the buffer. If the order is missing,
    // the ASSERT returns before the request is set.
    dormat::VIRMANI().BROJ = series;
    dormat::VIRMANI().RB = rb;
    ASSERT_EQ(dormat::VIRMANI_FM().fetch("PO_RB"), fw::Result::Ok);
    request(r);
  }
  // What every order needs to be saved: a payment code, the amount, both accounts and a purpose.
  static void fillCreditor(fw::testing::Headless& ui) {
    // Adds steps to the window last named with on, so a test must name the form first. P1 comes
    // before RpoRacun because the creditor's name fills the list the account is chosen from. The
    // amount typed is 1500.
    ui.type(uv::Sh, "221").type(uv::Iznos, "1.500,00").chooseItem(uv::RacRacun, "160-245588-27").type(uv::P1, "Agrohemija Čačak");
    ui.chooseItem(uv::RpoRacun, "170-3000456-52").type(uv::S1, "Plaćanje računa");
  }
};

TEST_F(OrderFormTest, ANewOrderIsPrimedWithTheFirmAndNumberedAfterTheHighestOfItsSeries) {
  // The number follows the highest one and gaps stay open: with 2, 12 and 5 in the series the next
  // is 13, not 1 or 3.
  struct Case {
    const char* name;
    std::vector<std::int16_t> existing;
    std::int16_t saved;
  };
  const Case cases[] = {{"an empty series", {}, 1}, {"highest 12, some free", {2, 12, 5}, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fw::execute(fw::threadDatabase(), "DELETE FROM VIRMANI");
    for (std::int16_t rb : c.existing) addOrder(kSeries, {rb, "Neko", 1});
    // A higher number in a neighbouring series, which must not influence the result: were the
    // series not told apart, the order would get 41.
    addOrder(kSeries + 1, {40, "Druga serija", 1});
    fw::testing::Headless ui;
    // A window can be named by its title, which differs with the request, or by its procedure as
    // UnosVirmana elsewhere. The title is used here because it also proves that the form opened to
    // add.
    ui.on("Adding a VIRMANI Record").check([](fw::ui::Window& w) {
      // Name, blank and town come to 32 characters, so the last two of Čačak are lost. Characters
      // are counted, not bytes: the quotation marks and the letters with accents count as one
      // each.
      EXPECT_EQ(w.at(uv::D1).screen, "Šećerana „Đurđevak“ d.o.o. Čač");  // the first 30 characters
      EXPECT_EQ(w.at(uv::D2).screen, "Žička 12");
      EXPECT_EQ(w.at(uv::D3).screen, "Čačak");
      EXPECT_EQ(w.at(uv::Valuta).screen, "RSD");
      EXPECT_EQ(w.at(uv::Datumv).screen, "05.03.25");
      EXPECT_EQ(w.at(uv::Broj).screen, "00004");
      // The number stays 0 on the screen until the order is saved.
      EXPECT_EQ(w.at(uv::Rb).screen, "0");
      for (int c : {uv::Broj, uv::Rb, uv::D1, uv::D2, uv::D3, uv::P2, uv::P3}) EXPECT_TRUE(w.at(c).disabled) << c;
      EXPECT_EQ(w.at(uv::RacRacun).items, (Rows{"160-245588-27", "205-1234567-41"}));
      EXPECT_TRUE(w.at(uv::RpoRacun).items.empty());  // no creditor yet
    });
    fillCreditor(ui);
    // Accepting the name in P1 has brought in the address, the town and the list of accounts, none
    // of which was typed.
    ui.check([](fw::ui::Window& w) {
      EXPECT_EQ(w.at(uv::P2).screen, "Ljubićska 18");
      EXPECT_EQ(w.at(uv::P3).screen, "Čačak");
      EXPECT_EQ(w.at(uv::RpoRacun).items, (Rows{"170-3000456-52", "265-1100077-07"}));
    });
    // Takes the second account in place of the one fillCreditor chose, so the stored row proves
    // that the choice counts and not the first account of the list.
    ui.chooseItem(uv::RpoRacun, "265-1100077-07").type(uv::Sh, "221").type(uv::S1, "Plaćanje računa").press(uv::Ok);
    // The script is complete at this point; the form runs in the next call and plays it.
    newOrder();
    UNOSVIRMANA();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_TRUE(ui.messages.empty()) << ui.report();
    EXPECT_EQ(response(), fw::RESP_COMPLETED);
    // The payer's data are checked in the row too, D1 as cut. The amount reads 1500.0 because the
    // database itself turns the real number into text.
    EXPECT_EQ(text("SELECT P1 || '|' || P2 || '|' || RACUND || '|' || RACUNP || '|' || IZNOS || '|' || D1 FROM VIRMANI "
                   "WHERE BROJ=? AND RB=?",
                   {std::int64_t{kSeries}, std::int64_t{c.saved}}),
              "Agrohemija Čačak|Ljubićska 18|160-245588-27|265-1100077-07|1500.0|Šećerana „Đurđevak“ d.o.o. Čač");
  }
}

TEST_F(OrderFormTest, TheCreditorIsLookedUpByName) {
  // p1, p2 and accounts are what the form must show after the lookup. With listOpens false the
  // partner list may not appear, and pick has no meaning.
  struct Case {
    const char* name;
    const char* typed;
    bool listOpens;
    int pick;  // row chosen in the partner list, 0: the list is closed without a choice
    const char* p1;
    const char* p2;
    Rows accounts;
  };
  const Case cases[] = {
      {"the exact name", "Agrohemija Čačak", false, 0, "Agrohemija Čačak", "Ljubićska 18",
       {"170-3000456-52", "265-1100077-07"}},
      {"a misspelt name, then chosen", "Elektro", true, 2, "Elektrodistribucija Kraljevo", "Dositejeva 21",
       {"840-31547-62"}},
      {"a misspelt name, nothing chosen", "Elektro", true, 0, "Elektro", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fw::testing::Headless ui;
    // An old address is put in first to show that accepting a name rewrites it: with the partner's
    // address when one is found, with blank when none is, so that it cannot stay beside another
    // creditor.
    ui.on("UnosVirmana").type(uv::P2, "stara adresa").type(uv::P1, c.typed);
    if (c.listOpens) {
      ui.on("BrowsePoverioci").check([](fw::ui::Window& w) {
        EXPECT_FALSE(w.at(bp::Select).hidden);  // opened to select, at the name typed
        const auto& ls = w.at(bp::List).list;
        // The list stands at Elektrodistribucija Kraljevo because Elektro was typed, not because
        // it is the first row. selected counts from 0, while pick counts from 1.
        EXPECT_EQ(ls.cells.at(static_cast<std::size_t>(ls.selected)).at(1), "Elektrodistribucija Kraljevo");
      });
      if (c.pick) ui.pick(bp::List, c.pick).press(bp::Select);
      else ui.close();
    }
    // With nothing chosen the name stays as typed, without address or accounts, and the cursor
    // goes back to P1.
    ui.on("UnosVirmana").check([&](fw::ui::Window& w) {
      EXPECT_EQ(w.at(uv::P1).screen, c.p1);
      EXPECT_EQ(w.at(uv::P2).screen, c.p2);
      EXPECT_EQ(w.at(uv::RpoRacun).items, c.accounts);
      if (c.listOpens && !c.pick) {
        EXPECT_EQ(w.focus, uv::P1);
      }
    });
    ui.press(uv::Cancel);
    newOrder();
    UNOSVIRMANA();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(response(), fw::RESP_CANCELLED);
    // The form was cancelled, so looking up a creditor must have written no order.
    EXPECT_EQ(number("SELECT COUNT(*) FROM VIRMANI"), 0);
  }
}

TEST_F(OrderFormTest, TheLookupButtonChoosesACreditorAndAnOrderKeepsAnAccountNoLongerListed) {
  // The creditor is not among the partners and the account is in no list, so what the form shows
  // of them can come from the order alone.
  addOrder(kSeries, {1, "Firma koje nema", 10, "908-10001-44"});
  fw::testing::Headless ui;
  ui.on("Changing a VIRMANI Record").check([](fw::ui::Window& w) {
    EXPECT_TRUE(w.at(uv::RpoRacun).items.empty());  // the name matches no partner
    EXPECT_EQ(w.at(uv::RpoRacun).screen, "908-10001-44");
  });
  // The button opens the partner list without a name being typed, and the row chosen replaces the
  // name, the town and the list of accounts.
  ui.press(uv::CallLookup);
  ui.on("BrowsePoverioci").pick(bp::List, 2).press(bp::Select);
  ui.on("Changing a VIRMANI Record").check([](fw::ui::Window& w) {
    EXPECT_EQ(w.at(uv::P1).screen, "Elektrodistribucija Kraljevo");
    EXPECT_EQ(w.at(uv::P3).screen, "Kraljevo");
    EXPECT_EQ(w.at(uv::RpoRacun).items, (Rows{"840-31547-62"}));
    EXPECT_EQ(w.at(uv::RpoRacun).screen, "908-10001-44");  // kept until another is chosen
  });
  ui.press(uv::Ok).answer(BtnYes);  // 908-10001-44 fails its control number: kept
  existing(kSeries, 1, fw::REQ_CHANGE);
  UNOSVIRMANA();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(text("SELECT P1 || '|' || RACUNP FROM VIRMANI WHERE RB=1"), "Elektrodistribucija Kraljevo|908-10001-44");
  // There is one order in the table, so this also fails if the change were saved under a new
  // number.
  EXPECT_EQ(number("SELECT RB FROM VIRMANI"), 1);  // a change keeps its number
}

TEST_F(OrderFormTest, ThePurposeButtonsBringBackTheLastLinesTypedOnANewOrderOnly) {
  // The order stored beforehand is for the third opening. Its purpose, Račun, must still be there
  // after the button that would replace it on a new order.
  addOrder(kSeries, {1, "Agrohemija Čačak", 10});
  fw::testing::Headless ui;
  // The form is cancelled, yet its lines are remembered: they are kept as typed, not as saved. S2
  // is left out on purpose, to see that a blank line comes back blank.
  ui.on("UnosVirmana").type(uv::S1, "Avans po ugovoru 14/25").type(uv::S3, "treći red").press(uv::Cancel);  // cancelled
  ui.on("UnosVirmana")
      .press(uv::Button5)
      .press(uv::Button6)
      .press(uv::Button7)
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(w.at(uv::S1).screen, "Avans po ugovoru 14/25");
        EXPECT_EQ(w.at(uv::S2).screen, "");
        EXPECT_EQ(w.at(uv::S3).screen, "treći red");
      })
      .press(uv::Cancel);
  // On a change the purpose button does nothing, but the date button still works: 1 March typed
  // becomes 5 March, the day the tests run on.
  ui.on("Changing a VIRMANI Record")
      .press(uv::Button5)
      .check([](fw::ui::Window& w) { EXPECT_EQ(w.at(uv::S1).screen, "Račun"); })
      .type(uv::Datumv, "1.3.25")
      .press(uv::Button8)
      .check([](fw::ui::Window& w) { EXPECT_EQ(w.at(uv::Datumv).screen, "05.03.25"); })
      .press(uv::Cancel);
  // Three calls for the three windows scripted above, in the same order: two new orders, then the
  // change.
  newOrder();
  UNOSVIRMANA();
  newOrder();
  UNOSVIRMANA();
  existing(kSeries, 1, fw::REQ_CHANGE);
  UNOSVIRMANA();
  ASSERT_TRUE(ui.ok()) << ui.report();
}

TEST_F(OrderFormTest, TheHistoryKeyRecallsFieldsOfTheLastSavedOrderButNotItsAccounts) {
  fw::testing::Headless ui;
  // The first form is saved, since the key recalls from the last saved order. The reference 44794
  // is valid for model 97, so no question interrupts.
  ui.on("UnosVirmana");
  fillCreditor(ui);
  ui.chooseItem(uv::RpoRacun, "170-3000456-52").type(uv::S1, "Zakup").type(uv::Mo, "97").type(uv::Pozivo, "44794");
  ui.press(uv::Ok);
  ui.on("UnosVirmana")
      .focus(uv::S1)
      .key(uv::S1, fw::KeypadPlus)
      .focus(uv::Pozivo)
      .key(uv::Pozivo, fw::KeypadPlus)
      .focus(uv::RacRacun)
      .key(uv::RacRacun, fw::KeypadPlus)
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(w.at(uv::S1).screen, "Zakup");
        EXPECT_EQ(w.at(uv::Pozivo).screen, "44794");
        EXPECT_EQ(w.at(uv::RacRacun).screen, "");
      })
      .press(uv::Cancel);
  newOrder();
  UNOSVIRMANA();
  newOrder();
  UNOSVIRMANA();
  ASSERT_TRUE(ui.ok()) << ui.report();
}

TEST_F(OrderFormTest, ControlNumbersAreCheckedOnEntryAndOnceMoreAtOk) {
  // For model 97 the first two digits check the rest. With 794 behind them: 79400 leaves 54 when
  // divided by 97, and 98 - 54 = 44. So 44-794 passes, hyphen and all, and 45794 brings a question
  // that names 44.
  struct Case {
    const char* name;
    const char* mo;
    const char* pozivo;
    // The number of answers is the number of questions allowed. One Yes to a wrong reference
    // covers OK as well, while No has it asked again there.
    std::vector<unsigned> answers;  // the questions asked, in turn
    bool saved;
    const char* firstQuestion;      // a part of it
  };
  const Case cases[] = {
      {"a sound reference", "97", "44-794", {}, true, nullptr},
      {"another model is not checked", "11", "45794", {}, true, nullptr},
      {"a wrong reference, kept on entry, not asked again", "97", "45794", {BtnYes}, true, "treba da bude 44"},
      {"a wrong reference, to be corrected", "97", "45794", {BtnNo, BtnNo}, false, "treba da bude 44"},
      {"model 97 without a reference", "97", "", {BtnYes}, true, "Uz model 97 poziv na broj nije upisan."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fw::execute(fw::threadDatabase(), "DELETE FROM VIRMANI");
    fw::testing::Headless ui;
    ui.on("UnosVirmana");
    fillCreditor(ui);
    ui.chooseItem(uv::RpoRacun, "170-3000456-52").type(uv::Mo, c.mo).type(uv::Pozivo, c.pozivo);
    // Shares the answers out between the two moments. A reference that was typed uses the first
    // one on entry, so with No, No the second is left for OK and with a single Yes none is.
    // Without a reference nothing is asked on entry and the single answer goes to OK.
    std::size_t asked = 0;
    if (!c.answers.empty() && std::string(c.pozivo) != "") ui.answer(c.answers[asked++]);  // on entry
    if (!c.answers.empty() && c.answers[0] == BtnNo)
      ui.check([](fw::ui::Window& w) { EXPECT_EQ(w.focus, uv::Pozivo); });
    ui.press(uv::Ok);
    for (; asked < c.answers.size(); ++asked) ui.answer(c.answers[asked]);  // at OK
    // A refusal leaves the form open, so the script has to close it.
    if (!c.saved) ui.on("UnosVirmana").press(uv::Cancel);
    newOrder();
    UNOSVIRMANA();
    ASSERT_TRUE(ui.ok()) << ui.report();
    // A question too many fails here, for instance one about model 11 or a second one about a
    // reference already kept.
    EXPECT_EQ(ui.messages.size(), c.answers.size()) << ui.report();
    if (c.firstQuestion) {
      ASSERT_FALSE(ui.messages.empty());
      EXPECT_NE(ui.messages[0].text.find(c.firstQuestion), std::string::npos) << ui.messages[0].text;
      // No is the default, so that a habitual Enter does not keep a faulty number.
      EXPECT_EQ(ui.messages[0].defaultButton, BtnNo);
    }
    EXPECT_EQ(number("SELECT COUNT(*) FROM VIRMANI"), c.saved ? 1 : 0);
  }
}

// Going back to a value to correct it keeps the cursor there, also when Enter asked; only the
// value accepted is looked at, not the others already shown.
TEST_F(OrderFormTest, AValueToCorrectKeepsTheCursor) {
  // The first No comes after typing the reference, the second after Enter in the same field; both
  // must leave the cursor there and not move it on.
  fw::testing::Headless ui;
  ui.on("UnosVirmana");
  fillCreditor(ui);
  ui.type(uv::Mo, "97").type(uv::Pozivo, "45794").answer(BtnNo);
  ui.check([](fw::ui::Window& w) { EXPECT_EQ(w.focus, uv::Pozivo); });
  ui.key(uv::Pozivo, fw::EnterKey).answer(BtnNo);
  ui.check([](fw::ui::Window& w) { EXPECT_EQ(w.focus, uv::Pozivo); });
  // The purpose is accepted while the reference still reads 45794, and this must ask nothing. Then
  // the reference is mended and the order can be saved.
  ui.type(uv::S1, "Zakup").type(uv::Pozivo, "44794").press(uv::Ok);
  newOrder();
  UNOSVIRMANA();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(ui.messages.size(), 2u) << ui.report();  // accepting the purpose asked nothing
  EXPECT_EQ(text("SELECT POZIVO FROM VIRMANI"), "44794");
}

TEST_F(OrderFormTest, ANumberSetBeforeTheFormOpenedIsRefusedWhenTaken) {
  // An order with number 3 stands in the way of the new one, which is given the same number before
  // the form opens.
  addOrder(kSeries, {3, "Neko", 1});
  fw::testing::Headless ui;
  ui.on("UnosVirmana");
  fillCreditor(ui);
  ui.press(uv::Ok);
  // The form does not give another number here, as it does when it chose the number itself: it
  // refuses, stays open and puts the cursor on Cancel.
  ui.on("UnosVirmana").check([](fw::ui::Window& w) { EXPECT_EQ(w.focus, uv::Cancel); }).press(uv::Cancel);
  newOrder();
  // Set after newOrder, which clears the buffer; the other way round the number would be lost and
  // the form would give one.
  dormat::VIRMANI().RB = 3;
  UNOSVIRMANA();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(messageTexts(ui), (Rows{"Virman sa tim rednim brojem već postoji!"}));
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM VIRMANI"), 1);
}

// While the user reads a warning about the order, another user saves an order with the number
// this form has just given it: the order is saved with the next number, and nothing is refused.
TEST_F(OrderFormTest, ANumberAnotherUserTookFirstIsGivenAnewAtSave) {
  // With number 1 taken, the form gives its order 2, the number the other user then saves first.
  addOrder(kSeries, {1, "Neko", 1});
  // The other user is played from inside the message box: the row goes in while the form waits for
  // the answer, after it has numbered the order and before it saves. The base class then answers
  // as scripted. A second box would insert number 2 again, so the script must lead to one
  // question.
  struct Racing : fw::testing::Headless {
    unsigned message(const fw::ui::MessageBoxSpec& box) override {
      fw::execute(fw::threadDatabase(), "INSERT INTO VIRMANI (BROJ, RB, P1) VALUES (4, 2, 'drugi korisnik')");
      return Headless::message(box);
    }
  } ui;
  ui.on("UnosVirmana");
  fillCreditor(ui);
  // Model 97 without a reference is what brings the box up. It is asked at OK, which is the moment
  // the test needs.
  ui.chooseItem(uv::RpoRacun, "170-3000456-52").type(uv::Mo, "97").press(uv::Ok).answer(BtnYes);  // no reference
  newOrder();
  UNOSVIRMANA();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(response(), fw::RESP_COMPLETED);
  // Both orders are there: the other user's kept number 2, and the form moved on to 3 without
  // troubling the user.
  EXPECT_EQ(text("SELECT P1 FROM VIRMANI WHERE RB=2"), "drugi korisnik");
  EXPECT_EQ(text("SELECT P1 FROM VIRMANI WHERE RB=3"), "Agrohemija Čačak");
  EXPECT_EQ(ui.messages.size(), 1u) << ui.report();  // the warning only
}

TEST_F(OrderFormTest, FailuresOfNumberingAreReportedWithTheProcedureAndNothingIsSaved) {
  // Two ways of failing: the statement that looks for the highest number breaks, or that number is
  // 32767, the largest a 16-bit number holds, so that one more would overflow.
  struct Case {
    const char* name;
    std::int16_t highest;  // 0: none
    bool breakStatement;
    const char* message;
  };
  const Case cases[] = {
      {"the statement fails", 0, true, "Broj novog naloga serije 00004 ne može da se odredi: Obrada podataka nije uspela"},
      {"no number is left", 32767, false,
       "Serija 00004 već ima nalog broj 32767, a veći broj nalog ne može da ima. Nalog nije sačuvan."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fw::execute(fw::threadDatabase(), "DELETE FROM VIRMANI");
    if (c.highest) addOrder(kSeries, {c.highest, "Poslednji", 1});
    // The errors go to a capturing sink in place of the message boxes because it keeps the
    // procedure's name beside the text.
    fw::CaptureSink sink;
    pavren::errors().setSink(&sink);
    fw::testing::Headless ui;
    ui.on("UnosVirmana");
    fillCreditor(ui);
    // The table is renamed while the form is open, just before OK, so that opening and filling the
    // form still work. It is renamed back straight after OK, because the later steps and the count
    // need it.
    if (c.breakStatement)
      ui.check([](fw::ui::Window&) { fw::execute(fw::threadDatabase(), "ALTER TABLE VIRMANI RENAME TO VIRMANI_X"); });
    ui.press(uv::Ok);
    if (c.breakStatement)
      ui.check([](fw::ui::Window&) { fw::execute(fw::threadDatabase(), "ALTER TABLE VIRMANI_X RENAME TO VIRMANI"); });
    // The number is back at 0, so the form does not hold on to a number that was not given.
    ui.check([](fw::ui::Window& w) { EXPECT_EQ(w.at(uv::Rb).screen, "0"); }).press(uv::Cancel);
    newOrder();
    UNOSVIRMANA();
    // The sink lives for this pass of the loop alone. The boxes are put back before the first
    // ASSERT, which could leave the test and have the module report to an object that is gone.
    pavren::errors().setSink(&boxes_);
    ASSERT_TRUE(ui.ok()) << ui.report();
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].procedure, "UnosVirmana");
    // Compared from the start only, as the database's own words may follow.
    EXPECT_EQ(sink.messages[0].text.rfind(c.message, 0), 0u) << sink.messages[0].text;
    EXPECT_EQ(number("SELECT COUNT(*) FROM VIRMANI"), c.highest ? 1 : 0);
  }
}

TEST_F(OrderFormTest, AViewShowsTheOrderAndChangesNothing) {
  // The four-digit number is chosen to be wider than the field's picture; the change further down
  // uses the same order.
  addOrder(kSeries, {1234, "Agrohemija Čačak", 10, "170-3000456-52"});
  fw::testing::Headless ui;
  ui.on("View Record").check([](fw::ui::Window& w) {
    EXPECT_EQ(w.at(uv::Rb).screen, "1.234");  // an order number wider than its picture shows whole
    for (int c : {uv::Iznos, uv::P1, uv::S1, uv::Datumv, uv::RacRacun, uv::RpoRacun}) EXPECT_TRUE(w.at(c).readOnly) << c;
  });
  // Neither button may act on a view: the date stays as it was and the partner list does not open.
  ui.press(uv::Button8).press(uv::CallLookup).check([](fw::ui::Window& w) {
    EXPECT_EQ(w.at(uv::Datumv).screen, "05.03.25");
  });
  ui.press(uv::Ok);
  existing(kSeries, 1234, fw::REQ_VIEW);
  UNOSVIRMANA();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // OK on a view answers as cancelled, since nothing was saved.
  EXPECT_EQ(response(), fw::RESP_CANCELLED);
  EXPECT_EQ(ui.opened, (Rows{"View Record"}));  // the lookup did not open

  // The same order changed: its wide number goes back as it was.
  fw::testing::Headless change;
  // Just the amount is typed. The number, shown as 1.234, must be stored again as 1234 and not be
  // cut or misread on its way back from the screen.
  change.on("Changing a VIRMANI Record").type(uv::Iznos, "20").press(uv::Ok);
  existing(kSeries, 1234, fw::REQ_CHANGE);
  UNOSVIRMANA();
  ASSERT_TRUE(change.ok()) << change.report();
  EXPECT_EQ(text("SELECT RB || '|' || IZNOS FROM VIRMANI"), "1234|20.0");
}

// What an order must have is refused without it, with the field to mend; nothing is saved.
TEST_F(OrderFormTest, TheAccountAmountPaymentCodeAndAKnownCurrencyAreRequired) {
  // Every case starts from an order that could be saved and spoils one thing, so the message and
  // the focus can have no other cause. The message is compared whole, and it must be the single
  // one.
  struct Case {
    const char* name;
    std::function<void(fw::testing::Headless&)> change;  // after the order is filled in
    const char* message;
    int focus;
  };
  // Some cases write to the screen field in a check step instead of typing. That passes over what
  // happens on entry, so the fault is first met at OK.
  const std::vector<Case> cases = {
      {"no creditor account",
       [](fw::testing::Headless& ui) { ui.check([](fw::ui::Window& w) { w.at(uv::RpoRacun).screen = ""; }); },
       "Upišite račun poverioca (primaoca): bez njega nalog ne može da se plati.", uv::RpoRacun},
      {"no amount", [](fw::testing::Headless& ui) { ui.type(uv::Iznos, ""); }, "Iznos naloga mora biti veći od nule.", uv::Iznos},
      {"a negative amount", [](fw::testing::Headless& ui) { ui.type(uv::Iznos, "-15"); }, "Iznos naloga mora biti veći od nule.",
       uv::Iznos},
      {"no payment code", [](fw::testing::Headless& ui) { ui.type(uv::Sh, ""); },
       "Upišite šifru plaćanja (na primer 221 za promet robe i usluga).", uv::Sh},
      {"a payment code of two digits", [](fw::testing::Headless& ui) { ui.type(uv::Sh, "40"); },
       "Šifra plaćanja je trocifren broj (na primer 221).", uv::Sh},
      {"any three characters as the currency", [](fw::testing::Headless& ui) { ui.type(uv::Valuta, "XY1"); },
       "Valuta „XY1“ nije poznata: upišite oznaku valute, na primer RSD ili EUR.", uv::Valuta},
      {"no currency", [](fw::testing::Headless& ui) { ui.type(uv::Valuta, ""); }, "Upišite valutu naloga (RSD za dinare).",
       uv::Valuta},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fw::testing::Headless ui;
    ui.on("UnosVirmana");
    fillCreditor(ui);
    c.change(ui);
    ui.press(uv::Ok);
    // After the refusal the form is still open, with the cursor in the field the message is about.
    ui.on("UnosVirmana").check([&](fw::ui::Window& w) { EXPECT_EQ(w.focus, c.focus); }).press(uv::Cancel);
    newOrder();
    UNOSVIRMANA();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(messageTexts(ui), (Rows{c.message}));
    EXPECT_EQ(number("SELECT COUNT(*) FROM VIRMANI"), 0);
  }
  // A known currency in any case is kept in capitals.
  fw::testing::Headless ui;
  ui.on("UnosVirmana");
  fillCreditor(ui);
  // Typed in small letters, this passes the same check that refuses XY1, and is stored as EUR.
  ui.type(uv::Valuta, "eur").press(uv::Ok);
  newOrder();
  UNOSVIRMANA();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(text("SELECT VALUTA FROM VIRMANI"), "EUR");
}

// What the order may lack, or what the bank's file would cut, is asked once: kept with Yes, gone
// back to with No (the default).
TEST_F(OrderFormTest, WhatTheOrderMayLackOrTheFileWouldCutIsAskedAbout) {
  // As with the required fields, each case spoils a complete order in one place; here the answer
  // decides whether it is saved.
  struct Case {
    const char* name;
    std::function<void(fw::testing::Headless&)> change;
    const char* question;  // its first sentence
    int focus;
  };
  const std::vector<Case> cases = {
      {"no creditor", [](fw::testing::Headless& ui) { ui.check([](fw::ui::Window& w) { w.at(uv::P1).screen = ""; }); },
       "Nalog nema naziv poverioca (primaoca).", uv::P1},
      {"no purpose", [](fw::testing::Headless& ui) { ui.type(uv::S1, ""); }, "Nalog nema svrhu plaćanja.", uv::S1},
      {"the firm's own account",
       [](fw::testing::Headless& ui) { ui.check([](fw::ui::Window& w) { w.at(uv::RpoRacun).screen = "205-1234567-41"; }); },
       "Račun primaoca 205-1234567-41 je račun same firme: nalog plaća firmi.", uv::RpoRacun},
      {"a second purpose line, which the file leaves out", [](fw::testing::Headless& ui) {
         // Put straight on the screen, because typing the line would bring the question on entry
         // and this case is about OK.
         ui.check([](fw::ui::Window& w) { w.at(uv::S2).screen = "po ugovoru 45/2022"; });
       },
       "U datoteku za e-banking ide samo prvi red svrhe; „po ugovoru 45/2022“ u njoj neće biti.", uv::S2},
      {"a reference longer than the file takes", [](fw::testing::Headless& ui) {
         ui.check([](fw::ui::Window& w) {
           w.at(uv::Mo).screen = "97";
           // The reference has 21 characters and the control digits make it 23: too long for
           // OFFICE with 20, just right for HALCOM. The digits are computed so that they are
           // correct, otherwise the question about a wrong control number would come as well.
           w.at(uv::Pozivo).screen = *dormat::model97Reference("2023-0311-0001-0002-3");
         });
       },
       "Poziv na broj ima 23 znaka, a datoteka za e-banking prima 20 (OFFICE), odnosno 23 (HALCOM): ostatak se ne bi "
       "izvezao.",
       uv::Pozivo},
  };
  for (const Case& c : cases) {
    // Each case runs with both answers on an empty table, so the count at the end is 0 for No and
    // 1 for Yes.
    for (unsigned answer : {BtnNo, BtnYes}) {
      SCOPED_TRACE(std::string(c.name) + (answer == BtnYes ? ", kept" : ", gone back to"));
      fw::execute(fw::threadDatabase(), "DELETE FROM VIRMANI");
      fw::testing::Headless ui;
      ui.on("UnosVirmana");
      fillCreditor(ui);
      c.change(ui);
      ui.press(uv::Ok).answer(answer);
      if (answer == BtnNo) ui.on("UnosVirmana").check([&](fw::ui::Window& w) { EXPECT_EQ(w.focus, c.focus); }).press(uv::Cancel);
      newOrder();
      UNOSVIRMANA();
      ASSERT_TRUE(ui.ok()) << ui.report();
      ASSERT_EQ(ui.messages.size(), 1u) << ui.report();
      EXPECT_EQ(ui.messages[0].text.rfind(c.question, 0), 0u) << ui.messages[0].text;
      EXPECT_EQ(ui.messages[0].defaultButton, BtnNo);
      EXPECT_EQ(number("SELECT COUNT(*) FROM VIRMANI"), answer == BtnYes ? 1 : 0);
    }
  }
}

// At entry: the line of the purpose accepted is asked about when it is typed, not first at OK.
TEST_F(OrderFormTest, ASecondPurposeLineIsAskedAboutWhenItIsTyped) {
  fw::testing::Headless ui;
  ui.on("UnosVirmana");
  fillCreditor(ui);
  // The answer belongs to the moment of typing; OK has none prepared, so a second question would
  // find no answer in the script.
  ui.type(uv::S2, "treća rata").answer(BtnYes).press(uv::Ok);  // kept: not asked again
  newOrder();
  UNOSVIRMANA();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(messageTexts(ui).size(), 1u) << ui.report();
  EXPECT_EQ(text("SELECT S2 FROM VIRMANI"), "treća rata");
}

TEST_F(OrderFormTest, AnOrderThatProbablyPaysAgainIsAskedAboutOnce) {
  // The same account, amount and reference in another series, ten days before.
  addSeries(2, "Februar");
  // The fields not set here stay blank after the clear, the reference among them. fillCreditor
  // types no reference either, so the two orders agree in account, amount and reference.
  dormat::VIRMANI_DEF().clear();
  auto& o = dormat::VIRMANI();
  o.BROJ = 2;
  o.RB = 7;
  o.P1 = "Agrohemija Čačak";
  o.RACUNP = "170-3000456-52";
  o.IZNOS = 1500;
  o.SH = 221;
  o.VALUTA = "RSD";
  // Ten days before 5 March is 23 February, the date the question names.
  o.DATUMV = kToday - 10;
  ASSERT_EQ(dormat::VIRMANI_FM().insert(), fw::Result::Ok);
  // No comes first and saves nothing, so the second pass meets the same single earlier order and
  // the same text.
  for (unsigned answer : {BtnNo, BtnYes}) {
    SCOPED_TRACE(answer == BtnYes ? "kept" : "not saved");
    fw::testing::Headless ui;
    ui.on("UnosVirmana");
    fillCreditor(ui);
    ui.press(uv::Ok).answer(answer);
    if (answer == BtnNo) ui.on("UnosVirmana").press(uv::Cancel);
    newOrder();
    UNOSVIRMANA();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(messageTexts(ui),
              (Rows{"Nalog verovatno ponavlja plaćanje: isti račun primaoca, iznos i poziv na broj ima serija 00002, nalog 7 "
                    "(datum valute 23.02.25).\n\nDa li ipak želite da sačuvate nalog?"}));
    // Counts series 4 alone, since the earlier order in series 2 is there all the time.
    EXPECT_EQ(number("SELECT COUNT(*) FROM VIRMANI WHERE BROJ=4"), answer == BtnYes ? 1 : 0);
  }
}

// An order of a series already exported: a change, a new order and a delete ask first.
TEST_F(OrderFormTest, AChangeToAnExportedSeriesAsksFirst) {
  addOrder(kSeries, {1, "Agrohemija Čačak", 1500, "170-3000456-52", "Zakup"});
  // The clock counts hundredths of a second, 6000 to the minute: 9:30 is 570 minutes, or
  // 3.420.000. The time is fixed just for the export record, because the expected text quotes it.
  fw::setClockOverride((9 * 60 + 30) * 6000);
  ASSERT_TRUE(pavren::recordExport(kSeries, "HALCOM", "/home/ana/Dokumenti/Serija_00004.txt", 1, 1500));
  fw::setClockOverride(-1);
  // The question has a fixed beginning and end around the name of the action. Keeping the three
  // apart lets every case compare the whole text.
  const std::string exported = "Serija 00004 je već izvezena: 05.03.25 u 09:30, HALCOM, 1 nalog, ukupno 1.500,00, u datoteku "
                               "„/home/ana/Dokumenti/Serija_00004.txt“.\n";
  const std::string tail = " ne menja tu datoteku, a ona je možda već predata banci.\n\nDa li ipak želite da nastavite?";
  struct Case {
    const char* name;
    std::uint8_t request;
    unsigned answer;
    const char* what;
    double amount;  // of order 1 after it
    std::int64_t orders;
  };
  // The cases build on each other and nothing is cleared between them: the second raises order 1
  // to 1600, the third adds a second order, and the last leaves both. Their sequence therefore
  // matters.
  const std::vector<Case> cases = {
      {"a change, not kept", fw::REQ_CHANGE, BtnNo, "Izmena naloga", 1500, 1},
      {"a change, kept", fw::REQ_CHANGE, BtnYes, "Izmena naloga", 1600, 1},
      {"a new order, kept", fw::REQ_INSERT, BtnYes, "Novi nalog", 1600, 2},
      {"a delete, not kept", fw::REQ_DELETE, BtnNo, "Brisanje naloga", 1600, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fw::testing::Headless ui;
    // A delete opens no form, so the answer is scripted without naming a window.
    if (c.request == fw::REQ_DELETE) {
      ui.answer(c.answer);
    } else {
      ui.on("UnosVirmana");
      // A new order needs all its fields, a change just the new amount. By then order 1 stands at
      // 1600, so the new order of 1500 does not have the same amount.
      if (c.request == fw::REQ_INSERT) fillCreditor(ui);
      else ui.type(uv::Iznos, "1.600,00");
      ui.press(uv::Ok).answer(c.answer);
      if (c.answer == BtnNo) ui.on("UnosVirmana").press(uv::Cancel);
    }
    if (c.request == fw::REQ_INSERT) newOrder();
    else existing(kSeries, 1, c.request);
    UNOSVIRMANA();
    ASSERT_TRUE(ui.ok()) << ui.report();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0].text, exported + c.what + tail);
    EXPECT_EQ(number("SELECT COUNT(*) FROM VIRMANI"), c.orders);
    // The amount is cast to a whole number in SQL so that it can be compared exactly.
    EXPECT_EQ(number("SELECT CAST(IZNOS AS INTEGER) FROM VIRMANI WHERE RB=1"), static_cast<std::int64_t>(c.amount));
  }
}

// The model 97 key puts the control digits in front of the reference typed, and the model; a
// Treasury account proposes its payment code and model 97.
TEST_F(OrderFormTest, TheModel97KeyAndTheTreasurysCodes) {
  // A null reference is a refusal, with one case apart: for 2023-0311 the expected value is
  // computed below. 794 becomes 44794 by the sum shown for the control numbers above.
  struct Case {
    const char* typed;
    const char* mo;  // before the key
    const char* reference;  // after it; null: refused
  };
  const std::vector<Case> cases = {
      {"794", "", "44794"},
      {"2023-0311", "0", nullptr},  // replaced below by what the check computes
      {"44794", "97", "44794"},     // already with its control digits: computed anew, the same
      {"", "", nullptr},
      {"12/34", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto expected = c.reference ? std::optional<std::string>(c.reference)
                                      : std::string(c.typed) == "2023-0311" ? dormat::model97Reference("2023-0311")
                                                                             : std::nullopt;
    fw::testing::Headless ui;
    ui.on("UnosVirmana");
    if (*c.mo) ui.type(uv::Mo, c.mo);
    // With model 97 on the screen the reference is typed, and being valid it passes the check on
    // entry. The others are put straight in, so that the key is the first to look at them.
    if (std::string(c.mo) == "97" && *c.typed) ui.type(uv::Pozivo, c.typed);
    else ui.check([&](fw::ui::Window& w) { w.at(uv::Pozivo).screen = c.typed; });
    ui.press(uv::Button97).check([&](fw::ui::Window& w) {
      if (expected) {
        EXPECT_EQ(w.at(uv::Pozivo).screen, *expected);
        EXPECT_EQ(w.at(uv::Mo).screen, "97");
        // The result is also put to the check used on entry, so the key cannot produce a reference
        // the form would then question.
        EXPECT_FALSE(dormat::controlNumberFault(dormat::Checked::Model97Reference, *expected));
      }
      // The cursor ends in the reference whether the key worked or refused, ready for reading or
      // correcting.
      EXPECT_EQ(w.focus, uv::Pozivo);
    });
    ui.press(uv::Cancel);
    newOrder();
    UNOSVIRMANA();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(ui.messages.size(), expected ? 0u : 1u) << ui.report();
  }
  // The Treasury: 253 and model 97 proposed; a 254 typed stays.
  for (const char* typed : {"", "254"}) {
    SCOPED_TRACE(typed);
    fw::testing::Headless ui;
    ui.on("UnosVirmana").type(uv::Sh, typed).type(uv::P1, "Elektrodistribucija Kraljevo").chooseItem(uv::RpoRacun, "840-31547-62");
    ui.check([&](fw::ui::Window& w) {
      EXPECT_EQ(w.at(uv::Sh).screen, *typed ? typed : "253");
      EXPECT_EQ(w.at(uv::Mo).screen, "97");
      EXPECT_NE(w.at(uv::Note).text.find("Račun trezora: šifra plaćanja 253 (254 za poreze i doprinose po odbitku), model 97."),
                std::string::npos) << w.at(uv::Note).text;
    });
    ui.press(uv::Cancel);
    newOrder();
    UNOSVIRMANA();
    ASSERT_TRUE(ui.ok()) << ui.report();
  }
}

// With the code on printed orders, the form says under the order whether it will carry one and
// why not, and a purpose longer than the code takes gets a shorter one for the code.
TEST_F(OrderFormTest, TheFormSaysWhetherTheOrderWillCarryAnIpsQrCode) {
  // The setting is switched on before the form opens and while the module's folder is in place;
  // without it the form has no reason to speak of the code.
  ASSERT_TRUE(pavren::settings().update("PAVREN", "IPS QR", "1"));
  fw::testing::Headless ui;
  ui.on("UnosVirmana");
  fillCreditor(ui);
  ui.check([](fw::ui::Window& w) { EXPECT_EQ(w.at(uv::Note).text, "IPS QR kod: biće odštampan na nalogu."); });
  // The first line has 30 characters and the second 23, which with a blank between them is 54,
  // over the 35 the code takes.
  ui.type(uv::S1, "Plaćanje računa RN-2023-0117 i");
  ui.type(uv::S2, "RN-2023-0118, mart 2023").answer(BtnYes);  // the second line is not in the bank's file: kept
  ui.check([](fw::ui::Window& w) {
    // The next word would take the text past 35, so the proposal ends after the first 30
    // characters instead of splitting an invoice number.
    EXPECT_EQ(w.at(uv::QrSvrha).screen, "Plaćanje računa RN-2023-0117 i");  // cut at a blank, within 35
    EXPECT_EQ(w.at(uv::Note).text, "IPS QR kod: biće odštampan na nalogu.");
  });
  // With the shorter purpose wiped, the full one counts again, and its 54 characters are why there
  // will be no code.
  ui.type(uv::QrSvrha, "").check([](fw::ui::Window& w) {
    EXPECT_EQ(w.at(uv::Note).text,
              "IPS QR kod neće biti na nalogu: svrha plaćanja ima 54 znaka, a kod prima najviše 35.");
  });
  // The user's own 26 characters mend the purpose, and the amount of zero then becomes the reason:
  // the note follows each field as it is accepted.
  ui.type(uv::QrSvrha, "Računi RN-2023-0117 i 0118").type(uv::Iznos, "0").check([](fw::ui::Window& w) {
    EXPECT_EQ(w.at(uv::Note).text, "IPS QR kod neće biti na nalogu: iznos mora biti veći od nule.");
  });
  // The amount is put back first, because an order of zero would be refused at OK.
  ui.type(uv::Iznos, "1.500,00").press(uv::Ok);
  newOrder();
  UNOSVIRMANA();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // The shorter purpose is stored in a column of its own, and the two full lines stay as typed.
  EXPECT_EQ(text("SELECT S1 || '|' || S2 || '|' || QRSVRHA FROM VIRMANI"),
            "Plaćanje računa RN-2023-0117 i|RN-2023-0118, mart 2023|Računi RN-2023-0117 i 0118");
  pavren::settings().remove("PAVREN", "IPS QR");  // the module's settings outlive the test
}

}  // namespace
