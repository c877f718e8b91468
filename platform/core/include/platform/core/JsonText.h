#pragma once
// Content's JSON text parsed whole, or piece by piece so a load can hand control back between the
// pieces; both give the same document, and the same message for text that does not parse.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Registry.h"

namespace platform::detail {

// Parses `text` whole; on failure `error` names the byte and the path to the value (no file name).
bool parseJsonText(std::string_view text, json& out, std::string& error);

// Parses a document a piece at a time: the elements of a big object's "children" array (of the
// top-level object's "objects" array) each form a piece, and so on down while objects stay big.
class JsonPieces {
 public:
  static constexpr std::size_t kWhole = static_cast<std::size_t>(-1);  // one piece: the whole text
  // `text` must outlive the parser. Objects of more than `splitBytes` of text are split.
  JsonPieces(std::string_view text, std::size_t splitBytes);
  // Parses the next piece; true once the document is complete or known to be malformed.
  bool step();
  bool ok() const { return done_ && error_.empty(); }
  const std::string& error() const { return error_; }
  float progress() const;  // share of the text parsed
  std::size_t pieceCount() const { return pieces_.size(); }
  json take() { return std::move(doc_); }

 private:
  struct Place {
    std::string key;  // the array the piece is an element of, in its parent piece
    std::size_t index;
  };
  struct Piece {
    std::vector<Place> where;  // from the document's top; empty for the top piece
    std::string skeleton;      // the text with its split array emptied; empty when not split
    std::size_t begin = 0, end = 0;
    int depth = 0;             // arrays and objects around the piece
    std::string splitKey;      // the emptied array, when split
  };
  static constexpr std::size_t kLevels = 6;  // of arrays split, at most
  void plan(std::size_t begin, std::size_t end, std::vector<Place> where, int depth, bool top);
  void parseWhole();

  std::string_view text_;
  std::size_t splitBytes_;
  std::vector<Piece> pieces_;
  std::size_t next_ = 0, parsedBytes_ = 0;
  json doc_;
  bool done_ = false;
  std::string error_;
};

}  // namespace platform::detail
