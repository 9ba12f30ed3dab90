#pragma once
// PCBOARD.SYS, the BBS's 128-byte drop file record: 33 fixed-width fields, held exactly as read
// (every byte, NULs included) so that the write-back changes only what the door owns. Values the
// door takes from a text field read NUL bytes as spaces (DropFileText).
#include <cstdint>
#include <string>
#include <string_view>

namespace zendaro {

struct DropFile {
  std::string displayFlag;         // 0, 2
  std::string PrinterFlag;         // 2, 2
  std::string PageBellFlag;        // 4, 2
  std::string callerAlarmFlag;     // 6, 2
  std::string sysOpFlag;           // 8, 1
  std::string errorCorrected;      // 9, 2
  std::string graphicsMode;        // 11, 1
  std::string nodeChatStatus;      // 12, 1
  std::string dteSpeed;            // 13, 5
  std::string connectSpeed;        // 18, 5
  std::string userRecordNumber;    // 23, 2 (integer)
  std::string firstName;           // 25, 15
  std::string password;            // 40, 12
  std::string logonMinutes;        // 52, 2 (integer)
  std::string timeUsedToday;       // 54, 2 (integer)
  std::string logonTime;           // 56, 5
  std::string timeAllowed;         // 61, 2 (integer)
  std::string downloadAllowance;   // 63, 2 (integer)
  std::string conference;          // 65, 1
  std::string conferencesJoined;   // 66, 5
  std::string conferencesScanned;  // 71, 5
  std::string conferenceAddTime;   // 76, 2 (integer)
  std::string creditMinutes;       // 78, 2 (integer)
  std::string languageExtension;   // 80, 4
  std::string fullName;            // 84, 25
  std::string minutesRemaining;    // 109, 2 (integer)
  std::string nodeNumber;          // 111, 1
  std::string eventTime;           // 112, 5
  std::string eventActive;         // 117, 2
  std::string slideEvent;          // 119, 2
  std::string memorizedMessage;    // 121, 4
  std::string comPort;             // 125, 1
  std::string reserved;            // 126, 2
};

constexpr size_t kDropFileSize = 128;

// Flag fields: "-1" on, " 0" off.
inline constexpr std::string_view kFlagOn = "-1";
inline constexpr std::string_view kFlagOff = " 0";

// A text field's bytes as the door reads them: NUL bytes become spaces.
std::string DropFileText(std::string_view field);
// A 2-byte integer field: 16-bit two's complement, least significant byte first. A field
// shorter than 2 bytes reads as 0.
int16_t DropFileInteger(std::string_view field);
std::string EncodeDropFileInteger(int16_t value);
// A real as a 16-bit field: nearest whole number, halves to even; a value out of range is
// written as the nearest value that fits (32767 or -32768), no number at all as 0.
int16_t DropFileWholeNumber(double value);

// The node number as hosts write it: the byte at offset 111 (binary, not a digit), 1 to 254;
// 255 means a node beyond a byte, whose number is the 16-bit field (least significant byte
// first) at offset 146 of the extended record some hosts write after the first 128 bytes.
// `bytes` is the file's start, as long as it is; 0 (no node) for a 0 byte, and for 255 in a
// file too short to hold the extended field.
constexpr size_t kExtendedNodeOffset = 146;
constexpr size_t kExtendedNodeEnd = kExtendedNodeOffset + 2;
int DropFileNodeNumber(std::string_view bytes);

// The record's fields from its first 128 bytes, each exactly as it stands.
// REQUIRES: at least 128 bytes.
DropFile ParseDropFile(const std::string& bytes);
// Exactly 128 bytes: every field at its width, cut or filled with spaces.
std::string EncodeDropFile(const DropFile& record);

}  // namespace zendaro
