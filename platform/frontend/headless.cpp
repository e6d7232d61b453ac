/*
 * Turns a text script into Steps and plays them into the machine through the host input queue.
 * Parsing and playing are separate passes: the parser checks each line and resolves key names,
 * characters and coordinates to ready events, so playing deals only with time, a full queue and
 * screenshots. Play keeps its own clock, which only waits advance, and stamps each event with it.
 * Screenshots and the end of a run first wait for an attached program to become idle.
 */
#include "platform/frontend/headless.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/compose.h"
#include "platform/frontend/keymap.h"
#include "platform/host_text.h"
#include "platform/frontend/png.h"
#include "platform/host_input.h"
#include "platform/machine.h"

namespace headless {
namespace {

// A word views the caller's line without copying, so it must not outlive the script text. The
// quoted flag keeps a command name in quotes from counting as a command.
struct Word {
  std::string_view text;
  bool quoted;
};

// Splits a line into plain and "quoted" words; a word that starts with # ends the line.
bool SplitWords(std::string_view line, std::vector<Word>* words, std::string* error) {
  size_t i = 0;
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // The # test runs only where a word would start, so a # inside a word, as in shot#1.png, stays
    // part of it.
    if (i == line.size() || line[i] == '#') return true;
    if (line[i] == '"') {
      const size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) {
        *error = "no closing quote";
        return false;
      }
      // There is no escape for a quote inside quotes: in "a"b the second quote closes the word and
      // the b is then refused.
      if (close + 1 < line.size() && line[close + 1] != ' ' && line[close + 1] != '\t') {
        *error = "a blank must follow the closing quote";
        return false;
      }
      words->push_back({line.substr(i + 1, close - i - 1), true});
      i = close + 1;
    } else {
      const size_t end = line.find_first_of(" \t", i);
      const size_t n = (end == std::string_view::npos ? line.size() : end) - i;
      words->push_back({line.substr(i, n), false});
      i += n;
    }
  }
}

// from_chars takes neither a leading blank nor a plus sign, and the end test refuses trailing
// characters: 12x stops at the x and fails. On failure *out keeps its value.
bool Number(std::string_view s, int lo, int hi, int* out) {
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
  *out = v;
  return true;
}

hostinput::Event Ev(uint8_t kind, uint8_t code, int16_t x = 0, int16_t y = 0) {
  return {0, kind, code, x, y};
}

// The events that type text: ASCII through its keys (SHIFT held where the layout needs
// it), each run of other characters as its Shift-JIS bytes.
bool TextEvents(std::string_view text, std::vector<hostinput::Event>* out, std::string* error) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      keymap::Stroke k{};
      if (!keymap::StrokeFor(static_cast<char>(c), &k)) {
        char hex[48];
        std::snprintf(hex, sizeof hex, "no key types the control character %02Xh", c);
        *error = hex;
        return false;
      }
      if (k.shift) out->push_back(Ev(hostinput::kKeyDown, keymap::kShift));
      out->push_back(Ev(hostinput::kKeyDown, k.code));
      out->push_back(Ev(hostinput::kKeyUp, k.code));
      if (k.shift) out->push_back(Ev(hostinput::kKeyUp, keymap::kShift));
      ++i;
      continue;
    }
    // Bytes from 80h up are the parts of multi-byte UTF-8 characters, so a run that ends only at
    // ASCII or at the end of the text never splits one.
    size_t end = i;
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
    std::string sjis;
    if (!hosttext::Utf8ToSjis(text.substr(i, end - i), &sjis)) {
      *error = "no Shift-JIS form for \"" + std::string(text.substr(i, end - i)) + "\"";
      return false;
    }
    for (char b : sjis) out->push_back(Ev(hostinput::kTextByte, static_cast<uint8_t>(b)));
    i = end;
  }
  return true;
}

// Parses one line into steps; false with the reason in *error.
bool ParseLine(std::string_view line, int n, std::vector<Step>* steps, std::string* error) {
  std::vector<Word> w;
  if (!SplitWords(line, &w, error)) return false;
  if (w.empty()) return true;
  const std::string_view cmd = w[0].quoted ? std::string_view() : w[0].text;
  const size_t args = w.size() - 1;
  auto expect = [&](size_t count, const char* usage) {
    if (args == count) return true;
    *error = std::string("usage: ") + usage;
    return false;
  };
  auto event = [&](const hostinput::Event& e) { steps->push_back({n, StepKind::kEvent, e, 0, {}}); };

  if (cmd == "key" || cmd == "down" || cmd == "up") {
    if (!expect(1, "key|down|up NAME")) return false;
    const int code = keymap::CodeOf(w[1].text);
    if (code < 0 || w[1].quoted) {
      *error = "unknown key \"" + std::string(w[1].text) + "\"";
      return false;
    }
    const auto c = static_cast<uint8_t>(code);
    // The command key passes both tests and yields down then up; down and up pass one each.
    if (cmd != "up") event(Ev(hostinput::kKeyDown, c));
    if (cmd != "down") event(Ev(hostinput::kKeyUp, c));
    return true;
  }
  if (cmd == "text") {
    if (!expect(1, "text \"TEXT\"")) return false;
    if (!w[1].quoted) {
      *error = "the text goes in double quotes";
      return false;
    }
    // Events are collected apart first, so text that fails halfway adds no steps.
    std::vector<hostinput::Event> events;
    if (!TextEvents(w[1].text, &events, error)) return false;
    for (const auto& e : events) event(e);
    return true;
  }
  if (cmd == "move") {
    if (!expect(2, "move X Y")) return false;
    int x = 0, y = 0;
    if (!Number(w[1].text, 0, display::kScreenWidth - 1, &x) ||
        !Number(w[2].text, 0, display::kScreenHeight - 1, &y)) {
      *error = "X must be 0-639 and Y 0-399";
      return false;
    }
    event(Ev(hostinput::kMouseMove, 0, static_cast<int16_t>(x), static_cast<int16_t>(y)));
    return true;
  }
  if (cmd == "press" || cmd == "release" || cmd == "click") {
    if (!expect(1, "press|release|click left|right")) return false;
    const std::string_view b = w[1].text;
    if (b != "left" && b != "right") {
      *error = "the button is left or right";
      return false;
    }
    // The comparison gives the button code: 0 for left, 1 for right.
    const uint8_t button = b == "right";
    if (cmd != "release") event(Ev(hostinput::kButtonDown, button));
    if (cmd != "press") event(Ev(hostinput::kButtonUp, button));
    return true;
  }
  if (cmd == "wait") {
    int ms = 0;
    if (!expect(1, "wait MS")) return false;
    if (!Number(w[1].text, 0, INT_MAX, &ms)) {
      *error = "MS must be a whole number of milliseconds";
      return false;
    }
    // The widening comes before the multiplication because 2147483647 ms times 1000 does not fit
    // in an int; wait 250 gives 250000 microseconds.
    steps->push_back({n, StepKind::kWait, {}, int64_t{ms} * 1000, {}});
    return true;
  }
  if (cmd == "screenshot") {
    if (!expect(1, "screenshot FILE")) return false;
    // The name is copied because the words view the script text, which ReadScript frees before the
    // steps are played.
    steps->push_back({n, StepKind::kScreenshot, {}, 0, std::string(w[1].text)});
    return true;
  }
  *error = "unknown command \"" + std::string(w[0].text) + "\"";
  return false;
}

// Queues an event; when the queue is full, a running program gets the time to take it.
bool PushEvent(const hostinput::Event& e, int idle_timeout_ms, std::string* why) {
  if (hostinput::Push(e)) return true;
  if (!hostinput::ProgramAttached()) {
    *why = "the input queue is full and no program runs to take it";
    return false;
  }
  // The retry happens once, after the program has gone idle; a second refusal counts as a failure.
  if (hostinput::WaitUntilIdle(idle_timeout_ms) && hostinput::Push(e)) return true;
  *why = "the input queue is full: the program took no input for " + std::to_string(idle_timeout_ms) + " ms";
  return false;
}

// Waits for the program to take every event and become idle; with none attached nothing
// changes the screen or takes events.
bool AwaitIdle(int idle_timeout_ms, std::string* why) {
  if (!hostinput::ProgramAttached() || hostinput::WaitUntilIdle(idle_timeout_ms)) return true;
  *why = "the program did not become idle within " + std::to_string(idle_timeout_ms) + " ms";
  return false;
}

}  // namespace

// Cuts off one line at a time, counting blank and comment lines too, so that N matches an editor's
// numbering. Steps are appended to *steps, and those of the lines before a bad one remain there
// after a failure.
bool ParseScript(std::string_view script, Script* steps, std::string* error) {
  int n = 0;
  while (!script.empty()) {
    ++n;
    const size_t eol = script.find('\n');
    std::string_view line = script.substr(0, eol);
    script = eol == std::string_view::npos ? std::string_view() : script.substr(eol + 1);
    // Without this, a file with CR LF line ends would give the last word a trailing CR, and key A
    // would name an unknown key.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string why;
    if (!ParseLine(line, n, steps, &why)) {
      *error = "line " + std::to_string(n) + ": " + why;
      return false;
    }
  }
  return true;
}

// Steps between two waits share one due time: with the clock at t, key A, wait 100, key B makes A
// due at t and B at t + 100000 microseconds. The first failed step stops the run; what was already
// queued is not taken back.
bool Play(const Script& steps, std::string* error, int idle_timeout_ms) {
  if (!clock::IsVirtual()) clock::UseVirtualTime(clock::NowUs());
  int64_t now = clock::NowUs();
  hostinput::MoveHorizon(now);
  for (const Step& step : steps) {
    std::string why;
    bool ok = true;
    switch (step.kind) {
      case StepKind::kEvent: {
        hostinput::Event e = step.event;
        e.due_us = now;
        ok = PushEvent(e, idle_timeout_ms, &why);
        break;
      }
      case StepKind::kWait:
        now += step.wait_us;
        hostinput::MoveHorizon(now);
        break;
      case StepKind::kScreenshot:
        // The idle wait comes first so that the picture shows the effect of the events before it;
        // if it fails, no file is written.
        ok = AwaitIdle(idle_timeout_ms, &why) && Screenshot(step.path, &why);
        break;
    }
    if (!ok) {
      *error = "line " + std::to_string(step.line) + ": " + why;
      return false;
    }
  }
  // The run ends once machine time reached the script's clock and what the last events started
  // has settled, so that a script needs no final screenshot for its last keys to count.
  std::string why;
  if (AwaitIdle(idle_timeout_ms, &why)) return true;
  *error = "at the end: " + why;
  return false;
}

// The two statics belong together: composed describes what screen already holds, so resetting
// screen alone would leave wrong bands in the picture. They are shared by all calls without a
// lock, so calls must not overlap.
bool Screenshot(const std::string& path, std::string* error) {
  // The screen as the last screenshot composed it; only the bands that moved since change.
  static std::vector<display::Pixel> screen(display::kScreenWidth * display::kScreenHeight);
  static display::Composed composed;
  display::ComposeChanged(machine::Get(), screen.data(), &composed);
  return png::Write(path, screen.data(), error);
}

bool RunScript(std::string_view script, std::string* error, int idle_timeout_ms) {
  Script steps;
  return ParseScript(script, &steps, error) && Play(steps, error, idle_timeout_ms);
}

bool ReadScript(const std::string& path, Script* steps, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = path + ": cannot read the script: " + std::strerror(errno);
    return false;
  }
  std::string script;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) script.append(buffer, n);
  // errno is saved here because fclose may change it.
  const int failed = std::ferror(f) ? errno : 0;
  std::fclose(f);
  if (failed) {
    *error = path + ": cannot read the script: " + std::strerror(failed);
    return false;
  }
  if (ParseScript(script, steps, error)) return true;
  *error = path + ": " + *error;
  return false;
}

}  // namespace headless
