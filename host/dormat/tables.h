// The tables of the books: record layouts (field order is column order), keys and relations, and
// this thread's record buffer and file manager of each.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/core/text.h"
#include "framework/data/filemanager.h"
#include "framework/data/schema.h"

namespace dormat {

using fw::Text;

// ---- Interest ----
struct VkamRecord {  // VKAM: interest rate types
  std::uint8_t VK = 0;
  Text<40> OPIS;
  bool operator==(const VkamRecord&) const = default;
};
struct KstopeRecord {  // KSTOPE (KST): interest rates of a type, each valid from its date
  std::uint8_t VK = 0;
  // The level the rate was entered at, "Godišnji", "Mesečni" or "Dnevni" (annual, monthly,
  // daily); the other two rates are derived from it. Empty on the engine's boundary rows.
  Text<8> MGD;
  std::int32_t DATUM = 0;
  // The annual, monthly and daily rates in percent, and the proportional daily rate the simple
  // method runs on (the annual rate over the days of the year, the monthly over those of the month).
  double G_STOPA = 0, M_STOPA = 0, D_STOPA = 0, P_STOPA = 0;
  bool operator==(const KstopeRecord&) const = default;
};
struct KamobrRecord {  // KAMOBR: calculation headers
  std::int32_t BROJ = 0;
  Text<3> SINTETIKA;
  Text<5> ANALITIKA;
  std::int32_t DATUM = 0, VALUTA = 0;
  Text<30> OPIS;
  std::uint8_t KONF = 0;  // the method: 0 simple, 1 conformal (compound), 2 simple with payments to interest first
  double GLAVNICA = 0, KAMATA = 0;
  std::uint8_t KNJIZI = 0;  // 1: the calculation may be posted (the posting accounts are shown)
  Text<3> SINPRI;           // the revenue account the interest is posted to, and its partner code
  Text<5> ANAPRI;
  std::uint8_t PROKNJIZEN = 0;  // 1: posted to the ledger
  std::uint8_t VK = 0;          // the rate type the calculation runs on
  bool operator==(const KamobrRecord&) const = default;
};
struct KamproRecord {  // KAMPRO: ledger changes of a calculation
  std::int32_t BROJ = 0, DATUM = 0, VALUTA = 0;
  double DUGUJE = 0, POTRAZUJE = 0;
  // The row's identity: one the database makes for a change taken over from the ledger, a
  // 15-digit number for one typed by hand.
  Text<39> RECNO;
  bool operator==(const KamproRecord&) const = default;
};
struct KamizrRecord {  // KAMIZR: the last run of a calculation, and what it was computed from
  std::int32_t BROJ = 0;
  std::int32_t DATUM = 0;  // the day of the run
  std::int32_t VREME = 0;  // its time of day, in hundredths of a second
  Text<16> ZAGLAVLJE;      // fingerprints of the header, the changes and the rates it used
  Text<16> PROMENE;
  Text<16> STOPE;
  bool operator==(const KamizrRecord&) const = default;
};
struct KamstaRecord {  // KAMSTA: interest lines of a calculation
  std::int32_t BROJ = 0;
  // What opened the line's period: "D" the first debit, "P" a credit or a later debit; "K" and
  // "G" are what a payment covered of the interest and of the principal on its day.
  Text<1> DUGPOT;
  std::int32_t ODDANA = 0, DODANA = 0;
  double D_STOPA = 0, M_STOPA = 0, G_STOPA = 0, IZNOS = 0, KAMATA = 0;  // IZNOS: the base
  Text<39> RECNO;  // the calculation's number as five digits and the line's counter as four
  bool operator==(const KamstaRecord&) const = default;
};

// ---- Ledger (read by the modules) ----
struct SkprometRecord {  // SKPROMET (SKP): subledger postings
  std::uint8_t LASTUSER = 0;
  Text<3> SINTETIKA;
  Text<5> ANALITIKA;
  Text<6> NALOG;
  Text<1> VRSTAVEZE;
  Text<9> VEZA;
  std::int32_t DATUM = 0, VALUTA = 0;
  std::uint8_t SIMBOL = 0;
  Text<15> OPIS;
  Text<1> DUGPOT;  // the side: "D" debit, "P" credit
  double IZNOS = 0;
  Text<39> RECNO;  // the posting's identity; an import writes its run's tag and a sequence number
  double DUGUJE = 0, POTRAZUJE = 0;
  bool operator==(const SkprometRecord&) const = default;
};
struct NaziviRecord {  // NAZIVI (NAZ): partners
  std::uint8_t LASTUSER = 0;
  Text<5> ANALITIKA;
  Text<30> NAZIV1;
  Text<30> NAZIV2;
  Text<30> ADRESA;
  Text<30> SEDISTE;
  Text<22> ZIRORACUN;  // the partner's tax number (PIB), whatever the name says
  bool operator==(const NaziviRecord&) const = default;
};
struct SintetikRecord {  // SINTETIK (SIN): synthetic accounts
  Text<3> SINTETIKA;
  Text<40> NAZIV;
  bool operator==(const SintetikRecord&) const = default;
};
struct KalkulRecord {  // ULKALKUL (ULK) and MKALKUL (MKA): goods-receipt calculations
  Text<3> MAGACIN;
  Text<1> VRSTAKNJIZ;
  std::int32_t BROJ = 0;
  Text<20> BROJ_RN_DOB;
  std::int32_t DATUM = 0;
  bool operator==(const KalkulRecord&) const = default;
};

// ---- Scratch tables ----
struct AincRecord {  // AINC (AIN): one row of a numbering statement
  Text<20> OZNAKA;
  Text<5> TEKST;
  std::int32_t BROJ1 = 0, BROJ2 = 0;
  bool operator==(const AincRecord&) const = default;
};
struct StanjaRecord {  // STANJA (STA): a partner's balance on an account
  std::int32_t LASTUSER = 0;
  Text<3> SINTETIKA;
  Text<5> ANALITIKA;
  Text<30> NAZIV1;
  double DUGUJE = 0, POTRAZUJE = 0, SALDO = 0;
  bool operator==(const StanjaRecord&) const = default;
};
struct OstavkeRecord {  // OSTAVKE (OST): a partner's items, one per link
  std::uint8_t LASTUSER = 0;
  Text<3> SINTETIKA;
  Text<5> ANALITIKA;
  Text<6> NALOG;
  Text<1> VRSTAVEZE;
  Text<9> VEZA;
  std::int32_t DATUM = 0, VALUTA = 0;
  std::uint8_t SIMBOL = 0;
  Text<15> OPIS;
  Text<1> DUGPOT;                  // "X": the row sums the document's postings
  double IZNOS = 0, IZNOS_R = 0;   // IZNOS_R: the invoice's amount
  std::uint8_t STATUS = 0;         // 1: marked in the list of open invoices
  std::int32_t KASNI = 0;
  double DUGUJE = 0, POTRAZUJE = 0;
  Text<20> BRRACUNA;
  bool operator==(const OstavkeRecord&) const = default;
};

// ---- Payment orders ----
struct SerijeRecord {  // SERIJE (SER): series of payment orders
  std::int16_t BROJ = 0;
  std::int32_t DATUM = 0;
  Text<50> OPIS;
  bool operator==(const SerijeRecord&) const = default;
};
struct VirmaniRecord {  // VIRMANI (VIR): payment orders
  std::int16_t BROJ = 0, RB = 0;
  Text<30> D1, D2, D3, S1, S2, S3, P1, P2, P3;  // the debtor's, the purpose's and the creditor's three lines
  std::int16_t SH = 0;                         // the payment code (šifra plaćanja)
  Text<3> VALUTA;
  double IZNOS = 0;
  Text<20> RACUND;  // the debtor's account, its model and reference number (zaduženje)
  std::int16_t MZ = 0;
  Text<25> POZIVZ;
  Text<20> RACUNP;  // the creditor's account, its model and reference number (odobrenje)
  std::int16_t MO = 0;
  Text<25> POZIVO;
  std::int32_t DATUMV = 0;  // the value date
  Text<1> HITNO;            // the urgency mark, any character, printed as it stands
  // The purpose the order's IPS QR code carries, where the printed one is longer than the code takes.
  Text<35> QRSVRHA;
  // The ledger document the order pays (account, partner, link kind and link); blank for an order
  // typed by hand.
  Text<3> SINTETIKA;
  Text<5> ANALITIKA;
  Text<1> VRSTAVEZE;
  Text<9> VEZA;
  bool operator==(const VirmaniRecord&) const = default;
};
struct IzvoziRecord {  // IZVOZI (IZV): the exports of a series to the e-banking client
  std::int16_t BROJ = 0;   // the series
  Text<10> OBLIK;          // HALCOM or OFFICE
  Text<1000> DATOTEKA;     // the file, with its folder
  std::int32_t DATUM = 0;  // when: the day and the time in hundredths of a second since midnight
  std::int32_t VREME = 0;
  std::int32_t NALOGA = 0;  // orders written and their total
  double IZNOS = 0;
  bool operator==(const IzvoziRecord&) const = default;
};
struct RpoverRecord {  // RPOVER (RPO): bank accounts of creditors
  Text<5> ANALITIKA;
  Text<20> RACUN;
  bool operator==(const RpoverRecord&) const = default;
};
struct RacuniRecord {  // RACUNI (RAC): the firm's own bank accounts
  Text<20> RACUN;
  std::uint8_t LASTUSER = 0;
  bool operator==(const RacuniRecord&) const = default;
};
struct ObracuniRecord {  // OBRACUNI (OBR): payroll calculations, read for the export file name
  std::int16_t BROJ = 0, MESEC = 0;
  bool operator==(const ObracuniRecord&) const = default;
};

// ---- The host's own ----
struct PostavkeRecord {  // POSTAVKE (POS): the firm's settings, one row per key
  Text<30> KLJUC;
  Text<255> VREDNOST;
  bool operator==(const PostavkeRecord&) const = default;
};

#define DORMAT_TABLE(NAME, RECORD)        \
  RECORD& NAME();                         \
  const fw::TableDef& NAME##_DEF();       \
  fw::FileManager& NAME##_FM();

DORMAT_TABLE(VKAM, VkamRecord)
DORMAT_TABLE(KSTOPE, KstopeRecord)
DORMAT_TABLE(KAMOBR, KamobrRecord)
DORMAT_TABLE(KAMPRO, KamproRecord)
DORMAT_TABLE(KAMSTA, KamstaRecord)
DORMAT_TABLE(KAMIZR, KamizrRecord)
DORMAT_TABLE(SKPROMET, SkprometRecord)
DORMAT_TABLE(NAZIVI, NaziviRecord)
DORMAT_TABLE(SINTETIK, SintetikRecord)
DORMAT_TABLE(ULKALKUL, KalkulRecord)
DORMAT_TABLE(MKALKUL, KalkulRecord)
DORMAT_TABLE(AINC, AincRecord)
DORMAT_TABLE(STANJA, StanjaRecord)
DORMAT_TABLE(OSTAVKE, OstavkeRecord)
DORMAT_TABLE(SERIJE, SerijeRecord)
DORMAT_TABLE(VIRMANI, VirmaniRecord)
DORMAT_TABLE(IZVOZI, IzvoziRecord)
DORMAT_TABLE(RPOVER, RpoverRecord)
DORMAT_TABLE(RACUNI, RacuniRecord)
DORMAT_TABLE(OBRACUNI, ObracuniRecord)
DORMAT_TABLE(POSTAVKE, PostavkeRecord)
#undef DORMAT_TABLE

// The schema of the books (every table with a layout), with its version.
const fw::Schema& schema();
// Version 2: a goods receipt is found by the supplier's invoice number; 3: the record of the
// calculations' runs; 4: an order keeps its code's purpose and the ledger document it pays; 5: the
// exports of a series; 6: a daily rate is its own proportional daily rate.
inline constexpr int kSchemaVersion = 6;
// Upgrade steps of the books, each from the version before it.
void addCalculationRuns(fw::Database& db);  // 2 -> 3: KAMIZR, the last run of each calculation

// This thread's file manager of any table of the data dictionary, by name; null when unknown.
fw::FileManager* fileManager(std::string_view table);
// This thread's file managers that report through `a` or `b` report through `with` from now on.
void replaceErrors(const fw::ErrorClass* a, const fw::ErrorClass* b, fw::ErrorClass* with);
// Drops this thread's prepared statements of every table (before its connection closes).
void releaseStatements();
// The table names whose file managers the interest and payment-order modules hand their error
// object to, in that order.
const std::vector<std::string_view>& interestTables();
const std::vector<std::string_view>& paymentTables();
// The data module's own error object, which every file manager reports through until a module
// hands over another.
fw::ErrorClass& ownErrors();

}  // namespace dormat
