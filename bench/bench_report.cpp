// A calculation report of many interest lines written to a PDF file through the report runtime
// (rows read, bands laid out into pages, pages painted, document information written, the file
// written whole), against its floor: the same texts and lines painted with the same fonts and pens
// straight onto a PDF writer with plain Qt calls. Also the memory the report takes per line.
//
//   bench_report [--lines=N] [benchmark options]
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <variant>
#include <vector>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>

#include "bench/common.h"
#include "framework/core/daynum.h"
#include "framework/core/errors.h"
#include "framework/data/database.h"
#include "framework/qt/report_painter.h"
#include "framework/report/output.h"
#include "framework/ui/frontend.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "interest/module.h"
#include "interest/reports.h"

namespace {

constexpr std::int32_t kBroj = 1;

struct Setup {
  int lines = 10000;
  std::string pdf;
  fw::report::Document pages;  // as the report laid them out, for the baseline
};

using bench::check;
using bench::gSink;

// A calculation with its partner and `lines` interest lines of ten days each.
void fill(const Setup& s) {
  auto& db = fw::threadDatabase();
  fw::Transaction tx(db);
  dormat::G().NAZIVFIRME = "Šećerana „Đurđevak“ d.o.o.";
  dormat::G().ADRESA = "Žička 12";
  dormat::G().MESTO = "Čačak";
  dormat::NAZIVI_DEF().clear();
  dormat::NAZIVI().ANALITIKA = "00101";
  dormat::NAZIVI().NAZIV1 = "Mlekara Šabac a.d.";
  dormat::NAZIVI().ADRESA = "Hajduk Veljkova 5";
  dormat::NAZIVI().SEDISTE = "Šabac";
  check(dormat::NAZIVI_FM().insert() == fw::Result::Ok, "NAZIVI");
  dormat::KAMOBR_DEF().clear();
  dormat::KAMOBR().BROJ = kBroj;
  dormat::KAMOBR().SINTETIKA = "201";
  dormat::KAMOBR().ANALITIKA = "00101";
  dormat::KAMOBR().DATUM = fw::dayFromDate(2039, 12, 31);
  dormat::KAMOBR().OPIS = "Zatezna kamata po karticama";
  dormat::KAMOBR().VK = 1;
  check(dormat::KAMOBR_FM().insert() == fw::Result::Ok, "KAMOBR");
  auto ins = db.prepare(
      "INSERT INTO KAMSTA (BROJ, DUGPOT, ODDANA, DODANA, D_STOPA, M_STOPA, G_STOPA, IZNOS, KAMATA, RECNO) "
      "VALUES (?,?,?,?,?,?,?,?,?,?)");
  const std::int32_t first = fw::dayFromDate(1912, 1, 1);
  for (int k = 0; k < s.lines; ++k) {
    ins->bind(1, static_cast<std::int64_t>(kBroj));
    ins->bind(2, std::string(k % 3 ? "D" : "P"));
    ins->bind(3, static_cast<std::int64_t>(first + 10 * k));
    ins->bind(4, static_cast<std::int64_t>(first + 10 * k + 9));
    ins->bind(5, 0.031 + (k % 17) / 10000.0);
    ins->bind(6, 0.95 + (k % 13) / 1000.0);
    ins->bind(7, 12.0 + (k % 11) / 4.0);
    ins->bind(8, 100000.0 + k * 13.37);
    ins->bind(9, 10.0 + (k % 97) * 1.11);
    char recno[24];
    std::snprintf(recno, sizeof recno, "%05d%05d", kBroj, k);
    ins->bind(10, std::string(recno));
    ins->step();
    ins->reset();
  }
  tx.commit();
}

// The report as the calculations list runs it: the calculation and its partner in the buffers.
void runReport(const Setup& s) {
  dormat::KAMOBR_DEF().clear();
  dormat::KAMOBR().BROJ = kBroj;
  check(dormat::KAMOBR_FM().fetch("PO_BROJU") == fw::Result::Ok, "KAMOBR");
  dormat::NAZIVI().ANALITIKA = "00101";
  check(dormat::NAZIVI_FM().fetch("PO_KONTU") == fw::Result::Ok, "NAZIVI");
  dormat::G().GLOBALREQUEST = 0;
  ISPISOBRACUNAKAM();
  check(dormat::G().GLOBALRESPONSE == dormat::RESP_COMPLETED, "the report did not complete");
}

void report(benchmark::State& state, Setup* s) {
  try {
    for (auto _ : state) runReport(*s);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

// The same primitives painted with plain Qt calls: one writer on the file, one painter, each font
// made once, the pens and the text boxes the report's painter uses, the painter's font and pen
// changed only where they change.
void plain(benchmark::State& state, Setup* s) {
  using namespace fw::report;
  for (auto _ : state) {
    QPdfWriter writer(QString::fromStdString(s->pdf));
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p(&writer);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double k = 1200 / 25.4, fontScale = k * 25.4 / writer.logicalDpiY();
    struct Made {
      Font key;
      QFont font;
      int height;
    };
    std::vector<Made> fonts;
    const Made* current = nullptr;
    double pen = -1;  // the width of the pen set; 0 for the texts' pen
    bool firstPage = true;
    for (const Page& page : s->pages.pages) {
      if (!firstPage) writer.newPage();
      firstPage = false;
      for (const Primitive& item : page.items) {
        if (const auto* t = std::get_if<TextItem>(&item)) {
          if (t->text.empty()) continue;
          auto f = std::find_if(fonts.begin(), fonts.end(), [&](const Made& m) { return m.key == t->font; });
          if (f == fonts.end()) {
            QFont font(QString::fromStdString(t->font.name));
            font.setPointSizeF(t->font.size * fontScale);
            font.setBold(t->font.bold);
            font.setStyleHint(QFont::SansSerif);
            p.setFont(font);
            fonts.reserve(16);  // their addresses stay
            fonts.push_back({t->font, font, p.fontMetrics().height()});
            f = fonts.end() - 1;
            current = &*f;
          }
          if (current != &*f) p.setFont(f->font), current = &*f;
          if (pen != 0) p.setPen(Qt::black), pen = 0;
          const int align = t->w <= 0 || t->align == Align::Left ? Qt::AlignLeft
                            : t->align == Align::Right          ? Qt::AlignRight
                                                                : Qt::AlignHCenter;
          p.drawText(QRectF(t->x * k, t->y * k, (t->w > 0 ? t->w : page.width - t->x) * k, t->h > 0 ? t->h * k : f->height),
                     align | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, QString::fromStdString(t->text));
        } else if (const auto* l = std::get_if<LineItem>(&item)) {
          if (const double w = std::max(l->width * k, 1.0); pen != w) p.setPen(QPen(Qt::black, w)), pen = w;
          p.drawLine(QPointF(l->x1 * k, l->y1 * k), QPointF(l->x2 * k, l->y2 * k));
        } else if (const auto* b = std::get_if<BoxItem>(&item)) {
          if (const double w = std::max(b->width * k, 1.0); pen != w) p.setPen(QPen(Qt::black, w)), pen = w;
          p.drawRect(QRectF(b->x * k, b->y * k, b->w * k, b->h * k));
        }
      }
    }
    p.end();
  }
}

// The peak memory one run of the report takes beyond what the process held before it, in a child
// process of its own (the peak is the kernel's count of the child's resident pages).
std::optional<long> reportMemory(const Setup& s) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    close(fds[0]);
    auto kb = [](const char* field) {
      std::ifstream in("/proc/self/status");
      std::string line;
      while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
      return 0L;
    };
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const long before = kb("VmRSS:");
    long grown = -1;
    try {
      runReport(s);
      grown = kb("VmHWM:") - before;
    } catch (const std::exception&) {
    }
    if (write(fds[1], &grown, sizeof grown) != sizeof grown) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  long grown = -1;
  const bool read = ::read(fds[0], &grown, sizeof grown) == sizeof grown;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!read || grown < 0) return std::nullopt;
  return grown;
}

}  // namespace

int main(int argc, char** argv) {
  Setup s;
  const bool minTimeGiven = bench::optionGiven(argc, argv, "--benchmark_min_time");
  bench::takeOption(argc, argv, "--lines", s.lines);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (s.lines < 1) {
    std::fprintf(stderr, "bench_report: --lines must be at least 1\n");
    return 1;
  }
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int rc = 0;
  try {
    bench::ScratchDir dir("knjige-bench-report");
    s.pdf = dir.file("obracun.pdf");
    struct Session {
      Session() {
        tolvex::errors().setSink(&gSink);
        for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&tolvex::errors());
      }
      ~Session() {
        fw::ui::setBatchReportFile("");
        for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&dormat::ownErrors());
        tolvex::errors().setSink(nullptr);
        dormat::disconnect();
      }
    };
    dormat::attach(fw::openSqlite(dir.file("kamata.db")));
    Session session;
    std::fprintf(stderr, "filling KAMSTA with %d lines...\n", s.lines);
    fill(s);
    // Batch runs: no window, the pages go to the PDF file.
    fw::ui::setBatchReportFile(s.pdf);
    const std::optional<long> memory = reportMemory(s);  // before this process painted anything

    int qargc = 1;
    char name[] = "bench_report";
    char* qargv[] = {name, nullptr};
    QGuiApplication app(qargc, qargv);
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    // The pages as the report lays them out, kept once for the floor: written whole, not streamed.
    fw::report::setPdfStreamMaker(nullptr);
    fw::report::setPdfWriter([&s](const fw::report::Document& d, const std::string&, std::string&) {
      s.pages = d;
      return true;
    });
    runReport(s);
    check(!s.pages.pages.empty(), "the report made no pages");
    fw::qt::installReportOutput();

    for (auto* b : {benchmark::RegisterBenchmark("report", report, &s), benchmark::RegisterBenchmark("plain", plain, &s)}) {
      b->Unit(benchmark::kMillisecond)->UseRealTime();
      if (!minTimeGiven) b->MinTime(5.0);  // a run takes about a second: give each side a few
    }
    bench::Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);

    std::size_t primitives = 0;
    for (const auto& p : s.pages.pages) primitives += p.items.size();
    std::printf("\n%d interest lines, %zu pages, %zu primitives\n", s.lines, s.pages.pages.size(), primitives);
    summary.time("report to PDF", "report");
    summary.time("floor", "plain");
    summary.goal("report of " + std::to_string(s.lines) + " lines to PDF", "report", "plain", 1.2);
    if (memory)
      std::printf("memory: %.2f KB per line (goal <= 3.00, %s), %ld KB for the run\n", static_cast<double>(*memory) / s.lines,
                  static_cast<double>(*memory) / s.lines <= 3.0 ? "holds" : "does not hold", *memory);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_report: %s\n", e.what());
    rc = 1;
  }
  benchmark::Shutdown();
  return rc;
}
