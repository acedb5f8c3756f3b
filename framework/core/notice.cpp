/*
 * Forwards a notice's construction and destruction to the shared hooks, skipping null ones.
 */
#include "framework/core/notice.h"

namespace fw {

namespace {
NoticeHooks gHooks;
}

void setNoticeHooks(NoticeHooks hooks) { gHooks = hooks; }
const NoticeHooks& noticeHooks() { return gHooks; }

NoticeWindow::NoticeWindow(const std::string& group, const std::string& window, const std::string& title) {
  if (gHooks.open) gHooks.open(group, window, title);
}

// Hooks replaced while the notice is open close it through the new set.
NoticeWindow::~NoticeWindow() {
  if (gHooks.close) gHooks.close();
}

}  // namespace fw
