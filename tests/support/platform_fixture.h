// A temporary drive C: for the platform tests, used in this process: the
// directory is mapped with DOVRAKE_DRIVE_C, made the working directory, and
// every cache of the layer is dropped before and after each test.
#ifndef DOVRAKE_TESTS_PLATFORM_SUPPORT_PLATFORM_FIXTURE_H_
#define DOVRAKE_TESTS_PLATFORM_SUPPORT_PLATFORM_FIXTURE_H_

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "support/e2e.h"
#include "support/platform_reset.h"

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("DOVRAKE_DRIVE_C", d_.root().c_str(), 1);
    unsetenv("DOVRAKE_NAME_CASE");
    ASSERT_EQ(chdir(d_.root().c_str()), 0);
    ResetPlatformForTesting();
  }
  void TearDown() override {
    EXPECT_EQ(chdir("/"), 0);
    unsetenv("DOVRAKE_DRIVE_C");
    unsetenv("DOVRAKE_DRIVE_D");
    unsetenv("DOVRAKE_NAME_CASE");
    ResetPlatformForTesting();
  }

  TempDrive d_;
};

#endif  // DOVRAKE_TESTS_PLATFORM_SUPPORT_PLATFORM_FIXTURE_H_
