// A display in memory: the last picture shown is kept as a copy, and keys come from a script.
// Tests drive the whole program through it, and the data tool's report draws into it.
// When the script runs out, a key read fails, as a terminal that went away would.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/screen/display.h"
#include "platform/screen/text_screen.h"

namespace velt {

class VirtualDisplay : public Display {
 public:
  // Scripted input: one key, a whole text (each byte one key), an extended key, Ctrl-Break.
  void PushKey(uint8_t code);
  void PushText(std::string_view text);
  void PushExtended(uint8_t scan);
  void PushBreak();
  // Ctrl-Break pressed now, noticed at the next console operation.
  void PressBreak() { break_pressed_ = true; }
  // After `count` more successful shows, every Show fails.
  void FailShowAfter(int count) { shows_left_ = count; }

  bool Show(const TextScreen& screen) override;
  KeyRead ReadKey(KeyEvent* key) override;
  bool KeyWaiting() override;
  void FlushKeys() override;
  void Beep() override { ++beeps_; }
  bool TakeBreak() override;

  // What was last shown, and how often.
  const TextScreen& Shown() const { return shown_; }
  int ShowCount() const { return show_count_; }
  int BeepCount() const { return beeps_; }
  size_t KeysLeft() const { return script_.size(); }

 private:
  struct Entry {
    bool is_break = false;
    KeyEvent key;
  };
  std::deque<Entry> script_;
  TextScreen shown_;
  bool break_pressed_ = false;
  int shows_left_ = -1;
  int show_count_ = 0;
  int beeps_ = 0;
};

}  // namespace velt
