// The in-memory display with its scripted keys.
#include "platform/screen/virtual_display.h"

namespace velt {

void VirtualDisplay::PushKey(uint8_t code) { script_.push_back({false, {code, 0}}); }

void VirtualDisplay::PushText(std::string_view text) {
  for (char c : text) PushKey(static_cast<uint8_t>(c));
}

void VirtualDisplay::PushExtended(uint8_t scan) { script_.push_back({false, {0, scan}}); }

void VirtualDisplay::PushBreak() { script_.push_back({true, {}}); }

bool VirtualDisplay::Show(const TextScreen& screen) {
  if (shows_left_ == 0) return false;
  if (shows_left_ > 0) --shows_left_;
  shown_ = screen;
  ++show_count_;
  return true;
}

KeyRead VirtualDisplay::ReadKey(KeyEvent* key) {
  if (TakeBreak()) return KeyRead::kBreak;
  if (script_.empty()) return KeyRead::kFailed;
  Entry entry = script_.front();
  script_.pop_front();
  if (entry.is_break) return KeyRead::kBreak;
  *key = entry.key;
  return KeyRead::kKey;
}

bool VirtualDisplay::KeyWaiting() {
  if (!script_.empty() && script_.front().is_break) {
    // A scripted break arrives as soon as the program looks at the keyboard.
    script_.pop_front();
    break_pressed_ = true;
  }
  return !script_.empty();
}

void VirtualDisplay::FlushKeys() {
  // Drops keys typed ahead, up to the next scripted break.
  while (!script_.empty() && !script_.front().is_break) script_.pop_front();
}

bool VirtualDisplay::TakeBreak() {
  bool pressed = break_pressed_;
  break_pressed_ = false;
  return pressed;
}

}  // namespace velt
