#pragma once
// Statement numbers of Ostrelly and Ostrund: one fixed number for each statement
// that can fault, shown in the location line of the fault report. The hundreds
// tell the phase: 1xx parameter file, 2xx grid-cell attributes, 3xx the model well
// list and the outputs, 4xx the scenario engine.

namespace wells::stmt {

// Well-scenario parameter file (channel 1).
inline constexpr int kReadModelWellListName = 101;
inline constexpr int kReadCellFileName = 102;
inline constexpr int kReadScenarioListName = 103;
inline constexpr int kReadBasinListName = 104;
inline constexpr int kReadCountFileName = 105;
inline constexpr int kReadMxwell = 106;
inline constexpr int kReadScenario = 107;
inline constexpr int kReadStartAndFraction = 108;
inline constexpr int kReadNaug = 109;
inline constexpr int kReadMonaug = 110;
inline constexpr int kReadAugflow = 111;
inline constexpr int kReadAugWell = 112;  // also the bounds check of `layaug`
inline constexpr int kCloseParameterFile = 113;
inline constexpr int kEchoMxwell = 114;
inline constexpr int kEchoScenario = 115;

// Grid-cell attribute file (channel 1).
inline constexpr int kOpenCellFile = 201;
inline constexpr int kReadCellHeader = 202;
inline constexpr int kReadCellRecord = 203;  // also the bounds check of `surfelev`
inline constexpr int kCloseCellFile = 204;

// Stress-period loop.
inline constexpr int kOpenModelWellList = 301;
inline constexpr int kOpenScenarioList = 302;
inline constexpr int kOpenBasinList = 303;
inline constexpr int kOpenCountFile = 304;
inline constexpr int kReadHeaderLine = 305;
inline constexpr int kWriteHeaderLine = 306;
inline constexpr int kReadLeadingWell = 307;
inline constexpr int kWriteLeadingWell = 308;
inline constexpr int kWriteAnnualHeading = 309;
inline constexpr int kBuildLabel = 310;
inline constexpr int kReadCountLine = 311;
inline constexpr int kReadPeriodWell = 312;
inline constexpr int kAppendWell = 313;  // bounds check of `locwell`
inline constexpr int kWriteAnnualLine = 314;
inline constexpr int kWriteScenarioHeader = 315;
inline constexpr int kWriteBasinHeader = 316;
inline constexpr int kWriteCounts = 317;
inline constexpr int kWriteScenarioWell = 318;
inline constexpr int kBasinTest = 319;  // bounds check of `tzobsn`
inline constexpr int kWriteBasinWell = 320;
inline constexpr int kReadTrailingLine = 321;
inline constexpr int kWriteTrailingLine = 322;
inline constexpr int kCloseModelWellList = 323;
inline constexpr int kCloseScenarioList = 324;

// Scenario engine.
inline constexpr int kAddCellTotal = 401;  // bounds check of `qacftyr`
inline constexpr int kYearFlow = 402;      // bounds check of `augflow` (the year is always inside)
inline constexpr int kMonthSwitch = 403;   // bounds check of `monaug` (the month is always inside)

}  // namespace wells::stmt
