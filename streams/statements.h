#pragma once
// Brenlow's statement numbers: the number that the location line of a fault
// report names. Each place that can fault has its own, fixed for good, so a
// report always points at the same statement.

namespace streams::stmt {

// Stream-scenario parameter file (channel 1).
inline constexpr int kReadModelInputName = 101;
inline constexpr int kReadScenarioOutputName = 102;
inline constexpr int kReadStreamNameFileName = 103;
inline constexpr int kReadCounts = 104;
inline constexpr int kReadScenario = 105;
inline constexpr int kReadNumaug = 106;
inline constexpr int kReadMonaug = 107;
inline constexpr int kReadAugflow = 108;
inline constexpr int kReadSegaug = 109;
inline constexpr int kCheckSegaug = 110;
inline constexpr int kCloseParameterFile = 111;

// Console echo of the parameters.
inline constexpr int kEchoCounts = 121;
inline constexpr int kEchoScenario = 122;
inline constexpr int kEchoNumaug = 123;
inline constexpr int kEchoMonaug = 124;
inline constexpr int kEchoAugflowTitle = 125;
inline constexpr int kEchoAugflow = 126;

// Stream-name file (channel 1).
inline constexpr int kOpenStreamNameFile = 131;
inline constexpr int kReadStreamNameFileHead = 132;
inline constexpr int kCheckStreamNameIndex = 133;
inline constexpr int kReadStreamName = 134;
inline constexpr int kCloseStreamNameFile = 135;

// Model stream-routing input (channel 1) and its rewrite (channel 2).
inline constexpr int kOpenModelInput = 141;
inline constexpr int kOpenScenarioOutput = 142;
inline constexpr int kReadOpeningLine = 143;
inline constexpr int kWriteOpeningLine = 144;
inline constexpr int kEchoOpeningLine = 145;
inline constexpr int kReadItem1 = 146;
inline constexpr int kWriteItem1 = 147;
inline constexpr int kEchoItem1 = 148;
inline constexpr int kReadReach = 149;
inline constexpr int kCheckReachName = 150;
inline constexpr int kWriteReach = 151;

// Stress periods.
inline constexpr int kBuildLabel = 160;
inline constexpr int kCheckAugflowYear = 161;
inline constexpr int kCheckMonaugMonth = 162;
inline constexpr int kWriteLogHeading = 163;
inline constexpr int kReadItem5 = 164;
inline constexpr int kWriteItem5 = 165;
inline constexpr int kReadCopiedLine = 166;
inline constexpr int kWriteCopiedLine = 167;
inline constexpr int kRead6a = 168;
inline constexpr int kReadAgain6a = 169;
inline constexpr int kWriteStepBackFailure = 170;
inline constexpr int kWrite6a = 171;
inline constexpr int kCheckLogName = 172;
inline constexpr int kWriteLogLine = 173;
inline constexpr int kRead6b = 174;
inline constexpr int kWrite6b = 175;
inline constexpr int kRead6c = 176;
inline constexpr int kWrite6c = 177;
inline constexpr int kCloseModelInput = 178;
inline constexpr int kCloseScenarioOutput = 179;

}  // namespace streams::stmt
