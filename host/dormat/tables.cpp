/*
 * Declares the layouts of the books' tables, the steps that bring older books up to date, and the
 * file managers through which the tables are reached. A table defined here has a record buffer for
 * each thread and one layout shared by the threads. Its file manager is made by managerFor on
 * first use in a thread and kept until the thread ends. The layout comes from the schema, from
 * three declarations kept outside it, or, for a table known only by name, from a bare declaration.
 * New managers report to one shared error object, which replaceErrors can exchange in the calling
 * thread.
 */
#include "host/dormat/tables.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace dormat {

using fw::DeleteRule;
using fw::TableBuilder;

namespace {
fw::FileManager* managerFor(std::string_view name);
}

// Makes three functions for a table: its record, its layout and its file manager. The layout is
// one static for all threads, but it is given a function that calls NAME(), which returns the
// record of the thread that runs it. The _FM function dereferences what managerFor returns, and
// that is null for an unknown name, so a table defined here must also be in schema(), in layoutOf
// or in one of the name lists.
#define DEFINE_TABLE(NAME, RECORD, ...)                                            \
  RECORD& NAME() {                                                                 \
    thread_local RECORD record;                                                    \
    return record;                                                                 \
  }                                                                                \
  const fw::TableDef& NAME##_DEF() {                                               \
    static const fw::TableDef def =                                                \
        (__VA_ARGS__).build([]() -> void* { return &NAME(); });              \
    return def;                                                                    \
  }                                                                                \
  fw::FileManager& NAME##_FM() { return *managerFor(#NAME); }

using R1 = VkamRecord;
// `says` gives the words for the key or relation just before it. Deleting a row takes its KSTOPE
// rows with it, but a KAMOBR row with the same VK stops the delete.
DEFINE_TABLE(VKAM, VkamRecord, TableBuilder<R1>("VKAM", "VKAM")
    .description("vrsta kamatne stope")
    .field("VK", &R1::VK, "n02").field("OPIS", &R1::OPIS, "s40")
    .key("PO_VK", {"VK"}, fw::Unique).says("Vrsta kamatne stope {VK} već postoji.")
    .relation("KSTOPE", {"VK"}, {"VK"}, DeleteRule::Cascade)
    .relation("KAMOBR", {"VK"}, {"VK"}, DeleteRule::Restrict)
        .says("Vrsta kamatne stope {VK} se koristi u obračunima; ne može se obrisati."))

using R2 = KstopeRecord;
// The three forms of `counted` follow Serbian counting: 1 kamatnu stopu, 2 kamatne stope, 5
// kamatnih stopa. confirmDeleteByRelations puts the counted text in its question. The unique key
// allows one rate for a VK on a date; another VK may have a rate on the same date.
DEFINE_TABLE(KSTOPE, KstopeRecord, TableBuilder<R2>("KSTOPE", "KST")
    .description("kamatna stopa").counted("kamatnu stopu", "kamatne stope", "kamatnih stopa")
    .field("VK", &R2::VK, "n02").field("MGD", &R2::MGD).date("DATUM", &R2::DATUM)
    .field("G_STOPA", &R2::G_STOPA, "n17.4").field("M_STOPA", &R2::M_STOPA, "n15.6")
    .field("D_STOPA", &R2::D_STOPA, "n15.6").field("P_STOPA", &R2::P_STOPA)
    .key("PO_DATUMU", {"VK", "DATUM"}, fw::Unique).says("Stopa za datum {DATUM} već postoji."))

using R3 = KamobrRecord;
// `range` limits the field just before it, here KONF to 0, 1 or 2. BROJ joins the calculation to
// its KAMPRO, KAMSTA and KAMIZR rows, and all three go with it when it is deleted.
DEFINE_TABLE(KAMOBR, KamobrRecord, TableBuilder<R3>("KAMOBR", "KAMOBR")
    .description("obračun kamate").counted("obračun", "obračuna", "obračuna")
    .field("BROJ", &R3::BROJ, "n05").field("SINTETIKA", &R3::SINTETIKA, "N03")
    .field("ANALITIKA", &R3::ANALITIKA, "N05").date("DATUM", &R3::DATUM).date("VALUTA", &R3::VALUTA)
    .field("OPIS", &R3::OPIS, "s30").field("KONF", &R3::KONF).range(0, 2)
    .field("GLAVNICA", &R3::GLAVNICA, "n-17.2").field("KAMATA", &R3::KAMATA, "n-17.2")
    .field("KNJIZI", &R3::KNJIZI).field("SINPRI", &R3::SINPRI, "N03").field("ANAPRI", &R3::ANAPRI, "N05")
    .field("PROKNJIZEN", &R3::PROKNJIZEN).field("VK", &R3::VK, "n02")
    .key("PO_BROJU", {"BROJ"}, fw::Unique).says("Obračun sa tim rednim brojem već postoji!")
    .key("PO_ANALITICI", {"ANALITIKA", "BROJ"})
    .relation("KAMPRO", {"BROJ"}, {"BROJ"}, DeleteRule::Cascade)
    .relation("KAMSTA", {"BROJ"}, {"BROJ"}, DeleteRule::Cascade)
    .relation("KAMIZR", {"BROJ"}, {"BROJ"}, DeleteRule::Cascade))

using R4 = KamproRecord;
// PO_BROJU is not unique, so one calculation may have several changes on the same date.
DEFINE_TABLE(KAMPRO, KamproRecord, TableBuilder<R4>("KAMPRO", "KAMPRO")
    .description("promena u obračunu kamate").counted("promenu", "promene", "promena")
    .field("BROJ", &R4::BROJ).date("DATUM", &R4::DATUM).date("VALUTA", &R4::VALUTA)
    .field("DUGUJE", &R4::DUGUJE, "n-17.2").field("POTRAZUJE", &R4::POTRAZUJE, "n-17.2")
    .field("RECNO", &R4::RECNO)
    .key("PO_BROJU", {"BROJ", "DATUM"}))

using R5 = KamstaRecord;
DEFINE_TABLE(KAMSTA, KamstaRecord, TableBuilder<R5>("KAMSTA", "KAMSTA")
    .description("stavka obračuna kamate").counted("stavku", "stavke", "stavki")
    .field("BROJ", &R5::BROJ).field("DUGPOT", &R5::DUGPOT).date("ODDANA", &R5::ODDANA)
    .date("DODANA", &R5::DODANA).field("D_STOPA", &R5::D_STOPA, "n15.6").field("M_STOPA", &R5::M_STOPA, "n15.6")
    .field("G_STOPA", &R5::G_STOPA, "n17.4").field("IZNOS", &R5::IZNOS, "n-17.2")
    .field("KAMATA", &R5::KAMATA, "n-17.2").field("RECNO", &R5::RECNO)
    .key("PO_BROJU", {"BROJ", "ODDANA"}))

using R19 = KamizrRecord;
// BROJ is unique, so a calculation has at most one row here; computing it again has to replace or
// update that row, not add a second.
DEFINE_TABLE(KAMIZR, KamizrRecord, TableBuilder<R19>("KAMIZR", "KAMIZR")
    .description("poslednji obračun kamate").counted("zapis o obračunu", "zapisa o obračunu", "zapisa o obračunu")
    .field("BROJ", &R19::BROJ, "n05").date("DATUM", &R19::DATUM).field("VREME", &R19::VREME, "T7")
    .range(0, 8639999)
    .field("ZAGLAVLJE", &R19::ZAGLAVLJE).field("PROMENE", &R19::PROMENE).field("STOPE", &R19::STOPE)
    .key("PO_BROJU", {"BROJ"}, fw::Unique).says("Obračun {BROJ} već ima zapis o poslednjem obračunu."))

using R6 = SkprometRecord;
// Neither key is unique: a document may have several postings. PO_VEZI reaches the postings of one
// document, PO_KONTU_GR those of a partner on an account by date.
DEFINE_TABLE(SKPROMET, SkprometRecord, TableBuilder<R6>("SKPROMET", "SKP")
    .description("knjiženje na kartici partnera").counted("knjiženje", "knjiženja", "knjiženja")
    .field("LASTUSER", &R6::LASTUSER).field("SINTETIKA", &R6::SINTETIKA, "N03")
    .field("ANALITIKA", &R6::ANALITIKA, "N05").field("NALOG", &R6::NALOG, "s6")
    .field("VRSTAVEZE", &R6::VRSTAVEZE, "s1").field("VEZA", &R6::VEZA, "s9")
    .date("DATUM", &R6::DATUM).date("VALUTA", &R6::VALUTA).field("SIMBOL", &R6::SIMBOL)
    .field("OPIS", &R6::OPIS, "s15").field("DUGPOT", &R6::DUGPOT, "s1").field("IZNOS", &R6::IZNOS, "n-17.2")
    .field("RECNO", &R6::RECNO).field("DUGUJE", &R6::DUGUJE, "n-17.2").field("POTRAZUJE", &R6::POTRAZUJE, "n-17.2")
    .key("PO_VEZI", {"SINTETIKA", "ANALITIKA", "VRSTAVEZE", "VEZA"})
    .key("PO_KONTU_GR", {"SINTETIKA", "ANALITIKA", "DATUM"}))

using R7 = NaziviRecord;
DEFINE_TABLE(NAZIVI, NaziviRecord, TableBuilder<R7>("NAZIVI", "NAZ")
    .description("partner")
    .field("LASTUSER", &R7::LASTUSER).field("ANALITIKA", &R7::ANALITIKA, "n05")
    .field("NAZIV1", &R7::NAZIV1, "s30").field("NAZIV2", &R7::NAZIV2, "s30")
    .field("ADRESA", &R7::ADRESA, "s30").field("SEDISTE", &R7::SEDISTE, "s30")
    .field("ZIRORACUN", &R7::ZIRORACUN, "s22")
    .key("PO_KONTU", {"ANALITIKA"}, fw::Unique).says("Partner sa šifrom {ANALITIKA} već postoji.")
    .key("PO_NAZIVU", {"NAZIV1"}, fw::Duplicates, true)
    .relation("RPOVER", {"ANALITIKA"}, {"ANALITIKA"}, DeleteRule::Cascade)
    // A partner with postings or calculations is neither deleted nor given another code.
    .relation("SKPROMET", {"ANALITIKA"}, {"ANALITIKA"}, DeleteRule::Restrict)
    .relation("KAMOBR", {"ANALITIKA"}, {"ANALITIKA"}, DeleteRule::Restrict))

using R8 = SintetikRecord;
// KAMOBR is related twice because a calculation can name two accounts. Without the relation
// through SINPRI, an account used only there could be deleted.
DEFINE_TABLE(SINTETIK, SintetikRecord, TableBuilder<R8>("SINTETIK", "SIN")
    .description("sintetički konto")
    .field("SINTETIKA", &R8::SINTETIKA, "N03").field("NAZIV", &R8::NAZIV, "s40")
    .key("PO_SINT", {"SINTETIKA"}, fw::Unique).says("Konto {SINTETIKA} već postoji.")
    // Nor an account that postings or calculations use, as their account or revenue account.
    .relation("SKPROMET", {"SINTETIKA"}, {"SINTETIKA"}, DeleteRule::Restrict)
    .relation("KAMOBR", {"SINTETIKA"}, {"SINTETIKA"}, DeleteRule::Restrict)
    .relation("KAMOBR", {"SINTETIKA"}, {"SINPRI"}, DeleteRule::Restrict))

using R9 = KalkulRecord;
// ULKALKUL and MKALKUL share a record type but not a buffer, since the macro gives each its own
// thread_local record.
DEFINE_TABLE(ULKALKUL, KalkulRecord, TableBuilder<R9>("ULKALKUL", "ULK")
    .description("kalkulacija ulaza robe")
    .field("MAGACIN", &R9::MAGACIN).field("VRSTAKNJIZ", &R9::VRSTAKNJIZ).field("BROJ", &R9::BROJ)
    .field("BROJ_RN_DOB", &R9::BROJ_RN_DOB).date("DATUM", &R9::DATUM)
    .key("PO_BROJU", {"MAGACIN", "VRSTAKNJIZ", "BROJ"})
    .key("PO_BROJU_RN_DOB", {"BROJ_RN_DOB"}))
DEFINE_TABLE(MKALKUL, KalkulRecord, TableBuilder<R9>("MKALKUL", "MKA")
    .description("kalkulacija ulaza robe u maloprodaju")
    .field("MAGACIN", &R9::MAGACIN).field("VRSTAKNJIZ", &R9::VRSTAKNJIZ).field("BROJ", &R9::BROJ)
    .field("BROJ_RN_DOB", &R9::BROJ_RN_DOB).date("DATUM", &R9::DATUM)
    .key("PO_BROJU", {"MAGACIN", "VRSTAKNJIZ", "BROJ"}))

using R10 = AincRecord;
DEFINE_TABLE(AINC, AincRecord, TableBuilder<R10>("AINC", "AIN")
    .description("dodela sledećeg broja")
    .field("OZNAKA", &R10::OZNAKA).field("TEKST", &R10::TEKST).field("BROJ1", &R10::BROJ1).field("BROJ2", &R10::BROJ2))

using R11 = StanjaRecord;
DEFINE_TABLE(STANJA, StanjaRecord, TableBuilder<R11>("STANJA", "STA")
    .description("stanje partnera na kontu")
    .field("LASTUSER", &R11::LASTUSER).field("SINTETIKA", &R11::SINTETIKA, "N03")
    .field("ANALITIKA", &R11::ANALITIKA, "N05").field("NAZIV1", &R11::NAZIV1, "s30")
    .field("DUGUJE", &R11::DUGUJE, "n-17.2").field("POTRAZUJE", &R11::POTRAZUJE, "n-17.2")
    .field("SALDO", &R11::SALDO, "n-17.2"))

using R12 = OstavkeRecord;
// PO_VEZI has the same four fields here as in SKPROMET and VIRMANI, so a document is looked up the
// same way in all three.
DEFINE_TABLE(OSTAVKE, OstavkeRecord, TableBuilder<R12>("OSTAVKE", "OST")
    .description("otvorena stavka partnera")
    .field("LASTUSER", &R12::LASTUSER).field("SINTETIKA", &R12::SINTETIKA).field("ANALITIKA", &R12::ANALITIKA)
    .field("NALOG", &R12::NALOG).field("VRSTAVEZE", &R12::VRSTAVEZE).field("VEZA", &R12::VEZA)
    .date("DATUM", &R12::DATUM).date("VALUTA", &R12::VALUTA).field("SIMBOL", &R12::SIMBOL)
    .field("OPIS", &R12::OPIS).field("DUGPOT", &R12::DUGPOT).field("IZNOS", &R12::IZNOS, "n-17.2")
    .field("IZNOS_R", &R12::IZNOS_R, "n-17.2").field("STATUS", &R12::STATUS).field("KASNI", &R12::KASNI)
    .field("DUGUJE", &R12::DUGUJE, "n-17.2").field("POTRAZUJE", &R12::POTRAZUJE, "n-17.2")
    .field("BRRACUNA", &R12::BRRACUNA)
    .key("PO_VEZI", {"SINTETIKA", "ANALITIKA", "VRSTAVEZE", "VEZA"}))

using R13 = SerijeRecord;
DEFINE_TABLE(SERIJE, SerijeRecord, TableBuilder<R13>("SERIJE", "SER")
    .description("serija virmana")
    .field("BROJ", &R13::BROJ, "n05").date("DATUM", &R13::DATUM).field("OPIS", &R13::OPIS, "s50")
    .key("PO_BROJU", {"BROJ"}, fw::Unique).says("Serija sa tim rednim brojem već postoji!")
    .key("PO_OPISU", {"OPIS"}, fw::Duplicates, true)
    .relation("VIRMANI", {"BROJ"}, {"BROJ"}, DeleteRule::Cascade)
    .relation("IZVOZI", {"BROJ"}, {"BROJ"}, DeleteRule::Cascade))

using R14 = VirmaniRecord;
// PO_RB allows an RB once within a series, so series 1 and series 2 may both have an order 1.
// addOrderCodePurposeAndPaidDocument picks the index statements by the names PO_VEZI and
// PO_PRIMAOCU, so renaming either key means changing that step too.
DEFINE_TABLE(VIRMANI, VirmaniRecord, TableBuilder<R14>("VIRMANI", "VIR")
    .description("virman").counted("nalog", "naloga", "naloga")
    .field("BROJ", &R14::BROJ, "n05").field("RB", &R14::RB, "n3")
    .field("D1", &R14::D1, "s30").field("D2", &R14::D2, "s30").field("D3", &R14::D3, "s30")
    .field("S1", &R14::S1, "s30").field("S2", &R14::S2, "s30").field("S3", &R14::S3, "s30")
    .field("P1", &R14::P1, "s30").field("P2", &R14::P2, "s30").field("P3", &R14::P3, "s30")
    .field("SH", &R14::SH, "n03B").range(0, 999).field("VALUTA", &R14::VALUTA, "s3").field("IZNOS", &R14::IZNOS, "n16.2B")
    .field("RACUND", &R14::RACUND, "s20").field("MZ", &R14::MZ, "n2B").range(0, 99).field("POZIVZ", &R14::POZIVZ, "s25")
    .field("RACUNP", &R14::RACUNP, "s20").field("MO", &R14::MO, "n2B").range(0, 99).field("POZIVO", &R14::POZIVO, "s25")
    .date("DATUMV", &R14::DATUMV).field("HITNO", &R14::HITNO, "s1").field("QRSVRHA", &R14::QRSVRHA, "s35")
    .field("SINTETIKA", &R14::SINTETIKA, "N03").field("ANALITIKA", &R14::ANALITIKA, "N05")
    .field("VRSTAVEZE", &R14::VRSTAVEZE, "s1").field("VEZA", &R14::VEZA, "s9")
    .key("PO_RB", {"BROJ", "RB"}, fw::Unique).says("Virman sa tim rednim brojem već postoji!")
    .key("PO_BROJU", {"BROJ", "RB"})
    .key("PO_VEZI", {"SINTETIKA", "ANALITIKA", "VRSTAVEZE", "VEZA"})
    .key("PO_PRIMAOCU", {"RACUNP", "DATUMV"}))

using R20 = IzvoziRecord;
DEFINE_TABLE(IZVOZI, IzvoziRecord, TableBuilder<R20>("IZVOZI", "IZV")
    .description("izvoz serije virmana").counted("izvoz", "izvoza", "izvoza")
    .field("BROJ", &R20::BROJ, "n05").field("OBLIK", &R20::OBLIK, "s10").field("DATOTEKA", &R20::DATOTEKA, "s1000")
    .date("DATUM", &R20::DATUM).field("VREME", &R20::VREME, "T7").range(0, 8639999)
    .field("NALOGA", &R20::NALOGA, "n6").range(0, 32767).field("IZNOS", &R20::IZNOS, "n-17.2")
    .key("PO_SERIJI", {"BROJ", "DATUM", "VREME"}))

using R15 = RpoverRecord;
DEFINE_TABLE(RPOVER, RpoverRecord, TableBuilder<R15>("RPOVER", "RPO")
    .description("račun poverioca").counted("račun", "računa", "računa")
    .field("ANALITIKA", &R15::ANALITIKA).field("RACUN", &R15::RACUN, "s20")
    .key("PO_KONTU", {"ANALITIKA", "RACUN"}))

using R16 = RacuniRecord;
DEFINE_TABLE(RACUNI, RacuniRecord, TableBuilder<R16>("RACUNI", "RAC")
    .description("račun firme")
    .field("RACUN", &R16::RACUN, "s20").field("LASTUSER", &R16::LASTUSER)
    .key("PO_RACUNU", {"RACUN"}, fw::Unique).says("Račun {RACUN} je već upisan među račune firme."))

using R17 = ObracuniRecord;
DEFINE_TABLE(OBRACUNI, ObracuniRecord, TableBuilder<R17>("OBRACUNI", "OBR")
    .description("obračun zarada")
    .field("BROJ", &R17::BROJ).field("MESEC", &R17::MESEC)
    .key("PO_BROJU", {"BROJ"}))

using R18 = PostavkeRecord;
// KLJUC is unique, so a setting is changed in its own row, not by adding another.
DEFINE_TABLE(POSTAVKE, PostavkeRecord, TableBuilder<R18>("POSTAVKE", "POS")
    .description("podešavanje firme")
    .field("KLJUC", &R18::KLJUC).field("VREDNOST", &R18::VREDNOST)
    .key("PO_KLJUCU", {"KLJUC"}, fw::Unique).says("To podešavanje firme je već upisano."))

#undef DEFINE_TABLE

namespace {
// Version 2: a goods receipt is found by the supplier's invoice number, as the ledger's import finds
// the link of a document whose number is too long for the link field.
void addDocumentNumberIndex(fw::Database& db) {
  if (!fw::tableExists(db, "ULKALKUL")) return;  // made whole, with its indexes, after the steps
  // The statement is picked by the key's name. The column is called BROJ_RN_DOB, which does not
  // contain PO_BROJU_RN_DOB, so the statement that creates the table does not match through it,
  // and neither does the shorter key name PO_BROJU. If the key is renamed, this text must follow,
  // or the step adds no index.
  for (const std::string& statement : ULKALKUL_DEF().ddl(db.dialect()))
    if (statement.find("PO_BROJU_RN_DOB") != std::string::npos) db.exec(statement);
}

// Books of version 3 to 4: an order keeps the purpose its IPS QR code carries and the ledger
// document it pays, and the orders are found by their creditor account.
void addOrderCodePurposeAndPaidDocument(fw::Database& db) {
  if (!fw::tableExists(db, "VIRMANI")) return;  // missing books' tables are named after the steps
  // The columns come before the indexes, because PO_VEZI is built over four of them and an index
  // cannot be made on a missing column.
  fw::addColumns(db, VIRMANI_DEF(), {"QRSVRHA", "SINTETIKA", "ANALITIKA", "VRSTAVEZE", "VEZA"});
  // The indexes of PO_VEZI and PO_PRIMAOCU: the orders of a document, and those paying the same
  // account (the search for an order paid twice).
  for (const std::string& statement : VIRMANI_DEF().ddl(db.dialect()))
    if (statement.find("PO_VEZI") != std::string::npos || statement.find("PO_PRIMAOCU") != std::string::npos)
      db.exec(statement);
}

// Books of version 4 to 5: the exports of a series, made at once (the table is new and empty).
void addSeriesExports(fw::Database& db) {
  // The table is made from the current layout, so a column added to IZVOZI_DEF later is already
  // present in books that pass through this step; a later step that adds it must allow for that.
  fw::createTable(db, IZVOZI_DEF());
}

// Books of version 5 to 6: a rate entered at the daily level is its own proportional daily rate.
// Older programs kept 0 there, so the simple method gave no interest over it; the calculations
// that used such a rate read as not up to date, their rates having changed.
void giveDailyRatesTheirProportionalRate(fw::Database& db) {
  if (!fw::tableExists(db, "KSTOPE")) return;  // missing books' tables are named after the steps
  // A row with MGD Dnevni, D_STOPA 0.05 and P_STOPA 0 gets P_STOPA 0.05. A row whose P_STOPA is
  // not 0 is left alone, so running the statement again changes nothing more.
  fw::execute(db, "UPDATE KSTOPE SET P_STOPA=D_STOPA WHERE MGD=? AND P_STOPA=0 AND D_STOPA<>0",
              {std::string("Dnevni")});
}

}  // namespace

// Built once, on the first call, and shared afterwards. The number given to addUpgrade is the
// version a step starts from: step 3 takes books from version 3 to 4. AINC, STANJA and OSTAVKE are
// not added here; layoutOf supplies their layouts.
const fw::Schema& schema() {
  static const fw::Schema s = [] {
    fw::Schema sc(kSchemaVersion);
    sc.addUpgrade(1, addDocumentNumberIndex);
    for (const fw::TableDef* t :
         {&VKAM_DEF(), &KSTOPE_DEF(), &KAMOBR_DEF(), &KAMPRO_DEF(), &KAMSTA_DEF(), &SKPROMET_DEF(), &NAZIVI_DEF(),
          &SINTETIK_DEF(), &ULKALKUL_DEF(), &MKALKUL_DEF(), &SERIJE_DEF(), &VIRMANI_DEF(), &RPOVER_DEF(),
          &RACUNI_DEF(), &OBRACUNI_DEF(), &POSTAVKE_DEF(), &KAMIZR_DEF(), &IZVOZI_DEF()})
      sc.add(t);
    sc.addUpgrade(2, addCalculationRuns);
    sc.addUpgrade(3, &addOrderCodePurposeAndPaidDocument);
    sc.addUpgrade(4, &addSeriesExports);
    sc.addUpgrade(5, &giveDailyRatesTheirProportionalRate);
    return sc;
  }();
  return s;
}

// Books of versions 1 and 2 have no record of the runs: their calculations read as not computed until
// they are computed again, since what their lines were computed from is not known.
void addCalculationRuns(fw::Database& db) {
  // Books that already have the table keep it and its rows.
  if (!fw::tableExists(db, "KAMIZR")) fw::createTable(db, KAMIZR_DEF());
}

// Some of these tables have a full layout, such as KAMOBR; others, such as EDOPUNE, are known only
// by name, and managerFor gives them a bare declaration. The views point to string literals, so
// they stay valid for the whole run.
const std::vector<std::string_view>& interestTables() {
  static const std::vector<std::string_view> names{
      "EDOPUNE", "AKCPRO", "SOFERI", "AARTIKLI", "ARTCENEM", "CENEVRS", "ARTCENEV", "MBASE", "BRAND", "VOZTANK",
      "DISPOZ", "CENEP", "IMENAKUPACA", "KAMOBR", "AKAT", "VKAM", "KAMPRO", "KSTOPE", "KAMSTA", "INPROD",
      "IPSTAV", "INROB", "IRSTAV", "KATARTIK", "PRIRACUN", "IRACUNI", "NALOZIR", "IZVODI", "BKPROMET", "PRULKALK",
      "NAZNAP", "RACUNI", "NORMATIV", "ONALOZI", "PRSTAVKE", "NORMK", "PROMETPR", "PRODAV", "ARTPROD", "PRARTPRO",
      "NALOZIP", "DIZVOD", "DSKPROM", "OVALUTE", "OPSTINE", "OSTAVKEZ", "ONALOG", "PTARIFE", "ZSTAVKE", "PRNALOG",
      "LNALOG", "UNALOG", "ZNALOG", "OTPREM", "KULTURE", "REPROM", "ZASTAV", "NAZIVI2", "LSTAVKE", "USTAVKE",
      "SUSEN", "MAGACINI", "ARTIKLI", "RMPROMET", "TIPEVID", "SKPROMET", "STANJA", "SKPDEV", "OSTAVKE", "NALOZIS",
      "SOFAKONT", "NAZIVI", "VOZILA", "TRSUS", "ANALITIK", "GKPROMET", "VOZSERV", "NALOZI", "SINTETIK", "TRMESTA",
      "FAKTURE", "FPROMET", "AINC", "ZOBRAC", "KOMPNAL", "KOMPSTA", "NORMBEZ", "FAKREF", "ZMAG", "ZARTIKLI",
      "PNAZIV"};
  return names;
}

const std::vector<std::string_view>& paymentTables() {
  // The interest module's set without eight of its tables, with sixteen of the payment orders' own,
  // kept in alphabetical order where the two sets merge, and the exports of a series.
  static const std::vector<std::string_view> names = [] {
    // IZVODI is taken out here and IZVOZI is put in below: two different tables whose names differ
    // in one letter.
    static const std::vector<std::string_view> without{"ANALITIK", "BKPROMET", "GKPROMET", "IZVODI",
                                                        "KSTOPE",   "NALOZI",   "OSTAVKE",  "STANJA"};
    static const std::vector<std::string_view> with{"EXPORT", "KADROVI", "OBRACUNI", "ODOBRAZ", "OPJ", "OPROMET",
                                                     "POPJ1",  "POVERIOC", "PPOD1",  "PROMET", "RPOVER", "S1PECPP",
                                                     "SERIJE", "SOD",     "SPECPP",  "VIRMANI", "IZVOZI"};
    std::vector<std::string_view> out;
    for (auto n : interestTables())
      if (std::find(without.begin(), without.end(), n) == without.end()) out.push_back(n);
    // The interest set's 91 names less 8 leave 83, and the 17 added here make 100.
    out.insert(out.end(), with.begin(), with.end());
    return out;
  }();
  return names;
}

// One object for the whole process, made on the first call. managerFor gives it to the managers it
// makes, whichever thread they belong to.
fw::ErrorClass& ownErrors() {
  static fw::ErrorClass errors;
  return errors;
}

namespace {

// The three tables tested first are not in schema(), so a search of the schema alone would miss
// them. Null means only that there is no full layout; the name may still be in one of the lists.
const fw::TableDef* layoutOf(std::string_view name) {
  if (name == "AINC") return &AINC_DEF();
  if (name == "STANJA") return &STANJA_DEF();
  if (name == "OSTAVKE") return &OSTAVKE_DEF();
  return schema().find(name);
}

// The layouts are asked as well as the lists because some tables, such as KAMIZR and POSTAVKE, are
// in the schema but in neither list.
bool known(std::string_view name) {
  if (layoutOf(name)) return true;
  const auto& a = interestTables();
  const auto& b = paymentTables();
  return std::find(a.begin(), a.end(), name) != a.end() || std::find(b.begin(), b.end(), name) != b.end();
}

// Tables known by name only get a declaration of their own, made once for all threads.
const fw::TableDef& namedOnly(std::string_view name) {
  static std::mutex m;
  static std::map<std::string, std::unique_ptr<fw::TableDef>, std::less<>> defs;
  // The lock covers both the search and the insertion, so two threads asking for the same new name
  // get one declaration. Nothing is erased from the map, so the returned reference stays good
  // after the lock is released.
  std::lock_guard<std::mutex> lock(m);
  auto it = defs.find(name);
  if (it == defs.end()) it = defs.emplace(std::string(name), std::make_unique<fw::TableDef>(fw::namedTable(std::string(name)))).first;
  return *it->second;
}

// This thread's file managers; the flag tells code that runs at exit that they are gone.
thread_local bool tManagersGone = false;
struct Managers : std::map<std::string, std::unique_ptr<fw::FileManager>, std::less<>> {
  // Runs when the thread ends. The flag is a plain bool with no destructor of its own, so it can
  // still be read after the map is gone.
  ~Managers() { tManagersGone = true; }
};
// Each thread has its own registry, so looking up or adding a manager needs no lock.
Managers& threadManagers() {
  thread_local Managers managers;
  return managers;
}

// Finds the calling thread's manager for a table, or makes it. An unknown name gives null and adds
// nothing. The registry owns the manager, so a caller must not delete the pointer or keep it past
// the end of the thread.
fw::FileManager* managerFor(std::string_view name) {
  Managers& managers = threadManagers();
  auto it = managers.find(name);
  if (it != managers.end()) return it->second.get();
  if (!known(name)) return nullptr;
  const fw::TableDef* def = layoutOf(name);
  auto fm = std::make_unique<fw::FileManager>(def ? *def : namedOnly(name));
  fm->setErrors(&ownErrors());
  return managers.emplace(std::string(name), std::move(fm)).first->second.get();
}

}  // namespace

fw::FileManager* fileManager(std::string_view table) { return managerFor(table); }

// Changes only the calling thread's managers, and of those only the ones that report to `a` or
// `b`. A manager made later starts with ownErrors() again, whatever was set here.
void replaceErrors(const fw::ErrorClass* a, const fw::ErrorClass* b, fw::ErrorClass* with) {
  // At thread exit this can be called after the registry has been destroyed, and walking it then
  // would be undefined behaviour.
  if (tManagersGone) return;
  for (auto& [name, fm] : threadManagers())
    if (fm->errors() == a || fm->errors() == b) fm->setErrors(with);
}

// Reaches the calling thread's managers only, so another thread has to call it for its own. The
// managers themselves stay in the registry.
void releaseStatements() {
  for (auto& [name, fm] : threadManagers()) fm->releaseStatements();
}

}  // namespace dormat
