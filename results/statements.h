#pragma once
// Statement numbers of Pelmark and Pelvarro: the number in the location line of a
// fault report names the statement that failed. Fixed for good; never renumber.

namespace results::stmt {

// Results parameter file (channel 1).
inline constexpr int kReadCaseName = 101;
inline constexpr int kEchoCaseName = 102;
inline constexpr int kReadBudgetSwitch = 103;
inline constexpr int kOpenListing = 104;
inline constexpr int kOpenWellBudget = 105;
inline constexpr int kOpenRechargeBudget = 106;
inline constexpr int kOpenEtBudget = 107;
inline constexpr int kOpenCellBudget = 108;
inline constexpr int kPromptMaskName = 109;
inline constexpr int kReadMaskName = 110;
inline constexpr int kEchoMaskName = 111;
inline constexpr int kPromptYears = 112;
inline constexpr int kReadYears = 113;
inline constexpr int kEchoYears = 114;
inline constexpr int kReadPointCount = 115;
inline constexpr int kOpenHeads = 116;
inline constexpr int kOpenHydrograph = 117;
inline constexpr int kPointIndex = 118;
inline constexpr int kReadPointType = 119;
inline constexpr int kStepBackPoint = 120;
inline constexpr int kReadHeadPoint = 121;
inline constexpr int kEchoHeadPoint = 122;
inline constexpr int kReadReachPoint = 123;
inline constexpr int kEchoReachPoint = 124;
inline constexpr int kUndefinedPointType = 125;
inline constexpr int kWriteHydrographHeader = 126;
inline constexpr int kCloseParameters = 127;

// Zone mask (channel 22).
inline constexpr int kOpenMask = 201;
inline constexpr int kReadMaskRow = 202;
inline constexpr int kCloseMask = 203;

// Annual budget summary (channel 31).
inline constexpr int kEchoSummaryName = 301;
inline constexpr int kOpenSummary = 302;
inline constexpr int kWriteSummaryHeader = 303;
inline constexpr int kReachZone = 304;
inline constexpr int kWriteYearLine = 305;

// Time-step driver: the seven budget record pairs of a step (header record, echo
// line, array record), the listing, the head record pair, the points.
inline constexpr int kWellPairHeader = 401;
inline constexpr int kWellPairEcho = 402;
inline constexpr int kWellPairArray = 403;
inline constexpr int kRechargePairHeader = 404;
inline constexpr int kRechargePairEcho = 405;
inline constexpr int kRechargePairArray = 406;
inline constexpr int kEtPairHeader = 407;
inline constexpr int kEtPairEcho = 408;
inline constexpr int kEtPairArray = 409;
inline constexpr int kStoragePairHeader = 410;
inline constexpr int kStoragePairEcho = 411;
inline constexpr int kStoragePairArray = 412;
inline constexpr int kConstantHeadPairHeader = 413;
inline constexpr int kConstantHeadPairEcho = 414;
inline constexpr int kConstantHeadPairArray = 415;
inline constexpr int kRightFacePairHeader = 416;
inline constexpr int kRightFacePairEcho = 417;
inline constexpr int kRightFacePairArray = 418;
inline constexpr int kFrontFacePairHeader = 419;
inline constexpr int kFrontFacePairEcho = 420;
inline constexpr int kFrontFacePairArray = 421;
inline constexpr int kReadListingHeader = 422;
inline constexpr int kEchoListingHeader = 423;
inline constexpr int kReadReachLine = 424;
inline constexpr int kHeadPairHeader = 425;
inline constexpr int kHeadPairArray = 426;
inline constexpr int kHeadPointValue = 427;
inline constexpr int kInflowPointValue = 428;
inline constexpr int kOutflowPointValue = 429;
inline constexpr int kWriteHydrographLine = 430;

// Closing, in the order the driver closes.
inline constexpr int kCloseWellBudget = 501;
inline constexpr int kCloseRechargeBudget = 502;
inline constexpr int kCloseEtBudget = 503;
inline constexpr int kCloseCellBudget = 504;
inline constexpr int kCloseSummary = 505;
inline constexpr int kCloseListing = 506;
inline constexpr int kCloseHeads = 507;
inline constexpr int kCloseHydrograph = 508;

}  // namespace results::stmt
