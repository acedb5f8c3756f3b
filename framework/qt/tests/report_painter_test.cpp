// Report pages painted by Qt: the PDF file as a reader sees it, the pixels of a painted page, and
// the report dialogs every desktop front end gets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "framework/qt/qtfrontend.h"
#include "framework/qt/report_painter.h"
#include "framework/qt/testing/driver.h"
#include "framework/report/reportmanager.h"

namespace {

namespace fs = std::filesystem;
using namespace fw::report;

std::string shell(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  pclose(p);
  return out;
}

// Two pages: a text per page and a frame on the first.
Document twoPages() {
  Document d;
  d.name = "Proba";
  d.info = {"Naslov", "Autor", "IspisProbe", "Ključne reči", "velk", kProducer};
  Page p;
  p.items.push_back(TextItem{20, 20, 100, 6, "Đurđevak: UKUPNO 1.234,56", Font{"Arial", 10, true}, Align::Left, true});
  p.items.push_back(BoxItem{10, 10, 190, 30, 0.5});
  d.pages.push_back(p);
  Page q;
  q.width = 297;
  q.height = 210;
  q.landscape = true;
  q.items.push_back(TextItem{20, 20, 0, 0, "Čačak, Šabac, Žička", Font{"Arial", 10}, Align::Left, true});
  d.pages.push_back(q);
  return d;
}

class ReportPainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("knjige-painter-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ReportPainterTest, ThePdfCarriesTheTextsThePagesAndTheDocumentInformation) {
  const std::string pdf = (dir_ / "proba.pdf").string();
  std::string error;
  ASSERT_TRUE(fw::qt::writePdf(twoPages(), pdf, error)) << error;
  const std::string text = shell("pdftotext -raw '" + pdf + "' -");
  EXPECT_NE(text.find("Đurđevak: UKUPNO 1.234,56"), std::string::npos) << text;
  EXPECT_NE(text.find("Čačak, Šabac, Žička"), std::string::npos) << text;
  const std::string info = shell("pdfinfo '" + pdf + "'");
  for (const char* s : {"Title:           Naslov", "Author:          Autor", "Subject:         IspisProbe",
                        "Keywords:        Ključne reči", "Creator:         velk", "Producer:        knjige izveštaji",
                        "Pages:           2"})
    EXPECT_NE(info.find(s), std::string::npos) << s << "\n" << info;
  // Each page keeps its own sheet: portrait, then landscape.
  const std::string sizes = shell("pdfinfo -f 1 -l 2 '" + pdf + "'");
  EXPECT_NE(sizes.find("Page    1 size:  595 x 842 pts (A4)"), std::string::npos) << sizes;
  EXPECT_NE(sizes.find("Page    2 size:  842 x 595 pts (A4)"), std::string::npos) << sizes;
  // The fonts travel with the file.
  const std::string fonts = shell("pdffonts '" + pdf + "'");
  EXPECT_NE(fonts.find("LiberationSans-Bold"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("Identity-H       yes"), std::string::npos) << fonts;
}

TEST_F(ReportPainterTest, AFileThatCannotBeWrittenIsAFailureWithItsReason) {
  std::string error;
  EXPECT_FALSE(fw::qt::writePdf(twoPages(), "/nema/takve/fascikle/x.pdf", error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fw::qt::writePdf(Document{}, (dir_ / "prazno.pdf").string(), error));
  EXPECT_EQ(error, "izveštaj nema nijednu stranu");
}

TEST_F(ReportPainterTest, APdfGoesToADeviceOrAPipeAsAStreamAndIsNeverReadBack) {
  std::string error;
  EXPECT_TRUE(fw::qt::writePdf(twoPages(), "/dev/null", error)) << error;
  // A full disk is said, where the container has the device that plays one.
  if (struct stat st; ::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode)) {
    EXPECT_FALSE(fw::qt::writePdf(twoPages(), "/dev/full", error));
    EXPECT_NE(error.find(std::system_category().message(ENOSPC)), std::string::npos) << error;
  }
  // A pipe with a reader gets the whole document, the same as a file.
  const fs::path pipe = dir_ / "cev";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const fs::path copy = dir_ / "kopija.pdf";
  FILE* reader = popen(("cat '" + pipe.string() + "' > '" + copy.string() + "'").c_str(), "r");
  ASSERT_NE(reader, nullptr);
  bool ok = false;
  for (int tries = 0; tries < 300 && !ok; ++tries) {
    ok = fw::qt::writePdf(twoPages(), pipe.string(), error);
    if (!ok) QThread::msleep(10);  // until the reader has opened the pipe
  }
  pclose(reader);
  ASSERT_TRUE(ok) << error;
  EXPECT_NE(shell("pdfinfo '" + copy.string() + "'").find("Pages:           2"), std::string::npos);
}

TEST_F(ReportPainterTest, APageIsPaintedInMillimetresAtTheGivenScale) {
  Document d = twoPages();
  const double s = 4;  // pixels per millimetre
  QImage image(static_cast<int>(210 * s), static_cast<int>(297 * s), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    fw::qt::paintPage(p, d.pages[0], s);
  }
  auto dark = [&](double xmm, double ymm) { return qGray(image.pixel(static_cast<int>(xmm * s), static_cast<int>(ymm * s))) < 128; };
  EXPECT_TRUE(dark(10, 25));   // the frame's left side
  EXPECT_TRUE(dark(200, 25));  // its right side
  EXPECT_TRUE(dark(100, 40));  // its foot
  EXPECT_FALSE(dark(5, 25));
  EXPECT_FALSE(dark(150, 30));
  // The text stands in its box from the top left: ink right of x 20 and below y 20, none above.
  int ink = 0, above = 0;
  for (int x = static_cast<int>(20 * s); x < static_cast<int>(80 * s); ++x) {
    for (int y = static_cast<int>(20 * s); y < static_cast<int>(25 * s); ++y) ink += qGray(image.pixel(x, y)) < 128;
    for (int y = static_cast<int>(15 * s); y < static_cast<int>(19.5 * s); ++y) above += qGray(image.pixel(x, y)) < 128;
  }
  EXPECT_GT(ink, 100);
  EXPECT_EQ(above, 0);
}

// A painter that goes on from page to page (its fonts made once, its pen and font kept where they
// do not change) paints each page as a painter of that page alone does: nothing of one page's
// fonts, pens or texts carries over into the next.
TEST_F(ReportPainterTest, PageAfterPageEachPageIsPaintedAsOnItsOwn) {
  std::vector<Page> pages(3);
  pages[0].items = {TextItem{20, 20, 100, 6, "Đurđevak: UKUPNO 1.234,56", Font{"Arial", 12, true}, Align::Left, true},
                    LineItem{10, 30, 190, 30, 0.8}, BoxItem{10, 10, 190, 40, 0.2}};
  pages[1].items = {TextItem{20, 20, 60, 6, "1.071,62", Font{"Arial", 10}, Align::Right, true},
                    TextItem{20, 30, 60, 0, "Čačak", Font{"Arial", 8}, Align::Centre, false},
                    LineItem{10, 50, 190, 50, 0.2}};
  pages[2].items = {LineItem{10, 50, 190, 50, 0.8}, TextItem{20, 60, 0, 0, "Strana 3", Font{"Arial", 12, true}, Align::Left, true}};
  const double s = 3;
  auto blank = [&] {
    QImage image(static_cast<int>(210 * s), static_cast<int>(297 * s), QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
  };
  std::vector<QImage> alone, onward;
  for (const Page& page : pages) {
    alone.push_back(blank());
    QPainter p(&alone.back());
    fw::qt::paintPage(p, page, s);
  }
  QImage sheet = blank();
  QPainter p(&sheet);
  fw::qt::PagePainter painter(p, s);
  for (const Page& page : pages) {
    sheet.fill(Qt::white);
    painter.paint(page);
    onward.push_back(sheet.copy());
  }
  p.end();
  for (std::size_t i = 0; i < pages.size(); ++i) EXPECT_TRUE(onward[i] == alone[i]) << "page " << i + 1;
}

TEST_F(ReportPainterTest, ACodeIsPaintedModuleByModuleWithoutSeams) {
  Page page;
  // Two dark modules side by side, a light one, then a dark one; the second row all dark.
  page.items.push_back(fw::report::MatrixItem{20, 30, 5, 4, {1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}});
  const double s = 3;
  QImage image(static_cast<int>(210 * s), static_cast<int>(297 * s), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    fw::qt::paintPage(p, page, s);
  }
  auto gray = [&](double xmm, double ymm) { return qGray(image.pixel(static_cast<int>(xmm * s), static_cast<int>(ymm * s))); };
  EXPECT_LT(gray(22, 32), 128);
  EXPECT_LT(gray(25, 32), 128);  // where the first two modules meet: no light seam
  EXPECT_LT(gray(25, 35), 128);  // nor between the rows
  EXPECT_GT(gray(32, 32), 128);  // the light module
  EXPECT_LT(gray(37, 32), 128);
  EXPECT_GT(gray(22, 42), 128);  // the third row
  EXPECT_GT(gray(18, 32), 128);  // left of the code
}

// Runs `step` on the modal dialog once it is open; gives up (a failure) after a few seconds, so a
// dialog that never opens does not hold the tests.
void whenOpen(std::function<void(QWidget*)> step, int tries = 500) {
  QTimer::singleShot(10, [step, tries] {
    QWidget* w = QApplication::activeModalWidget();
    if (w) return step(w);
    if (tries > 0) return whenOpen(step, tries - 1);
    ADD_FAILURE() << "no dialog opened";
  });
}
QPushButton* button(QWidget* w, const QString& text) {
  for (QPushButton* b : w->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

TEST_F(ReportPainterTest, ThePreviewKeepsTheZoomAndSendsThePagesWhereTheUserSays) {
  Document d = twoPages();
  fw::ui::PreviewSettings s;
  s.zoom = -1;
  s.maximized = false;
  whenOpen([](QWidget* w) {
    auto* zoom = w->findChild<QComboBox*>();
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->currentData().toInt(), -1);
    zoom->setCurrentIndex(zoom->findData(150));
    QPushButton* next = button(w, QStringLiteral("▶"));
    ASSERT_NE(next, nullptr);
    next->click();
    QPushButton* pdf = button(w, QStringLiteral("&PDF"));
    ASSERT_NE(pdf, nullptr);
    pdf->click();
  });
  EXPECT_EQ(fw::qt::showPreview(d, fw::ui::ReportTarget::Printer, s), fw::ui::PreviewChoice::Pdf);
  EXPECT_EQ(s.zoom, 150);
  EXPECT_GT(s.placement.width, 0);
}

TEST_F(ReportPainterTest, TheDesktopFrontEndOffersTheTargetsInADialog) {
  fw::qt::QtFrontEnd ui;
  for (auto [caption, expected] : {std::pair{"&PDF datoteka", fw::ui::ReportTarget::Pdf},
                                   std::pair{"Š&tampač", fw::ui::ReportTarget::Printer},
                                   std::pair{"&Odustani", fw::ui::ReportTarget::None}}) {
    SCOPED_TRACE(caption);
    whenOpen([caption = QString::fromUtf8(caption)](QWidget* w) {
      QPushButton* b = button(w, caption);
      ASSERT_NE(b, nullptr);
      b->click();
    });
    EXPECT_EQ(ui.chooseTarget({fw::ui::ReportTarget::Printer, fw::ui::ReportTarget::Pdf}, fw::ui::ReportTarget::Printer), expected);
  }
}

TEST_F(ReportPainterTest, ThePreviewStaysOpenWhileItsPagesGoToThePrinterAndToAPdf) {
  namespace t = fw::qt::testing;
  Document d = twoPages();
  fw::ui::PreviewSettings s;
  std::vector<fw::ui::PreviewChoice> asked;
  // The printer dialog is cancelled (nothing went out); the PDF is written.
  auto output = [&](fw::ui::PreviewChoice c) {
    asked.push_back(c);
    return c == fw::ui::PreviewChoice::Pdf;
  };
  const QString title = QStringLiteral("Pregled pre štampe: Proba");
  t::Driver drv;
  drv.on(title, [](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("print"))->click(); });
  drv.on(title, [&](QWidget* w) {
    EXPECT_EQ(asked, (std::vector{fw::ui::PreviewChoice::Printer}));
    EXPECT_TRUE(w->isVisible());
    w->findChild<QPushButton*>(QStringLiteral("pdf"))->click();
  });
  drv.on(title, [&](QWidget* w) {
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_TRUE(w->isVisible());
    w->findChild<QPushButton*>(QStringLiteral("close"))->click();
  });
  fw::ui::PreviewChoice result = fw::ui::PreviewChoice::Cancel;
  drv.run([&] { result = fw::qt::showPreview(d, fw::ui::ReportTarget::Printer, s, nullptr, output); });
  ASSERT_TRUE(drv.ok()) << drv.report();
  EXPECT_EQ(result, fw::ui::PreviewChoice::Pdf);  // the last target the pages went to
}

TEST_F(ReportPainterTest, ACancelledPrinterDialogIsNoFailure) {
  namespace t = fw::qt::testing;
  fw::qt::QtFrontEnd ui;
  t::Driver drv;
  drv.on(QStringLiteral("Štampanje: Proba"), [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  std::string error = "(not set)";
  bool printed = true;
  drv.run([&] { printed = ui.print(twoPages(), error); });
  ASSERT_TRUE(drv.ok()) << drv.report();
  EXPECT_FALSE(printed);
  EXPECT_EQ(error, "");
}

TEST_F(ReportPainterTest, AFileNameWithoutAFolderIsProposedInTheDocumentsFolder) {
  namespace t = fw::qt::testing;
  const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", QByteArray::fromStdString(dir_.string()));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((dir_ / "config").string()));  // no folders of the user's own
  struct Case {
    bool documents;  // the folder exists
    std::string proposed;
    fs::path expected;
  };
  const Case cases[] = {
      {false, "IspisKSTOPA-1.pdf", dir_ / "IspisKSTOPA-1.pdf"},
      {true, "IspisKSTOPA-1.pdf", dir_ / "Documents" / "IspisKSTOPA-1.pdf"},
      {true, (dir_ / "stope.pdf").string(), dir_ / "stope.pdf"},
  };
  fw::qt::QtFrontEnd ui;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.string());
    if (c.documents) fs::create_directories(dir_ / "Documents");
    EXPECT_EQ(fw::qt::proposedPath(c.proposed).toStdString(), c.expected.string());
    t::Driver drv;
    drv.on(QStringLiteral("Snimanje izveštaja u PDF datoteku"), [&c](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->selectedFiles().value(0).toStdString(), c.expected.string());
      dialog->reject();
    });
    std::optional<std::string> answer = std::string("(not asked)");
    drv.run([&] { answer = ui.askFileName("Snimanje izveštaja u PDF datoteku", c.proposed, "PDF datoteke (*.pdf)"); });
    ASSERT_TRUE(drv.ok()) << drv.report();
    EXPECT_EQ(answer, std::nullopt);
  }
  qputenv("HOME", home);
  if (config.isNull()) qunsetenv("XDG_CONFIG_HOME");
  else qputenv("XDG_CONFIG_HOME", config);
}

}  // namespace
