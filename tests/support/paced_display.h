// A virtual display for whole-program tests whose keys arrive in batches, as a user types
// them when the program waits: a batch is handed to the program only when it asks for a key
// after the batches before it were read, so a key pause takes one batch and no more. Each
// such wait (and the last, failing one) records the picture shown at that moment.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/text_screen.h"
#include "platform/screen/virtual_display.h"

namespace velt::testing {

class PacedDisplay : public VirtualDisplay {
 public:
  // The screen as the program left it when it began to wait for keys.
  struct Wait {
    std::string picture;  // PictureText
    int column = 0;
    int row = 0;
  };

  // One batch: the bytes of `text`, one key each.
  void Type(std::string_view text) { batches_.push_back({Kind::kText, std::string(text), 0}); }
  // One batch: an extended key.
  void TypeExtended(uint8_t scan) { batches_.push_back({Kind::kExtended, {}, scan}); }
  // One batch: Ctrl-Break.
  void TypeBreak() { batches_.push_back({Kind::kBreak, {}, 0}); }

  KeyRead ReadKey(KeyEvent* key) override {
    if (KeysLeft() == 0) {
      waits_.push_back({PictureText(Shown()), Shown().CursorColumn(), Shown().CursorRow()});
      if (!batches_.empty()) {
        Release(batches_.front());
        batches_.pop_front();
      }
    }
    return VirtualDisplay::ReadKey(key);
  }

  const std::vector<Wait>& Waits() const { return waits_; }
  size_t BatchesLeft() const { return batches_.size(); }

 private:
  enum class Kind { kText, kExtended, kBreak };
  struct Batch {
    Kind kind;
    std::string text;
    uint8_t scan;
  };
  void Release(const Batch& batch) {
    switch (batch.kind) {
      case Kind::kText:
        PushText(batch.text);
        break;
      case Kind::kExtended:
        PushExtended(batch.scan);
        break;
      case Kind::kBreak:
        PushBreak();
        break;
    }
  }

  std::deque<Batch> batches_;
  std::vector<Wait> waits_;
};

}  // namespace velt::testing
