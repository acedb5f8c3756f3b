// IspisKSTOPA, IspisObracunaKAM and IspisKamObr: the rate list of a rate type, the interest lines
// of a calculation, and the ledger changes a calculation is based on.
#include "interest/reports.h"

#include "framework/data/filemanager.h"
#include "framework/report/procedure.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "interest/engine.h"
#include "interest/freshness.h"
#include "interest/module.h"
#include "interest/procedures.h"
#include "interest/report_bands.h"

namespace tolvex {

using namespace fw::report;
using fw::Result;

namespace {

// ---- Resources ----

using bands::kColumn;
using bands::kHeading;
using bands::ruled;

}  // namespace

namespace bands {

const Font kHeading{"Arial", 12, true};
const Font kColumn{"Arial", 8};

// The vertical lines take their height from the band itself, so b must have its height before it
// comes here. A row gets a foot but no top: the heading's box or the row before closes it above.
Band ruled(Band b, std::initializer_list<double> xs, double width) {
  for (double x : xs) b.add(line(x, 0, 0, b.h));
  return b.add(line(0, b.h, width, 0));
}

// The x positions repeat those ruled in interestLine, so a column moved here has to move there
// too. From 43 to 130 the box is split at half height: the rates' common title stands above the
// line at y + 6, and the cuts at 74 and 101 run only through the lower half.
Band lineHeading(Band b, double y) {
  return b.add(box(0, y, 194, 12))
      .add(line(16, y, 0, 12))
      .add(line(32, y, 0, 12))
      .add(line(43, y, 0, 12))
      .add(line(130, y, 0, 12))
      .add(line(160, y, 0, 12))
      .add(line(43, y + 6, 87, 0))
      .add(line(74, y + 6, 0, 6))
      .add(line(101, y + 6, 0, 6))
      .add(text("OD DANA").at(2, y + 4, 0, 4).withFont(kColumn))
      .add(text("DO DANA").at(18, y + 4, 0, 4).withFont(kColumn))
      .add(text("BROJ").at(34, y + 1, 0, 4).withFont(kColumn))
      .add(text("DANA").at(34, y + 7, 0, 4).withFont(kColumn))
      .add(text("K A M A T N A  S T O P A  (%)").at(43, y + 1, 87, 4).centre().withFont(kColumn))
      .add(text("DNEVNA").at(54, y + 7, 0, 4).withFont(kColumn))
      .add(text("MESEČNA").at(82, y + 7, 0, 4).withFont(kColumn))
      .add(text("GODIŠNJA").at(109, y + 7, 0, 4).withFont(kColumn))
      .add(text("OSNOVICA").at(138, y + 4, 0, 4).withFont(kColumn))
      .add(text("KAMATA").at(172, y + 4, 0, 4).withFont(kColumn));
}

// BRDANA is no field of KAMSTA but a report variable: a report that prints this band has to set
// it, as IspisObracunaKam does, and renew it for each row.
Band interestLine() {
  return ruled(band(6, 194), {0, 16, 32, 43, 74, 101, 130, 160, 194}, 194)
      .add(field("KAMSTA:ODDANA", "D5").at(1, 1, 14, 4))
      .add(field("KAMSTA:DODANA", "D5").at(17, 1, 14, 4))
      .add(field(kDays, "n_4").at(35, 1, 7, 4).right())
      .add(field("KAMSTA:D_STOPA", "n15.6").at(51, 1, 22, 4).right())
      .add(field("KAMSTA:M_STOPA", "n15.6").at(77, 1, 23, 4).right())
      .add(field("KAMSTA:G_STOPA", "n17.4").at(104, 1, 25, 4).right())
      .add(field("KAMSTA:IZNOS", "n-17.2").at(135, 1, 24, 4).right())
      .add(field("KAMSTA:KAMATA", "n-17.2").at(166, 1, 27, 4).right());
}

// The cuts at 74 and 101 are left out so that the words can run across the three rate columns,
// from 45 to 128. The other columns keep the positions of interestLine, so both kinds of row line
// up under one heading.
Band paymentLine() {
  return ruled(band(6, 194), {0, 16, 32, 43, 130, 160, 194}, 194)
      .add(field("KAMSTA:ODDANA", "D5").at(1, 1, 14, 4))
      .add(field(kPaymentWords, "s40").at(45, 1, 83, 4))
      .add(field("KAMSTA:IZNOS", "n-17.2").at(135, 1, 24, 4).right());
}

}  // namespace bands

// The resource is built once, on the first call, and the reference stays valid for the run. The
// vertical sizes depend on each other: the page header starts at 6 and is 30 high, so the rows
// begin at 36, and 36 + 244 = 280 is where the footer starts. Changing one height means changing
// the others.
const ReportResource& kstopeReport() {
  static const ReportResource& r =
      defineReport("tolvex$tolvex001", "P85$REPORT", "KSTOPE Report")
          .units(Unit::Millimetre)
          .paper(Paper::a4())
          .font({"Arial", 10})
          .area(6, 36, 194, 244)
          .pageHeader(band(6, 6, 194, 30)
                          .add(field("NAZIVFIRME", "s50").at(0, 0, 120, 5))
                          .add(text("KAMATNE STOPE").at(0, 11, 194, 6).centre().withFont(kHeading))
                          .add(field("VKAM:OPIS", "s40").at(0, 18, 194, 5).centre())
                          .add(box(0, 24, 194, 6))
                          .add(line(48, 24, 0, 6))
                          .add(line(97, 24, 0, 6))
                          .add(line(145, 24, 0, 6))
                          .add(text("DATUM").at(0, 25, 48, 4).centre())
                          .add(text("GODIŠNJA (%)").at(48, 25, 49, 4).centre())
                          .add(text("MESEČNA (%)").at(97, 25, 48, 4).centre())
                          .add(text("DNEVNA (%)").at(145, 25, 49, 4).centre()))
          .detail(ruled(band(6, 194), {0, 48, 97, 145, 194}, 194)
                      .add(field("KST:DATUM", "D5").at(1, 1, 45, 4))
                      .add(field("KST:G_STOPA", "n17.4").at(50, 1, 45, 4).right())
                      .add(field("KST:M_STOPA", "n15.6").at(98, 1, 45, 4).right())
                      .add(field("KST:D_STOPA", "n15.6").at(147, 1, 45, 4).right()))
          .pageFooter(band(6, 280, 194, 6).add(pageNumber("pStrana <<#p").at(150, 1, 44, 4).right()))
          .done();
  return r;
}

// The order of the two detail bands is a contract with IspisObracunaKam::takeRecord, which prints
// them by index: 0 for interest, 1 for a payment. The heading box is put at 40 of a 52 mm page
// header, so its 12 mm end at the header's foot and the first row joins it. The report's range
// holds one BROJ, so the group's total closes the whole calculation.
const ReportResource& kamstaReport() {
  static const ReportResource& r =
      defineReport("tolvex$tolvex002", "P13$REPORT", "KAMSTA Report")
          .units(Unit::Millimetre)
          .paper(Paper::a4())
          .font({"Arial", 10})
          .area(6, 58, 194, 222)
          .pageHeader(bands::lineHeading(band(6, 6, 194, 52)
                          .add(field("NAZIVFIRME", "s50").at(0, 0, 120, 5))
                          .add(field("ADRESA", "s50").at(0, 5, 120, 5))
                          .add(field("MESTO", "s30").at(0, 10, 120, 5))
                          .add(field("KAMOBR:ANALITIKA", "N05").at(141, 0, 53, 5))
                          .add(field("NAZ:NAZIV1", "s30").at(141, 5, 53, 5))
                          .add(field("NAZ:ADRESA", "s30").at(141, 10, 53, 5))
                          .add(field("NAZ:SEDISTE", "s30").at(141, 15, 53, 5))
                          // The title and the date line stand around the middle of the page.
                          .add(text("OBRAČUN KAMATE BROJ").at(0, 22, 114, 6).right().withFont(kHeading))
                          .add(field("KAMOBR:BROJ", "n05").at(116, 22, 40, 6).withFont(kHeading))
                          .add(text("NA DAN").at(0, 28, 96, 5).right())
                          .add(field("KAMOBR:DATUM", "D5").at(98, 28, 40, 5))
                          .add(field("KAMOBR:OPIS", "s30").at(0, 34, 120, 5)), 40))
          .detail(bands::interestLine())
          .detail(bands::paymentLine())
          .group("BROJ", "KAMSTA:BROJ", std::nullopt,
                 band(8, 194)
                     .add(text("UKUPAN IZNOS KAMATE:").at(130, 2, 0, 4).bold())
                     .add(sum("KAMSTA:KAMATA", "n-17.2").at(166, 2, 27, 4).right().bold()))
          .pageFooter(band(6, 280, 194, 6).add(pageNumber("pStrana <<#p").at(150, 1, 44, 4).right()))
          .done();
  return r;
}

// The detail's amounts use a picture ending in b, which leaves a zero blank, so a row with only
// one side shows one amount; the totals have no b and print a zero. The column positions are
// repeated in the header's box, the ruled rows and the group's sums and must be changed together.
const ReportResource& kamproReport() {
  static const ReportResource& r =
      defineReport("tolvex$tolvex003", "P1$REPORT", "KAMPRO Report")
          .units(Unit::Millimetre)
          .paper(Paper::a4())
          .font({"Arial", 10})
          .area(6, 46, 194, 234)
          .pageHeader(band(6, 6, 194, 40)
                          .add(field("NAZIVFIRME", "s255").at(0, 1, 150, 5))
                          .add(field("ADRESA", "s50").at(0, 6, 150, 5))
                          .add(field("MESTO", "s50").at(0, 11, 150, 5))
                          .add(text("STAVKE OBRAČUNA").at(72, 17, 0, 6).withFont(kHeading))
                          .add(field("KAMOBR:BROJ", "n05").at(1, 29, 11, 5))
                          .add(field("KAMOBR:DATUM", "D5").at(13, 29, 17, 5))
                          .add(field("NAZ:NAZIV1", "s30").at(31, 29, 120, 5))
                          .add(box(0, 34, 194, 6))
                          .add(line(48, 34, 0, 6))
                          .add(line(97, 34, 0, 6))
                          .add(line(145, 34, 0, 6))
                          .add(text("DATUM").at(0, 35, 48, 4).centre())
                          .add(text("VALUTA").at(48, 35, 49, 4).centre())
                          .add(text("DUGUJE").at(97, 35, 48, 4).centre())
                          .add(text("POTRAZUJE").at(145, 35, 49, 4).centre()))
          .detail(ruled(band(6, 194), {0, 48, 97, 145, 194}, 194)
                      .add(field("KAMPRO:DATUM", "D5").at(1, 1, 45, 4))
                      .add(field("KAMPRO:VALUTA", "D5").at(50, 1, 45, 4))
                      .add(field("KAMPRO:DUGUJE", "n-17.2b").at(100, 1, 43, 4).right())
                      .add(field("KAMPRO:POTRAZUJE", "n-17.2b").at(147, 1, 45, 4).right()))
          .group("BROJ", "KAMPRO:BROJ", std::nullopt,
                 band(8, 194)
                     .add(sum("KAMPRO:DUGUJE", "n-17.2").at(100, 2, 43, 4).right().bold())
                     .add(sum("KAMPRO:POTRAZUJE", "n-17.2").at(147, 2, 45, 4).right().bold()))
          .pageFooter(band(6, 280, 194, 6)
                          .add(text("Date:").at(0, 1, 0, 4))
                          .add(dateStamp("D17").at(11, 1, 30, 4))
                          .add(text("Time:").at(45, 1, 0, 4))
                          .add(timeStamp("T7").at(56, 1, 20, 4))
                          .add(pageNumber("pPage <<#p").at(150, 1, 44, 4).right()))
          .done();
  return r;
}

// Each progress window is defined once and has the module name and P number of its report, as P85
// here and in kstopeReport.
const fw::ui::WindowResource& kstopeProgress() {
  static const auto& w = defineProgressWindow("tolvex$tolvex001", "P85$PROGRESSWINDOW", "Report KSTOPE");
  return w;
}
const fw::ui::WindowResource& kamstaProgress() {
  static const auto& w = defineProgressWindow("tolvex$tolvex002", "P13$PROGRESSWINDOW", "Report KAMSTA");
  return w;
}
const fw::ui::WindowResource& kamproProgress() {
  static const auto& w = defineProgressWindow("tolvex$tolvex003", "P1$PROGRESSWINDOW", "Report KAMPRO");
  return w;
}

bool currentForDocument(fw::ui::Export procedure, const std::string& purpose) {
  bool current = false;
  {
    // While this object lives, errors raised in ensureCurrent carry the name of the procedure that
    // was asked to print. The inner block ends that before the answer is set.
    const fw::NamedProcedure named(errors(), declared(procedure).name);
    current = ensureCurrent(purpose);
  }
  if (!current) {
    // Nothing is printed: the procedure answers as one that was cancelled.
    dormat::G().GLOBALREQUEST = fw::REQ_NONE;
    // No report object is created on this path, so the answer the caller reads has to be set here.
    dormat::G().GLOBALRESPONSE = fw::RESP_CANCELLED;
  }
  return current;
}

namespace {

DocumentInfo info(const std::string& procedure, const char* application) {
  return {"", "", procedure, procedure, application, kProducer};
}

// ---- IspisKSTOPA ----

class IspisKstopa : public ReportProcedure {
 public:
  // VKAM is opened beside KSTOPE because the page header prints VKAM:OPIS. The last argument names
  // the table whose rows are read.
  IspisKstopa()
      : ReportProcedure(declared(ISPISKSTOPA).report(), {dormat::KSTOPE_FM(), dormat::VKAM_FM()}, tolvex::errors(),
                        tolvex::settings(), dormat::KSTOPE_FM()) {
    // The key is set before the range, which takes its value from the KSTOPE buffer, so the caller
    // has to stand on a rate of the wanted type.
    process().setOrder(dormat::KSTOPE_DEF().key("PO_DATUMU"));
    // The type of the rate in the buffer when the report starts; the boundary rows print too.
    process().addRange([] { return fw::Value{std::int64_t{dormat::KSTOPE().VK}}; });
    process().setProgressField(dormat::KSTOPE_DEF().fieldOf("DATUM"));
    targetSelector().addTarget(ReportTarget::Pdf);
    pdf().setDocumentInfo(info(procedure(), "velk"));
  }
};

// ---- IspisObracunaKAM and IspisKamObr ----

// Both read one calculation's rows: the relation tree of KAMOBR and the partners are open while
// they run; neither reads KAMOBR or NAZIVI, whose buffers the caller has filled.
class CalculationReport : public ReportProcedure {
 public:
  // The derived class gives the table to read and the field the progress follows; that table needs
  // a key PO_BROJU, whose range is the number in the KAMOBR buffer. The caller's KAMOBR record
  // thus decides what is printed, and its number must not change before the range is read.
  CalculationReport(const ProcedureReport& procedure, fw::FileManager& rows, const char* progressField,
                    const char* application)
      : ReportProcedure(procedure, {fw::withRelated(dormat::KAMOBR_FM()), dormat::NAZIVI_FM()}, tolvex::errors(),
                        tolvex::settings(), rows) {
    process().setOrder(rows.def().key("PO_BROJU"));
    process().addRange([] { return fw::Value{std::int64_t{dormat::KAMOBR().BROJ}}; });
    process().setProgressField(rows.def().fieldOf(progressField));
    targetSelector().addTarget(ReportTarget::Pdf);
    askTargetFirst(true);
    pdf().setDocumentInfo(info(procedure.name, application));
  }
};

class IspisObracunaKam : public CalculationReport {
 public:
  IspisObracunaKam()
      : CalculationReport(declared(ISPISOBRACUNAKAM).report(), dormat::KAMSTA_FM(), "ODDANA", "velk") {
    // The variables are functions, not values: brdana_ is read when the band is printed, after
    // takeRecord has set it for the row.
    report().setVariable(bands::kDays, [this] { return fw::Value{std::int64_t{brdana_}}; });
    report().setVariable(bands::kPaymentWords, [] { return fw::Value{std::string(paymentWords(dormat::KAMSTA().DUGPOT.str()))}; });
  }

 protected:
  // Both ends of a period count; a payment's line says what it covered.
  bool takeRecord() override {
    // From the 1st to the 31st of a month gives 31 - 1 + 1 = 31 days, and a period that begins and
    // ends on one day gives 1. The count must be set before print, which reads it through the
    // variable.
    brdana_ = static_cast<std::int16_t>(dormat::KAMSTA().DODANA - dormat::KAMSTA().ODDANA + 1);
    report().print(isPaymentLine(dormat::KAMSTA().DUGPOT.str()) ? 1 : 0);
    return true;
  }

 private:
  std::int16_t brdana_ = 0;
};

class IspisKamObr : public CalculationReport {
 public:
  IspisKamObr()
      : CalculationReport(declared(ISPISKAMOBR).report(), dormat::KAMPRO_FM(), "DATUM", "tolvex") {}
};

}  // namespace
}  // namespace tolvex

extern "C" void ISPISKSTOPA() { tolvex::IspisKstopa().runReport(); }
// The check comes before the report object is made: when the lines cannot be made current, no
// table is opened for printing and the cancelled answer stands.
extern "C" void ISPISOBRACUNAKAM() {
  if (tolvex::currentForDocument(ISPISOBRACUNAKAM, "štampe")) tolvex::IspisObracunaKam().runReport();
}
// Runs without that check, since it prints the ledger changes the calculation starts from and not
// the lines computed from them.
extern "C" void ISPISKAMOBR() { tolvex::IspisKamObr().runReport(); }
