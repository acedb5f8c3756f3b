// A report procedure from the progress window to the output: the printer, a PDF file with the
// proposed name, a cancelled dialog that is no failure, and a preview that sends its pages more
// than once. On a table and a report of the test's own, with the headless front end.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/data/database.h"
#include "framework/report/procedure.h"
#include "framework/testing/headless.h"

namespace {

using namespace fw::report;
using fw::ui::PreviewChoice;

struct Row {
  std::int32_t ID = 0;
  std::int32_t KIND = 0;
  double AMOUNT = 0;
};
Row& rowBuf() {
  thread_local Row r;
  return r;
}
const fw::TableDef& rowDef() {
  static const fw::TableDef d = fw::TableBuilder<Row>("TROW", "TRW")
                                    .field("ID", &Row::ID)
                                    .field("KIND", &Row::KIND)
                                    .field("AMOUNT", &Row::AMOUNT, "n-12.2")
                                    .key("PO_KIND", {"KIND", "ID"}, fw::Unique)
                                    .build([]() -> void* { return &rowBuf(); });
  return d;
}

const fw::ui::WindowResource& progressWindow() {
  static const fw::ui::WindowResource& w = defineProgressWindow("test$procedure", "P1$PROGRESS", "Report TROW");
  return w;
}
const ReportResource& listing() {
  static const ReportResource& r = defineReport("test$procedure", "P1$REPORT", "TROW Report")
                                       .units(Unit::Millimetre)
                                       .paper(Paper::a4())
                                       .font({"Arial", 10})
                                       .area(10, 20, 190, 250)
                                       .detail(band(6).add(field("AMOUNT", "n-12.2").at(0, 1, 40, 4).right()))
                                       .done();
  return r;
}

// The rows of one kind (the number the report prints, as a rate list prints the rates of a type).
class Spisak : public ReportProcedure {
 public:
  Spisak(fw::ErrorClass& e, fw::IniClass& s, fw::FileManager& fm, int kind)
      : ReportProcedure("IspisTROW", progressWindow(), listing(), {}, e, s, fm) {
    process().setOrder(rowDef().key("PO_KIND"));
    process().addRange([kind] { return fw::Value{std::int64_t{kind}}; });
    targetSelector().addTarget(ReportTarget::Pdf);
    report().setVariable("AMOUNT", [] { return fw::Value{rowBuf().AMOUNT}; });
  }
};

// The headless front end with a printer that can be cancelled or fail, and a preview that may
// stay open for a second output.
class Desk : public fw::testing::Headless {
 public:
  Desk() { on("Report TROW").tickToEnd(); }  // the progress window's run comes first
  enum class Printer { Prints, Cancelled, Fails };
  Printer printer = Printer::Prints;
  std::vector<PreviewChoice> staysOpenFor;  // empty: the preview answers once, as scripted
  std::vector<std::string> proposed;
  std::vector<bool> sent;

  bool print(const Document& pages, std::string& error) override {
    if (printer == Printer::Prints) return Headless::print(pages, error);
    error = printer == Printer::Fails ? "štampač je isključen" : "";
    return false;
  }
  std::optional<std::string> askFileName(const std::string& title, const std::string& preset,
                                         const std::string& filter) override {
    proposed.push_back(preset);
    return Headless::askFileName(title, preset, filter);
  }
  PreviewChoice previewWithOutput(const Document& pages, ReportTarget target, fw::ui::PreviewSettings& settings,
                                  const fw::ui::PreviewOutput& output) override {
    if (staysOpenFor.empty()) return Headless::previewWithOutput(pages, target, settings, output);
    previews.push_back(pages);
    PreviewChoice last = PreviewChoice::Cancel;
    for (PreviewChoice c : staysOpenFor) {
      sent.push_back(output(c));
      if (sent.back()) last = c;
    }
    return last;
  }
};

class ReportProcedureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = fw::openSqlite(":memory:");
    fw::setThreadDatabase(db_.get());
    for (const auto& s : rowDef().ddl(db_->dialect())) db_->exec(s);
    fm_ = std::make_unique<fw::FileManager>(rowDef());
    fm_->setErrors(&errors_);
    for (Row r : {Row{1, 2, 10}, Row{2, 2, 20.5}, Row{3, 3, 7}}) {
      rowBuf() = r;
      ASSERT_EQ(fm_->insert(), fw::Result::Ok);
    }
    setPdfWriter([this](const Document& d, const std::string& path, std::string&) {
      written_[path] = d;
      return true;
    });
  }
  void TearDown() override {
    setPdfWriter(nullptr);
    fm_.reset();
    fw::setThreadDatabase(nullptr);
    db_.reset();
  }
  std::uint8_t run(Desk&, int kind) {
    Spisak s(errors_, settings_, *fm_, kind);
    return s.runReport();
  }
  fw::ui::MessageBoxSink boxes_;
  fw::ErrorClass errors_{&boxes_};
  fw::IniClass settings_;
  std::unique_ptr<fw::Database> db_;
  std::unique_ptr<fw::FileManager> fm_;
  std::map<std::string, Document> written_;
};

TEST_F(ReportProcedureTest, ThePagesGoOutOrTheUserIsToldWhyNotAndACancelledDialogSaysNothing) {
  struct Case {
    const char* name;
    PreviewChoice choice;
    Desk::Printer printer;
    std::optional<std::string> file;  // the file dialog's answer
    const char* message;              // empty: none
    std::uint8_t response;
  };
  const Case cases[] = {
      {"printed", PreviewChoice::Printer, Desk::Printer::Prints, std::nullopt, "", fw::RESP_COMPLETED},
      {"printer dialog cancelled", PreviewChoice::Printer, Desk::Printer::Cancelled, std::nullopt, "", fw::RESP_CANCELLED},
      {"printer failed", PreviewChoice::Printer, Desk::Printer::Fails, std::nullopt,
       "Izveštaj nije odštampan: štampač je isključen", fw::RESP_CANCELLED},
      {"pdf written", PreviewChoice::Pdf, Desk::Printer::Prints, std::string("/tmp/spisak"),
       "Izveštaj je upisan u PDF datoteku /tmp/spisak.pdf.", fw::RESP_COMPLETED},
      {"file dialog cancelled", PreviewChoice::Pdf, Desk::Printer::Prints, std::nullopt, "", fw::RESP_CANCELLED},
      {"preview closed", PreviewChoice::Cancel, Desk::Printer::Prints, std::nullopt, "", fw::RESP_CANCELLED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    written_.clear();
    Desk ui;
    ui.printer = c.printer;
    ui.answerPreview(c.choice);
    if (c.choice == PreviewChoice::Pdf) ui.answerFile(c.file);
    EXPECT_EQ(run(ui, 2), c.response);
    ASSERT_TRUE(ui.ok()) << ui.report();
    if (*c.message) {
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_EQ(ui.messages[0].text, c.message);
    } else {
      EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    }
    EXPECT_EQ(ui.printed.size(), c.choice == PreviewChoice::Printer && c.printer == Desk::Printer::Prints ? 1u : 0u);
    EXPECT_EQ(written_.size(), c.file ? 1u : 0u);
  }
}

TEST_F(ReportProcedureTest, ThePdfFileNameProposedIsTheReportsNameAndTheNumberOfWhatItPrints) {
  for (int kind : {2, 3}) {
    Desk ui;
    ui.answerPreview(PreviewChoice::Pdf);
    ui.answerFile(std::nullopt);
    run(ui, kind);
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(ui.proposed, (std::vector<std::string>{"IspisTROW-" + std::to_string(kind) + ".pdf"}));
  }
}

TEST_F(ReportProcedureTest, APreviewThatStaysOpenSendsItsPagesAsOftenAsAsked) {
  // The printer dialog is cancelled, then a PDF is written, then the pages are printed after all.
  Desk ui;
  ui.printer = Desk::Printer::Cancelled;
  ui.staysOpenFor = {PreviewChoice::Printer, PreviewChoice::Pdf};
  ui.answerFile(std::string("/tmp/spisak.pdf"));
  EXPECT_EQ(run(ui, 2), fw::RESP_COMPLETED);
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(ui.previews.size(), 1u);
  EXPECT_EQ(ui.sent, (std::vector<bool>{false, true}));
  ASSERT_EQ(ui.messages.size(), 1u);  // where the file went; nothing for the cancelled printer
  EXPECT_EQ(ui.messages[0].text, "Izveštaj je upisan u PDF datoteku /tmp/spisak.pdf.");
  EXPECT_EQ(written_.count("/tmp/spisak.pdf"), 1u);

  Desk none;
  none.printer = Desk::Printer::Cancelled;
  none.staysOpenFor = {PreviewChoice::Printer};
  EXPECT_EQ(run(none, 2), fw::RESP_CANCELLED);  // nothing went out
  EXPECT_TRUE(none.messages.empty());
}

}  // namespace
