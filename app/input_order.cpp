// Holding key and button events behind each other until the page has seen the ones before.
#include "input_order.h"

namespace quillory::desktop {

std::size_t InputOrder::outstanding(InputKind kind) const {
  switch (kind) {
    case InputKind::Key:
      return passed_keys_ - acked_keys_;
    case InputKind::Button:
      return passed_buttons_ - acked_buttons_;
    case InputKind::Pointer:
    case InputKind::Close:
      return 0;
  }
  return 0;
}

bool InputOrder::blocked(const HeldInput& event) const {
  if (paused_ && event.kind != InputKind::Pointer) return true;
  switch (event.kind) {
    case InputKind::Key:
      return outstanding(InputKind::Button) > 0;
    case InputKind::Button:
      return outstanding(InputKind::Key) > 0;
    case InputKind::Pointer:
      return false;
    case InputKind::Close:
      return outstanding(InputKind::Key) > 0 || outstanding(InputKind::Button) > 0;
  }
  return false;
}

void InputOrder::pass(const HeldInput& event) {
  if (event.acknowledged) {
    if (event.kind == InputKind::Key) ++passed_keys_;
    if (event.kind == InputKind::Button) ++passed_buttons_;
  }
  deliver_(event);
}

void InputOrder::arrive(HeldInput event) {
  if (held_.empty() && !blocked(event)) {
    pass(event);
    return;
  }
  if (held_.empty()) {
    // A new wait: only what the page says from now on counts as progress.
    progress_ = false;
    quiet_answers_ = 0;
  }
  held_.push_back(keep_(std::move(event)));
}

void InputOrder::drain(bool everything) {
  // Delivering can run a nested main loop that brings more events (and acknowledgements) in; the
  // outer loop goes on with them.
  if (draining_) return;
  draining_ = true;
  while (!held_.empty() && (everything || !blocked(held_.front()))) {
    HeldInput event = std::move(held_.front());
    held_.pop_front();
    // A plain press followed by its double press: WebKit drops such a press when it finds the
    // double press waiting, which it cannot see here, so it is dropped here.
    if (event.press == PressKind::Plain && !held_.empty() && held_.front().press == PressKind::Multi) continue;
    pass(event);
  }
  draining_ = false;
}

void InputOrder::acknowledged(InputKind kind) {
  // More acknowledgements than events passed on: the page counted something the window never
  // counted (a page loaded while keys were on their way); the counts start again from here.
  if (kind == InputKind::Key) acked_keys_ = acked_keys_ < passed_keys_ ? acked_keys_ + 1 : passed_keys_;
  if (kind == InputKind::Button) {
    acked_buttons_ = acked_buttons_ < passed_buttons_ ? acked_buttons_ + 1 : passed_buttons_;
  }
  progress_ = true;
  drain();
}

bool InputOrder::page_answered() {
  if (held_.empty()) {
    quiet_answers_ = 0;
    progress_ = false;
    return false;
  }
  if (progress_) {
    progress_ = false;
    quiet_answers_ = 0;
  } else if (++quiet_answers_ >= 2) {
    // Everything passed on has been handled: what is still open was never coming.
    acked_keys_ = passed_keys_;
    acked_buttons_ = passed_buttons_;
    quiet_answers_ = 0;
    drain();
  }
  return !held_.empty();
}

void InputOrder::pause() { paused_ = true; }

void InputOrder::resume() {
  paused_ = false;
  drain();
}

void InputOrder::settle() {
  paused_ = false;
  drain(true);
  acked_keys_ = passed_keys_;
  acked_buttons_ = passed_buttons_;
  quiet_answers_ = 0;
  progress_ = false;
}

}  // namespace quillory::desktop
