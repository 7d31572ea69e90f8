/*
 * Reads a text script of window events, one per line, into a list, and works out how many frames
 * such a list paints and how large they get. ParseScript takes each line from ReadLine, splits it
 * into words and has ParseLine turn them into one event, stopping at the first line that does not
 * fit. The number parsers beneath accept a word only as a whole and write their result only on
 * success. ParseSize applies the same integer rules to a size given as text.
 */
#include "platform/formats/script.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <sstream>

namespace ondavel {

namespace {

// A line whose events part (before any '#') is longer than this is refused
// rather than read whole into memory; a comment may be of any length.
constexpr std::size_t kMaxLineLength = 4096;

// The bounds are inclusive, and out is left alone on failure. "+5" gives 5, while "+-5", "+", "5x"
// and an empty text are refused.
bool ParseInt(const std::string& text, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // One sign at most: from_chars takes a '-' but not a '+'.
  if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
  std::int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // A number too large for 64 bits shows up in ec; leftover characters show up as ptr short of
  // end.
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
  // Needed because strtod consumes nothing from an empty text, which the check for leftovers below
  // would take for a complete 0.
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
// the events part exceeds kMaxLineLength.
bool ReadLine(std::istream& in, std::string& line, bool& too_long) {
  line.clear();
  too_long = false;
  // Tells a last line without a newline from the end of input: "paint" at the very end still
  // returns true, and the next call returns false.
  bool any = false;
  bool comment = false;
  for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
    any = true;
    if (c == '\n') return true;
    if (comment) continue;
    if (c == '#') {
      comment = true;
      continue;
    }
    // The 4096th character is still accepted and the 4097th ends the read. The rest of the line
    // stays in the stream, so the caller must stop here, as ParseScript does.
    if (line.size() >= kMaxLineLength) {
      too_long = true;
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
  return any;
}

// Needs at least one word. Each branch sets expected before it checks anything, so a false return
// always comes with the text for the error message. The event may be half filled by then, and
// ParseScript drops it.
bool ParseLine(const std::vector<std::string>& w, TScriptEvent& e, std::string& expected) {
  const std::string& word = w[0];
  const std::size_t n = w.size();
  if (word == "resize") {
    expected = "'resize W H' with W and H from 0 to 16384";
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (n != 3 || !ParseInt(w[1], 0, kMaxRenderSize, width) ||
        !ParseInt(w[2], 0, kMaxRenderSize, height))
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
    if (n < 3 || n > 4 || !ParseCoordinate(w[1], e.x) || !ParseCoordinate(w[2], e.y)) return false;
    // The default when the fourth word is left out.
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

// On failure, events keeps what was read from the lines before the bad one.
bool ParseScript(std::istream& in, std::vector<TScriptEvent>& events, TScriptError& error) {
  std::string line;
  bool too_long = false;
  int number = 0;
  while (ReadLine(in, line, too_long)) {
    // Blank and comment lines count too, so the number matches what an editor shows.
    ++number;
    if (too_long) {
      error = {number, "expected at most " + std::to_string(kMaxLineLength) +
                           " characters before any '#'"};
      return false;
    }
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    TScriptEvent event;
    std::string expected;
    if (!ParseLine(w, event, expected)) {
      error = {number, "expected " + expected};
      return false;
    }
    events.push_back(event);
  }
  if (in.bad()) {
    error = {0, "cannot read the script"};
    return false;
  }
  return true;
}

// Counts one frame for each paint event and one more for the state after the last event. A resize
// alone adds none, so a size replaced before the next paint leaves no trace. Starting at 100x50,
// "paint" then "resize 200 40" gives 2 frames, a maximum of 200x50 taken from different frames,
// and a last size of 200x40.
TFrameSizes MeasureFrames(int width, int height, const std::vector<TScriptEvent>& events) {
  TFrameSizes sizes;
  auto frame = [&] {
    ++sizes.frames;
    sizes.max_width = std::max(sizes.max_width, width);
    sizes.max_height = std::max(sizes.max_height, height);
  };
  for (const TScriptEvent& e : events) {
    if (e.kind == TScriptEvent::Resize) {
      width = e.x;
      height = e.y;
    } else if (e.kind == TScriptEvent::Paint) {
      frame();
    }
  }
  frame();
  sizes.last_width = width;
  sizes.last_height = height;
  return sizes;
}

// Splits at the first 'x', so "640x480" gives 640 and 480. In "640x480x2" the second part is
// "480x2", which ParseInt refuses, as it does the empty part of "640x". Neither output changes
// unless both parts are valid.
bool ParseSize(const std::string& text, int& width, int& height) {
  const auto x = text.find('x');
  if (x == std::string::npos) return false;
  std::int64_t w = 0;
  std::int64_t h = 0;
  if (!ParseInt(text.substr(0, x), 0, kMaxRenderSize, w) ||
      !ParseInt(text.substr(x + 1), 0, kMaxRenderSize, h))
    return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

}  // namespace ondavel
