#include "host/app/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace host {

std::string programFolder() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<std::size_t>(n));
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

namespace {
std::string upperName(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}
}  // namespace

Module::Module(const std::string& name) : name_(upperName(name)) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string file = programFolder() + "/lib" + lower + ".so";
  handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    throw std::runtime_error("Modul " + name_ + " ne može da se učita (" + file + "): " + (why ? why : "nepoznat razlog"));
  }
}

Module::~Module() {
  if (handle_) dlclose(handle_);
}

void* Module::symbol(const std::string& exportName) const { return dlsym(handle_, exportName.c_str()); }

void Module::init(fw::ErrorClass* errors, fw::IniClass* settings) {
  auto f = function<void (*)(fw::ErrorClass*, fw::IniClass*)>(name_ + "_INIT");
  if (!f) throw std::runtime_error("Modul " + name_ + " nema ulaz " + name_ + "_INIT.");
  f(errors, settings);
}

void Module::kill() {
  if (auto f = function<void (*)()>(name_ + "_KILL")) f();
}

bool Module::call(const std::string& exportName) const {
  auto f = function<void (*)()>(exportName);
  if (!f) return false;
  f();
  return true;
}

}  // namespace host
