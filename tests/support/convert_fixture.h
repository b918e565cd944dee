// The fixture of the conversion's end-to-end tests: a node on a temporary
// drive, a plain run of the program on it, and the stored messages the runs
// left, by their numbers.
#ifndef DOVRAKE_TESTS_SUPPORT_CONVERT_FIXTURE_H_
#define DOVRAKE_TESTS_SUPPORT_CONVERT_FIXTURE_H_

#include <gtest/gtest.h>

#include <map>

#include "support/e2e.h"
#include "support/stored_msg.h"

class ConvertFlowFilesTest : public ::testing::Test {
 protected:
  void SetUp() override;

  RunResult Run(const RunOptions& opt = {});

  // Every stored message by its number.
  std::map<int, StoredMsg> Messages();

  TempDrive d_;
};

#endif  // DOVRAKE_TESTS_SUPPORT_CONVERT_FIXTURE_H_
