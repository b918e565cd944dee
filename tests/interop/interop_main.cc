// The main of the interop tests: as gtest's, but a run in which every test
// was skipped (the peer program is not installed) ends with exit code 77,
// which CTest reports as skipped rather than passed.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  const testing::UnitTest* u = testing::UnitTest::GetInstance();
  if (rc == 0 && u->test_to_run_count() > 0 &&
      u->skipped_test_count() == u->test_to_run_count())
    return 77;
  return rc;
}
