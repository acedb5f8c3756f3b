/*
 * Fills the books with an invented firm and its records, and prints a summary of the open books.
 * Seeding goes table by table: fields are set in a table's record buffer and its file manager
 * inserts them. The steps share the firm's globals, the partner codes and the document links, so
 * their data has to agree from one table to the next. Interest is not typed in: procedures of the
 * TOLVEX module convert the contract rate and compute the calculations from stored records.
 * seedDemo() runs all of it in one transaction, and a step that throws never reaches the commit.
 */
#include "host/app/demo.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/data/filemanager.h"
#include "host/app/books.h"
#include "host/app/modules.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"

namespace host {

using namespace dormat;

// The control digits are 98 less the remainder, so they run from 02 to 98. For bank 840 and
// account 31547 the 16 digits leave 12 modulo 97, 12 * 100 leaves 36, and 98 - 36 gives
// "840-31547-62".
std::string bankAccount(int bank, long long account) {
  // Control number by ISO 7064 MOD 97-10 over the bank code and the 13-digit account number.
  char digits[32];
  // The zeros that pad the account to 13 digits count in the sum, because they fix the place of
  // the bank code; the text returned leaves them out.
  std::snprintf(digits, sizeof digits, "%03d%013lld", bank, account);
  int rest = 0;
  // Taken digit by digit, the value never passes 96 * 10 + 9, so an int is enough where the whole
  // number would need 16 digits.
  for (const char* p = digits; *p; ++p) rest = (rest * 10 + (*p - '0')) % 97;
  // Two zeros are appended in effect, the place where the control digits will stand.
  rest = (rest * 100) % 97;
  int control = 98 - rest;
  char out[40];
  std::snprintf(out, sizeof out, "%03d-%lld-%02d", bank, account, control);
  return out;
}

namespace {

// Any result but Ok becomes an exception, so the seeding stops at the first row refused and its
// commit is not reached.
void insert(fw::FileManager& fm) {
  if (fm.insert() != fw::Result::Ok) throw fw::DbError(0, "", "Upis demo podataka u tabelu " + fm.def().name + " nije uspeo.");
}

// Day first, as the dates in the tables below are written; dayFromDate() takes the year first.
fw::DayNumber d(int day, int month, int year) { return fw::dayFromDate(year, month, day); }

// Has to run before paymentOrders(), which takes the payer's name, address and place from these
// globals.
void firm() {
  Globals& g = G();
  g.NAZIVFIRME = "Šećerana „Đurđevak“ d.o.o.";
  g.ADRESA = "Žička 12";
  g.MESTO = "Čačak";
  g.PIB = "100000024";
  g.MB = "07024681";
  g.RAD_GOD = 2023;
  g.ODDATUMA = d(1, 1, 2023);
  g.DODATUMA = d(31, 12, 2023);
  g.OP_SISTEM = "WINDOWS";
  saveFirmSettings();
}

// ledger() posts to 201 and 435, and calculations() names 662 as the income account; the other
// accounts get no postings from the seeding.
void accounts() {
  const char* rows[][2] = {{"201", "Kupci u zemlji"},           {"202", "Kupci u inostranstvu"},
                           {"435", "Dobavljači u zemlji"},      {"436", "Dobavljači u inostranstvu"},
                           {"662", "Prihodi od kamata"},        {"241", "Tekući (poslovni) računi"}};
  for (auto& r : rows) {
    // Cleared before each row, so that a field not set here does not keep the value of the row
    // before.
    SINTETIK_DEF().clear();
    SINTETIK().SINTETIKA = r[0];
    SINTETIK().NAZIV = r[1];
    insert(SINTETIK_FM());
  }
}

struct Partner {
  const char* code;
  const char* name;
  const char* address;
  const char* place;
  const char* pib;
};
// The codes are the keys that the postings, calculations, creditors and orders below refer to. The
// 001 group are the customers on account 201 and the 002 group the suppliers on 435; 00104 is a
// customer that also receives payments.
const Partner kPartners[] = {
    {"00101", "Mlekara Šabac a.d.", "Hajduk Veljkova 5", "Šabac", "100123459"},
    {"00102", "Ćirić i sinovi d.o.o.", "Cara Dušana 44", "Niš", "101456783"},
    {"00103", "Đokić trgovina", "Bulevar oslobođenja 7", "Novi Sad", "102789017"},
    {"00104", "Žitopromet a.d.", "Železnička 3", "Zrenjanin", "103012348"},
    {"00201", "Agrohemija Čačak", "Ljubićska 18", "Čačak", "104345672"},
    {"00202", "Transport Ćuprija", "Ćuprijskih žrtava 2", "Ćuprija", "105678904"},
    {"00203", "Elektrodistribucija Kraljevo", "Dositejeva 21", "Kraljevo", "106901236"},
};

void partners() {
  for (const auto& p : kPartners) {
    NAZIVI_DEF().clear();
    NAZIVI().ANALITIKA = p.code;
    NAZIVI().NAZIV1 = p.name;
    NAZIVI().ADRESA = p.address;
    NAZIVI().SEDISTE = p.place;
    // The tax number is what goes into ZIRORACUN; the partners' bank accounts go into RPOVER, from
    // kCreditors.
    NAZIVI().ZIRORACUN = p.pib;
    insert(NAZIVI_FM());
  }
}

// Numbers the postings across all calls and is not reset, so each RECNO made in one run of the
// program is different.
int gRecno = 0;
// The amount is stored twice: in IZNOS with its side in DUGPOT ("D" or "P"), and in DUGUJE or
// POTRAZUJE with the other one zero. All four follow from the debit flag, so they cannot disagree.
void posting(const char* sint, const char* anal, const char* nalog, const char* vrsta, const char* veza,
             fw::DayNumber datum, fw::DayNumber valuta, const char* opis, bool debit, double amount) {
  SKPROMET_DEF().clear();
  auto& s = SKPROMET();
  s.SINTETIKA = sint;
  s.ANALITIKA = anal;
  s.NALOG = nalog;
  s.VRSTAVEZE = vrsta;
  s.VEZA = veza;
  s.DATUM = datum;
  s.VALUTA = valuta;
  s.OPIS = opis;
  s.DUGPOT = debit ? "D" : "P";
  s.IZNOS = amount;
  s.DUGUJE = debit ? amount : 0;
  s.POTRAZUJE = debit ? 0 : amount;
  char recno[40];
  std::snprintf(recno, sizeof recno, "DEMO-%06d", ++gRecno);
  s.RECNO = recno;
  insert(SKPROMET_FM());
}

void ledger() {
  // Customers (account 201): invoices as debits, payments as credits, links of both kinds.
  posting("201", "00101", "100001", "1", "200117001", d(10, 1, 2023), d(25, 1, 2023), "Faktura 117", true, 184500.00);
  // A payment carries the same veza as its invoice, which is what ties the two together. On
  // 200117001, 184500.00 less 100000.00 and 50000.00 leaves 34500.00 open.
  posting("201", "00101", "100014", "1", "200117001", d(20, 2, 2023), d(20, 2, 2023), "Uplata", false, 100000.00);
  posting("201", "00101", "100031", "1", "200117001", d(15, 4, 2023), d(15, 4, 2023), "Uplata", false, 50000.00);
  posting("201", "00101", "100002", "1", "200142001", d(1, 3, 2023), d(31, 3, 2023), "Faktura 142", true, 72360.50);
  posting("201", "00102", "100003", "1", "200125002", d(16, 1, 2023), d(15, 2, 2023), "Faktura 125", true, 96000.00);
  posting("201", "00102", "100022", "1", "200125002", d(10, 5, 2023), d(10, 5, 2023), "Uplata", false, 96000.00);
  posting("201", "00102", "100004", "2", "100033002", d(5, 6, 2023), d(5, 7, 2023), "Avans-faktura 33", true, 25000.00);
  posting("201", "00103", "100005", "1", "200150001", d(2, 2, 2023), d(4, 3, 2023), "Faktura 150", true, 312000.00);
  posting("201", "00103", "100040", "1", "200150001", d(30, 6, 2023), d(30, 6, 2023), "Uplata", false, 150000.00);
  posting("201", "00104", "100006", "1", "200161003", d(12, 3, 2023), d(11, 4, 2023), "Faktura 161", true, 58750.75);
  // Suppliers (account 435): received invoices as credits, payments as debits.
  posting("435", "00201", "200001", "1", "100012001", d(9, 1, 2023), d(8, 2, 2023), "Račun dobavljača", false, 245000.00);
  posting("435", "00201", "200011", "1", "100012001", d(6, 2, 2023), d(6, 2, 2023), "Isplata", true, 245000.00);
  posting("435", "00202", "200002", "1", "200034002", d(14, 2, 2023), d(16, 3, 2023), "Prevoz robe", false, 38400.00);
  posting("435", "00203", "200003", "1", "200035001", d(3, 4, 2023), d(18, 4, 2023), "Električna energija", false, 127890.30);
  // An overpaid invoice, invoices without a due date, and suppliers' documents found in MKALKUL, in
  // ULKALKUL and in neither, paid in part, in full and over.
  posting("201", "00104", "100007", "1", "200170003", d(1, 4, 2023), d(1, 5, 2023), "Faktura 170", true, 40000.00);
  // 42000.00 paid on 40000.00 leaves the link 2000.00 over. On the supplier side 200047001 does
  // the same, with 10000.00 paid on 9800.00.
  posting("201", "00104", "100041", "1", "200170003", d(28, 4, 2023), d(28, 4, 2023), "Uplata", false, 42000.00);
  posting("201", "00103", "100008", "1", "200180001", d(10, 5, 2023), 0, "Faktura 180", true, 15600.00);
  posting("201", "00103", "100045", "1", "200180001", d(20, 7, 2023), 0, "Uplata", false, 5600.00);
  posting("435", "00201", "200004", "1", "200052001", d(10, 5, 2023), d(9, 6, 2023), "Račun 52/23", false, 31000.00);
  posting("435", "00202", "200005", "1", "100041002", d(2, 5, 2023), d(1, 6, 2023), "Gorivo", false, 56000.00);
  posting("435", "00202", "200015", "1", "100041002", d(20, 5, 2023), d(20, 5, 2023), "Isplata", true, 20000.00);
  posting("435", "00202", "200006", "1", "200043002", d(12, 5, 2023), 0, "Usluge servisa", false, 12300.00);
  posting("435", "00203", "200016", "1", "200035001", d(25, 4, 2023), d(25, 4, 2023), "Isplata", true, 127890.30);
  posting("435", "00203", "200007", "1", "200047001", d(3, 5, 2023), d(18, 5, 2023), "Električna energija", false, 9800.00);
  posting("435", "00203", "200017", "1", "200047001", d(16, 5, 2023), d(16, 5, 2023), "Isplata", true, 10000.00);
}

// Each row matches a supplier's invoice in ledger() by its date and its link. The link is 1 for
// MKALKUL or 2 for ULKALKUL, then broj in five digits, then mag: MKALKUL, 12 and "001" belong to
// 100012001. Links 200052001 and 200043002 are left without a row on purpose of the data above, so
// a change here has to be made in both places.
void kalkulacije() {
  struct K { bool m; const char* mag; int broj; const char* rn; fw::DayNumber datum; };
  const K rows[] = {{true, "001", 12, "RN-2023-0117", d(9, 1, 2023)},
                    {false, "002", 34, "78/23", d(14, 2, 2023)},
                    {false, "001", 35, "EL-0423-556", d(3, 4, 2023)},
                    {true, "002", 41, "MP-41/23", d(2, 5, 2023)},
                    {false, "001", 47, "EL-0523-771", d(3, 5, 2023)}};
  for (const auto& k : rows) {
    // The file manager and the record below are chosen by the same flag; they must go together, or
    // the fields would be set in one table's buffer and the other's inserted.
    fw::FileManager& fm = k.m ? MKALKUL_FM() : ULKALKUL_FM();
    fm.def().clear();
    auto& r = k.m ? MKALKUL() : ULKALKUL();
    r.MAGACIN = k.mag;
    r.VRSTAKNJIZ = "U";
    r.BROJ = k.broj;
    r.BROJ_RN_DOB = k.rn;
    r.DATUM = k.datum;
    insert(fm);
  }
}

// calculations() uses rate types 1 and 2. Type 2 is written here with a single rate, dated 2020
// and so earlier than every date of the demo; for type 1 the function relies on statutoryRates().
void rateTypes(const Module& tolvex, const std::string& csv) {
  statutoryRates(tolvex, csv);
  VKAM_DEF().clear();
  VKAM().VK = 2;
  VKAM().OPIS = "Ugovorna kamata 12 % godišnje";
  insert(VKAM_FM());
  auto convert = tolvex.function<int (*)()>("PRERACUNAJSTOPE");
  if (!convert) throw std::runtime_error("Modul TOLVEX nema preračun kamatnih stopa.");
  KSTOPE_DEF().clear();
  KSTOPE().VK = 2;
  KSTOPE().DATUM = d(1, 1, 2020);
  KSTOPE().MGD = "Godišnji";
  KSTOPE().G_STOPA = 12;
  // The procedure takes no arguments and works on the KSTOPE buffer, so it is called after the
  // yearly rate is set and before the insert that stores the record.
  convert();
  insert(KSTOPE_FM());
}

void calculations() {
  // By both methods; the last two may be posted.
  struct C { int broj; const char* anal; fw::DayNumber datum; const char* opis; std::uint8_t konf, vk, knjizi; };
  const C rows[] = {{1, "00101", d(30, 6, 2023), "Zatezna kamata po fakturi 117", 0, 1, 0},
                    {2, "00103", d(31, 7, 2023), "Konformna kamata, faktura 150", 1, 1, 0},
                    {3, "00102", d(30, 6, 2023), "Ugovorna kamata, faktura 125", 0, 2, 0},
                    {4, "00104", d(31, 5, 2023), "Konformna kamata, faktura 161", 1, 1, 1},
                    {5, "00103", d(31, 8, 2023), "Kartica od 01.01.23", 0, 1, 1}};
  for (const auto& c : rows) {
    KAMOBR_DEF().clear();
    auto& h = KAMOBR();
    h.BROJ = c.broj;
    h.SINTETIKA = "201";
    h.ANALITIKA = c.anal;
    h.DATUM = c.datum;
    h.VALUTA = c.datum;
    h.OPIS = c.opis;
    h.KONF = c.konf;
    h.VK = c.vk;
    h.KNJIZI = c.knjizi;
    h.SINPRI = "662";
    h.ANAPRI = c.anal;
    insert(KAMOBR_FM());
  }
  // A change of the balance belongs to the header with the same broj and fills one side, dug or
  // pot, with zero in the other. The rows repeat dates and amounts posted in ledger(), so the two
  // lists have to be changed together.
  struct P { int broj; fw::DayNumber datum, valuta; double dug, pot; };
  const P changes[] = {{1, d(10, 1, 2023), d(25, 1, 2023), 184500.00, 0}, {1, d(20, 2, 2023), d(20, 2, 2023), 0, 100000.00},
                       {1, d(15, 4, 2023), d(15, 4, 2023), 0, 50000.00},  {2, d(2, 2, 2023), d(4, 3, 2023), 312000.00, 0},
                       {2, d(30, 6, 2023), d(30, 6, 2023), 0, 150000.00}, {3, d(16, 1, 2023), d(15, 2, 2023), 96000.00, 0},
                       {3, d(10, 5, 2023), d(10, 5, 2023), 0, 96000.00}, {4, d(12, 3, 2023), d(11, 4, 2023), 58750.75, 0},
                       {5, d(2, 2, 2023), d(4, 3, 2023), 312000.00, 0},   {5, d(10, 5, 2023), 0, 15600.00, 0},
                       {5, d(30, 6, 2023), d(30, 6, 2023), 0, 150000.00}, {5, d(20, 7, 2023), 0, 0, 5600.00}};
  int n = 0;
  for (const auto& p : changes) {
    KAMPRO_DEF().clear();
    auto& k = KAMPRO();
    k.BROJ = p.broj;
    k.DATUM = p.datum;
    k.VALUTA = p.valuta;
    k.DUGUJE = p.dug;
    k.POTRAZUJE = p.pot;
    char recno[16];
    // Fifteen digits and the closing zero fill the buffer exactly; a wider format needs a larger
    // buffer, or the end of the number is cut off.
    std::snprintf(recno, sizeof recno, "%015d", ++n);
    k.RECNO = recno;
    insert(KAMPRO_FM());
  }
}

// A reference number under model 97: its two control digits (ISO 7064 MOD 97-10 over the digits
// of the rest), then the rest as written.
std::string reference97(const std::string& rest) {
  // Characters other than digits are skipped in the sum but kept in the result. "11-0423" is
  // reckoned as 110423, which leaves 37; 3700 leaves 14, and 98 - 14 gives "8411-0423".
  int r = 0;
  for (char c : rest)
    if (c >= '0' && c <= '9') r = (r * 10 + (c - '0')) % 97;
  char control[8];
  // The padding to two digits matters for small results: "0323" gets 02 and becomes "020323".
  std::snprintf(control, sizeof control, "%02d", 98 - (r * 100) % 97);
  return control + rest;
}

// The demo firm's creditors' accounts: one creditor with two, the others with one (and partners
// with none).
struct DemoCreditor { const char* anal; int bank; long long acc; };
// Orders refer to these rows by position, so a new creditor goes at the end. Rows 0 and 1 are the
// two accounts of 00201.
const DemoCreditor kCreditors[] = {{"00201", 170, 3000456}, {"00201", 265, 1100077}, {"00202", 310, 208833},
                                   {"00203", 840, 31547}, {"00104", 325, 9500012345}};

struct DemoSeries { std::int16_t broj; fw::DayNumber datum; const char* opis; };

// An order of the demo firm. mo 97: pozivo is the reference without its control digits.
// qr: the purpose the IPS QR code carries where the printed one is longer than the code takes.
struct DemoOrder { std::int16_t serija; const char* p; int creditor; int debtor; const char* s1; const char* s2;
                   const char* s3; std::int16_t sh; double iznos; std::int16_t mo; const char* pozivo; const char* hitno;
                   const char* qr; };

// An order of a series, number rb, paid from the firm's account given on the date of its series.
void insertOrder(const DemoOrder& o, std::int16_t rb, const std::string& debtorAccount, fw::DayNumber date) {
  // o.p has to be a code from kPartners, since the name and address are read through this pointer
  // below. The comparison goes through std::string to compare the text and not the addresses.
  const Partner* partner = nullptr;
  for (const auto& p : kPartners)
    if (std::string(p.code) == o.p) partner = &p;
  const Globals& g = G();
  VIRMANI_DEF().clear();
  auto& v = VIRMANI();
  v.BROJ = o.serija;
  v.RB = rb;
  v.D1 = fw::firstChars(g.NAZIVFIRME.str(), 30);
  v.D2 = g.ADRESA.str();
  v.D3 = g.MESTO.str();
  v.S1 = o.s1;
  v.S2 = o.s2;
  v.S3 = o.s3;
  v.P1 = partner->name;
  v.P2 = partner->address;
  v.P3 = partner->place;
  v.SH = o.sh;
  v.VALUTA = "RSD";
  v.IZNOS = o.iznos;
  v.RACUND = debtorAccount;
  v.MZ = 0;
  // The account comes from o.creditor while the name comes from o.p, so an order must give both
  // for the same partner.
  v.RACUNP = bankAccount(kCreditors[o.creditor].bank, kCreditors[o.creditor].acc);
  v.MO = o.mo;
  // Only model 97 gets control digits put in front; under another model the reference is stored as
  // written.
  v.POZIVO = o.mo == 97 ? reference97(o.pozivo) : std::string(o.pozivo);
  v.DATUMV = date;
  v.HITNO = o.hitno;
  v.QRSVRHA = o.qr;
  insert(VIRMANI_FM());
}

// The payment orders: the firm's accounts in three banks, creditors with one and with two
// accounts (and partners with none), series with urgent and ordinary orders, references under
// model 97 that pass the bank's check, purposes that run over all three lines.
void paymentOrders() {
  // An order's debtor is an index into this array: series 4 is paid from the second and third
  // accounts, the other series from the first.
  const std::string own[] = {bankAccount(160, 245588), bankAccount(205, 1234567), bankAccount(340, 11002233)};
  for (const auto& a : own) {
    RACUNI_DEF().clear();
    RACUNI().RACUN = a;
    insert(RACUNI_FM());
  }
  for (const auto& c : kCreditors) {
    RPOVER_DEF().clear();
    RPOVER().ANALITIKA = c.anal;
    RPOVER().RACUN = bankAccount(c.bank, c.acc);
    insert(RPOVER_FM());
  }
  // Kept in the order of their numbers from 1 without gaps, because the date of an order's series
  // is looked up at position serija - 1.
  const DemoSeries series[] = {{1, d(6, 2, 2023), "Plaćanje dobavljačima, februar"},
                               {2, d(17, 4, 2023), "Režijski troškovi, april"},
                               {3, d(5, 5, 2023), "Porezi i doprinosi"},
                               {4, d(15, 3, 2023), "Hitna plaćanja, mart"}};
  for (const auto& s : series) {
    SERIJE_DEF().clear();
    SERIJE().BROJ = s.broj;
    SERIJE().DATUM = s.datum;
    SERIJE().OPIS = s.opis;
    insert(SERIJE_FM());
  }
  // The first order is the payment of 245000.00 that ledger() posts to supplier 00201 on the same
  // day, 6 February.
  const DemoOrder orders[] = {
      {1, "00201", 0, 0, "Plaćanje računa RN-2023-0117", "po ugovoru 45/2022 od 12.12.", "2022, treća rata od šest",
       221, 245000.00, 97, "12023011701", "", "Račun RN-2023-0117, 3. rata"},
      {1, "00202", 2, 0, "Prevoz robe, račun 78/23", "", "", 221, 38400.00, 0, "78-23", "X", ""},
      {1, "00201", 1, 0, "Avans za sezonu 2023", "", "", 289, 12.50, 97, "000222", "", ""},
      {2, "00203", 3, 0, "Električna energija za mart", "", "", 221, 127890.30, 97, "1203456789012", "", ""},
      {2, "00104", 4, 0, "Zakup magacina, april", "", "", 289, 0.07, 0, "", "", ""},
      {3, "00203", 3, 0, "Akontacija, maj", "", "", 253, 56000.00, 97, "11-0423", "", ""},
      {4, "00201", 1, 1, "Isporuka zaštitnih sredstava", "po fakturi 2023-0311 od 11.03.", "2023, ugovor 12/2023",
       221, 184320.00, 97, "2023-0311", "X", "Zaštitna sredstva, fakt. 2023-0311"},
      {4, "00202", 2, 1, "Prevoz šećerne repe", "Čačak-Kraljevo, ture 14 i 15", "", 221, 12600.00, 0, "14-15", "",
       "Prevoz repe, ture 14 i 15"},
      {4, "00104", 4, 2, "Zakup silosa za mart 2023.", "godine, faktura Ž-0323", "", 289, 45000.00, 97, "0323", "X",
       "Zakup silosa, mart 2023, Ž-0323"},
  };
  std::int16_t rb[5] = {0, 0, 0, 0, 0};
  // Orders are numbered from 1 within their series, in the order listed: the three of series 1 get
  // 1, 2 and 3. rb is indexed by the series number itself, with place 0 unused, so a fifth series
  // needs a larger array.
  for (const auto& o : orders) insertOrder(o, ++rb[o.serija], own[o.debtor], series[o.serija - 1].datum);
  OBRACUNI_DEF().clear();
  OBRACUNI().BROJ = 1;
  OBRACUNI().MESEC = 3;
  insert(OBRACUNI_FM());
  OBRACUNI_DEF().clear();  // no payroll is loaded: the export proposes the series' own file name
}

// Every calculation computed, so the list shows its principal and interest from the first start.
void computeCalculations(const Module& tolvex) {
  auto compute = tolvex.function<void (*)()>("OBRACUNKAM");
  if (!compute) throw std::runtime_error("Modul TOLVEX nema obračun kamate.");
  // The numbers are those given in calculations(); a calculation added there is computed only if
  // this bound is raised too.
  for (int broj = 1; broj <= 5; ++broj) {
    KAMOBR_DEF().clear();
    KAMOBR().BROJ = broj;
    // compute() takes no arguments, so the header has to be read into the KAMOBR buffer first;
    // clearing it and setting BROJ gives the key for the fetch.
    if (KAMOBR_FM().fetch("PO_BROJU") != fw::Result::Ok)
      throw fw::DbError(0, "", "Demo obračun " + std::to_string(broj) + " nije upisan.");
    compute();
  }
}

}  // namespace

// The order of the steps matters: the firm's data is read by the payment orders, and the rates,
// headers and changes must be stored before the calculations are computed. The single commit at
// the end keeps a half-filled demo from being committed.
void seedDemo(const Module& tolvex, const std::string& ratesCsv) {
  fw::Transaction tx(database());
  firm();
  accounts();
  partners();
  ledger();
  kalkulacije();
  rateTypes(tolvex, ratesCsv);
  calculations();
  computeCalculations(tolvex);
  paymentOrders();
  tx.commit();
}

void printSummary(std::ostream& out) {
  const Globals& g = G();
  std::string firm = g.NAZIVFIRME.str();
  // Empty parts are passed over, so no stray comma is printed for a firm without an address or
  // place.
  for (const std::string& part : {g.ADRESA.str(), g.MESTO.str()})
    if (!part.empty()) firm += ", " + part;
  out << "Firma:        " << fw::printable(firm) << "\n";
  // The line is left out when both numbers are empty; when just one is, a dash stands in its
  // place.
  if (!g.PIB.str().empty() || !g.MB.str().empty())
    out << "PIB i MB:     " << (g.PIB.str().empty() ? "-" : fw::printable(g.PIB.str())) << ", "
        << (g.MB.str().empty() ? "-" : fw::printable(g.MB.str())) << "\n";
  out << "Radna godina: " << g.RAD_GOD << ", period " << fw::format(static_cast<std::int64_t>(g.ODDATUMA), "D6")
      << " - " << fw::format(static_cast<std::int64_t>(g.DODATUMA), "D6") << "\n"
      << "Baza:         " << fw::printable(database().description()) << "\n\nTabela        redova\n";
  for (const fw::TableDef* t : schema().tables()) {
    // One count is run for each table of the schema, so an empty table is listed too, with 0. The
    // dialect quotes the name as the database in use requires.
    auto n = fw::queryValue(database(), "SELECT COUNT(*) FROM " + database().dialect().quote(t->name));
    char line[64];
    std::snprintf(line, sizeof line, "%-12s %7lld\n", t->name.c_str(), static_cast<long long>(fw::toInt(n)));
    out << line;
  }
}

}  // namespace host
