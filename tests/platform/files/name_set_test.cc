// The name set against a plain model: after every add and remove, in any
// order and through every growth of the table, each spelling asked for is
// found exactly while some spelling of it is held.
#include "platform/files/name_set.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(NameSet, AgreesWithAModelThroughAddsRemovesAndGrowth) {
  // Few letters, so that spellings of one name and names of one home slot
  // meet often; "@" and "`" differ from letters only in the 0x20 bit.
  const std::string letters = "aAbB@`.1";
  std::mt19937 rng(17);
  auto random_name = [&] {
    std::string n(1 + rng() % 6, ' ');
    for (char& c : n)
      c = letters[rng() % letters.size()];
    return n;
  };
  std::vector<std::string> asked;
  for (int i = 0; i < 400; ++i)
    asked.push_back(random_name());

  NameSet set;
  std::set<std::string> model;  // exact spellings held
  for (int step = 0; step < 6000; ++step) {
    const std::string n = asked[rng() % asked.size()];
    // More adds than removes at first, so that the table grows; then more
    // removes, so that it empties again.
    const bool add = rng() % 100 < (step < 3000 ? 70u : 30u);
    if (add) {
      NameSetAdd(&set, n);
      model.insert(n);
    } else {
      NameSetRemove(&set, n);
      model.erase(n);
    }
    ASSERT_EQ(set.size, model.size()) << "step " << step;
    if (step % 50 != 0)
      continue;
    std::set<std::string> held;
    for (const std::string& m : model)
      held.insert(Upper(m));
    for (const std::string& a : asked)
      ASSERT_EQ(NameSetHas(set, a), held.count(Upper(a)) > 0) << a << " at step " << step;
  }
}

}  // namespace
