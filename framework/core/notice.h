// A short notice window ("work in progress") with no controls, opened through whichever window
// layer the program runs with; without one it shows nothing.
#pragma once
#include <string>

namespace fw {

struct NoticeHooks {
  void (*open)(const std::string& group, const std::string& window, const std::string& title) = nullptr;
  void (*close)() = nullptr;
};

void setNoticeHooks(NoticeHooks hooks);
const NoticeHooks& noticeHooks();

// Shows the notice for the lifetime of the object.
class NoticeWindow {
 public:
  NoticeWindow(const std::string& group, const std::string& window, const std::string& title);
  ~NoticeWindow();
  NoticeWindow(const NoticeWindow&) = delete;
  NoticeWindow& operator=(const NoticeWindow&) = delete;
};

}  // namespace fw
