// The check of a command's standard output, and texts from the books as listings print them.
#include "host/app/output.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <streambuf>

#include "framework/core/errors.h"
#include "framework/core/text.h"

namespace host {

namespace {

// Standard output written straight to its file descriptor, keeping the reason of its first failed
// write: the stream's failure alone does not say why, and later writes may not fail alike.
class CheckedOutput : public std::streambuf {
 public:
  CheckedOutput() { setp(buffer_, buffer_ + sizeof buffer_); }
  int firstError() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    const char* from = pbase();
    while (from < pptr()) {
      const ssize_t n = ::write(STDOUT_FILENO, from, static_cast<std::size_t>(pptr() - from));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (!error_) error_ = n < 0 ? errno : ENOSPC;
        setp(buffer_, buffer_ + sizeof buffer_);  // what could not be written is lost, and said so
        return false;
      }
      from += n;
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return true;
  }
  char buffer_[64 * 1024];
  int error_ = 0;
};

CheckedOutput* installed = nullptr;

}  // namespace

void useCheckedStandardOutput() {
  // Before the program ends, what is left goes out and std::cout gets its own buffer back: the
  // library flushes std::cout once more after this one is gone.
  static struct Holder {
    CheckedOutput out;
    std::streambuf* own = nullptr;
    ~Holder() {
      std::cout.flush();
      std::cout.rdbuf(own);
      installed = nullptr;
    }
  } holder;
  if (installed) return;
  installed = &holder.out;
  holder.own = std::cout.rdbuf(&holder.out);
}

bool outputWritten(std::ostream& out) {
  errno = 0;
  out.flush();
  bool ok = !out.fail();
  int error = ok ? 0 : errno;
  if (&out == &std::cout && installed && installed->firstError()) {
    ok = false;
    error = installed->firstError();
  }
  if (ok) return true;
  std::cerr << "Standardni izlaz ne može da se upiše: " << fw::systemReason(error)
            << ". Ispis je nepotpun ili ga nema.\n";
  std::cerr.flush();
  return false;
}

int checkedOutput(std::ostream& out, int rc) { return outputWritten(out) ? rc : 1; }

std::string shown(const std::string& text) { return fw::printable(text); }

}  // namespace host
