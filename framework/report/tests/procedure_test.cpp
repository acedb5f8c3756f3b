// A report procedure from the progress window to the output: the printer, a PDF file with the
// proposed name, a cancelled dialog that is no failure, and a preview that sends its pages more
// than once. On a table and a report of the test's own, with the headless front end.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <variant>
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

// A page as text, primitive by primitive, for comparing two layouts of the same report.
std::string describe(const Page& page) {
  std::string out = std::to_string(page.width) + "x" + std::to_string(page.height) + "\n";
  for (const Primitive& p : page.items) {
    if (const auto* t = std::get_if<TextItem>(&p))
      out += "text " + std::to_string(t->x) + " " + std::to_string(t->y) + " " + std::to_string(t->w) + " " +
             std::to_string(t->h) + " " + t->text + " " + t->font.name + std::to_string(t->font.size) + "\n";
    else if (const auto* l = std::get_if<LineItem>(&p))
      out += "line " + std::to_string(l->x1) + " " + std::to_string(l->y1) + " " + std::to_string(l->x2) + "\n";
    else
      out += "other\n";
  }
  return out;
}

// A batch run whose pages go to a PDF file paints each page as it is laid out and lets it go: the
// stream gets the pages the whole document would hold, and the report never holds more than the
// page it is laying out. A page the stream cannot take is told with the file, and nothing is written.
TEST_F(ReportProcedureTest, ABatchRunToAPdfFileSendsItsPagesOneByOneAsTheyAreLaidOut) {
  fw::ui::setFrontEnd(nullptr);  // no window: a batch run
  for (std::int32_t id = 10; id < 140; ++id) {
    rowBuf() = Row{id, 4, id * 1.5};
    ASSERT_EQ(fm_->insert(), fw::Result::Ok);
  }
  fw::ui::setBatchReportFile("/tmp/spisak-dugacak");
  // Laid out whole, as without a streaming writer.
  {
    Spisak s(errors_, settings_, *fm_, 4);
    EXPECT_EQ(s.runReport(), fw::RESP_COMPLETED);
  }
  ASSERT_EQ(written_.count("/tmp/spisak-dugacak.pdf"), 1u);
  const Document whole = written_["/tmp/spisak-dugacak.pdf"];
  ASSERT_GT(whole.pages.size(), 2u);

  struct Capture final : PdfStream {
    std::vector<std::string>* pages;
    std::vector<std::string>* finished;
    ReportProcedure* procedure;
    std::size_t* mostHeld;
    bool fails;
    bool add(const Page& page, std::string& error) override {
      *mostHeld = std::max(*mostHeld, procedure->report().document().pages.size());
      pages->push_back(describe(page));
      if (fails && pages->size() == 2) {
        error = "disk je pun";
        return false;
      }
      return true;
    }
    std::string path;
    bool finish(std::string&) override {
      finished->push_back(path);
      return true;
    }
  };
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "a page fails" : "every page goes");
    written_.clear();
    fw::CaptureSink sink;
    fw::ErrorClass errors(&sink);
    std::vector<std::string> pages, finished;
    std::size_t mostHeld = 0;
    Spisak s(errors, settings_, *fm_, 4);
    setPdfStreamMaker([&](const DocumentInfo&, const std::string& path) {
      auto c = std::make_unique<Capture>();
      c->path = path;
      c->pages = &pages;
      c->finished = &finished;
      c->procedure = &s;
      c->mostHeld = &mostHeld;
      c->fails = fails;
      return c;
    });
    EXPECT_EQ(s.runReport(), fails ? fw::RESP_CANCELLED : fw::RESP_COMPLETED);
    setPdfStreamMaker(nullptr);
    EXPECT_TRUE(written_.empty());  // nothing went the whole document's way
    EXPECT_EQ(mostHeld, 0u);        // the report keeps no page once it went out
    EXPECT_EQ(s.report().pageCount(), static_cast<int>(whole.pages.size()));
    if (fails) {
      EXPECT_TRUE(finished.empty());
      EXPECT_EQ(sink.lastText(), "PDF datoteka /tmp/spisak-dugacak.pdf nije upisana: disk je pun.");
      continue;
    }
    EXPECT_TRUE(sink.empty()) << sink.lastText();
    EXPECT_EQ(finished, (std::vector<std::string>{"/tmp/spisak-dugacak.pdf"}));
    ASSERT_EQ(pages.size(), whole.pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i], describe(whole.pages[i])) << "page " << i + 1;
  }
  fw::ui::setBatchReportFile("");
}

}  // namespace
