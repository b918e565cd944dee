// The end of a completed run: the elapsed time, and the D'Bridge rescan
// semaphore with and without its directory.
#include "driver/finish_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"
#include "support/e2e.h"

namespace {

// When the end is smaller than the start, a day of 86400 seconds is added: from 23:00:00 to
// 1:00:00 that is 3600 - 82800 + 86400 = 7200. A run longer than a day cannot be told from a short
// one.
TEST(FinishRun, ElapsedSecondsCountsTheDayCrossedAtMidnight) {
  struct {
    DosTime start, end;
    int32_t seconds;
  } cases[] = {
      {{10, 59, 50, 0}, {11, 0, 5, 0}, 15},
      {{12, 0, 0, 99}, {12, 0, 0, 1}, 0},  // hundredths are dropped
      {{0, 0, 0, 0}, {23, 59, 59, 99}, 86399},
      {{23, 59, 59, 0}, {0, 0, 0, 0}, 1},
      {{23, 0, 0, 0}, {1, 0, 0, 0}, 7200},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ElapsedSeconds(SecondsOfDay(c.start), SecondsOfDay(c.end)), c.seconds)
        << c.seconds;
  }
  // 10 * 3600 + 59 * 60 + 50 = 39590, and the 99 hundredths do not round it up.
  EXPECT_EQ(SecondsOfDay({10, 59, 50, 99}), 39590);
}

// A node with nothing to convert: the run goes straight to its end.
const std::string kSearched = Crlf({"", "Searching C:\\OUT for *.?LO files...", ""});

TEST(FinishRun, WithoutDBridgeOnlyTheElapsedTime) {
  TempDrive d;
  MakeNode(d);
  RunResult r = RunDovrake(d, {});
  EXPECT_EQ(MaskElapsed(r.out),
            BannerText() + ReadingText("DOVRAKE.CFG") + kSearched + FinishText());
  EXPECT_EQ(r.exit_code, 0);
  // Nothing new on the drive: without a DBRIDGE line no semaphore is written anywhere.
  EXPECT_EQ(d.List(""), (std::vector<std::string>{"DOVRAKE.CFG", "NETMAIL", "OUT"}));
}

TEST(FinishRun, CreatesTheSemaphoreEmptyEveryRun) {
  TempDrive d;
  // The value is in lower case while the directory is DB, so the run must find it without regard
  // to case.
  MakeNode(d, Crlf({"DBRIDGE c:\\db"}));
  d.MakeDir("DB");
  const std::string expected = BannerText() + ReadingText("DOVRAKE.CFG") + kSearched +
                               Crlf({"Creating DBRIDGE.RSN...", ""}) + FinishText();
  RunResult r = RunDovrake(d, {});
  EXPECT_EQ(MaskElapsed(r.out), expected);
  EXPECT_EQ(d.List("DB"), std::vector<std::string>{"DBRIDGE.RSN"});
  EXPECT_EQ(d.Read("DB/DBRIDGE.RSN"), "");

  // The second run finds a semaphore with text in it. The console must be the same as before, and
  // the old bytes must be gone.
  d.Write("DB/DBRIDGE.RSN", "left from before");
  r = RunDovrake(d, {});
  EXPECT_EQ(MaskElapsed(r.out), expected);
  EXPECT_EQ(d.List("DB"), std::vector<std::string>{"DBRIDGE.RSN"});
  EXPECT_EQ(d.Read("DB/DBRIDGE.RSN"), "");
  EXPECT_EQ(r.exit_code, 0);
}

TEST(FinishRun, MissingDBridgeDirectoryWarnsAndStillEnds) {
  TempDrive d;
  MakeNode(d, Crlf({"DBRIDGE C:\\DB"}));
  RunResult r = RunDovrake(d, {});
  EXPECT_EQ(MaskElapsed(r.out),
            BannerText() + ReadingText("DOVRAKE.CFG") + kSearched +
                Crlf({"", "*** WARNING:  D'Bridge directory does not exist.",
                      "              DBRIDGE.RSN could not be created.", ""}) +
                FinishText());
  EXPECT_EQ(r.exit_code, 0);
  // The directory is not made on the way: a missing DB stays missing.
  EXPECT_EQ(d.List(""), (std::vector<std::string>{"DOVRAKE.CFG", "NETMAIL", "OUT"}));
}

TEST(FinishRun, SemaphoreThatCannotBeCreatedEndsWithTheRunTimeErrorReport) {
  TempDrive d;
  MakeNode(d, Crlf({"DBRIDGE C:\\DB"}));
  d.Write("DB/DBRIDGE.RSN", "x");
  // The bytes must be written before this, since the mode then forbids writing to the owner.
  chmod(d.Host("DB/DBRIDGE.RSN").c_str(), 0444);  // read-only: cannot be re-created
  RunResult r = RunDovrake(d, {});
  // Compared without masking, since a run that ends in a run-time error prints no elapsed time.
  // The three digits 005 and the exit status 5 are the same number.
  EXPECT_EQ(r.out,
            BannerText() + ReadingText("DOVRAKE.CFG") + kSearched +
                Crlf({"Creating DBRIDGE.RSN...", "", "Runtime error 005 at 1300:0041."}));
  EXPECT_EQ(r.exit_code, 5);
  // The failed attempt must not have emptied the file.
  EXPECT_EQ(d.Read("DB/DBRIDGE.RSN"), "x");
}

// A link at the semaphore's name (to another file, or to none) is never
// followed: the run completes with the semaphore's warning, and the file it
// points to keeps its bytes.
TEST(FinishRun, ALinkAtTheSemaphoreIsPassedOverWithTheWarning) {
  for (const bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "dangling" : "to a file");
    TempDrive d;
    MakeNode(d, Crlf({"DBRIDGE C:\\DB"}));
    d.MakeDir("DB");
    if (!dangling)
      d.Write("VICTIM", "keep");
    // symlink does not ask whether its target exists, so the same call makes the dangling link
    // when VICTIM was not written.
    ASSERT_EQ(symlink(d.Host("VICTIM").c_str(), d.Host("DB/DBRIDGE.RSN").c_str()), 0);
    const RunResult r = RunDovrake(d, {});
    EXPECT_EQ(MaskElapsed(r.out),
              BannerText() + ReadingText("DOVRAKE.CFG") + kSearched +
                  Crlf({"Creating DBRIDGE.RSN...", "", "",
                        "*** WARNING:  D'Bridge directory does not exist.",
                        "              DBRIDGE.RSN could not be created.", ""}) +
                  FinishText());
    EXPECT_EQ(r.exit_code, 0);
    // The console gives the general warning although DB exists. The real reason, the link, is told
    // only here.
    EXPECT_EQ(r.err, "dovrake: create C:\\DB\\DBRIDGE.RSN (" + d.Host("DB/DBRIDGE.RSN") +
                         "): a symbolic link; it is left alone\n");
    if (dangling) {
      // Creating a file through a dangling link would make its target, so the absence of VICTIM
      // shows that the link was not followed.
      EXPECT_FALSE(d.Exists("VICTIM"));
    } else {
      EXPECT_EQ(d.Read("VICTIM"), "keep");
    }
  }
}

TEST(FinishRun, AnErrorStopLeavesNoSemaphore) {
  TempDrive d;
  MakeNode(d, Crlf({"DBRIDGE C:\\DB"}));
  d.MakeDir("DB");
  RunResult r = RunDovrake(d, {"SEND"});  // stops: no address or file
  EXPECT_EQ(AfterBanner(r.out),
            ReadingText("DOVRAKE.CFG") + Crlf({"", "*** ERROR:  Missing parameters."}));
  // DB exists, so a semaphore could have been written. It is left out because D'Bridge is to
  // rescan only after a completed run.
  EXPECT_EQ(d.List("DB"), std::vector<std::string>{});
}

}  // namespace
