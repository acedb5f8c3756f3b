// IspisVirmanav and IspisVirmana1v: payment orders drawn on the transfer-order form ("NALOG ZA
// PRENOS", obrazac br. 3), one order per form-sized page, with the IPS QR code when the module
// setting asks for it; IspisTrake: the listing of a series with its total and the number of orders.
#include "payorders/procedures.h"
#include "payorders/reports.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "framework/data/filemanager.h"
#include "framework/report/procedure.h"
#include "framework/core/picture.h"
#include "host/dormat/tables.h"
#include "payorders/ips_qr.h"
#include "payorders/module.h"

namespace pavren {

using namespace fw::report;
using fw::Result;

namespace {

// ---- The order form ----

const Font kData{"Arial", 10, false, Charset::CentralEuropean};  // names, addresses, purpose
const Font kTitle{"Arial", 12, true};
// Captions in a small size, so each stays inside the place the form gives it.
const Font kCaption{"Arial", 7};
constexpr const char* kIpsQr = "IPS_QR";  // the code source of the order band

Element caption(std::string t, double x, double y, double w = 0, double h = 0) {
  return text(std::move(t)).at(x, y, w, h).withFont(kCaption);
}

// The two forms differ in the band's width and in two fields' widths.
struct FormWidths {
  double band, pozivz, racunp;
};

Band orderBand(const FormWidths& f) {
  Band b = band(89, f.band);
  // Frames.
  for (auto [x, y, w, h] : std::initializer_list<std::array<double, 4>>{
           {6, 8, 65, 15}, {6, 29, 65, 15}, {6, 51, 65, 15}, {88, 15, 10, 6}, {113, 15, 10, 6}, {133, 15, 42, 6},
           {88, 27, 87, 6}, {88, 37, 14, 6}, {111, 37, 64, 6}, {88, 49, 87, 6}, {88, 59, 14, 6}, {111, 59, 64, 6},
           {145, 71, 7, 6}})
    b.add(box(x, y, w, h));
  b.add(line(79, 9, 0, 56));   // between the left and right halves
  b.add(line(5, 76, 44, 0));   // signature
  b.add(line(48, 82, 33, 0));  // place and date
  b.add(line(90, 80, 19, 0));  // value date
  // Captions.
  b.add(caption("duznik (nalogodavac)", 6, 3, 38, 5));
  b.add(text("NALOG ZA PRENOS").at(132, 1).withFont(kTitle));
  b.add(caption("Sifra", 88, 7, 7, 4));
  b.add(caption("placanja", 88, 11, 13, 4));
  b.add(caption("valuta", 113, 10));
  b.add(caption("iznos", 132, 10, 8, 5));
  b.add(caption("racun duznika (nalogodavca)", 88, 22, 47, 4));
  b.add(caption("svrha isplate", 6, 25, 26, 4));
  b.add(caption("model i poziv na broj (zaduzenje)", 88, 33, 52, 4));
  b.add(caption("racun poverioca (primaoca)", 88, 44, 43, 6));
  b.add(caption("poverilac (primalac)", 6, 45, 36, 5));
  b.add(caption("model i poziv na broj (odobrenje)", 88, 55, 55, 5));
  b.add(caption("potpis i pecat nalogodavca", 5, 76, 44, 4).centre());
  b.add(caption("hitno", 145, 77));
  b.add(caption("datum valute", 90, 80, 21, 4));
  b.add(caption("mesto i datum prijema", 48, 82, 36, 5));
  b.add(caption("obrazac br. 3", 158, 82));
  // The debtor: name, place, address; the purpose; the creditor: name, address, place.
  const char* left[][2] = {{"VIR:D1", "10"}, {"VIR:D3", "14"}, {"VIR:D2", "18"}, {"VIR:S1", "30"}, {"VIR:S2", "34"},
                           {"VIR:S3", "38"}, {"VIR:P1", "52"}, {"VIR:P2", "56"}, {"VIR:P3", "60"}};
  for (auto [use, y] : left) b.add(field(use, "s30").at(8, std::stod(y), 58, 4).withFont(kData));
  b.add(field("VIR:SH", "n03B").at(89, 16, 8, 4).centre());
  b.add(field("VIR:VALUTA", "s3").at(114, 16, 8, 4).centre());
  // The amount stands at the right of its place, where its sixteen positions put the digits.
  b.add(field("VIR:IZNOS", "n16.2B").at(141, 16, 32, 4).right());
  b.add(field("VIR:RACUND", "s20").at(90, 28, 45, 4));
  b.add(field("VIR:MZ", "n2B").at(90, 38, 8, 4).centre());
  b.add(field("VIR:POZIVZ", "s25").at(113, 38, f.pozivz, 4));
  b.add(field("VIR:RACUNP", "s20").at(90, 50, f.racunp, 4));
  b.add(field("VIR:MO", "n2B").at(91, 60, 7, 4).centre());
  b.add(field("VIR:POZIVO", "s25").at(113, 60, 53, 4));
  b.add(field("VIR:DATUMV", "D6").at(88, 75, 21, 4).centre());
  b.add(field("VIR:HITNO", "s1").at(147, 72, 4, 5).centre());
  // The IPS QR code, with its quiet zone, in the free area between the value date and the urgency
  // mark; only when the module setting asks for it.
  b.add(matrix(kIpsQr).at(117, 66.5, 22, 22));
  return b;
}

constexpr const char* kNote = "IPS_NAPOMENA";

// After the last order, when some orders could not carry the code: a heading and a line for each.
Band noteHeading() {
  return band(10).add(text("IPS QR KOD NIJE ODŠTAMPAN NA OVIM NALOZIMA:").at(6, 2).withFont(kTitle));
}
Band noteLine() { return band(5).add(field(kNote).at(6, 0.5, 176, 4).withFont({"Arial", 9, false, Charset::CentralEuropean})); }

const ReportResource& orderReport(const char* name, double paperWidth, const FormWidths& f) {
  return defineReport("pavren$pavren002", name, "Nalog za prenos")
      .units(Unit::Millimetre)
      .paper(Paper::user(paperWidth, 3900, Unit::Thousandth))
      .font({"Arial", 10})
      .area(9, 4, 179, 89)
      .detail(orderBand(f))
      .detail(noteHeading())
      .detail(noteLine())
      .done();
}
}  // namespace

const ReportResource& ispisVirmanavReport() {
  static const ReportResource& r = orderReport("P28$REPORT", 8100, {182, 53, 50});
  return r;
}
const ReportResource& ispisVirmana1vReport() {
  static const ReportResource& r = orderReport("P20$REPORT", 8250, {186, 55, 45});
  return r;
}

// ---- The series listing (thousandths of an inch) ----

const ReportResource& ispisTrakeReport() {
  const Font ce{"Arial", 10, false, Charset::CentralEuropean};
  static const ReportResource& r =
      defineReport("pavren$pavren001", "P105$REPORT", "Spisak naloga")
          .units(Unit::Thousandth)
          .paper(Paper::a4Landscape())
          .font(ce)
          .area(260, 1094, 10365, 6604)
          .pageHeader(band(240, 31, 10365, 1010)
                          .add(field("NAZIVFIRME", "s50").at(781, 63, 3917, 177))
                          .add(field("ADRESA", "s50").at(781, 240, 3917, 177))
                          .add(field("MESTO", "s30").at(781, 417))
                          .add(text("SERIJA NALOGA ZA PRENOS:").at(781, 667))
                          .add(field("SER:OPIS", "s50").at(3219, 667, 3969, 208))
                          .add(text("datum:").at(9104, 667))
                          .add(field("SER:DATUM", "D5").at(9667, 667))
                          .add(line(62, 896, 10198, 0)))
          .detail(band(271, 10365)
                      .add(field("VIR:RACUND", "s20").at(760, 42))
                      .add(field("VIR:P1", "s30").at(2458, 42))
                      .add(field("VIR:S1", "s30").at(4885, 42))
                      .add(field("VIR:RACUNP", "s20").at(7313, 42))
                      .add(field("VIR:IZNOS", "n16.2").at(9010, 42, 1250, 177).right()))
          // The break variable never changes: the footer comes once, after the last order.
          .group("SVI", "", std::nullopt,
                 band(302, 10365)
                     .add(line(62, 21, 10188, 0))
                     .add(text("Ukupno naloga:").at(760, 63))
                     .add(count("n3").at(1969, 63, 400, 177).right())
                     .add(sum("VIR:IZNOS", "n16.2").at(9010, 63, 1250, 177).right()))
          .pageFooter(band(260, 7740, 10354, 219)
                          .add(pageNumber("pPage <<<#p").at(9510, 42, 700, 135).right().withFont({"Arial", 8})))
          .done();
  return r;
}

const fw::ui::WindowResource& ispisVirmanavProgress() {
  static const auto& w = defineProgressWindow("pavren$pavren002", "P28$PROGRESSWINDOW", "Progress...");
  return w;
}
const fw::ui::WindowResource& ispisVirmana1vProgress() {
  static const auto& w = defineProgressWindow("pavren$pavren002", "P20$PROGRESSWINDOW", "Progress...");
  return w;
}
const fw::ui::WindowResource& ispisTrakeProgress() {
  static const auto& w = defineProgressWindow("pavren$pavren001", "P105$PROGRESSWINDOW", "Progress...");
  return w;
}

namespace {

// ---- The procedures ----

// Orders with their related tables are open while a form prints.
class OrderForms : public ReportProcedure {
 public:
  // One order (the highlighted one) or the whole series of the order in the buffer.
  explicit OrderForms(bool single)
      : ReportProcedure(declared(single ? ISPISVIRMANA1V : ISPISVIRMANAV).report(),
                        {fw::withRelated(dormat::VIRMANI_FM())}, pavren::errors(), pavren::settings(), dormat::VIRMANI_FM()) {
    process().setOrder(dormat::VIRMANI_DEF().key(single ? "PO_RB" : "PO_BROJU"));
    process().addRange([] { return fw::Value{std::int64_t{dormat::VIRMANI().BROJ}}; });
    if (single) process().addRange([] { return fw::Value{std::int64_t{dormat::VIRMANI().RB}}; });
    targetSelector().addTarget(ReportTarget::Pdf);
    preview().setMaximize(true);
    pdf().setDocumentInfo({single ? "Ispis1" : "IspisVirmana", "", "", "", "pavren", kProducer});
    report().setMatrix(kIpsQr, [this] { return code_; });
    report().setVariable(kNote, [this] { return fw::Value{note_}; });
  }

 protected:
  bool takeRecord() override {
    code_.reset();
    if (qr_) {
      const auto& v = dormat::VIRMANI();
      IpsText t = ipsText(v);
      if (t.reason.empty()) {
        code_ = qrCode(t.text);
        if (!code_) t.reason = "podaci naloga ne staju u QR kod";
      }
      if (!t.reason.empty())
        left_.push_back("serija " + fw::format(std::int64_t{v.BROJ}, "n05") + ", nalog " + std::to_string(v.RB) + " (" +
                        fw::trim(v.P1.str()) + "): " + t.reason);
    }
    report().print(0);
    return true;
  }
  void afterLastRecord() override {
    code_.reset();
    if (left_.empty()) return;
    report().print(1);
    for (const std::string& line : left_) {
      note_ = line;
      report().print(2);
    }
  }

 private:
  const bool qr_ = ipsQrOn();
  std::optional<fw::report::Matrix> code_;
  std::vector<std::string> left_;  // the orders printed without the code, with the reason
  std::string note_;
};

class IspisTrake : public ReportProcedure {
 public:
  IspisTrake()
      : ReportProcedure(declared(ISPISTRAKE).report(), {fw::withRelated(dormat::SERIJE_FM())}, pavren::errors(),
                        pavren::settings(), dormat::VIRMANI_FM()) {
    process().setOrder(dormat::VIRMANI_DEF().key("PO_BROJU"));
    process().addRange([] { return fw::Value{std::int64_t{dormat::SERIJE().BROJ}}; });
    targetSelector().addTarget(ReportTarget::Pdf);
    preview().setZoom(-1);
    pdf().setDocumentInfo({procedure(), "", "", "", "pavren", kProducer});
  }
};

}  // namespace
}  // namespace pavren

extern "C" void ISPISVIRMANAV() { pavren::OrderForms(false).runReport(); }
extern "C" void ISPISVIRMANA1V() { pavren::OrderForms(true).runReport(); }
extern "C" void ISPISTRAKE() { pavren::IspisTrake().runReport(); }
