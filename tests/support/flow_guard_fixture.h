// The fixture of the tests that change a flow file under a run stopped or
// faulted by strace: a node on a fresh drive, and the tests skipped where
// strace cannot trace.
#ifndef DOVRAKE_TESTS_SUPPORT_FLOW_GUARD_FIXTURE_H_
#define DOVRAKE_TESTS_SUPPORT_FLOW_GUARD_FIXTURE_H_

#include <gtest/gtest.h>

#include "support/e2e.h"
#include "support/traced.h"

class FlowFileGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!StraceUsable())
      GTEST_SKIP() << "strace cannot trace here";
    MakeNode(d_);
  }
  TempDrive d_;
};

#endif  // DOVRAKE_TESTS_SUPPORT_FLOW_GUARD_FIXTURE_H_
