// The seeded source of random choices and byte mutations from which the
// whole-program fuzzing makes its cases: the same seed gives the same case.
#ifndef DOVRAKE_TESTS_SUPPORT_FUZZ_GEN_H_
#define DOVRAKE_TESTS_SUPPORT_FUZZ_GEN_H_

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace program_fuzz {

// Turns one seeded 64-bit generator into the fuzzer's choices. The helpers all draw through Below,
// a remainder of the next number, so its argument must be nonzero and each call moves the shared
// sequence on. Equal seeds give equal results only when the calls come in the same order.
class Gen {
 public:
  explicit Gen(uint64_t seed) : rng_(seed) {}
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }
  bool Chance(int percent) { return Below(100) < static_cast<uint32_t>(percent); }
  // v must not be empty. The result refers into v, so with a temporary vector it must be used or
  // copied within the same expression.
  template <typename T>
  const T& Pick(const std::vector<T>& v) {
    return v[Below(static_cast<uint32_t>(v.size()))];
  }
  std::string Bytes(std::size_t max) {
    std::string s(Below(static_cast<uint32_t>(max) + 1), '\0');
    for (char& c : s)
      c = static_cast<char>(Below(256));
    return s;
  }
  std::string Printable(std::size_t max) {
    std::string s(Below(static_cast<uint32_t>(max) + 1), '\0');
    for (char& c : s)
      c = static_cast<char>(0x20 + Below(95));
    return s;
  }
  std::string MixCase(std::string s) {
    for (char& c : s) {
      // Drawn before the letter test, so each character uses one draw whatever it is. Bit 0x20 is
      // the case of an ASCII letter.
      if (Chance(30) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
        c = static_cast<char>(c ^ 0x20);
    }
    return s;
  }
  // A few byte-level mutations: flip, insert, erase, duplicate a piece.
  std::string Mutate(std::string s) {
    int n = 1 + static_cast<int>(Below(3));
    for (int i = 0; i < n; ++i) {
      // Taken anew each round because the one before may have changed the length; an empty string
      // gets 0, as Below(0) would divide by zero.
      std::size_t at = s.empty() ? 0 : Below(static_cast<uint32_t>(s.size()));
      switch (Below(5)) {
        case 0:
          if (!s.empty())
            s[at] = static_cast<char>(Below(256));
          break;
        case 1:
          s.insert(at, Pick(std::vector<std::string>{"\r", "\n", "\r\n", "\x1a", " ",
                                                     std::string(1, '\0'), "\t", ";"}));
          break;
        case 2:
          if (!s.empty())
            s.erase(at, 1 + Below(8));
          break;
        case 3:
          if (!s.empty())
            s.insert(at, s.substr(at, 1 + Below(40)));
          break;
        default:
          s.insert(at, Bytes(6));
      }
    }
    return s;
  }

 private:
  std::mt19937_64 rng_;
};

}  // namespace program_fuzz

#endif  // DOVRAKE_TESTS_SUPPORT_FUZZ_GEN_H_
