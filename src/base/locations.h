#pragma once
// The locations of the failure table: the number of the section of the door a failure arose
// in, as the report and "DoorErro.rs!" give it. Numbers are fixed; several routines share one.
#include <algorithm>
#include <array>

namespace zendaro::location {

// The visit flow, opening screens, enrolment, player file, game, settlement, rankings and
// bulletins.
constexpr int kVisit = 1;
// PartOfDay and the shell, key-help and statistics displays.
constexpr int kDisplays = 0;
constexpr int kFailureReport = 10020;
// Start-up up to the caller's names, the configuration and drop files.
constexpr int kStartUp = 10040;
// The choice between a local and a remote visit, opening the line.
constexpr int kLineSetUp = 10120;
constexpr int kPutNewLine = 10170;
constexpr int kRefreshClock = 10180;
constexpr int kRedrawStatus = 10185;  // and ClearScreen
constexpr int kPutText = 10200;
constexpr int kReadReply = 10230;
constexpr int kRemoteWait = 10242;
constexpr int kLocalWait = 10244;
constexpr int kPollKeys = 10246;
constexpr int kTimeCheck = 10248;
constexpr int kStartChat = 10250;
constexpr int kChatLoop = 10251;
constexpr int kEndChat = 10255;
constexpr int kProcessKey = 10270;  // and AcceptKey
constexpr int kShowTimeWarning = 10340;
constexpr int kUpdateTimeWarning = 10342;
constexpr int kEraseKey = 10350;
constexpr int kCheckCarrier = 10380;
constexpr int kDisplayKey = 10390;    // F9
constexpr int kReturnKey = 10391;     // F7
constexpr int kSelectColour = 10395;  // and PutCentredLine
constexpr int kLeaveDoor = 10410;     // the drop-file write-back and the farewell
// The end of the way out, and the routines after it: the shell, WaitForEnter, ShowTextFile,
// MorePrompt, ShowTimeLeftTag, the F1 to F5 and F8 keys, CentreNext, ShowDefaultChoice,
// NormaliseReply.
constexpr int kEndVisit = 10420;

// The serial console sections: where a device I/O error of the caller's line is retried.
constexpr std::array<int, 7> kSerialConsole = {kPutNewLine, kPutText,         kReadReply, kPollKeys,
                                               kProcessKey, kShowTimeWarning, kEraseKey};

constexpr bool IsSerialConsole(int location) {
  return std::find(kSerialConsole.begin(), kSerialConsole.end(), location) != kSerialConsole.end();
}

}  // namespace zendaro::location
