/*
 * Walks the rows of a view and turns how far it has got into a percentage, either tick by tick
 * under a progress window or in one scan without one. The first timer event runs start(), which
 * sets the range and the scale of the percentage; that tick and the later ones run step(), then
 * showProgress(). Both ways share the counters and end flags, so runAll() can carry on a run that
 * ticks began.
 */
#include "framework/ui/process.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace fw::ui {

const WindowResource& defineProgressWindow(std::string group, std::string name, std::string title, std::string cancelTip) {
  // string() takes a field to show, not a caption, so the caption is set on the control
  // afterwards.
  auto centred = [](std::string equate, std::string text) {
    Control c = string(std::move(equate), "", "");
    c.text = std::move(text);
    return c.flag(Centered);
  };
  // The numbered add() throws unless a control lands at the number given, so these calls must keep
  // the order of the progress_window enum.
  return defineWindow(std::move(group), std::move(name), std::move(title))
      .size(142, 70)
      .asProgress()
      .add(progress_window::Bar, progress("?PROGRESS:THERMOMETER").place(15, 15, 111, 12))
      .add(progress_window::UserText, centred("?PROGRESS:USERSTRING", "").place(0, 3, 141, 10))
      .add(progress_window::Percent, centred("?PROGRESS:PCTTEXT", "0% Completed").place(0, 30, 141, 10))
      .add(progress_window::Cancel, button("?PROGRESS:CANCEL", "&Cancel").withIcon("WACANCEL.ICO").withTip(std::move(cancelTip)).place(45, 42, 50, 15))
      .done();
}

ProcessClass::ProcessClass(WindowManager& wm, FileManager& primary, int bar, int userText, int percentText, int cancel)
    : wm_(wm), primary_(primary), view_(primary), bar_(bar), userText_(userText), percentText_(percentText), cancel_(cancel) {
  wm_.addHandler(this);
  view_.deliverFaults(true);  // step() decides what becomes of such a row
}

ProcessClass::~ProcessClass() = default;

void ProcessClass::applyRange() {
  // Values reach the view in the order of the addRange() calls, which must therefore follow the
  // components of the view's order.
  std::vector<Value> values;
  for (const auto& f : range_) values.push_back(f());
  if (values.empty()) view_.clearRange();
  else view_.setRange(std::move(values));
}

bool ProcessClass::start() {
  started_ = true;
  applyRange();
  try {
    if (progressField_ >= 0) {
      auto first = view_.first(1), last = view_.last(1);
      if (!first.empty()) {
        low_ = toReal(first.front().values[static_cast<std::size_t>(progressField_)]);
        high_ = toReal(last.front().values[static_cast<std::size_t>(progressField_)]);
      }
    } else {
      total_ = view_.count();
    }
  } catch (const DbError& e) {
    tableFailed(wm_.errors(), msg::ReadFailed, primary_.def(), e.what());
    failed_ = true;
    return false;
  }
  return true;
}

bool ProcessClass::step() {
  std::vector<View::Row> rows;
  try {
    // last_ holds the last row loaded, so a batch resumes right after it; while it is empty,
    // reading begins at the first row.
    rows = last_ ? view_.after(*last_, batch_) : view_.first(batch_);
  } catch (const DbError& e) {
    tableFailed(wm_.errors(), msg::ReadFailed, primary_.def(), e.what());
    cancelled_ = failed_ = true;
    return false;
  }
  for (const auto& r : rows) {
    view_.load(r);
    last_ = r;
    ++processed_;
    if (!r.faults.empty()) {
      if (!takeFaultyRecord) {
        tableFailed(wm_.errors(), msg::ReadFailed, primary_.def(), r.faults.front().message());
        cancelled_ = failed_ = true;
        return false;
      }
      if (!takeFaultyRecord(r.faults)) {
        cancelled_ = failed_ = true;
        return false;
      }
    } else if (takeRecord && !takeRecord()) {
      cancelled_ = failed_ = true;
      return false;
    }
    // With end values 100 and 300, a row at 150 gives floor(100 * 50 / 200) = 25. The high_ > low_
    // test also prevents a division by zero when both ends are equal.
    if (progressField_ >= 0 && high_ > low_)
      percent_ = static_cast<int>(std::floor(100 * (toReal(r.values[static_cast<std::size_t>(progressField_)]) - low_) / (high_ - low_)));
    else if (total_ > 0)
      percent_ = static_cast<int>(100 * processed_ / total_);
    percent_ = std::clamp(percent_, 0, 100);
  }
  // A short batch marks the end. With 50 rows and batches of 25 the second is still full, so a
  // third, empty one finishes the run.
  if (static_cast<int>(rows.size()) < batch_) {
    finished_ = true;
    percent_ = 100;
    return false;
  }
  return true;
}

// Without a window there is no progress to show and no tick to wait for: every row through one
// statement, straight into the record buffers.
bool ProcessClass::runAll() {
  if (started_) {  // a run that a window began goes on page by page
    while (step()) {
    }
    return finished_ && !cancelled_;
  }
  started_ = true;
  applyRange();
  std::exception_ptr raised;  // what a callback threw goes on to the caller, not as a failed read
  auto stop = [&] {
    cancelled_ = failed_ = true;
    return false;
  };
  try {
    view_.scanInto({}, [&](std::int64_t, const std::vector<StoredFault>& faults) {
      ++processed_;
      try {
        if (!faults.empty()) {
          if (!takeFaultyRecord) {
            tableFailed(wm_.errors(), msg::ReadFailed, primary_.def(), faults.front().message());
            return stop();
          }
          if (!takeFaultyRecord(faults)) return stop();
        } else if (takeRecord && !takeRecord()) {
          return stop();
        }
      } catch (...) {
        raised = std::current_exception();
        return stop();
      }
      return true;
    });
  } catch (const DbError& e) {
    tableFailed(wm_.errors(), msg::ReadFailed, primary_.def(), e.what());
    return stop();
  }
  // Tested before cancelled_, because stop() has set that flag too and returning false here would
  // hide the exception from the caller.
  if (raised) std::rethrow_exception(raised);
  if (cancelled_) return false;
  finished_ = true;
  percent_ = 100;
  return true;
}

void ProcessClass::showProgress() {
  if (!wm_.opened()) return;
  Window& w = wm_.window();
  if (bar_) w.at(bar_).progress = percent_;
  if (percentText_) w.at(percentText_).text = std::to_string(percent_) + "% Completed";
}

void ProcessClass::refresh(bool) {
  if (!wm_.opened()) return;
  Window& w = wm_.window();
  w.timer = timer_;
  // Cleared only until the run starts, so a text set during the run survives later refreshes.
  if (userText_ && !started_) w.at(userText_).text.clear();
  showProgress();
}

bool ProcessClass::takeEvent(const Event& e) {
  // cancel_ is 0 when the window has no such button; the last test keeps an event with control 0
  // from counting as Cancel.
  if (e.type == EventType::Accepted && e.control == cancel_ && cancel_) {
    cancelled_ = true;
    wm_.close(RESP_CANCELLED);
    return true;
  }
  if (e.type == EventType::CloseWindow && !finished_) {
    cancelled_ = true;
    wm_.close(RESP_CANCELLED);
    return true;
  }
  if (e.type != EventType::Timer) return false;
  // The tick that starts the run also handles its first batch; a failed start closes the window
  // without reading one.
  if (!started_ && !start()) {
    wm_.close(RESP_CANCELLED);
    return true;
  }
  bool more = step();
  showProgress();
  if (!more) wm_.close(cancelled_ ? RESP_CANCELLED : RESP_COMPLETED);
  return true;
}

}  // namespace fw::ui
