/*
 * Turns script text into window events one line at a time, and works out from those events which
 * frame sizes an animation will need. TScriptReader::Next drives the parsing: ReadLine cuts off
 * the comment, SplitWords breaks up what is left, and ParseLine checks the words and fills the
 * event. The reader's line and word buffers are reused from line to line, and its first error ends
 * the reading for good. TFrameCounter takes the parsed events in script order, since a paint
 * counts at the size set by the resizes before it.
 */
#include "formats/script.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>

namespace ondavel {

namespace {

// A line whose events part (before any '#') is longer than this is refused
// rather than read whole into memory; a comment may be of any length.
constexpr std::size_t kMaxLineLength = 4096;

// Takes the whole text as a decimal integer from lo to hi, and leaves out untouched on failure.
// "+5" gives 5, while "+" and "+-5" keep their plus sign and are refused by from_chars.
bool ParseInt(const std::string& text, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // One sign at most: from_chars takes a '-' but not a '+'.
  if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
  std::int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // The ptr test refuses trailing characters, as in "12x"; a number too large for 64 bits arrives
  // as an error in ec.
  if (ec != std::errc{} || ptr != end || begin == end) return false;
  if (value < lo || value > hi) return false;
  out = value;
  return true;
}

bool ParseCoordinate(const std::string& text, std::int32_t& out) {
  std::int64_t v = 0;
  if (!ParseInt(text, INT32_MIN, INT32_MAX, v)) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

// Any number strtod reads whole, "inf" and "nan" included; an overflow
// becomes an infinity.
bool ParseDouble(const std::string& text, double& out) {
  // strtod consumes nothing of an empty string, so the end test below would pass and give 0.
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return false;
  out = v;
  return true;
}

bool ParseButton(const std::string& text, TMouseButton& out) {
  if (text == "left") out = mbLeft;
  else if (text == "right") out = mbRight;
  else if (text == "middle") out = mbMiddle;
  else return false;
  return true;
}

// Reads one line's events part, what comes before any '#', into line; the
// comment is read and dropped. False at the end of input. Sets too_long when
// the events part exceeds kMaxLineLength. Reads the stream's buffer itself:
// a sentry for each character would cost more than the parsing.
bool ReadLine(std::istream& in, std::string& line, bool& too_long) {
  line.clear();
  too_long = false;
  std::streambuf* buffer = in.rdbuf();
  if (!buffer) {
    in.setstate(std::ios::badbit);
    return false;
  }
  // Tells a last line without a newline, which still counts as a line, from the end of input right
  // after a newline.
  bool any = false;
  bool comment = false;
  using Traits = std::char_traits<char>;
  for (Traits::int_type c = buffer->sbumpc(); !Traits::eq_int_type(c, Traits::eof());
       c = buffer->sbumpc()) {
    any = true;
    if (c == '\n') return true;
    if (comment) continue;
    if (c == '#') {
      comment = true;
      continue;
    }
    // Tested before the append, so exactly 4096 characters still pass. On the next one the rest of
    // the line stays unread in the stream, so the caller must not read on as if a new line began.
    if (line.size() >= kMaxLineLength) {
      too_long = true;
      return true;
    }
    line.push_back(Traits::to_char_type(c));
  }
  // Reading the buffer directly bypasses the stream's own state keeping, so the end is recorded by
  // hand.
  in.setstate(std::ios::eofbit);
  return any;
}

// The line's words, split where the stream extraction of the C locale splits
// them (space, tab, line feed, vertical tab, form feed, carriage return).
void SplitWords(const std::string& line, std::vector<std::string>& words) {
  words.clear();
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  };
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && space(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !space(line[i])) ++i;
    // Trailing spaces bring i to the end with no word begun; without this test they would add an
    // empty word.
    if (i > start) words.emplace_back(line, start, i - start);
  }
}

// Needs at least one word. Each branch sets expected before its checks, so it is filled on success
// too and means something only after a false return, when e may be partly filled.
bool ParseLine(const std::vector<std::string>& w, TScriptEvent& e, std::string& expected) {
  const std::string& word = w[0];
  const std::size_t n = w.size();
  if (word == "resize") {
    expected = "'resize W H' with W and H from 0 to 16384";
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (n != 3 || !ParseInt(w[1], 0, kMaxClientSize, width) ||
        !ParseInt(w[2], 0, kMaxClientSize, height))
      return false;
    e.kind = TScriptEvent::Resize;
    e.x = static_cast<std::int32_t>(width);
    e.y = static_cast<std::int32_t>(height);
    return true;
  }
  if (word == "activate" || word == "deactivate" || word == "paint") {
    expected = "'" + word + "' alone";
    if (n != 1) return false;
    e.kind = word == "activate"     ? TScriptEvent::Activate
             : word == "deactivate" ? TScriptEvent::Deactivate
                                    : TScriptEvent::Paint;
    return true;
  }
  if (word == "press" || word == "release") {
    expected = "'" + word + " X Y [left|right|middle]' with 32-bit X and Y";
    // The count is tested first, so that w[1] and w[2] exist when they are read.
    if (n < 3 || n > 4 || !ParseCoordinate(w[1], e.x) || !ParseCoordinate(w[2], e.y)) return false;
    e.button = mbLeft;
    if (n == 4 && !ParseButton(w[3], e.button)) return false;
    e.kind = word == "press" ? TScriptEvent::Press : TScriptEvent::Release;
    return true;
  }
  if (word == "move") {
    expected = "'move X Y' with 32-bit X and Y";
    if (n != 3 || !ParseCoordinate(w[1], e.x) || !ParseCoordinate(w[2], e.y)) return false;
    e.kind = TScriptEvent::Move;
    return true;
  }
  if (word == "set") {
    expected = "'set K AMPLITUDE PHASE' with K from 1 to 5";
    std::int64_t k = 0;
    if (n != 4 || !ParseInt(w[1], 1, 5, k) || !ParseDouble(w[2], e.amplitude) ||
        !ParseDouble(w[3], e.phase))
      return false;
    e.kind = TScriptEvent::Set;
    e.harmonic = static_cast<int>(k);
    return true;
  }
  expected = "one of resize, activate, deactivate, press, move, release, set, paint";
  return false;
}

}  // namespace

bool TScriptReader::Next(TScriptEvent& event) {
  if (failed_) return false;
  bool too_long = false;
  while (ReadLine(in_, line_, too_long)) {
    // Counted before any check, so errors carry line numbers from 1 with blank and comment lines
    // included.
    ++lines_;
    if (too_long) {
      failed_ = true;
      error_ = {lines_, "expected at most " + std::to_string(kMaxLineLength) +
                            " characters before any '#'"};
      return false;
    }
    SplitWords(line_, words_);
    if (words_.empty()) continue;
    // Callers may pass the same event again; the reset keeps an earlier line's button or harmonic
    // out of this one.
    event = TScriptEvent{};
    std::string expected;
    if (!ParseLine(words_, event, expected)) {
      failed_ = true;
      error_ = {lines_, "expected " + expected};
      return false;
    }
    return true;
  }
  if (in_.bad()) {
    failed_ = true;
    error_ = {0, "cannot read the script"};
  }
  return false;
}

// Appends to events without clearing it; those read before a malformed line stay there. error is
// written only on failure.
bool ParseScript(std::istream& in, std::vector<TScriptEvent>& events, TScriptError& error) {
  TScriptReader reader(in);
  for (TScriptEvent event; reader.Next(event);) events.push_back(event);
  if (reader.Failed()) error = reader.Error();
  return !reader.Failed();
}

// A resize only records the size; the maxima grow at a paint, so a size replaced before any paint
// leaves no trace.
void TFrameCounter::Add(const TScriptEvent& e) {
  if (e.kind == TScriptEvent::Resize) {
    width_ = e.x;
    height_ = e.y;
  } else if (e.kind == TScriptEvent::Paint) {
    ++sizes_.frames;
    sizes_.max_width = std::max(sizes_.max_width, width_);
    sizes_.max_height = std::max(sizes_.max_height, height_);
  }
}

// Adds the closing frame to a copy, so counting can go on afterwards. From 10x10, a resize to
// 300x20, a paint and a resize to 40x200 give 2 frames, last size 40x200 and maxima 300 and 200,
// though no frame was 300x200.
TFrameSizes TFrameCounter::Sizes() const {
  TFrameSizes sizes = sizes_;
  ++sizes.frames;
  sizes.max_width = std::max(sizes.max_width, width_);
  sizes.max_height = std::max(sizes.max_height, height_);
  sizes.last_width = width_;
  sizes.last_height = height_;
  return sizes;
}

// Splits at the first 'x': "640x" fails on its empty second half, "1x2x3" on "2x3". width and
// height change only when both halves are valid.
bool ParseSize(const std::string& text, int& width, int& height) {
  const auto x = text.find('x');
  if (x == std::string::npos) return false;
  std::int64_t w = 0;
  std::int64_t h = 0;
  if (!ParseInt(text.substr(0, x), 0, kMaxClientSize, w) ||
      !ParseInt(text.substr(x + 1), 0, kMaxClientSize, h))
    return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

}  // namespace ondavel
