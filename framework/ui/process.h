// PROCESSCLASS: goes through the rows of a view a batch at a time, one batch per timer tick of its
// progress window, with a progress bar, a percentage and Cancel.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "framework/data/view.h"
#include "framework/ui/windowmanager.h"

namespace fw::ui {

// A progress window as every process shows it: the bar, the user text, the percentage
// ("0% Completed"), "Cancel" with its tip.
namespace progress_window {
enum : int { Bar = 1, UserText, Percent, Cancel };
}
const WindowResource& defineProgressWindow(std::string group, std::string name, std::string title,
                                           std::string cancelTip = "Cancel Report");

class ProcessClass : public EventHandler {
 public:
  // The progress window's controls: bar, user text, percentage text, Cancel (0: none).
  ProcessClass(WindowManager& wm, FileManager& primary, int bar, int userText, int percentText, int cancel);
  ~ProcessClass() override;

  View& view() { return view_; }
  void setOrder(const KeyDef& key) { view_.setOrder(key); }
  // Range on the order's leading components, computed when the process starts.
  void addRange(std::function<Value()> value) { range_.push_back(std::move(value)); }
  // Filter in the filter language on top of the range; throws FilterError.
  void setFilter(const std::string& expression) { view_.setFilter(expression); }
  // Progress from the value of a field of the primary (the key's), between the first and the last
  // row's values; without it, from the number of rows.
  void setProgressField(int fieldIndex) { progressField_ = fieldIndex; }
  void setBatch(int rows) { batch_ = rows > 0 ? rows : 1; }
  // Ticks of the progress window, in hundredths of a second.
  void setTimer(int hundredths) { timer_ = hundredths; }

  // Called for each row, with the row in the record buffers; false stops the process (its
  // response is RESP_CANCELLED; the callback has reported why).
  std::function<bool()> takeRecord;
  // Called instead of takeRecord for a row with values its fields cannot hold (the row is in the
  // buffers with those fields empty); false stops the process. Without it such a row is
  // reported and stops the process: no value is read as 0.
  std::function<bool(const std::vector<StoredFault>& faults)> takeFaultyRecord;

  // Runs through every row without a window (batch commands), all through one statement; false
  // when takeRecord stopped it or a read failed (reported).
  bool runAll();

  long processed() const { return processed_; }
  bool finished() const { return finished_; }
  bool cancelled() const { return cancelled_; }  // ended before the last row (by Cancel or a failure)
  bool failed() const { return failed_; }        // a read failed or takeRecord stopped it (reported)
  int percent() const { return percent_; }

  bool takeEvent(const Event& e) override;
  void refresh(bool force) override;

 private:
  void applyRange();
  bool start();
  bool step();  // one batch; false when the process has ended
  void showProgress();
  WindowManager& wm_;
  FileManager& primary_;
  View view_;
  int bar_, userText_, percentText_, cancel_;
  std::vector<std::function<Value()>> range_;
  int progressField_ = -1;
  int batch_ = 25;
  int timer_ = 10;
  bool started_ = false, finished_ = false, cancelled_ = false, failed_ = false;
  std::optional<View::Row> last_;
  long processed_ = 0;
  std::int64_t total_ = 0;
  double low_ = 0, high_ = 0;
  int percent_ = 0;
};

}  // namespace fw::ui
