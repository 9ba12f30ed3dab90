#pragma once
// The SysOp's 80x25 PC text screen as plain data: cells of a code page 437 byte and a PC text
// attribute (foreground in the low nibble, background in the high one), a cursor and a
// scrolling region. Rows and columns count from 1. The terminal view paints from it; tests
// read it cell by cell.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zendaro {

// The PC attributes of the door's local lines: light grey, light green, light magenta and
// white, each on black.
constexpr unsigned char kLocalGrey = 7;
constexpr unsigned char kLocalGreen = 10;
constexpr unsigned char kLocalMagenta = 13;
constexpr unsigned char kLocalWhite = 15;

struct Cell {
  unsigned char ch = ' ';
  unsigned char attr = kLocalGrey;
  bool operator==(const Cell&) const = default;
};

class LocalScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  LocalScreen();

  // Writes bytes at the cursor in the current attribute. CR goes to column 1, LF to the next
  // row, FF clears the scrolling region and homes the cursor to its top; every other byte is
  // a glyph. Writing past column 80 wraps to the next row; moving below the region's last row
  // scrolls the region (a cursor below the region, on the status rows, moves down without
  // scrolling and stays on row 25).
  void Write(std::string_view bytes);
  // Column 1 of the next row, scrolling as for LF.
  void NewLine();
  void SetAttribute(unsigned char attr) { attr_ = attr; }
  unsigned char Attribute() const { return attr_; }
  void SetForeground(unsigned char fg) {
    attr_ = static_cast<unsigned char>((attr_ & 0xF0) | (fg & 0x0F));
  }
  void MoveCursor(int row, int col);
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_; }
  // Rows top..bottom scroll; the door uses 1-23, 1-24 and 1-25.
  void SetScrollRegion(int top, int bottom);
  int RegionTop() const { return top_; }
  int RegionBottom() const { return bottom_; }
  // Blanks the scrolling region (attribute 7) and homes the cursor to its top row.
  void ClearRegion();
  // Blanks all 25 rows and homes the cursor.
  void ClearAll();

  const Cell& At(int row, int col) const { return cells_[Index(row, col)]; }
  // The text of a row (columns from..to), for tests.
  std::string RowText(int row, int from = 1, int to = kCols) const;
  // Changes since start; the terminal view repaints when it moves.
  uint64_t Version() const { return version_; }

  // The cells and the cursor as bytes: row and column of the cursor, then every cell's byte
  // and attribute row by row (kSnapshotSize bytes). A monitor rebuilds the screen from it.
  static constexpr size_t kSnapshotSize = 2 + 2 * kRows * kCols;
  std::string Snapshot() const;
  // Takes cells and cursor from a Snapshot(); false (and nothing changed) when `bytes` is not
  // one.
  bool Restore(std::string_view bytes);

 private:
  static int Index(int row, int col) { return (row - 1) * kCols + (col - 1); }
  void LineFeed();
  void ScrollRegionUp();

  std::array<Cell, kRows * kCols> cells_;
  int row_ = 1, col_ = 1;
  int top_ = 1, bottom_ = kRows;
  unsigned char attr_ = kLocalGrey;
  uint64_t version_ = 0;
};

// The session area (rows 1 to 23) down to its last non-blank row, as UTF-8 lines without
// trailing blanks: what the door leaves on the terminal once the view has given it back.
std::string SessionAreaText(const LocalScreen& screen);

// Puts the cursor back where it stood when the guard was made (and the attribute, with
// Keep::kCursorAndAttribute): the SysOp's keys and the status line write elsewhere on the
// screen and must leave the session's output where it was. The screen must outlive the guard.
class SavedCursor {
 public:
  enum class Keep { kCursor, kCursorAndAttribute };
  explicit SavedCursor(LocalScreen& screen, Keep keep = Keep::kCursor)
      : screen_(screen),
        row_(screen.CursorRow()),
        col_(screen.CursorCol()),
        attr_(screen.Attribute()),
        keepAttribute_(keep == Keep::kCursorAndAttribute) {}
  ~SavedCursor() {
    screen_.MoveCursor(row_, col_);
    if (keepAttribute_) screen_.SetAttribute(attr_);
  }
  SavedCursor(const SavedCursor&) = delete;
  SavedCursor& operator=(const SavedCursor&) = delete;

 private:
  LocalScreen& screen_;
  int row_, col_;
  unsigned char attr_;
  bool keepAttribute_;
};

}  // namespace zendaro
