/*
 * Turns a stream of bytes into changes of a fixed grid of cells. Write() and NewLine() share
 * LineFeed(), which scrolls only from the region's last row, so output on the rows below leaves
 * the region alone. Public calls that change cells or the cursor also move version_, which tells a
 * painter to look again.
 */
#include "screen/local_screen.h"

#include <algorithm>
#include <vector>

#include "base/cp437.h"

namespace zendaro {

LocalScreen::LocalScreen() {
  cells_.fill(Cell{});
}

void LocalScreen::Write(std::string_view bytes) {
  for (unsigned char c : bytes) {
    if (c == '\r') {
      col_ = 1;
    } else if (c == '\n') {
      LineFeed();
    } else if (c == '\f') {
      ClearRegion();
    } else {
      if (col_ > kCols) {
        col_ = 1;
        LineFeed();
      }
      cells_[Index(row_, col_)] = Cell{c, attr_};
      ++col_;
      if (col_ > kCols) {
        // A PC screen moves to the next row at once after column 80.
        col_ = 1;
        LineFeed();
      }
    }
  }
  ++version_;
}

void LocalScreen::NewLine() {
  col_ = 1;
  LineFeed();
  ++version_;
}

void LocalScreen::LineFeed() {
  if (row_ == bottom_) {
    ScrollRegionUp();
  } else if (row_ < kRows) {
    ++row_;
  }
}

void LocalScreen::ScrollRegionUp() {
  // Top row first: each row is copied from the one below before that one is overwritten.
  for (int r = top_; r < bottom_; ++r)
    for (int c = 1; c <= kCols; ++c) cells_[Index(r, c)] = cells_[Index(r + 1, c)];
  for (int c = 1; c <= kCols; ++c) cells_[Index(bottom_, c)] = Cell{' ', 7};
}

void LocalScreen::MoveCursor(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
  ++version_;
}

void LocalScreen::SetScrollRegion(int top, int bottom) {
  top_ = std::clamp(top, 1, kRows);
  // Clamped against the new top_, so the region keeps at least one row: (30, 10) becomes 25 to 25.
  // The cursor is not moved.
  bottom_ = std::clamp(bottom, top_, kRows);
}

void LocalScreen::ClearRegion() {
  for (int r = top_; r <= bottom_; ++r)
    for (int c = 1; c <= kCols; ++c) cells_[Index(r, c)] = Cell{' ', 7};
  row_ = top_;
  col_ = 1;
  ++version_;
}

void LocalScreen::ClearAll() {
  cells_.fill(Cell{});
  row_ = 1;
  col_ = 1;
  ++version_;
}

std::string LocalScreen::RowText(int row, int from, int to) const {
  std::string s;
  for (int c = from; c <= to; ++c) s.push_back(static_cast<char>(At(row, c).ch));
  return s;
}

std::string LocalScreen::Snapshot() const {
  std::string s;
  s.reserve(kSnapshotSize);
  // Row and column fit one byte each, being at most 25 and 80. Attribute in use and scrolling
  // region are not saved.
  s.push_back(static_cast<char>(row_));
  s.push_back(static_cast<char>(col_));
  for (const Cell& c : cells_) {
    s.push_back(static_cast<char>(c.ch));
    s.push_back(static_cast<char>(c.attr));
  }
  return s;
}

bool LocalScreen::Restore(std::string_view bytes) {
  if (bytes.size() != kSnapshotSize) return false;
  int row = static_cast<unsigned char>(bytes[0]), col = static_cast<unsigned char>(bytes[1]);
  // Both checks come before the first assignment, so a refused snapshot leaves the screen as it
  // was.
  if (row < 1 || row > kRows || col < 1 || col > kCols) return false;
  row_ = row;
  col_ = col;
  for (size_t i = 0; i < cells_.size(); ++i)
    cells_[i] = Cell{static_cast<unsigned char>(bytes[2 + 2 * i]),
                     static_cast<unsigned char>(bytes[3 + 2 * i])};
  ++version_;
  return true;
}

std::string SessionAreaText(const LocalScreen& screen) {
  std::vector<std::string> rows;
  for (int r = 1; r <= 23; ++r) {
    std::string row;
    // Last non-blank column of the row, 0 for a blank one. Two blanks, "AB" and blanks to the edge
    // give 4, so the indent stays and the tail goes.
    int last = 0;
    for (int c = 1; c <= LocalScreen::kCols; ++c) {
      char32_t u = Cp437ToUnicode(screen.At(r, c).ch);
      if (u != U' ') last = c;
    }
    for (int c = 1; c <= last; ++c) AppendUtf8(row, Cp437ToUnicode(screen.At(r, c).ch));
    rows.push_back(row);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string out;
  for (const auto& row : rows) out += row + "\n";
  return out;
}

}  // namespace zendaro
