// REPORTMANAGER: lays the bands of a report out into pages of primitives.
//
//   ReportManager rm(*findReport("tolvex$tolvex001", "P85$REPORT"));
//   rm.setVariable("BRDANA", [&] { return Value{std::int64_t{days}}; });
//   if (!rm.open(&error)) ...;
//   for (each row) rm.print();          // the detail band with the values in the buffers now
//   Document d = rm.close();            // group footers, the last page footer
//
// A band that does not fit in what is left of the detail area starts a new page; every page gets
// the page header when it starts and the page footer when it ends. Values are read when a band is
// placed: the page header of a page shows the record that opened the page.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/core/value.h"
#include "framework/report/pages.h"
#include "framework/report/resource.h"

namespace fw::report {

// A square code as its source gives it: size x size modules, row by row, dark where nonzero, and
// the free modules it needs on every side (a QR code's quiet zone).
struct Matrix {
  int size = 0;
  int margin = 0;
  std::vector<std::uint8_t> dark;
};

class ReportManager {
 public:
  explicit ReportManager(const ReportResource& resource);

  const ReportResource& resource() const { return resource_; }
  // A variable of the procedure that elements may name; it hides a variable of the books of the
  // same name.
  void setVariable(std::string name, std::function<Value()> get);
  // A code source that matrix elements may name; read when the band is placed. None: the element
  // prints nothing for that band.
  void setMatrix(std::string name, std::function<std::optional<Matrix>()> get);

  // Looks up every variable the elements name and takes the date and time stamps. False, with the
  // reason in `error`, when an element names a variable that does not exist.
  bool open(std::string* error = nullptr);
  bool opened() const { return opened_; }
  // Prints detail band `detail` (from 0), after the footers and headers of groups that break.
  // print() and close() need an opened report (std::logic_error otherwise).
  void print(int detail = 0);
  // The footers of the groups, the footer of the last page; the pages, handed over (the manager
  // keeps no copy). A report without details still has a page with its headers and footers.
  Document close();
  // Each page, once its footer is placed, goes to `sink` instead of staying with the manager: a
  // long report is laid out and sent on page by page, and close() then returns no pages.
  void setPageSink(std::function<void(Page&& page)> sink) { sink_ = std::move(sink); }

  // The fields ("VIR:IZNOS", as elements name them) that hold no valid value in the record the
  // next print() prints: they print as kNoNumber, and so does a sum over them until its group
  // resets. print() forgets them.
  void markFaulty(std::vector<std::string> fields) { faulty_ = std::move(fields); }
  long marks() const { return marks_; }  // values printed as kNoNumber

  long details() const { return details_; }  // detail bands printed
  int pageCount() const { return pages_; }  // pages begun so far
  const Document& document() const { return doc_; }

  // Date and time stamps (the day and hundredths of a second the report was opened).
  DayNumber openedDay() const { return day_; }
  std::int32_t openedTime() const { return time_; }

 private:
  struct Item {
    const Element* element;
    std::function<Value()> get;  // Field, Sum
    int total = -1;              // index into totals_
    std::function<std::optional<Matrix>()> matrix = {};
  };
  struct Compiled {
    const Band* band = nullptr;
    std::vector<Item> items;
  };
  struct Total {
    const Element* element;
    std::function<Value()> get;
    std::string resetOn;
    double sum = 0;
    long count = 0;
    bool faulty = false;  // a value it sums was not valid
  };
  bool isFaulty(const std::string& use) const;
  bool compile(const Band& b, const std::string& group, Compiled& out, std::string* error);
  std::function<Value()> variable(const std::string& name, std::string* error);
  void startPage();
  void endPage();
  void place(const Compiled& c, double x, double y);  // millimetres on the sheet
  void flow(const Compiled& c);
  void openGroups(std::size_t from);
  void closeGroups(std::size_t from);
  double mm(double v) const { return toMillimetres(v, resource_.unit); }

  const ReportResource& resource_;
  std::map<std::string, std::function<Value()>> variables_;
  std::map<std::string, std::function<std::optional<Matrix>()>> matrices_;
  bool opened_ = false, groupsOpen_ = false;
  Compiled header_, footer_;
  std::vector<Compiled> details_c_;
  std::vector<Compiled> groupHeaders_, groupFooters_;
  std::vector<std::function<Value()>> breaks_;
  std::vector<Value> breakValues_;
  std::vector<Total> totals_;
  Document doc_;
  std::function<void(Page&&)> sink_;
  int pages_ = 0;
  bool pageOpen_ = false;
  int bandsOnPage_ = 0;
  double cursor_ = 0;
  long details_ = 0;
  std::vector<std::string> faulty_;
  long marks_ = 0;
  DayNumber day_ = 0;
  std::int32_t time_ = 0;
};

}  // namespace fw::report
