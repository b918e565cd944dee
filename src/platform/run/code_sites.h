// The code locations that the run-time error report names, one table for
// the whole program, so that a report tells where it came from and no two
// call sites share a location.
//
// A location is SSSS:OOOO as the report prints it: one segment per unit of
// the program, and one offset per call site within that unit, in the order
// the unit reaches them. A call site that ends the run with RunError passes
// its own constant from here; a new call site gets a new offset in its
// unit's segment, and a number once given never changes, since people
// compare reports across versions.
#ifndef DOVRAKE_PLATFORM_RUN_CODE_SITES_H_
#define DOVRAKE_PLATFORM_RUN_CODE_SITES_H_

#include <cstdint>

// Segment in the high, offset in the low 16 bits.
constexpr uint32_t CodeSite(uint16_t segment, uint16_t offset) {
  return (static_cast<uint32_t>(segment) << 16) | offset;
}

// 0A44: CLEANUP and the bundles it sizes and cuts.
constexpr uint32_t kSiteBundleSize = CodeSite(0x0A44, 0x0031);
constexpr uint32_t kSiteBundleSizeClose = CodeSite(0x0A44, 0x0047);
constexpr uint32_t kSiteBundleTruncate = CodeSite(0x0A44, 0x0082);
constexpr uint32_t kSiteBundleTruncateClose = CodeSite(0x0A44, 0x0098);
constexpr uint32_t kSiteCleanupFlowList = CodeSite(0x0A44, 0x0100);
constexpr uint32_t kSiteCleanupFlowOpen = CodeSite(0x0A44, 0x0110);
constexpr uint32_t kSiteCleanupFlowClose = CodeSite(0x0A44, 0x0128);
constexpr uint32_t kSiteCleanupNetMailList = CodeSite(0x0A44, 0x0140);
constexpr uint32_t kSiteCleanupMsgOpen = CodeSite(0x0A44, 0x0163);
constexpr uint32_t kSiteCleanupMsgRead = CodeSite(0x0A44, 0x0188);
constexpr uint32_t kSiteCleanupMsgClose = CodeSite(0x0A44, 0x01D2);

// 1200: the configuration file.
constexpr uint32_t kSiteConfigOpen = CodeSite(0x1200, 0x0023);
constexpr uint32_t kSiteConfigEof = CodeSite(0x1200, 0x0061);
constexpr uint32_t kSiteConfigReadLine = CodeSite(0x1200, 0x0078);
constexpr uint32_t kSiteConfigCloseOnStop = CodeSite(0x1200, 0x0152);
constexpr uint32_t kSiteConfigClose = CodeSite(0x1200, 0x01A4);

// 1300: the end of the run (the semaphore file).
constexpr uint32_t kSiteRunSemaphoreCreate = CodeSite(0x1300, 0x0041);
constexpr uint32_t kSiteRunSemaphoreClose = CodeSite(0x1300, 0x0057);

// 3200: the message writer and its duplicate check.
constexpr uint32_t kSiteWriterStoredUnreadable = CodeSite(0x3200, 0x01A4);
constexpr uint32_t kSiteWriterBegin = CodeSite(0x3200, 0x0212);
constexpr uint32_t kSiteWriterWrite = CodeSite(0x3200, 0x0248);
constexpr uint32_t kSiteWriterTextOpen = CodeSite(0x3200, 0x02C6);
constexpr uint32_t kSiteWriterTextRead = CodeSite(0x3200, 0x02F1);
constexpr uint32_t kSiteWriterTextClose = CodeSite(0x3200, 0x0330);
constexpr uint32_t kSiteWriterCommit = CodeSite(0x3200, 0x0365);
constexpr uint32_t kSiteWriterStoredOpen = CodeSite(0x3200, 0x0388);

// 4100: the conversion of flow files.
constexpr uint32_t kSiteFlowEof = CodeSite(0x4100, 0x00D2);
constexpr uint32_t kSiteFlowReadChar = CodeSite(0x4100, 0x0114);
constexpr uint32_t kSiteFlowPhysicalEnd = CodeSite(0x4100, 0x0131);
constexpr uint32_t kSiteFlowClose = CodeSite(0x4100, 0x01C8);
constexpr uint32_t kSiteFlowSyncNetMail = CodeSite(0x4100, 0x01DA);
constexpr uint32_t kSiteFlowCheck = CodeSite(0x4100, 0x01F4);
constexpr uint32_t kSiteFlowKeepLate = CodeSite(0x4100, 0x0215);

// 4110: the busy flags (one that cannot be made is no run-time error: its
// node's flow files are passed over).
constexpr uint32_t kSiteBusyRelease = CodeSite(0x4110, 0x00A7);

// 4300: BOMB and its list.
constexpr uint32_t kSiteBombListEof = CodeSite(0x4300, 0x0110);
constexpr uint32_t kSiteBombListRead = CodeSite(0x4300, 0x0120);
constexpr uint32_t kSiteBombListClose = CodeSite(0x4300, 0x0130);

// 5100: the platform.
constexpr uint32_t kSiteCwdOnNoDrive = CodeSite(0x5100, 0x0003);
constexpr uint32_t kSiteOutOfMemory = CodeSite(0x5100, 0x0011);

#endif  // DOVRAKE_PLATFORM_RUN_CODE_SITES_H_
