// The duplicate index as it grows: every key entered is found again, through
// every doubling of its table, and no other key is; the holders of one key
// are told apart by their place.
#include "msg/msg_index.h"

#include <gtest/gtest.h>

#include <string>

#include "support/platform_fixture.h"

namespace {

class MsgIndexTest : public PlatformTest {};

MsgHeader To(const std::string& subject, int16_t net, int16_t node) {
  MsgHeader h;
  ClearMsgHeader(&h);
  StoreHeaderText(h.Subject, sizeof h.Subject, Text(subject));
  h.DestNet = net;
  h.DestNode = node;
  return h;
}

MsgPlace At(uint16_t zone, int16_t point) {
  MsgPlace p;
  p.zone = zone;
  p.point = point;
  return p;
}

TEST_F(MsgIndexTest, EveryKeyFoundThroughTheGrowth) {
  d_.MakeDir("NETMAIL");
  const DirText dir("C:\\NETMAIL");
  NewFileDir held;
  ASSERT_EQ(NewFileDirOpen(Text(dir), &held), 0);
  MsgIndex index;
  // Read at the first check: the directory holds nothing.
  EXPECT_EQ(FindDuplicateMsg(&index, &held, DupKeyOf(To("A", 1, 1)), At(2, 0), 2),
            DupCheck::kNone);

  // Far more keys than the first table holds; subjects that differ in one
  // byte, and one subject to many nodes, land near each other.
  const int kKeys = 5000;
  for (int i = 0; i < kKeys; ++i) {
    const MsgHeader h = To("C:\\F\\" + std::to_string(i % 2500) + ".ZIP", 104,
                           static_cast<int16_t>(i / 2500));
    AddStoredMsg(&index, dir, Text(std::to_string(i + 1) + ".MSG"), DupKeyOf(h),
                 At(2, 0));
  }
  // The same subject, net and node at two other places: one key, three holders.
  const MsgHeader shared = To("C:\\F\\7.ZIP", 104, 0);
  AddStoredMsg(&index, dir, Text("9001.MSG"), DupKeyOf(shared), At(3, 0));
  AddStoredMsg(&index, dir, Text("9002.MSG"), DupKeyOf(shared), At(2, 5));

  for (int i = 0; i < kKeys; ++i) {
    const MsgHeader h = To("C:\\F\\" + std::to_string(i % 2500) + ".ZIP", 104,
                           static_cast<int16_t>(i / 2500));
    ASSERT_EQ(FindDuplicateMsg(&index, &held, DupKeyOf(h), At(2, 0), 2), DupCheck::kFound)
        << i;
  }
  struct Case {
    MsgHeader h;
    MsgPlace place;
    bool found;
  } cases[] = {
      {shared, At(3, 0), true},
      {shared, At(2, 5), true},
      {shared, At(4, 0), false},
      {shared, At(2, 6), false},
      {To("C:\\F\\2500.ZIP", 104, 0), At(2, 0), false},
      {To("C:\\F\\7.ZIP", 104, 2), At(2, 0), false},
      {To("C:\\F\\7.ZIP", 105, 0), At(2, 0), false},
      {To("c:\\f\\7.zip", 104, 0), At(2, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.h.Subject) + " " + std::to_string(c.h.DestNode) +
                 " zone " + std::to_string(c.place.zone) + " point " +
                 std::to_string(c.place.point));
    EXPECT_EQ(
        FindDuplicateMsg(&index, &held, DupKeyOf(c.h), c.place, 2) == DupCheck::kFound,
        c.found);
  }
  NewFileDirClose(&held);
}

}  // namespace
