// IspisZaduzenjeKAM: the debit note a firm sends its partner for the interest of a calculation.
// The firm's name, numbers and account head every page; the partner, the note's number, place and
// date, what the interest was computed on, the lines with their days, the total in figures and in
// words, the due date, how to pay (model 97) and the IPS QR code of that payment follow.
#include "interest/debit_note.h"

#include <cmath>
#include <optional>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/data/view.h"
#include "framework/report/procedure.h"
#include "host/dormat/amount_words.h"
#include "host/dormat/control_number.h"
#include "host/dormat/globals.h"
#include "host/dormat/ips_qr.h"
#include "interest/engine.h"
#include "interest/module.h"
#include "interest/procedures.h"
#include "interest/report_bands.h"
#include "interest/reports.h"

namespace tolvex {

using namespace fw::report;

// Built from the header and the firm's settings, without reading the calculation's lines. Since
// ROK_ZADUZENJA enters the due date, the same calculation can yield another due date after that
// setting changes.
DebitNote debitNote(const dormat::KamobrRecord& h) {
  DebitNote n;
  n.number = fw::format(std::int64_t{h.BROJ}, "n05");
  n.date = h.DATUM;
  // The header's due date counts when it is strictly later than the date; an equal, earlier or
  // zero one gives way to the firm's days to pay. With DATUM 80000 and ROK_ZADUZENJA 8, VALUTA
  // 80003 stays 80003, while VALUTA 80000 becomes 80008.
  n.due = h.VALUTA > h.DATUM ? h.VALUTA : h.DATUM + dormat::G().ROK_ZADUZENJA;
  // When no reference can be formed it stays empty, and the note goes on without one.
  n.reference = dormat::model97Reference(n.number).value_or("");
  n.purpose = "Kamata po knj. zaduženju " + n.number;
  n.link = "K" + n.number + "KAM";
  return n;
}

namespace {

// The interest lines of a calculation at a glance: their interest, and the first and last day of
// those that carry interest.
struct Lines {
  double interest = 0;
  // Zero means that no line with interest has been seen yet.
  std::int32_t from = 0, to = 0;
};
// Adds up one calculation's lines in a single scan. The "K" and "G" lines, which the engine writes
// with zero interest, neither change the sum nor stretch the period.
Lines linesOf(std::int32_t broj) {
  Lines out;
  fw::View v(dormat::KAMSTA_FM());
  v.setOrder(dormat::KAMSTA_DEF().key("PO_BROJU"));
  v.setRange({std::int64_t{broj}});
  dormat::KamstaRecord r;  // the buffer stays as it is
  v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
    out.interest += r.KAMATA;
    if (r.KAMATA != 0) {
      // A zero `from` takes the first day found, since no day lies below it to win the comparison.
      // Interest lines for days 100 to 130 and 131 to 150 give 100 and 150; a line for 151 to 160
      // without interest leaves that as it is.
      if (out.from == 0 || r.ODDANA < out.from) out.from = r.ODDANA;
      if (r.DODANA > out.to) out.to = r.DODANA;
    }
    return true;
  });
  return out;
}

}  // namespace

// The sum is rounded once, not line by line: two lines of 10.004 make 20.008 and so 2001 para,
// where rounding each first would give 2000.
std::int64_t interestInPara(std::int32_t broj) { return std::llround(linesOf(broj).interest * 100); }

std::string firmAccount() {
  fw::View v(dormat::RACUNI_FM());
  v.setOrder(dormat::RACUNI_DEF().key("PO_RACUNU"));
  dormat::RacuniRecord r;
  std::string account;
  v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
    account = fw::trim(r.RACUN.str());
    // An account left blank keeps the scan going, so the result is the first filled one in key
    // order. When every row is blank, or there is none, the text stays empty.
    return account.empty();
  });
  return account;
}

namespace {

// The report's own variables.
constexpr const char* kFirmNumbers = "FIRMA_BROJEVI";  // "PIB: 100000024   MB: 07024681"
constexpr const char* kFirmAccount = "FIRMA_RACUN";    // "Tekući račun: ..."
constexpr const char* kPageTitle = "ZAGLAVLJE";        // the note's number on every page
constexpr const char* kPartnerPib = "KOMITENT_PIB";
constexpr const char* kTitle = "NASLOV";               // "KNJIŽNO ZADUŽENJE br. 00005"
constexpr const char* kPlaceDate = "MESTO_DATUM";
constexpr const char* kText = "TEKST";                 // one line of the note's sentences
constexpr const char* kTotal = "UKUPNO";
constexpr const char* kQr = "IPS_QR";
constexpr const char* kQrNote = "IPS_NAPOMENA";

// Detail bands, by number.
enum : int { Intro, TextLine, Heading, InterestLine, PaymentLine, Total, Payment, Signature };

}  // namespace

// Defined on the first call and shared after that. The detail bands must be added in the order of
// the enum above, because the report prints them by that number: a band inserted here without its
// enumerator would shift all those behind it.
const ReportResource& noteReport() {
  static const ReportResource& r =
      defineReport("tolvex$tolvex003", "P7$REPORT", "KNJIŽNO ZADUŽENJE")
          .units(Unit::Millimetre)
          .paper(Paper::a4())
          .font({"Arial", 10})
          .area(6, 40, 194, 236)
          .pageHeader(band(6, 6, 194, 32)
                          .add(field("NAZIVFIRME", "s255").at(0, 0, 130, 6).withFont({"Arial", 12, true}))
                          .add(field("ADRESA", "s50").at(0, 6, 130, 5))
                          .add(field("MESTO", "s50").at(0, 11, 130, 5))
                          .add(field(kFirmNumbers, "s60").at(0, 16, 130, 5))
                          .add(field(kFirmAccount, "s60").at(0, 21, 130, 5))
                          .add(field(kPageTitle, "s60").at(130, 0, 64, 5).right().withFont(bands::kColumn))
                          .add(line(0, 28, 194, 0)))
          .detail(band(46, 194)
                      .add(text("Komitent:").at(110, 0, 84, 4).withFont(bands::kColumn))
                      .add(field("NAZ:NAZIV1", "s30").at(110, 4, 84, 5).bold())
                      .add(field("NAZ:ADRESA", "s30").at(110, 9, 84, 5))
                      .add(field("NAZ:SEDISTE", "s30").at(110, 14, 84, 5))
                      .add(field(kPartnerPib, "s40").at(110, 19, 84, 5))
                      .add(field(kTitle, "s60").at(0, 29, 194, 8).centre().withFont({"Arial", 14, true}))
                      .add(field(kPlaceDate, "s60").at(0, 38, 194, 5).centre()))
          .detail(band(5.5, 194).add(field(kText, "s120").at(0, 0.5, 194, 5)))
          .detail(bands::lineHeading(band(15, 194), 2))
          .detail(bands::interestLine())
          .detail(bands::paymentLine())
          .detail(band(10, 194)
                      .add(line(100, 1, 94, 0))
                      .add(text("UKUPNO ZA UPLATU:").at(100, 3, 50, 5).bold())
                      .add(field(kTotal, "n-17.2").at(150, 3, 43, 5).right().bold()))
          .detail(band(31, 194)
                      .add(matrix(kQr).at(0, 2, 27, 27))
                      .add(field(kQrNote, "s120").at(31, 12, 163, 5)))
          .detail(band(26, 194)
                      .add(text("M.P.").at(88, 14, 0, 5))
                      .add(line(130, 16, 64, 0))
                      .add(text("Odgovorno lice").at(130, 17, 64, 4).centre().withFont(bands::kColumn)))
          .pageFooter(band(6, 280, 194, 6).add(pageNumber("pStrana <<#p").at(150, 1, 44, 4).right()))
          .done();
  return r;
}

const fw::ui::WindowResource& noteProgress() {
  static const auto& w = defineProgressWindow("tolvex$tolvex003", "P7$PROGRESSWINDOW", "Report KNJIŽNO ZADUŽENJE");
  return w;
}

namespace {

std::string date6(std::int32_t day) { return fw::format(std::int64_t{day}, "D6") + "."; }
// Trimmed so that the picture's fixed width leaves no gap inside a sentence.
std::string amount(double v) { return fw::trim(fw::format(v, "n-17.2")); }

// A sentence in lines of at most `width` characters, broken between words.
std::vector<std::string> wrapped(const std::string& sentence, std::size_t width = 110) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t from = 0;
  while (from < sentence.size()) {
    // The last word has no blank behind it and ends with the sentence.
    std::size_t blank = sentence.find(' ', from);
    if (blank == std::string::npos) blank = sentence.size();
    const std::string word = sentence.substr(from, blank - from);
    // The 1 is the blank that would join the word to the line. At width 110, a line of 105
    // characters still takes a word of 4 (110) but not one of 5 (111). Length is counted in
    // characters, not bytes. A word longer than the width gets a line of its own, uncut.
    if (!line.empty() && fw::charCount(line) + 1 + fw::charCount(word) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    // Steps over the blank; after the last word this lands beyond the end and stops the loop.
    from = blank + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// What the note says besides its lines, read before it prints.
struct Facts {
  DebitNote note;
  std::string account;  // the firm's, empty when it has none
  std::string type;     // the rate type in words
  std::int32_t from = 0, to = 0;  // the first and last day of the interest lines
};

// Runs over the calculation's lines in KAMSTA: the first record brings the introduction, each
// record one line band, and the end of the records the total and the payment. Values that change
// while it prints live in members that the report reads through callbacks, so a member must be set
// before the band showing it is printed. The callbacks hold `this`, so the object must stay where
// it was constructed.
class IspisZaduzenja : public ReportProcedure {
 public:
  // The argument is moved into facts_, so the body must read facts_ and not the parameter.
  explicit IspisZaduzenja(Facts facts)
      : ReportProcedure(declared(ISPISZADUZENJEKAM).report(), {fw::withRelated(dormat::KAMOBR_FM()), dormat::NAZIVI_FM()},
                        tolvex::errors(), tolvex::settings(), dormat::KAMSTA_FM()),
        facts_(std::move(facts)) {
    process().setOrder(dormat::KAMSTA_DEF().key("PO_BROJU"));
    // The number is taken from the KAMOBR buffer through a callback, so that buffer must still
    // hold this calculation when the range is evaluated.
    process().addRange([] { return fw::Value{std::int64_t{dormat::KAMOBR().BROJ}}; });
    process().setProgressField(dormat::KAMSTA_DEF().fieldOf("ODDANA"));
    targetSelector().addTarget(fw::ui::ReportTarget::Pdf);
    askTargetFirst(true);
    pdf().setDocumentInfo({"", "", procedure(), procedure(), "tolvex", kProducer});
    const auto& g = dormat::G();
    const std::string firmNumbers = "PIB: " + fw::trim(g.PIB.str()) + "   MB: " + fw::trim(g.MB.str());
    const std::string account = facts_.account.empty() ? "" : "Tekući račun: " + facts_.account;
    const std::string title = "KNJIŽNO ZADUŽENJE br. " + facts_.note.number;
    set(kFirmNumbers, firmNumbers);
    set(kFirmAccount, account);
    set(kPageTitle, "Knjižno zaduženje br. " + facts_.note.number);
    set(kPartnerPib, fw::trim(dormat::NAZIVI().ZIRORACUN.str()).empty() ? "" : "PIB: " + fw::trim(dormat::NAZIVI().ZIRORACUN.str()));
    set(kTitle, title);
    set(kPlaceDate, (fw::trim(g.MESTO.str()).empty() ? "" : fw::trim(g.MESTO.str()) + ", ") + date6(facts_.note.date));
    // Unlike the fixed texts set above, these are read from the members each time, which lets one
    // band print many different sentences.
    report().setVariable(kText, [this] { return fw::Value{text_}; });
    // Zero until afterLastRecord has rounded the sum, so the total band cannot be printed earlier.
    report().setVariable(kTotal, [this] { return fw::Value{static_cast<double>(para_) / 100}; });
    report().setVariable(kQrNote, [this] { return fw::Value{qrNote_}; });
    report().setVariable(bands::kDays, [this] { return fw::Value{std::int64_t{days_}}; });
    report().setVariable(bands::kPaymentWords,
                         [] { return fw::Value{std::string(paymentWords(dormat::KAMSTA().DUGPOT.str()))}; });
    report().setMatrix(kQr, [this] { return code_; });
  }

 protected:
  bool takeRecord() override {
    const auto& line = dormat::KAMSTA();
    // Tied to the first record, the introduction comes before any line and is printed once.
    if (!introduced_) introduce();
    // Both end days count: a line from day 100 to day 109 has 10 days. It is set before the print
    // below, whose band reads it.
    days_ = line.DODANA - line.ODDANA + 1;
    // Payment lines are added too, with no effect, as their interest is zero.
    sum_ += line.KAMATA;
    report().print(isPaymentLine(line.DUGPOT.str()) ? PaymentLine : InterestLine);
    return true;
  }
  // The order here matters: the rounded sum must exist before the total band, and the QR code with
  // its note before the payment band.
  void afterLastRecord() override {
    // Summed over the same lines in the same key order, and rounded the same way, as in
    // interestInPara, so the note and that function agree on the amount.
    para_ = std::llround(sum_ * 100);
    // Taken back from the para, so that the figures, the words and the QR code carry one amount: a
    // sum of 20.008 becomes 2001 para and 20.01 everywhere.
    const double total = static_cast<double>(para_) / 100;
    report().print(Total);
    say("Slovima: " + dormat::amountInWords(total) + ".");
    say("Rok plaćanja: " + date6(facts_.note.due));
    const std::string how = "sa pozivom na broj po modelu 97: " + facts_.note.reference + ", šifra plaćanja " +
                            std::to_string(kPaymentCode) + ", svrha uplate: " + facts_.note.purpose + ".";
    // Without an account the instructions still give reference, code and purpose, and add that the
    // firm has no account entered.
    say(facts_.account.empty() ? "Uplatu izvršite " + how + " Tekući račun firme nije upisan među račune firme."
                               : "Uplatu izvršite na tekući račun " + facts_.account + " " + how);
    paymentCode(total);
    report().print(Payment);
    code_.reset();
    report().print(Signature);
  }

 private:
  // The callback owns its copy of the text, so a temporary may be passed, and it returns the same
  // value however often it is asked.
  void set(const char* name, std::string value) {
    report().setVariable(name, [value = std::move(value)] { return fw::Value{value}; });
  }
  // Prints one text band per wrapped line; text_ is replaced before each print because the band
  // reads it from there.
  void say(const std::string& sentence) {
    for (const std::string& line : wrapped(sentence)) {
      text_ = line;
      report().print(TextLine);
    }
  }
  // The partner, the number, what the interest was computed on; then the heading of the lines.
  void introduce() {
    introduced_ = true;
    const auto& h = dormat::KAMOBR();
    report().print(Intro);
    // GLAVNICA is what the engine's totals left in the header: the base of the first interest
    // line, not the sum of the debits. The period is that of the lines with interest, not the
    // dates of the changes.
    say("Na osnovu obračuna kamate br. " + facts_.note.number + " zadužujemo Vas za kamatu na dug od " +
        amount(h.GLAVNICA) + " dinara po kontu " + fw::trim(h.SINTETIKA.str()) + ", za period od " + date6(facts_.from) +
        " do " + date6(facts_.to));
    say("Kamata je obračunata po kamatnim stopama vrste " + fw::format(std::int64_t{h.VK}, "n02") +
        (facts_.type.empty() ? "" : " (" + facts_.type + ")") + ", " + methodName(h.KONF) + ".");
    report().print(Heading);
  }
  // The IPS QR code of the payment the note asks for, or why there is none.
  void paymentCode(double total) {
    const auto& g = dormat::G();
    const auto& p = dormat::NAZIVI();
    dormat::IpsPayment pay;
    pay.receiverAccount = facts_.account;
    pay.receiverName = fw::trim(g.NAZIVFIRME.str());
    pay.receiverPlace = fw::trim(g.MESTO.str());
    pay.payerName = fw::trim(p.NAZIV1.str());
    pay.payerPlace = fw::trim(p.SEDISTE.str());
    pay.currency = "RSD";
    pay.amount = total;
    pay.paymentCode = kPaymentCode;
    pay.purpose = facts_.note.purpose;
    pay.model = 97;
    pay.reference = facts_.note.reference;
    // Cleared first, so that every path without a code leaves the matrix empty.
    code_.reset();
    // An empty reason means the text can be used. A missing account is answered here, before a
    // payment text is attempted.
    dormat::IpsText t = facts_.account.empty() ? dormat::IpsText{"", "firma nema upisan tekući račun"} : dormat::ipsText(pay);
    if (t.reason.empty()) {
      code_ = dormat::qrCode(t.text);
      if (!code_) t.reason = "podaci uplate ne staju u QR kod";
    }
    // The band gets a note either way: how to use the code, or the reason it is absent.
    qrNote_ = t.reason.empty() ? "IPS QR kod ove uplate: očitajte ga aplikacijom mobilnog bankarstva."
                               : "IPS QR kod nije odštampan: " + t.reason + ".";
  }

  Facts facts_;
  bool introduced_ = false;
  // In dinars and unrounded while the lines run; para_ takes the rounded result at the end.
  double sum_ = 0;
  std::int64_t para_ = 0;
  std::int32_t days_ = 0;
  std::string text_, qrNote_;
  std::optional<fw::report::Matrix> code_;
};

// The facts of the calculation in the buffers, or nothing (said) when it has no interest to charge.
std::optional<Facts> factsOf(const dormat::KamobrRecord& h) {
  Facts f;
  // Made before the reads, so that the messages below can name the calculation.
  f.note = debitNote(h);
  try {
    const Lines lines = linesOf(h.BROJ);
    // Tested after rounding, as the amount would be charged: a sum of 0.004 rounds to 0 para and
    // gives no note, 0.006 rounds to 1 and does. A negative sum is refused as well. Passing this
    // test also means there is at least one line, on which the report's introduction depends.
    if (std::llround(lines.interest * 100) <= 0) {
      errors().report("Obračun " + f.note.number + " nema kamate: knjižno zaduženje se ne štampa.", fw::MsgLevel::Info);
      return std::nullopt;
    }
    f.from = lines.from;
    f.to = lines.to;
    fw::View types(dormat::VKAM_FM());
    types.setOrder(dormat::VKAM_DEF().key("PO_VK"));
    types.setRange({std::int64_t{h.VK}});
    dormat::VkamRecord type;
    types.scanInto({&type}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
      f.type = fw::trim(type.OPIS.str());
      // The first row found is enough. If the type has none, the words stay empty and the note
      // leaves out the brackets.
      return false;
    });
    f.account = firmAccount();
  } catch (const fw::DbError& e) {
    // A failure in any of the three reads ends here with a message, and the caller treats it like
    // a calculation without interest.
    errors().report("Knjižno zaduženje " + f.note.number + " se ne može pripremiti: " + e.what());
    return std::nullopt;
  }
  return f;
}

}  // namespace
}  // namespace tolvex

// Collects the facts first and starts the report only with them complete, so a refusal or a failed
// read comes before anything is printed.
extern "C" void ISPISZADUZENJEKAM() {
  using namespace tolvex;
  if (!currentForDocument(ISPISZADUZENJEKAM, "štampe")) return;
  std::optional<Facts> facts;
  {
    // The inner block ends this object's life once the facts are read, before the report starts
    // its own run.
    const fw::NamedProcedure named(errors(), declared(ISPISZADUZENJEKAM).name);
    facts = factsOf(dormat::KAMOBR());
  }
  if (!facts) {
    // Tells the calling procedure that nothing was printed, in the same way as a cancelled one.
    dormat::G().GLOBALREQUEST = fw::REQ_NONE;
    dormat::G().GLOBALRESPONSE = fw::RESP_CANCELLED;
    return;
  }
  // The temporary lives until runReport returns, which keeps the callbacks that refer to it valid
  // for the whole run.
  IspisZaduzenja(std::move(*facts)).runReport();
}
