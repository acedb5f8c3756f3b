// The registry of one kind of resource (windows, reports): each kept once under its group and name,
// found by them, listed in their order; safe to use from any thread.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fw::ui {

template <class Resource>
class Registry {
 public:
  // Keeps the resource; a second one of the same group and name is a fault of the program, named
  // with what the resource is ("window", "report").
  const Resource& add(Resource r, const char* what) {
    std::lock_guard<std::mutex> lock(m_);
    auto& slot = items_[{r.group, r.name}];
    if (slot) throw std::logic_error(std::string(what) + " resource defined twice: " + r.group + " " + r.name);
    slot = std::make_unique<Resource>(std::move(r));
    return *slot;
  }
  std::vector<const Resource*> all() const {
    std::lock_guard<std::mutex> lock(m_);
    std::vector<const Resource*> out;
    for (const auto& [key, r] : items_) out.push_back(r.get());
    return out;
  }
  const Resource* find(std::string_view group, std::string_view name) const {
    std::lock_guard<std::mutex> lock(m_);
    auto it = items_.find({std::string(group), std::string(name)});
    return it == items_.end() ? nullptr : it->second.get();
  }

 private:
  mutable std::mutex m_;
  std::map<std::pair<std::string, std::string>, std::unique_ptr<Resource>> items_;
};

}  // namespace fw::ui
