/*
 * Draws report pages, measured in millimetres, through QPainter onto a PDF, a printer or the
 * preview window. A PagePainter does the drawing for all three; what differs is the scale in
 * device pixels per millimetre. For a PDF, QtPdfStream takes pages through add() and is closed by
 * finish(): the bytes run from QPdfWriter through FileWriterDevice into the FileWriter, then the
 * document information is appended and the file is committed. The preview and the small dialogs
 * around it return the user's choice to their caller. A static object at the end registers the PDF
 * writers and dialogs when the library is loaded.
 */
#include "framework/qt/report_painter.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDialog>
#include <QFileDialog>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

#include "framework/core/filewriter.h"
#include "framework/report/output.h"

namespace fw::qt {

using report::Align;
using report::Document;
using report::Page;

namespace {

// The length is passed along, so a zero byte inside the text does not cut it short.
QString q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Batch programs have no application of their own: one is made for the fonts, on the offscreen
// platform when there is no display.
bool ensureApplication(std::string& error) {
  // A QApplication is a QGuiApplication too and passes here. Only a plain QCoreApplication gets to
  // the next test, and as Qt allows one application object per process, no graphical one can be
  // put beside it.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return true;
  if (QCoreApplication::instance()) {
    error = "program nema grafičku aplikaciju za pisanje PDF datoteka";
    return false;
  }
  // Qt picks its platform while the application object is constructed, so the variable has to be
  // set before that; a platform already named in the environment is kept.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY") &&
      !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // QGuiApplication holds on to argc and argv by reference, so they are static and last as long as
  // it does.
  static int argc = 1;
  static char name[] = "knjige";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);  // lives as long as the program
  (void)app;
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  return true;
}

// `scale` turns the page's points into points of the device, see the PagePainter constructor.
QFont fontOf(const report::Font& f, double scale) {
  QFont font(q(f.name));
  font.setPointSizeF(f.size * scale);
  font.setBold(f.bold);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

Qt::Alignment alignmentOf(const report::TextItem& t) {
  const Qt::Alignment a = Qt::AlignTop;  // a text stands at the top of its box, as natural-size texts do
  // A text without a width has no box to be aligned in, so it starts at its x whatever its
  // alignment says.
  if (t.w <= 0) return a | Qt::AlignLeft;
  switch (t.align) {
    case Align::Right:
      return a | Qt::AlignRight;
    case Align::Centre:
      return a | Qt::AlignHCenter;
    case Align::Left:
      break;
  }
  return a | Qt::AlignLeft;
}

// QPageLayout wants the size in its upright form and the turn as an orientation: a page of 297 x
// 210 mm becomes the size 210 x 297 with Landscape. The margins are zero because the coordinates
// of the items count from the edge of the paper.
QPageLayout layoutOf(const Page& page) {
  const double shortSide = std::min(page.width, page.height), longSide = std::max(page.width, page.height);
  // The fuzzy match lets a size that is off by a rounding still be taken as the standard paper
  // size.
  QPageSize size(QSizeF(shortSide, longSide), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
  return QPageLayout(size, page.width > page.height ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                     QPageLayout::Millimeter);
}

// ---- Document information ----

// A PDF text string: UTF-16 with its byte order mark, written in hexadecimal.
std::string pdfText(const std::string& s) {
  // Hexadecimal needs no escaping of brackets or backslashes. Each UTF-16 unit gives four digits,
  // so "Š" (U+0160) becomes <FEFF0160>; a character beyond the basic plane gives two units, and an
  // empty text just <FEFF>.
  std::string out = "<FEFF";
  char buf[8];
  for (char16_t c : q(s).toStdU16String()) {
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(c));
    out += buf;
  }
  return out + ">";
}

// Reads the value behind a key, either a plain number or an object reference: "/Size 12" gives
// "12" and "/Root 5 0 R" gives "5 0 R", the R ending it. Empty when the key is not found at or
// after `from`, or no digit follows it.
std::string numberAfter(std::string_view text, std::string_view key, std::size_t from) {
  std::size_t at = text.find(key, from);
  if (at == std::string::npos) return {};
  at += key.size();
  while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r')) ++at;
  std::size_t end = at;
  while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ' ' || text[end] == 'R')) {
    if (text[end] == 'R') {
      ++end;
      break;
    }
    ++end;
  }
  std::string v(text.substr(at, end - at));
  while (!v.empty() && v.back() == ' ') v.pop_back();
  return v;
}

// The writer names only a title and a creator: the whole information dictionary is written anew
// as an update appended to the document, as PDF readers expect. The update is made from the
// document's last bytes (`tail`, its trailer) and its length (`size`); nothing is read back.
bool informationUpdate(std::string_view tail, std::size_t size, const report::DocumentInfo& info, std::string& update,
                       std::string& error) {
  // The search runs from the end, since the same words may stand earlier in the tail and only the
  // last trailer describes the finished document.
  const std::size_t trailer = tail.rfind("trailer");
  const std::size_t startxref = tail.rfind("startxref");
  if (trailer == std::string::npos || startxref == std::string::npos) {
    error = "PDF datoteka nema završni rečnik";
    return false;
  }
  const std::string objects = numberAfter(tail, "/Size", trailer);
  const std::string root = numberAfter(tail, "/Root", trailer);
  const std::string previous = numberAfter(tail, "startxref", startxref);
  if (objects.empty() || root.empty() || previous.empty()) {
    error = "PDF datoteka nema završni rečnik";
    return false;
  }
  // /Size is one more than the highest object number in use, so it is itself the next free number:
  // with /Size 12 the information becomes object 12 and the new trailer says /Size 13.
  const long object = std::strtol(objects.c_str(), nullptr, 10);
  // A line break put in here moves everything after it and so counts in the offsets: a document of
  // 5000 bytes without a final newline has its new object at 5001, with one at 5000.
  update = tail.empty() || tail.back() == '\n' ? "" : "\n";
  const std::size_t objectAt = size + update.size();
  const std::string producer = info.producer.empty() ? std::string("Qt ") + qVersion() : info.producer;
  // The time is taken in UTC, which the Z at the end of the date states.
  update += std::to_string(object) + " 0 obj\n<<\n/Title " + pdfText(info.title) + "\n/Author " + pdfText(info.author) +
            "\n/Subject " + pdfText(info.subject) + "\n/Keywords " + pdfText(info.keywords) + "\n/Creator " +
            pdfText(info.creator) + "\n/Producer " + pdfText(producer) + "\n/CreationDate (D:" +
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toStdString() + "Z)\n>>\nendobj\n";
  // Taken when the object is complete and before the table is added, so it is the offset of the
  // word "xref" in the whole file.
  const std::size_t xrefAt = size + update.size();
  char entry[32];
  // An entry of the table must be exactly 20 bytes: ten digits, a blank, five digits, a blank,
  // "n", a blank and the newline. The blank before the newline is part of that count.
  std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", objectAt);
  // The new trailer is the one a reader starts from, so it repeats /Root, while /Prev leads to the
  // earlier table where the document's other objects are listed.
  update += "xref\n" + std::to_string(object) + " 1\n" + entry + "trailer\n<<\n/Size " + std::to_string(object + 1) + "\n/Root " +
            root + "\n/Info " + std::to_string(object) + " 0 R\n/Prev " + previous + "\n>>\nstartxref\n" +
            std::to_string(xrefAt) + "\n%%EOF\n";
  return true;
}

// The PDF writer's bytes handed on to the file writer as they come, with their count and the last
// few kilobytes (where the trailer stands) kept for the information update.
class FileWriterDevice final : public QIODevice {
 public:
  explicit FileWriterDevice(fw::FileWriter& out) : out_(out) {}
  std::size_t written() const { return written_; }
  std::string_view tail() const { return tail_; }
  // Drawing calls return no error, so QtPdfStream asks here after each page and again after
  // closing.
  bool failed() const { return out_.failed(); }
  // The bytes have already gone on to the file writer and cannot be changed, so the only position
  // accepted is the present end.
  bool seek(qint64 pos) override { return pos == static_cast<qint64>(written_) && QIODevice::seek(pos); }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 n) override {
    // Nothing is counted or kept for a failed write, so `written_` and `tail_` describe just the
    // bytes the file writer accepted.
    if (n < 0 || !out_.write(std::string_view(data, static_cast<std::size_t>(n)))) return -1;
    written_ += static_cast<std::size_t>(n);
    tail_.append(data, static_cast<std::size_t>(n));
    // The tail may grow to twice kTail before it is cut, which spares moving it at every small
    // write. At 16000 bytes a write of 500 makes 16500, and the first 8308 are dropped to leave
    // the last 8192.
    if (tail_.size() > 2 * kTail) tail_.erase(0, tail_.size() - kTail);
    return n;
  }

 private:
  static constexpr std::size_t kTail = 8192;
  fw::FileWriter& out_;
  std::size_t written_ = 0;
  std::string tail_;
};

// The dark modules of a code as one filled path, a rectangle per run of a row, without smoothing:
// touching modules leave no seams on the screen, the printer or in the PDF.
void paintMatrix(QPainter& p, const report::MatrixItem& m, double s) {
  // `dark` is read row by row and must hold size * size entries.
  QPainterPath path;
  // With winding fill, rectangles that overlap through rounding add up, where the default odd-even
  // rule would leave a hole.
  path.setFillRule(Qt::WindingFill);
  for (int row = 0; row < m.size; ++row) {
    for (int col = 0; col < m.size;) {
      if (!m.dark[static_cast<std::size_t>(row * m.size + col)]) {
        ++col;
        continue;
      }
      // A run becomes one rectangle: a row of dark, light, dark, dark, dark gives one of width 1
      // at column 0 and one of width 3 at column 2.
      const int from = col;
      while (col < m.size && m.dark[static_cast<std::size_t>(row * m.size + col)]) ++col;
      path.addRect(QRectF((m.x + from * m.module) * s, (m.y + row * m.module) * s, (col - from) * m.module * s, m.module * s));
    }
  }
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillPath(path, Qt::black);
  p.restore();
}

}  // namespace

// Both the painter and its device are used here, so the painter should already be active on its
// device; without a device 96 dpi is assumed. The painter is held by reference and must outlive
// this object.
PagePainter::PagePainter(QPainter& painter, double pixelsPerMm) : p_(painter), s_(pixelsPerMm) {
  const double dpi = p_.device() ? p_.device()->logicalDpiY() : 96;
  // In the PDF at 1200 dpi, s_ is 1200 / 25.4 and the scale comes to 1, so 10 points stay 10. In a
  // preview at 50 % on a 96 dpi screen it is 0.5, and the same font is made with 5 points.
  fontScale_ = s_ * 25.4 / dpi;  // points of the page onto this device's points
}

// The fonts of a report are few: each made once, with its line height on this device.
const PagePainter::FontUse& PagePainter::use(const report::Font& f) {
  // The reference returned stays good while more fonts are added, because a deque does not move
  // its elements on push_back; paint() relies on this when it keeps the address of a key.
  for (const FontUse& u : fonts_)
    if (u.key == f) return u;
  FontUse u;
  u.key = f;
  u.font = fontOf(f, fontScale_);
  // Saving and restoring also leaves the painter's own font as it was, so what paint() remembers
  // as the current font remains true.
  p_.save();  // the height as the painter measures it with the font set
  p_.setFont(u.font);
  u.lineHeight = p_.fontMetrics().height();
  p_.restore();
  fonts_.push_back(std::move(u));
  return fonts_.back();
}

void PagePainter::paint(const Page& page) {
  QPainter& p = p_;
  const double s = s_;
  // Paired with the restore at the end: the painter is left as it was found, and the remembered
  // pen and font below are local, so each page starts by setting its own.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setBrush(Qt::NoBrush);
  // The pen and the font change only where a primitive needs another one.
  enum class Pen { None, Text, Stroke } pen = Pen::None;
  // No real width equals -1, as widths are at least 1 below.
  double strokeWidth = -1;
  const report::Font* font = nullptr;
  for (const report::Primitive& item : page.items) {
    std::visit(
        [&](const auto& it) {
          using T = std::decay_t<decltype(it)>;
          if constexpr (std::is_same_v<T, report::LineItem> || std::is_same_v<T, report::BoxItem>) {
            // A line is at least one device pixel wide: 0.1 mm at 3.78 pixels per millimetre would
            // be 0.38 and is drawn as 1.
            const double w = std::max(it.width * s, 1.0);
            if (pen != Pen::Stroke || w != strokeWidth) {
              p.setPen(QPen(Qt::black, w));
              pen = Pen::Stroke;
              strokeWidth = w;
            }
            if constexpr (std::is_same_v<T, report::LineItem>)
              p.drawLine(QPointF(it.x1 * s, it.y1 * s), QPointF(it.x2 * s, it.y2 * s));
            else
              p.drawRect(QRectF(it.x * s, it.y * s, it.w * s, it.h * s));
          } else if constexpr (std::is_same_v<T, report::MatrixItem>) {
            // paintMatrix() restores the painter, so the remembered pen and font still hold
            // afterwards.
            paintMatrix(p, it, s);
          } else {
            // Leaves only the visitor for this item; the loop goes on with the next.
            if (it.text.empty()) return;
            const FontUse& u = use(it.font);
            // Fonts are compared by value, so two items with equal fonts share one setFont(). It
            // has to come before boundingRect() below, which measures with the painter's current
            // font.
            if (!font || !(*font == it.font)) {
              p.setFont(u.font);
              font = &u.key;
            }
            // A missing width reaches to the right edge of the page (x of 150 on a page 210 wide
            // leaves 60 mm), and a missing height is one line of the font.
            QRectF box(it.x * s, it.y * s, it.w > 0 ? it.w * s : (page.width - it.x) * s, it.h > 0 ? it.h * s : u.lineHeight);
            // Without clipping, a text wider than its box runs over the edge instead of being cut
            // off.
            const int flags = static_cast<int>(alignmentOf(it)) | Qt::TextDontClip | Qt::TextSingleLine;
            const QString text = q(it.text);
            // The white goes under the extent of the text, not the whole box, and covers what
            // earlier items drew there; the order of the items therefore matters.
            if (!it.transparent) p.fillRect(p.boundingRect(box, flags, text), Qt::white);
            if (pen != Pen::Text) {
              p.setPen(Qt::black);
              pen = Pen::Text;
            }
            p.drawText(box, flags, text);
          }
        },
        item);
  }
  p.restore();
}

// Makes its fonts anew on every call. That suits the preview, whose scale changes with the zoom;
// for many pages on one device, keep one PagePainter.
void paintPage(QPainter& p, const Page& page, double s) { PagePainter(p, s).paint(page); }

namespace {

// The PDF page after page, its bytes going to the file writer's temporary file as the writer makes
// them; the file takes the target's name once the document and its information are whole.
class QtPdfStream final : public report::PdfStream {
 public:
  // `device_` is built on `out_`, so `out_` must stay declared before it.
  QtPdfStream(const report::DocumentInfo& info, const std::string& path) : info_(info), out_(path), device_(out_) {}

  bool add(const Page& page, std::string& error) override {
    // An error in add() is kept, and later calls to add() or finish() report it again without
    // drawing anything.
    if (!error_.empty()) {
      error = error_;
      return false;
    }
    // The application, the file and the writer are made at the first page, because the writer
    // needs that page's layout before painting begins and a stream without pages should open no
    // file.
    if (!writer_) {
      if (!ensureApplication(error_) || !open()) {
        error = error_;
        return false;
      }
      writer_ = std::make_unique<QPdfWriter>(&device_);
      writer_->setResolution(1200);
      writer_->setTitle(q(info_.title));
      writer_->setCreator(q(info_.creator));
      writer_->setPageLayout(layoutOf(page));
      if (!painter_.begin(writer_.get())) {
        error = error_ = "PDF dokument ne može da se napravi";
        return false;
      }
      // At 1200 dpi this is about 47.24 pixels per millimetre, so a page 210 mm wide spans some
      // 9921 pixels.
      pagePainter_.emplace(painter_, writer_->resolution() / 25.4);
    } else {
      // The layout is set before newPage(), as it applies to the page started next; pages of
      // different size or orientation can thus follow one another.
      writer_->setPageLayout(layoutOf(page));
      writer_->newPage();
    }
    pagePainter_->paint(page);
    ++pages_;
    if (device_.failed()) {
      error = error_ = out_.error();
      return false;
    }
    return true;
  }

  bool finish(std::string& error) override {
    if (!error_.empty()) {
      error = error_;
      return false;
    }
    if (pages_ == 0) {
      error = "izveštaj nema nijednu stranu";
      return false;
    }
    // The order matters: the page painter refers to the painter, the painter to the writer and the
    // writer to the device. Ending the painter writes the close of the document with its trailer,
    // which must have reached the device before its tail is read.
    pagePainter_.reset();
    const bool ended = painter_.end();
    writer_.reset();
    device_.close();
    // Asked before `ended`, so that a failed write, such as on a full disk, is reported with the
    // file writer's own reason.
    if (device_.failed()) {
      error = out_.error();
      return false;
    }
    if (!ended) {
      error = "PDF dokument nije dovršen";
      return false;
    }
    std::string update;
    // Length and tail are final only now. The update goes straight to `out_`, past the device that
    // is already closed.
    if (!informationUpdate(device_.tail(), device_.written(), info_, update, error)) return false;
    if (!out_.write(update) || !out_.commit()) {
      error = out_.error();
      return false;
    }
    return true;
  }

 private:
  bool open() {
    if (!out_.open()) {
      error_ = out_.error();
      return false;
    }
    // Opened for writing so that QIODevice passes writes on to writeData().
    device_.open(QIODevice::WriteOnly);
    return true;
  }

  report::DocumentInfo info_;
  fw::FileWriter out_;  // abandoned, the target untouched, unless finish() commits it
  // Members are destroyed from the last to the first, so when a stream is dropped halfway the
  // painter and the writer go while the device and the file writer they write to still exist.
  FileWriterDevice device_;
  std::unique_ptr<QPdfWriter> writer_;
  QPainter painter_;
  std::optional<PagePainter> pagePainter_;
  int pages_ = 0;
  // Empty as long as add() has not failed.
  std::string error_;
};

}  // namespace

std::unique_ptr<report::PdfStream> makePdfStream(const report::DocumentInfo& info, const std::string& path) {
  return std::make_unique<QtPdfStream>(info, path);
}

bool writePdf(const Document& d, const std::string& path, std::string& error) {
  if (d.pages.empty()) {
    error = "izveštaj nema nijednu stranu";
    return false;
  }
  // Leaving on a failed page destroys the stream before commit, so a file already standing under
  // `path` is kept.
  QtPdfStream stream(d.info, path);
  for (const Page& page : d.pages)
    if (!stream.add(page, error)) return false;
  return stream.finish(error);
}

bool printPages(const Document& d, QPrinter& printer, std::string& error) {
  if (d.pages.empty()) {
    error = "izveštaj nema nijednu stranu";
    return false;
  }
  // Puts the origin at the corner of the paper instead of the printable area, matching the zero
  // margins of layoutOf().
  printer.setFullPage(true);
  printer.setDocName(q(d.name));
  // The first page exists as soon as the painter begins, so its layout is set beforehand; the
  // later ones are set before newPage().
  printer.setPageLayout(layoutOf(d.pages.front()));
  QPainter painter;
  if (!painter.begin(&printer)) {
    error = "štampač ne prima posao";
    return false;
  }
  // One page painter for the whole job, so its fonts are made once.
  PagePainter pages(painter, printer.resolution() / 25.4);
  for (std::size_t i = 0; i < d.pages.size(); ++i) {
    if (i > 0) {
      printer.setPageLayout(layoutOf(d.pages[i]));
      if (!printer.newPage()) {
        error = "štampač ne prima novu stranu";
        return false;
      }
    }
    pages.paint(d.pages[i]);
  }
  painter.end();
  return true;
}

namespace {

// One page of the preview at its zoom.
class PageView : public QWidget {
 public:
  // Only a reference is kept: the document must live as long as the view.
  explicit PageView(const Document& d) : doc_(d) {}
  // Hides QWidget::show() for calls through a PageView. `page` must be a valid index, as it is not
  // checked here.
  void show(std::size_t page, double pixelsPerMm) {
    page_ = page;
    scale_ = pixelsPerMm;
    const Page& p = doc_.pages[page_];
    // The margin is added on both sides: 210 mm at 3.78 pixels per millimetre is 793 after
    // truncation, and the widget is 817 wide.
    setFixedSize(static_cast<int>(p.width * scale_) + 2 * kMargin, static_cast<int>(p.height * scale_) + 2 * kMargin);
    // Needed because another page of the same size changes no geometry and so would cause no
    // repaint.
    update();
  }
  static constexpr int kMargin = 12;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    const Page& page = doc_.pages[page_];
    QRectF sheet(kMargin, kMargin, page.width * scale_, page.height * scale_);
    // The shadow is drawn first and lies three pixels lower and to the right, so the sheet covers
    // all but its edge.
    p.fillRect(sheet.translated(3, 3), QColor(60, 60, 60));
    p.fillRect(sheet, Qt::white);
    // Moves the origin to the corner of the sheet, where the page's own coordinates begin.
    p.translate(kMargin, kMargin);
    paintPage(p, page, scale_);
  }

 private:
  const Document& doc_;
  std::size_t page_ = 0;
  double scale_ = 1;
};

// The preview's zooms, the one the settings keep chosen (added to them when it is one of its own).
QComboBox* zoomChoice(int current) {
  auto* zoom = new QComboBox;
  // The number is what the settings keep: a percentage, or 0 and -1 for the two zooms that
  // showPreview() works out from the room in the window.
  const std::pair<const char*, int> zooms[] = {{"Cela strana", 0}, {"Širina strane", -1}, {"50 %", 50}, {"75 %", 75},
                                               {"100 %", 100}, {"150 %", 150}, {"200 %", 200}};
  for (auto [text, value] : zooms) zoom->addItem(QString::fromUtf8(text), value);
  // A kept zoom of 120 is added as "120 %", so the lookup below finds an entry in every case.
  if (zoom->findData(current) < 0) zoom->addItem(QString::number(current) + " %", current);
  zoom->setCurrentIndex(zoom->findData(current));
  return zoom;
}

// The scrolled area the page lies in, in the middle under the buttons.
QScrollArea* pageArea(QWidget* page) {
  auto* scroll = new QScrollArea;
  scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll->setBackgroundRole(QPalette::Dark);
  // The scroll area takes ownership of the page, which keeps its own fixed size because the area
  // is not set to resize it.
  scroll->setWidget(page);
  return scroll;
}

QPushButton* namedButton(const QString& text, const QString& name) {
  auto* b = new QPushButton(text);
  b->setObjectName(name);
  return b;
}

// The preview where it was last, or at its first size.
void placePreview(QDialog& dialog, const ui::PreviewSettings& settings) {
  // A width or height of zero means that no placement has been kept yet.
  if (settings.placement.width > 0 && settings.placement.height > 0)
    dialog.setGeometry(settings.placement.x, settings.placement.y, settings.placement.width, settings.placement.height);
  else
    dialog.resize(900, 700);
  // Comes after the geometry, so that leaving the maximised state has a size to return to.
  if (settings.maximized) dialog.setWindowState(Qt::WindowMaximized);
}

void keepPlacement(const QDialog& dialog, ui::PreviewSettings& settings) {
  settings.maximized = dialog.isMaximized();
  // The geometry of the unmaximised window, even while it is maximised, so the screen-filling size
  // does not replace the user's own.
  const QRect g = dialog.normalGeometry();
  settings.placement = {g.x(), g.y(), g.width(), g.height(), settings.maximized};
}

}  // namespace

ui::PreviewChoice showPreview(const Document& d, ui::ReportTarget target, ui::PreviewSettings& settings, QWidget* parent,
                              const ui::PreviewOutput& output) {
  // With no pages there is nothing to index below; the settings are left unchanged.
  if (d.pages.empty()) return ui::PreviewChoice::Cancel;
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("preview"));
  dialog.setWindowTitle(QStringLiteral("Pregled pre štampe: ") + q(d.name));
  // The widgets are made without a parent and get the dialog as theirs through the layouts, so
  // they are destroyed with it.
  auto* layout = new QVBoxLayout(&dialog);
  auto* bar = new QHBoxLayout;
  auto* previous = new QPushButton(QStringLiteral("◀"));
  auto* next = new QPushButton(QStringLiteral("▶"));
  auto* where = new QLabel;
  QComboBox* zoom = zoomChoice(settings.zoom);
  QPushButton* print = namedButton(QStringLiteral("&Štampaj"), QStringLiteral("print"));
  QPushButton* pdf = namedButton(QStringLiteral("&PDF"), QStringLiteral("pdf"));
  QPushButton* close = namedButton(QStringLiteral("&Zatvori"), QStringLiteral("close"));
  (target == ui::ReportTarget::Pdf ? pdf : print)->setDefault(true);
  bar->addWidget(previous);
  bar->addWidget(next);
  bar->addWidget(where);
  bar->addStretch();
  bar->addWidget(new QLabel(QStringLiteral("Uvećanje:")));
  bar->addWidget(zoom);
  bar->addStretch();
  bar->addWidget(print);
  bar->addWidget(pdf);
  bar->addWidget(close);
  layout->addLayout(bar);
  auto* view = new PageView(d);
  QScrollArea* scroll = pageArea(view);
  layout->addWidget(scroll, 1);

  // The lambdas below capture this and the other locals by reference; that holds because exec()
  // returns before the function ends.
  std::size_t page = 0;
  auto show = [&] {
    const Page& p = d.pages[page];
    const int z = zoom->currentData().toInt();
    const double screenPerMm = dialog.logicalDpiX() / 25.4;
    const QSize room = scroll->viewport()->size() - QSize(2 * PageView::kMargin, 2 * PageView::kMargin);
    // At 150 % on a 96 dpi screen this is 3.78 * 1.5, or 5.67 pixels per millimetre.
    double s = screenPerMm * z / 100.0;
    // The tighter direction decides: with room for 800 x 600 pixels, a page of 210 x 297 mm gets
    // the smaller of 3.81 and 2.02.
    if (z == 0) s = std::min(room.width() / p.width, room.height() / p.height);
    // Room for the vertical scroll bar is set aside, so that its appearing does not make the page
    // too wide and bring up the horizontal one.
    if (z == -1) s = (room.width() - scroll->verticalScrollBar()->sizeHint().width()) / p.width;
    // The room can be tiny or even negative before the dialog is laid out; the lower limit keeps
    // the scale positive.
    view->show(page, std::max(s, 0.5));
    where->setText(QStringLiteral("Strana %1 od %2").arg(page + 1).arg(d.pages.size()));
    previous->setEnabled(page > 0);
    next->setEnabled(page + 1 < d.pages.size());
  };
  QObject::connect(previous, &QPushButton::clicked, [&] {
    if (page > 0) --page;
    show();
  });
  QObject::connect(next, &QPushButton::clicked, [&] {
    if (page + 1 < d.pages.size()) ++page;
    show();
  });
  // Connected after zoomChoice() has filled the list and set its index, so neither of these
  // triggers a redraw.
  QObject::connect(zoom, &QComboBox::currentIndexChanged, [&] { show(); });
  ui::PreviewChoice choice = ui::PreviewChoice::Cancel;
  // With an output the pages go out from here and the preview stays open for more; without one
  // the choice closes the preview and the caller sends the pages.
  auto send = [&](ui::PreviewChoice c) {
    if (!output) {
      choice = c;
      dialog.accept();
      return;
    }
    // The choice changes only when the output reports success; a later failure leaves the last
    // target that worked as the result.
    if (output(c)) choice = c;
    dialog.activateWindow();
  };
  QObject::connect(print, &QPushButton::clicked, [&] { send(ui::PreviewChoice::Printer); });
  QObject::connect(pdf, &QPushButton::clicked, [&] { send(ui::PreviewChoice::Pdf); });
  // Closing does not reset `choice`: after pages sent to a PDF, the preview still returns Pdf.
  QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);

  placePreview(dialog, settings);
  show();
  QMetaObject::invokeMethod(&dialog, show, Qt::QueuedConnection);  // again once the dialog has its size
  dialog.exec();
  if (parent) parent->activateWindow();  // the window under the preview takes the keys again

  // Kept however the dialog was closed, also after a cancel.
  settings.zoom = zoom->currentData().toInt();
  keepPlacement(dialog, settings);
  return choice;
}

void installReportOutput() {
  report::setPdfWriter(&writePdf);
  report::setPdfStreamMaker(&makePdfStream);
}

QString documentsFolder() {
  const QString named = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The desktop may name a folder that was never created, so its existence is checked before it is
  // proposed.
  if (!named.isEmpty() && QDir(named).exists()) return named;
  for (const char* local : {"Dokumenti", "Documents"}) {
    const QString folder = QDir::home().filePath(QString::fromLatin1(local));
    if (QDir(folder).exists()) return folder;
  }
  return QDir::homePath();
}

QString proposedPath(const std::string& name) {
  // An empty name stays empty and is not turned into the folder itself. Any name not starting with
  // "/" is put under the documents folder, one with a subfolder included.
  if (name.empty() || name.front() == '/') return q(name);
  return QDir(documentsFolder()).filePath(q(name));
}

namespace {

QWidget* dialogParent() {
  // An open modal dialog comes first, so that a question asked from within the preview stands
  // above it. The result may be null, which gives a dialog without a parent.
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  return QApplication::activeWindow();
}

ui::ReportTarget chooseTargetDialog(const std::vector<ui::ReportTarget>& offered, ui::ReportTarget current) {
  QMessageBox box(dialogParent());
  box.setWindowTitle(QStringLiteral("Izlaz izveštaja"));
  box.setText(QStringLiteral("Kuda da ide izveštaj?"));
  box.setIcon(QMessageBox::Question);
  std::vector<std::pair<QAbstractButton*, ui::ReportTarget>> buttons;
  for (ui::ReportTarget t : offered) {
    // None is not offered as a button; it is what the function returns when the user gives up.
    if (t == ui::ReportTarget::None) continue;
    QPushButton* b = box.addButton(t == ui::ReportTarget::Pdf ? QStringLiteral("&PDF datoteka") : QStringLiteral("Š&tampač"),
                                   QMessageBox::AcceptRole);
    if (t == current) box.setDefaultButton(b);
    buttons.emplace_back(b, t);
  }
  box.addButton(QStringLiteral("&Odustani"), QMessageBox::RejectRole);
  box.exec();
  // Neither the cancel button nor closing the box matches an entry, so both end in None.
  for (auto [b, t] : buttons)
    if (box.clickedButton() == b) return t;
  return ui::ReportTarget::None;
}

std::optional<std::string> askFileNameDialog(const std::string& title, const std::string& preset, const std::string& filter) {
  const QString name = QFileDialog::getSaveFileName(dialogParent(), q(title), proposedPath(preset), q(filter));
  // Qt returns an empty name when the dialog is cancelled; the caller sees that as no value.
  if (name.isEmpty()) return std::nullopt;
  return name.toStdString();
}

// The folder dialog, as the other file dialogs: Qt's speaks Serbian through the program's translation.
std::optional<std::string> askFolderDialog(const std::string& title, const std::string& start) {
  const QString folder = QFileDialog::getExistingDirectory(dialogParent(), q(title), q(start),
                                                           QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return std::nullopt;
  return folder.toStdString();
}

bool printDialog(const Document& pages, std::string& error) {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, dialogParent());
  dialog.setObjectName(QStringLiteral("printDialog"));
  dialog.setWindowTitle(QStringLiteral("Štampanje: ") + q(pages.name));
  if (dialog.exec() != QDialog::Accepted) {
    error.clear();  // the user changed his mind: no failure
    return false;
  }
  // The dialog has set up this same printer object. printPages() then replaces its page size,
  // orientation and margins with those of the document.
  return printPages(pages, printer, error);
}

// When this library loads: PDF files through this painter, and the report dialogs for every
// desktop front end that has none of its own.
struct Install {
  Install() {
    installReportOutput();
    // The entries are matched to their fields by position. The two preview lambdas differ in the
    // output they pass on, and both look up the parent when the preview is opened, since no window
    // exists yet when this runs at load.
    ui::setReportDialogs({&chooseTargetDialog,
                          [](const Document& d, ui::ReportTarget t, ui::PreviewSettings& s) {
                            return showPreview(d, t, s, dialogParent());
                          },
                          &askFileNameDialog, &printDialog,
                          [](const Document& d, ui::ReportTarget t, ui::PreviewSettings& s, const ui::PreviewOutput& out) {
                            return showPreview(d, t, s, dialogParent(), out);
                          },
                          &askFolderDialog, [] { return documentsFolder().toStdString(); }});
  }
} install;

}  // namespace

}  // namespace fw::qt
