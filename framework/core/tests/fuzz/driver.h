// A bounded random driver for the parsers' fuzz runs: a fixed seed, a given number of inputs, a
// watchdog that stops a run whose input takes too long (a hang), and a line with the count.
//
//   int main(int argc, char** argv) {
//     fuzz::Driver d("filter", argc, argv);          // fuzz_filter [INPUTS] [SEED]
//     d.run([&](fuzz::Rng& rng) { std::string in = ...; d.input(in); ...check... });
//   }
//
// A check that fails calls fuzz::fail(), which prints the input and ends the run with code 1; a
// crash or a sanitizer report ends it by itself.
#pragma once
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

namespace fuzz {

// splitmix64: small, fast, the same sequence everywhere.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1
  std::size_t below(std::size_t n) { return n ? static_cast<std::size_t>(next() % n) : 0; }
  bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
  template <class T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(N)];
  }

 private:
  std::uint64_t s_;
};

inline std::string& current() {
  static std::string in;
  return in;
}
inline const char*& name() {
  static const char* n = "";
  return n;
}

// The input that broke a check, printed so it can be run again.
[[noreturn]] inline void fail(const std::string& why) {
  std::fprintf(stderr, "fuzz %s: %s\ninput (%zu bytes): ", name(), why.c_str(), current().size());
  for (unsigned char c : current()) {
    if (c >= 0x20 && c < 0x7F && c != '\\') std::fputc(c, stderr);
    else std::fprintf(stderr, "\\x%02X", c);
  }
  std::fputc('\n', stderr);
  std::exit(1);
}

inline void onAlarm(int) {
  const char m[] = "fuzz: an input took longer than the watchdog allows (a hang)\n";
  if (::write(2, m, sizeof m - 1) < 0) {
  }
  const std::string& in = current();
  if (::write(2, in.data(), in.size() > 400 ? 400 : in.size()) < 0) {
  }
  ::_exit(2);
}

class Driver {
 public:
  Driver(const char* what, int argc, char** argv) : what_(what) {
    name() = what;
    if (argc > 1) inputs_ = std::strtoll(argv[1], nullptr, 10);
    if (argc > 2) seed_ = std::strtoull(argv[2], nullptr, 10);
    ::signal(SIGALRM, onAlarm);
  }
  // The input now being tried, for the messages of a failed check or a hang.
  void input(std::string_view in) { current().assign(in); }

  int run(const std::function<void(Rng&)>& one) {
    Rng rng(seed_);
    double slowest = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long long i = 0; i < inputs_; ++i) {
      ::alarm(10);  // seconds: far beyond any input of these parsers
      const auto t0 = std::chrono::steady_clock::now();
      one(rng);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (ms > slowest) slowest = ms;
    }
    ::alarm(0);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("Fuzz (%s): %lld ulaza (seme %llu) bez pada, zastoja i greške; najsporiji ulaz %.1f ms, ukupno %.1f s\n", what_,
                inputs_, static_cast<unsigned long long>(seed_), slowest, s);
    return 0;
  }

 private:
  const char* what_;
  long long inputs_ = 20000;
  std::uint64_t seed_ = 20240611;
};

// An input made from a few seeds by the usual mutations: bytes flipped, inserted, deleted, parts
// repeated or cut, any byte value (NUL and broken UTF-8 too).
inline std::string mutate(Rng& rng, std::string s, std::string_view alphabet) {
  const int edits = 1 + static_cast<int>(rng.below(6));
  for (int e = 0; e < edits; ++e) {
    const std::size_t at = rng.below(s.size() + 1);
    switch (rng.below(7)) {
      case 0:
        if (!s.empty()) s[rng.below(s.size())] = static_cast<char>(rng.next());
        break;
      case 1: s.insert(at, 1, alphabet[rng.below(alphabet.size())]); break;
      case 2:
        if (at < s.size()) s.erase(at, 1 + rng.below(4));
        break;
      case 3: s.insert(at, s.substr(rng.below(s.size() + 1), rng.below(16))); break;
      case 4: s.resize(rng.below(s.size() + 1)); break;
      case 5: s.insert(at, 1, static_cast<char>(rng.next())); break;
      default: s.insert(at, std::string(1 + rng.below(40), alphabet[rng.below(alphabet.size())])); break;
    }
  }
  return s;
}

}  // namespace fuzz
