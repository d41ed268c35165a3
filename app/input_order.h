// Keeps the order of key presses and mouse clicks as the user made them, on their way into the web
// view. Free of GTK: the window's event hook (input_guard.h) feeds it and delivers what it releases.
//
// Why: WebKit's UI process keeps key events and mouse events in two separate queues, and sends the
// next event of a queue only once the page has handled the one before. While the page is busy, keys
// typed just before a click wait in the key queue while the click, alone in its queue, goes ahead:
// the page handles the click first (a "Continue" saves the row without the last letters typed),
// and the keys then land wherever the click moved the focus. The same happens the other way round
// for keys typed right after a click.
//
// The cure: an event of one kind (key or button) is held back while events of the other kind that
// were passed on have not yet reached the page. The page tells the window each time a key or
// pointer press or release reaches it (keydown, keyup, pointerdown, pointerup). Events that never
// reach the page as such (a key an input method swallowed, a click on a disabled control) would keep
// a count open for ever; round trips through the page find them: once two round trips in a row came
// back without any acknowledgement arriving between them, everything passed on has been handled,
// and the counts are settled.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace quillory::desktop {

enum class InputKind {
  Key,      // key press or release: the page sees keydown / keyup
  Button,   // mouse button press or release: the page sees pointerdown / pointerup
  Pointer,  // motion, wheel, crossing: kept in order behind held events, never counted
  Close,    // a request to close the window: waits until the page has seen every key and click
};

enum class PressKind {
  None,
  Plain,  // a single button press
  Multi,  // a double or triple press, which stands in for the plain press right before it
};

struct HeldInput {
  InputKind kind = InputKind::Pointer;
  PressKind press = PressKind::None;
  // Whether the page will acknowledge it: false for events that are known not to reach the page
  // (a plain press that WebKit drops in favour of the double press queued right after it).
  bool acknowledged = true;
  // The event itself; the hook knows its type. Owned once it is held.
  std::shared_ptr<void> native;
};

class InputOrder {
 public:
  // Hands an event on to the web view.
  using Deliver = std::function<void(const HeldInput&)>;
  // Makes an event that is held owned by the hold (the windowing system's event lives only while
  // it is being dispatched).
  using Keep = std::function<HeldInput(HeldInput)>;

  InputOrder(Deliver deliver, Keep keep) : deliver_(std::move(deliver)), keep_(std::move(keep)) {}

  // An event arrives from the windowing system: delivered at once, or held behind earlier ones.
  void arrive(HeldInput event);
  // The page acknowledged an event of this kind.
  void acknowledged(InputKind kind);
  // A round trip through the page came back. Returns whether another one is wanted.
  bool page_answered();
  // Gives up waiting: counts settled, everything held delivered in order (a new page, or a wait
  // past any reasonable time).
  void settle();
  // Holds every key, click and close request from now until resume(), whatever the counts say: the
  // page is acting on an answer (a dialog's) and may be about to show another screen, which is
  // where the user's next keys are meant for.
  void pause();
  void resume();

  bool holding() const { return !held_.empty(); }
  std::size_t outstanding(InputKind kind) const;

 private:
  bool blocked(const HeldInput& event) const;
  void pass(const HeldInput& event);
  // Delivers what may go now, or with `everything` all that is held.
  void drain(bool everything = false);

  Deliver deliver_;
  Keep keep_;
  std::deque<HeldInput> held_;
  std::size_t passed_keys_ = 0, acked_keys_ = 0;
  std::size_t passed_buttons_ = 0, acked_buttons_ = 0;
  bool progress_ = false;     // an acknowledgement came since the last round trip came back
  int quiet_answers_ = 0;     // round trips in a row that came back without progress
  bool draining_ = false;
  bool paused_ = false;
};

}  // namespace quillory::desktop
