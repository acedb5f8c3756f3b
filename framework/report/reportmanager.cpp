/*
 * Turns a report definition into pages of placed primitives, one print() call at a time. open()
 * resolves each name the bands use to a getter and clears the counters; print() then compares the
 * group values, flows the bands and adds to the totals, and close() ends the groups and hands the
 * document over. flow() decides where a page ends and place() fills it. Variables and matrix
 * sources must be set before open(), which copies their getters, and print() and close() throw
 * unless the report is open.
 */
#include "framework/report/reportmanager.h"

#include <algorithm>
#include <stdexcept>

#include "framework/core/picture.h"
#include "framework/ui/binding.h"

namespace fw::report {

ReportManager::ReportManager(const ReportResource& resource) : resource_(resource) {}

void ReportManager::setVariable(std::string name, std::function<Value()> get) { variables_[std::move(name)] = std::move(get); }
void ReportManager::setMatrix(std::string name, std::function<std::optional<Matrix>()> get) {
  matrices_[std::move(name)] = std::move(get);
}

// A variable set on the report wins over a bound one of the same name. An empty function tells the
// caller that neither exists.
std::function<Value()> ReportManager::variable(const std::string& name, std::string* error) {
  if (auto it = variables_.find(name); it != variables_.end()) return it->second;
  if (auto b = ui::resolveVariable(name)) return b->get;
  if (error) *error = "Izveštaj " + resource_.name + " koristi nepoznatu promenljivu " + name + ".";
  return {};
}

// Keeps pointers to the band and its elements, so these must stay in place until the report is
// closed.
bool ReportManager::compile(const Band& b, const std::string& group, Compiled& out, std::string* error) {
  out.band = &b;
  out.items.clear();
  for (const Element& e : b.elements) {
    if (e.kind != Element::Kind::Text && e.kind != Element::Kind::Line && e.kind != Element::Kind::Box && !e.picture.empty() &&
        !isValidPicture(e.picture)) {
      if (error) *error = "Izveštaj " + resource_.name + " ima neispravnu sliku prikaza \"" + e.picture + "\".";
      return false;
    }
    Item it{&e, {}, -1};
    if (e.kind == Element::Kind::Field) {
      it.get = variable(e.use, error);
      if (!it.get) return false;
    } else if (e.kind == Element::Kind::Matrix) {
      auto m = matrices_.find(e.use);
      if (m == matrices_.end()) {
        if (error) *error = "Izveštaj " + resource_.name + " koristi nepoznat izvor koda " + e.use + ".";
        return false;
      }
      it.matrix = m->second;
    } else if (e.kind == Element::Kind::Total) {
      // A total that names no group is reset with the group its band belongs to; in page and
      // detail bands that name is empty, so no named group resets it. Only sums get a getter.
      Total t{&e, {}, e.resetOn.empty() ? group : e.resetOn};
      if (e.tally == Element::Tally::Sum) {
        t.get = variable(e.use, error);
        if (!t.get) return false;
      }
      // An index, since a pointer into totals_ would dangle when the vector grows.
      it.total = static_cast<int>(totals_.size());
      totals_.push_back(std::move(t));
    }
    out.items.push_back(std::move(it));
  }
  return true;
}

bool ReportManager::open(std::string* error) {
  totals_.clear();
  details_c_.clear();
  groupHeaders_.assign(resource_.groups.size(), {});
  groupFooters_.assign(resource_.groups.size(), {});
  breaks_.clear();
  // Static because the compiled band keeps its address after open() returns.
  static const Band none;
  if (!compile(resource_.pageHeader ? *resource_.pageHeader : none, "", header_, error)) return false;
  if (!compile(resource_.pageFooter ? *resource_.pageFooter : none, "", footer_, error)) return false;
  for (const Band& b : resource_.details) {
    details_c_.emplace_back();
    if (!compile(b, "", details_c_.back(), error)) return false;
  }
  for (std::size_t i = 0; i < resource_.groups.size(); ++i) {
    const Group& g = resource_.groups[i];
    if (!compile(g.header ? *g.header : none, g.name, groupHeaders_[i], error)) return false;
    if (!compile(g.footer ? *g.footer : none, g.name, groupFooters_[i], error)) return false;
    if (g.breakOn.empty()) {
      // A constant never differs from its saved value, so this group closes only with an outer one
      // or at the end of the report.
      breaks_.push_back([] { return Value{}; });
    } else {
      breaks_.push_back(variable(g.breakOn, error));
      if (!breaks_.back()) return false;
    }
  }
  breakValues_.assign(resource_.groups.size(), Value{});
  doc_ = Document{};
  pages_ = 0;
  pageOpen_ = false;
  groupsOpen_ = false;
  bandsOnPage_ = 0;
  details_ = 0;
  marks_ = 0;
  faulty_.clear();
  // Taken once, so every page shows the same date and time.
  day_ = today();
  time_ = clockHundredths();
  opened_ = true;
  return true;
}

// GCC 12 takes the variant's inactive members for uninitialised when an item is added.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
void ReportManager::place(const Compiled& c, double ox, double oy) {
  Page& page = doc_.pages.back();
  for (const Item& it : c.items) {
    const Element& e = *it.element;
    const double x = ox + mm(e.x), y = oy + mm(e.y), w = mm(e.w), h = mm(e.h);
    switch (e.kind) {
      case Element::Kind::Line:
        page.items.push_back(LineItem{x, y, x + w, y + h, e.lineWidth});
        continue;
      case Element::Kind::Box:
        page.items.push_back(BoxItem{x, y, w, h, e.lineWidth});
        continue;
      case Element::Kind::Matrix: {
        const std::optional<Matrix> m = it.matrix();
        // No code, or one whose modules do not fill a size x size square, leaves its place blank.
        if (!m || m->size <= 0 || m->dark.size() != static_cast<std::size_t>(m->size) * static_cast<std::size_t>(m->size))
          continue;
        // The margin counts in modules on both sides: a 25 mm box with size 21 and margin 2 gives
        // 25 / (21 + 4) = 1 mm modules, the code starting 2 mm in. The shorter side decides, which
        // keeps the modules square.
        const double module = std::min(w, h) / (m->size + 2 * m->margin);
        page.items.push_back(MatrixItem{x + m->margin * module, y + m->margin * module, module, m->size, m->dark});
        continue;
      }
      default:
        break;
    }
    Value v;
    bool mark = false;
    switch (e.kind) {
      case Element::Kind::Text:
        v = e.text;
        break;
      case Element::Kind::Field:
        v = it.get();
        mark = isFaulty(e.use);
        break;
      case Element::Kind::Total: {
        const Total& t = totals_[static_cast<std::size_t>(it.total)];
        v = e.tally == Element::Tally::Sum ? Value{t.sum} : Value{std::int64_t{t.count}};
        mark = t.faulty;
        break;
      }
      case Element::Kind::PageNumber:
        v = std::int64_t{pageCount()};
        break;
      case Element::Kind::Date:
        v = std::int64_t{day_};
        break;
      case Element::Kind::Time:
        v = std::int64_t{time_};
        break;
      default:
        break;
    }
    TextItem t;
    t.x = x;
    t.y = y;
    t.w = w;
    t.h = h;
    // The mark replaces the whole value, whatever its picture.
    t.text = mark ? kNoNumber : e.kind == Element::Kind::Text || e.picture.empty() ? toText(v) : format(v, e.picture);
    if (mark) ++marks_;
    t.font = e.font ? *e.font : resource_.font;
    t.align = e.align;
    t.transparent = e.transparent;
    page.items.push_back(std::move(t));
  }
}
#pragma GCC diagnostic pop

void ReportManager::startPage() {
  Page p;
  p.width = resource_.paper.width;
  p.height = resource_.paper.height;
  p.landscape = resource_.paper.landscape;
  doc_.pages.push_back(std::move(p));
  // Counted apart from doc_.pages, which a sink empties as pages end.
  ++pages_;
  pageOpen_ = true;
  bandsOnPage_ = 0;
  // Bands start at the top of the detail area; the page header has its own position and does not
  // move the cursor.
  cursor_ = mm(resource_.y);
  if (resource_.pageHeader) place(header_, mm(resource_.pageHeader->x), mm(resource_.pageHeader->y));
}

void ReportManager::endPage() {
  if (!pageOpen_) return;
  if (resource_.pageFooter) place(footer_, mm(resource_.pageFooter->x), mm(resource_.pageFooter->y));
  pageOpen_ = false;
  if (sink_) {
    // Taken out of the document before the sink gets it, so at most the open page is held.
    Page done = std::move(doc_.pages.back());
    doc_.pages.pop_back();
    sink_(std::move(done));
  }
}

void ReportManager::flow(const Compiled& c) {
  if (!c.band) return;
  const double h = mm(c.band->h);
  // With an area from 20 to 270 mm, a 6 mm band at 264 still fits, the tolerance absorbing
  // rounding, while at 265 it moves to a new page. A band taller than the area is placed anyway on
  // a page without bands, as another page would give it no more room.
  const double bottom = mm(resource_.y) + mm(resource_.h);
  if (!pageOpen_) startPage();
  else if (bandsOnPage_ > 0 && cursor_ + h > bottom + 1e-9) {
    endPage();
    startPage();
  }
  place(c, mm(resource_.x) + mm(c.band->x), cursor_);
  cursor_ += h;
  ++bandsOnPage_;
}

// From the outer group inwards; the break value is saved even when the group has no header.
void ReportManager::openGroups(std::size_t from) {
  for (std::size_t i = from; i < resource_.groups.size(); ++i) {
    breakValues_[i] = breaks_[i]();
    if (resource_.groups[i].header) flow(groupHeaders_[i]);
  }
}

// From the innermost group out to `from` inclusive: with three groups and `from` 1, footers 2 and
// 1 print and group 0 stays open. Totals are cleared only after the footer that may show them.
void ReportManager::closeGroups(std::size_t from) {
  for (std::size_t i = resource_.groups.size(); i-- > from;) {
    if (resource_.groups[i].footer) flow(groupFooters_[i]);
    for (Total& t : totals_)
      if (t.resetOn == resource_.groups[i].name) {
        t.sum = 0;
        t.count = 0;
        t.faulty = false;
      }
  }
}

void ReportManager::print(int detail) {
  if (!opened_) throw std::logic_error("report " + resource_.name + " printed before it was opened");
  if (!groupsOpen_) {
    openGroups(0);
    groupsOpen_ = true;
  } else {
    // The outermost changed group decides; closing and reopening from it covers those inside, so
    // the search stops there.
    for (std::size_t i = 0; i < resource_.groups.size(); ++i)
      if (breaks_[i]() != breakValues_[i]) {
        closeGroups(i);
        openGroups(i);
        break;
      }
  }
  flow(details_c_.at(static_cast<std::size_t>(detail)));
  ++details_;
  // Added after the break check, so a footer holds only its own rows: 10 and 20 in one group, then
  // 5 in the next, print 30 before the 5 is counted. A total inside a detail band therefore shows
  // the sum before the current row.
  for (Total& t : totals_) {
    if (t.get) t.sum += toReal(t.get());
    // One faulty value marks the sum until its group closes.
    if (t.get && isFaulty(t.element->use)) t.faulty = true;
    ++t.count;
  }
  // Marks hold for a single print() call.
  faulty_.clear();
}

bool ReportManager::isFaulty(const std::string& use) const {
  for (const std::string& f : faulty_)
    if (f == use) return true;
  return false;
}

Document ReportManager::close() {
  if (!opened_) throw std::logic_error("report " + resource_.name + " closed before it was opened");
  // Without any row the groups still open here, so their headers and footers print with zero
  // totals.
  if (!groupsOpen_) openGroups(0);
  groupsOpen_ = false;
  closeGroups(0);
  // A report that placed no band still gets one page, with its page header and footer.
  if (pages_ == 0) startPage();
  endPage();
  opened_ = false;
  doc_.name = resource_.name;
  Document out = std::move(doc_);
  doc_ = Document{};
  return out;
}

}  // namespace fw::report
