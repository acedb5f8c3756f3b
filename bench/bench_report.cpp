// A calculation report of many interest lines written to a PDF file through the report runtime
// (rows read, bands laid out into pages, each page painted as it is laid out and its bytes sent to
// the file, document information added, the file renamed once whole), against its floor: the same
// texts and lines painted with the same fonts and pens straight onto a PDF writer with plain Qt
// calls, into a temporary file synced and renamed as the program's files are. At 1 000, 10 000
// and 100 000 lines, by turns; also the peak memory a run of the report takes at each size.
//
//   bench_report [--lines=N,M,...] [--pairs=N] [benchmark options]
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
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
#include "interest/freshness.h"
#include "interest/module.h"
#include "interest/reports.h"

namespace {

// A report of one size: its calculation, and its pages as the report laid them out, for the floor.
struct Size {
  int lines = 0;
  std::int32_t broj = 0;
  std::string pdf, floorPdf;
  fw::report::Document pages;
  std::optional<long> memoryKb;
};

struct Setup {
  std::vector<Size> sizes;
};

using bench::check;
using bench::gSink;

// The partner and the firm.
void fillPartner() {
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
  tx.commit();
}

// A calculation of the partner with `lines` interest lines of ten days each.
void fill(const Size& s) {
  auto& db = fw::threadDatabase();
  fw::Transaction tx(db);
  const std::int32_t kBroj = s.broj;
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
  // The lines stand for a run of the engine over what the calculation has now, and are recorded
  // so: the report prints them without computing the calculation again.
  const tolvex::Inputs now = tolvex::currentInputs(dormat::KAMOBR());
  dormat::KAMIZR_DEF().clear();
  dormat::KAMIZR().BROJ = kBroj;
  dormat::KAMIZR().DATUM = fw::today();
  dormat::KAMIZR().ZAGLAVLJE = now.header;
  dormat::KAMIZR().PROMENE = now.changes;
  dormat::KAMIZR().STOPE = now.rates;
  check(dormat::KAMIZR_FM().insert() == fw::Result::Ok, "KAMIZR");
  tx.commit();
}

// The report as the calculations list runs it: the calculation and its partner in the buffers.
void runReport(const Size& s) {
  fw::ui::setBatchReportFile(s.pdf);
  dormat::KAMOBR_DEF().clear();
  dormat::KAMOBR().BROJ = s.broj;
  check(dormat::KAMOBR_FM().fetch("PO_BROJU") == fw::Result::Ok, "KAMOBR");
  dormat::NAZIVI().ANALITIKA = "00101";
  check(dormat::NAZIVI_FM().fetch("PO_KONTU") == fw::Result::Ok, "NAZIVI");
  dormat::G().GLOBALREQUEST = 0;
  ISPISOBRACUNAKAM();
  check(dormat::G().GLOBALRESPONSE == dormat::RESP_COMPLETED, "the report did not complete");
}

void report(benchmark::State& state, Size* s) {
  try {
    for (auto _ : state) runReport(*s);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

// The same primitives painted with plain Qt calls: one writer on the file, one painter, each font
// made once, the pens and the text boxes the report's painter uses, the painter's font and pen
// changed only where they change.
void plain(benchmark::State& state, Size* s) {
  using namespace fw::report;
  const std::string temporary = s->floorPdf + ".floor-new";
  for (auto _ : state) {
    {
    QPdfWriter writer(QString::fromStdString(temporary));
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
    // Synced and renamed over the target, as the program's files are.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    const int dir = ::open(std::filesystem::path(s->floorPdf).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!synced || ::rename(temporary.c_str(), s->floorPdf.c_str()) != 0 || dir < 0 || ::fsync(dir) != 0) {
      if (dir >= 0) ::close(dir);
      state.SkipWithError("the floor's file could not be written");
      break;
    }
    ::close(dir);
  }
}

// The peak memory one run of the report takes beyond what the process held before it, in a child
// process of its own (the peak is the kernel's count of the child's resident pages).
std::optional<long> reportMemory(const Size& s) {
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
  std::string lineList = "1000,10000,100000";
  int pairs = 5;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--lines=", 8) == 0) {
      lineList = argv[i] + 8;
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  bench::takeOption(argc, argv, "--pairs", pairs);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (std::size_t from = 0; from < lineList.size();) {
    std::size_t at = lineList.find(',', from);
    if (at == std::string::npos) at = lineList.size();
    Size z;
    z.lines = std::atoi(lineList.substr(from, at - from).c_str());
    z.broj = static_cast<std::int32_t>(s.sizes.size() + 1);
    if (z.lines < 1) {
      std::fprintf(stderr, "bench_report: --lines are numbers of at least 1\n");
      return 1;
    }
    s.sizes.push_back(z);
    from = at + 1;
  }
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int rc = 0;
  try {
    bench::ScratchDir dir("knjige-bench-report");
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
    fillPartner();
    for (Size& z : s.sizes) {
      std::fprintf(stderr, "filling KAMSTA with %d lines...\n", z.lines);
      z.pdf = dir.file("obracun-" + std::to_string(z.lines) + ".pdf");
      z.floorPdf = dir.file("floor-" + std::to_string(z.lines) + ".pdf");
      fill(z);
    }
    // Batch runs: no window, the pages go to the PDF file. The memory is measured before this
    // process painted anything.
    for (Size& z : s.sizes) z.memoryKb = reportMemory(z);

    int qargc = 1;
    char name[] = "bench_report";
    char* qargv[] = {name, nullptr};
    QGuiApplication app(qargc, qargv);
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    // The pages as the report lays them out, kept once for the floor: written whole, not streamed.
    fw::report::setPdfStreamMaker(nullptr);
    Size* current = nullptr;
    fw::report::setPdfWriter([&current](const fw::report::Document& d, const std::string&, std::string&) {
      current->pages = d;
      return true;
    });
    for (Size& z : s.sizes) {
      current = &z;
      runReport(z);
      check(!z.pages.pages.empty(), "the report made no pages");
    }
    fw::qt::installReportOutput();

    for (int turn = 0; turn < pairs; ++turn)
      for (Size& z : s.sizes) {
        const std::string n = std::to_string(z.lines);
        for (auto* b : {benchmark::RegisterBenchmark(("report_" + n).c_str(), report, &z),
                        benchmark::RegisterBenchmark(("floor_" + n).c_str(), plain, &z)}) {
          b->Unit(benchmark::kMillisecond)->UseRealTime();
          if (z.lines >= 100000) b->Iterations(1);
          else if (!bench::optionGiven(argc, argv, "--benchmark_min_time")) b->MinTime(z.lines >= 10000 ? 1.0 : 0.3);
        }
      }
    bench::Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);

    std::printf("\nThe report through the report runtime into a PDF file, against the same pages painted straight onto "
                "QPdfWriter (the median of %d turns each).\n",
                pairs);
    for (const Size& z : s.sizes) {
      std::size_t primitives = 0;
      for (const auto& p : z.pages.pages) primitives += p.items.size();
      const std::string n = std::to_string(z.lines);
      std::printf("%d interest lines: %zu pages, %zu primitives\n", z.lines, z.pages.pages.size(), primitives);
      summary.goal("report of " + n + " lines to PDF", "report_" + n, "floor_" + n, 1.2);
    }
    for (const Size& z : s.sizes)
      if (z.memoryKb)
        std::printf("peak memory of the report of %d lines: %.1f MB beyond the process before it (%.2f KB a line)\n", z.lines,
                    static_cast<double>(*z.memoryKb) / 1024, static_cast<double>(*z.memoryKb) / z.lines);
    const Size* ten = nullptr;
    const Size* hundred = nullptr;
    for (const Size& z : s.sizes) {
      if (z.lines == 10000) ten = &z;
      if (z.lines == 100000) hundred = &z;
    }
    if (ten && hundred && ten->memoryKb && hundred->memoryKb && *ten->memoryKb > 0) {
      const double r = static_cast<double>(*hundred->memoryKb) / static_cast<double>(*ten->memoryKb);
      std::printf("peak memory at 100 000 lines over that at 10 000: %.2f (goal: flat, 0.90 to 1.10, %s)\n", r,
                  r >= 0.9 && r <= 1.1 ? "holds" : "does not hold");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_report: %s\n", e.what());
    rc = 1;
  }
  benchmark::Shutdown();
  return rc;
}
