#include "platform/core/JsonText.h"

#include "platform/core/Content.h"

namespace platform::detail {
namespace {

using Dom = nlohmann::detail::json_sax_dom_parser<json>;

// The library's own document builder with content's nesting limit; it keeps no path, so it is
// fast, and a failure is parsed again by the reader below for its message.
class DepthLimitedReader {
 public:
  DepthLimitedReader(json& out, int depth) : dom_(out, false), depth_(depth) {}

  bool null() { return dom_.null(); }
  bool boolean(bool b) { return dom_.boolean(b); }
  bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(json::number_float_t v, const std::string& s) { return dom_.number_float(v, s); }
  bool string(std::string& s) { return dom_.string(s); }
  bool binary(json::binary_t& b) { return dom_.binary(b); }
  bool start_object(std::size_t n) { return open() && dom_.start_object(n); }
  bool key(std::string& k) { return dom_.key(k); }
  bool end_object() { return --depth_, dom_.end_object(); }
  bool start_array(std::size_t n) { return open() && dom_.start_array(n); }
  bool end_array() { return --depth_, dom_.end_array(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  bool open() { return depth_ < kMaxJsonDepth && ++depth_; }
  Dom dom_;
  int depth_;
};

// Builds the document like the library's own reader, but keeps the path to the value being read,
// so a number the library refuses (1e999) is reported where it stands, and refuses nesting past
// kMaxJsonDepth, so nothing later walks a tree deep enough to overflow the stack.
class PathTrackingReader {
 public:
  explicit PathTrackingReader(json& out) : dom_(out, false) {}

  bool null() { return value(dom_.null()); }
  bool boolean(bool b) { return value(dom_.boolean(b)); }
  bool number_integer(json::number_integer_t v) { return value(dom_.number_integer(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return value(dom_.number_unsigned(v)); }
  bool number_float(json::number_float_t v, const std::string& s) { return value(dom_.number_float(v, s)); }
  bool string(std::string& s) { return value(dom_.string(s)); }
  bool binary(json::binary_t& b) { return value(dom_.binary(b)); }
  bool start_object(std::size_t n) { return open(false) && dom_.start_object(n); }
  bool key(std::string& k) {
    levels_.back().key = k;
    return dom_.key(k);
  }
  bool end_object() { return close(dom_.end_object()); }
  bool start_array(std::size_t n) { return open(true) && dom_.start_array(n); }
  bool end_array() { return close(dom_.end_array()); }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
    if (error.empty()) {
      std::string what = e.what();
      if (auto colon = what.find("] "); colon != std::string::npos) what = what.substr(colon + 2);
      error = "malformed JSON at byte " + std::to_string(position) + where() + " (" + what + ")";
      (void)token;
    }
    return false;
  }

  std::string error;

 private:
  struct Level {
    bool array = false;
    std::size_t index = 0;
    std::string key;
  };
  std::string where() const {
    if (levels_.empty()) return "";
    std::string p;
    for (const Level& l : levels_) p += l.array ? "[" + std::to_string(l.index) + "]" : (p.empty() ? "" : ".") + l.key;
    return ", in '" + p + "'";
  }
  bool value(bool ok) {
    if (!levels_.empty() && levels_.back().array) ++levels_.back().index;
    return ok;
  }
  bool open(bool array) {
    if (levels_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
      if (error.empty())
        error = "content nests deeper than " + std::to_string(kMaxJsonDepth) + " levels" + where();
      return false;
    }
    levels_.push_back(Level{array, 0, {}});
    return true;
  }
  bool close(bool ok) {
    levels_.pop_back();
    return value(ok);
  }

  Dom dom_;
  std::vector<Level> levels_;
};

// `text` as one value, nested inside `depth` arrays and objects.
bool parseFast(std::string_view text, int depth, json& out) {
  DepthLimitedReader reader(out, depth);
  try {
    return json::sax_parse(text.begin(), text.end(), &reader);
  } catch (const json::exception&) {  // the reader asks for no exceptions; this is a last guard
    return false;
  }
}

// ---- finding the pieces: just enough of the syntax to find where values end ----

struct Scanner {
  std::string_view t;
  static constexpr std::size_t npos = std::string_view::npos;

  std::size_t space(std::size_t p) const {
    while (p < t.size() && (t[p] == ' ' || t[p] == '\t' || t[p] == '\n' || t[p] == '\r')) ++p;
    return p;
  }
  std::size_t string(std::size_t p) const {  // p at the opening quote; the position after the closing one
    for (++p; p < t.size(); ++p) {
      if (t[p] == '\\') ++p;
      else if (t[p] == '"') return p + 1;
    }
    return npos;
  }
  std::size_t value(std::size_t p) const {  // the end of the value starting at p
    if (p >= t.size()) return npos;
    if (t[p] == '"') return string(p);
    if (t[p] == '{' || t[p] == '[') {
      int depth = 0;
      for (; p < t.size(); ++p) {
        const char c = t[p];
        if (c == '"') {
          p = string(p);
          if (p == npos) return npos;
          --p;
        } else if (c == '{' || c == '[') {
          ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
          return p + 1;
        }
      }
      return npos;
    }
    const std::size_t start = p;
    while (p < t.size() && t[p] != ',' && t[p] != ']' && t[p] != '}' && t[p] != ' ' && t[p] != '\t' &&
           t[p] != '\n' && t[p] != '\r')
      ++p;
    return p == start ? npos : p;
  }
  // The extents of the members' values of the object at `open`, with their raw keys.
  struct Member {
    std::string_view key;
    std::size_t begin, end;
  };
  bool members(std::size_t open, std::vector<Member>& out) const {
    std::size_t p = space(open + 1);
    if (p < t.size() && t[p] == '}') return true;
    while (p < t.size() && t[p] == '"') {
      const std::size_t keyEnd = string(p);
      if (keyEnd == npos) return false;
      const std::string_view key = t.substr(p + 1, keyEnd - p - 2);
      p = space(keyEnd);
      if (p >= t.size() || t[p] != ':') return false;
      const std::size_t begin = space(p + 1), end = value(begin);
      if (end == npos) return false;
      out.push_back({key, begin, end});
      p = space(end);
      if (p < t.size() && t[p] == '}') return true;
      if (p >= t.size() || t[p] != ',') return false;
      p = space(p + 1);
    }
    return false;
  }
  // The extents of the elements of the array at [begin, end).
  bool elements(std::size_t begin, std::size_t end, std::vector<std::pair<std::size_t, std::size_t>>& out) const {
    std::size_t p = space(begin + 1);
    if (p < end && t[p] == ']') return p + 1 == end;
    while (p < end) {
      const std::size_t e = value(p);
      if (e == npos || e > end) return false;
      out.emplace_back(p, e);
      p = space(e);
      if (p < end && t[p] == ']') return p + 1 == end;
      if (p >= end || t[p] != ',') return false;
      p = space(p + 1);
    }
    return false;
  }
};

}  // namespace

bool parseJsonText(std::string_view text, json& out, std::string& error) {
  json doc;
  if (parseFast(text, 0, doc)) {
    out = std::move(doc);
    return true;
  }
  doc = json();
  PathTrackingReader reader(doc);
  bool ok = false;
  try {
    ok = json::sax_parse(text.begin(), text.end(), &reader) && reader.error.empty();
  } catch (const json::exception& e) {  // as above
    if (reader.error.empty()) reader.error = std::string("malformed JSON (") + e.what() + ")";
  }
  if (!ok) {
    error = reader.error.empty() ? "malformed JSON" : reader.error;
    return false;
  }
  out = std::move(doc);  // not expected: the fast reader refused what this one took
  return true;
}

JsonPieces::JsonPieces(std::string_view text, std::size_t splitBytes) : text_(text), splitBytes_(splitBytes) {
  const Scanner s{text_};
  const std::size_t begin = s.space(0), end = splitBytes_ == kWhole ? Scanner::npos : s.value(begin);
  // Anything unusual (a byte order mark, no object at the top, text after it) is parsed whole.
  if (begin < text_.size() && text_[begin] == '{' && end != Scanner::npos && s.space(end) == text_.size())
    plan(begin, end, {}, 0, true);
  if (pieces_.empty()) pieces_.push_back({{}, {}, 0, text_.size(), 0, {}});
}

void JsonPieces::plan(std::size_t begin, std::size_t end, std::vector<Place> where, int depth, bool top) {
  const Scanner s{text_};
  const std::string key = top ? "objects" : "children";
  std::vector<Scanner::Member> members;
  std::vector<std::pair<std::size_t, std::size_t>> elements;
  const Scanner::Member* split = nullptr;
  // Each level looks at its text again, so the levels are few: a chain of big objects nested
  // deep would otherwise cost a pass over the text per level.
  if (text_[begin] == '{' && end - begin > splitBytes_ && where.size() < kLevels && s.members(begin, members)) {
    for (const auto& m : members) {
      if (m.key != key) continue;
      if (split) {  // twice: the library keeps the last; the whole object is one piece
        split = nullptr;
        break;
      }
      split = &m;
    }
    if (split && (text_[split->begin] != '[' || !s.elements(split->begin, split->end, elements))) split = nullptr;
  }
  Piece piece{where, {}, begin, end, depth, {}};
  if (split) {
    piece.skeleton.reserve(end - begin - (split->end - split->begin) + 2);
    piece.skeleton.append(text_.substr(begin, split->begin + 1 - begin));
    piece.skeleton.append(text_.substr(split->end - 1, end - split->end + 1));
    piece.splitKey = key;
  }
  pieces_.push_back(std::move(piece));
  if (!split) return;
  where.push_back({key, 0});
  for (std::size_t i = 0; i < elements.size(); ++i) {
    where.back().index = i;
    plan(elements[i].first, elements[i].second, where, depth + 2, false);
  }
}

bool JsonPieces::step() {
  if (done_) return true;
  const Piece& p = pieces_[next_++];
  const bool split = !p.splitKey.empty();
  json value;
  bool ok = parseFast(split ? std::string_view(p.skeleton) : text_.substr(p.begin, p.end - p.begin), p.depth, value);
  // The emptied array must still be there, empty: a second key spelt with escapes would differ.
  if (ok && split) {
    auto it = value.find(p.splitKey);
    ok = it != value.end() && it->is_array() && it->empty();
  }
  if (ok && !p.where.empty()) {
    json* parent = &doc_;
    for (std::size_t i = 0; i + 1 < p.where.size(); ++i) parent = &(*parent)[p.where[i].key][p.where[i].index];
    json& array = (*parent)[p.where.back().key];
    ok = array.size() == p.where.back().index;
    if (ok) array.push_back(std::move(value));
  } else if (ok) {
    doc_ = std::move(value);
  }
  if (!ok) {
    parseWhole();
    return true;
  }
  parsedBytes_ += split ? p.skeleton.size() : p.end - p.begin;
  if (next_ == pieces_.size()) done_ = true;
  return done_;
}

void JsonPieces::parseWhole() {
  doc_ = json();
  error_.clear();
  if (!parseJsonText(text_, doc_, error_)) doc_ = json();
  parsedBytes_ = text_.size();
  done_ = true;
}

float JsonPieces::progress() const {
  return text_.empty() || done_ ? 1.0f : static_cast<float>(parsedBytes_) / static_cast<float>(text_.size());
}

}  // namespace platform::detail
