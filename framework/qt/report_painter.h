// Report pages on paper, in a PDF file and in the print preview: one painter for all three.
//
//   fw::qt::installReportOutput();   // the report runtime writes its PDF files through Qt (done at load)
//
// When the library loads it registers the PDF writer with the report runtime and the report
// dialogs (target choice, preview, file name, printer) with the front ends, so a desktop front
// end shows them without code of its own; batch programs only use the PDF writer (a GUI
// application is made when none exists, on the offscreen platform where there is no display).
#pragma once
#include <QFont>
#include <deque>
#include <memory>
#include <string>

#include "framework/report/output.h"
#include "framework/report/pages.h"
#include "framework/ui/frontend.h"

class QPainter;
class QString;
class QPrinter;
class QWidget;

namespace fw::qt {

// Paints a page; `pixelsPerMm` maps the page's millimetres onto the painter's device. Fonts keep
// their sizes relative to the page whatever the device's resolution.
void paintPage(QPainter& painter, const report::Page& page, double pixelsPerMm);

// Paints page after page onto one painter: the report's fonts are made once with their line
// heights, and the painter's pen and font change only where a primitive needs another one.
class PagePainter {
 public:
  PagePainter(QPainter& painter, double pixelsPerMm);
  void paint(const report::Page& page);

 private:
  struct FontUse {
    report::Font key;
    QFont font;
    double lineHeight = 0;
  };
  const FontUse& use(const report::Font& f);
  QPainter& p_;
  double s_;
  double fontScale_;
  std::deque<FontUse> fonts_;  // their addresses stay
};

// A PDF made page by page (report::PdfStream) with this painter.
std::unique_ptr<report::PdfStream> makePdfStream(const report::DocumentInfo& info, const std::string& path);

// Writes the pages to a PDF file with the document information, fonts embedded and text
// compressed. False with the reason in `error`.
bool writePdf(const report::Document& pages, const std::string& path, std::string& error);
// Prints the pages on a printer that has been set up (its paper is set page by page).
bool printPages(const report::Document& pages, QPrinter& printer, std::string& error);

// The print preview: the pages at the zoom of the settings, page by page; the user's choice, and
// the settings as the user left them (zoom, maximised, placement in pixels). With an `output` the
// print and PDF buttons send the pages through it and the preview stays open until it is closed;
// the result is then the last target the pages went to.
ui::PreviewChoice showPreview(const report::Document& pages, ui::ReportTarget target, ui::PreviewSettings& settings,
                              QWidget* parent = nullptr, const ui::PreviewOutput& output = {});

// The user's documents folder: the one the desktop names (xdg-user-dir DOCUMENTS), else
// ~/Dokumenti or ~/Documents where one exists, else home.
QString documentsFolder();
// The path a file dialog proposes for a file name: a name without a folder in the user's
// documents folder, a full path as it is.
QString proposedPath(const std::string& name);

// Registers writePdf() and makePdfStream() as the report runtime's PDF writers; done when this
// library loads, so any program linked with it writes the PDF files of its reports.
void installReportOutput();

}  // namespace fw::qt
