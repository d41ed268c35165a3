#include "input_order.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace quillory::desktop {
namespace {

// A run of the order, written as steps:
//   k<n> b<n> m<n>  a key, a button press or release, a pointer motion with id n arrives
//   p<n> d<n>       a plain press, a double press (buttons)
//   u<n>            a key the page will never acknowledge (an input method swallowed it)
//   c<n>            a request to close the window
//   K B             the page acknowledges a key, a button event
//   A               a round trip through the page comes back
//   S               the wait is given up
//   P R             the page starts acting on a dialog's answer, and is done with it
// and what reached the web view, in order, and whether anything is still held.
struct Case {
  const char* name;
  const char* steps;
  std::vector<int> delivered;
  bool holding;
};

const Case kCases[] = {
    {"keys alone never wait", "k1 k2 k3", {1, 2, 3}, false},
    {"clicks alone never wait", "b1 b2 b3 b4", {1, 2, 3, 4}, false},
    {"a click waits for the keys typed before it", "k1 k2 b3", {1, 2}, true},
    {"the click goes once the page has seen those keys", "k1 k2 b3 K K", {1, 2, 3}, false},
    {"keys wait for the click before them", "b1 b2 k3 k4 B", {1, 2}, true},
    {"and go once the page has seen the click", "b1 b2 k3 k4 B B", {1, 2, 3, 4}, false},
    {"keys typed behind a held click wait behind it", "k1 b2 k3 K", {1, 2}, true},
    {"a held click and the keys behind it, in order", "k1 b2 k3 K B", {1, 2, 3}, false},
    {"motion passes while nothing is held", "k1 m2 b3", {1, 2}, true},
    {"motion behind a held click keeps its place", "k1 b2 m3 K", {1, 2, 3}, false},
    {"an event the page never acknowledges is not waited for", "u1 b2", {1, 2}, false},
    {"two quiet round trips settle a count that never closes", "k1 k2 b3 A A", {1, 2, 3}, false},
    {"one quiet round trip is not enough", "k1 k2 b3 A", {1, 2}, true},
    {"a round trip after progress starts the count again", "k1 k2 b3 A K A A", {1, 2}, true},
    {"which then settles", "k1 k2 b3 A K A A A", {1, 2, 3}, false},
    {"a plain press before its double press is dropped on the way out", "k1 p2 b3 p4 d5 b6 K", {1, 2, 3, 5, 6}, false},
    {"more acknowledgements than events do not open a credit", "K K k1 b2", {1}, true},
    // A page loaded while keys were on their way acknowledges keys the window never counted (the
    // release of a key pressed before the load): the counts start again rather than stay open.
    {"an extra key acknowledgement lets the next click go", "k1 K K b2", {1, 2}, false},
    {"keys after the extra acknowledgement wait for the click before them", "k1 K K b2 k3", {1, 2}, true},
    {"and follow it once the page has seen it", "k1 K K b2 k3 B", {1, 2, 3}, false},
    {"a key after the extra acknowledgement is counted afresh", "k1 K K k2 b3", {1, 2}, true},
    {"and the click after it goes once the page has seen that key", "k1 K K k2 b3 K", {1, 2, 3}, false},
    {"an extra button acknowledgement lets the next key go", "b1 B B k2", {1, 2}, false},
    {"a click after the extra acknowledgement is counted afresh", "b1 B B b2 k3", {1, 2}, true},
    {"and the key after it goes once the page has seen that click", "b1 B B b2 k3 B", {1, 2, 3}, false},
    {"a close request waits for the keys typed before it", "k1 k2 c3 K", {1, 2}, true},
    {"and for the clicks", "b1 c2", {1}, true},
    {"and goes once the page has seen them all", "k1 b2 c3 K B", {1, 2, 3}, false},
    {"giving up hands everything on in order", "k1 b2 k3 m4 S", {1, 2, 3, 4}, false},
    // Keys typed right after a dialog's answer are meant for the screen the page shows next.
    {"while the page acts on an answer keys wait", "P k1 k2", {}, true},
    {"and clicks and a close request too", "P b1 c2", {}, true},
    {"motion passes while the page acts", "P m1 k2 m3", {1}, true},
    {"acknowledgements and quiet round trips do not end the wait", "P k1 K A A A", {}, true},
    {"once it is done the keys go and the click behind them waits for them", "P k1 b2 m3 k4 R", {1}, true},
    {"then the rest follows in order", "P k1 b2 m3 k4 R K B", {1, 2, 3, 4}, false},
    {"and later keys pass at once", "P k1 R k2 k3", {1, 2, 3}, false},
    {"but the usual order still holds", "P k1 R b2", {1}, true},
    {"giving up ends the wait", "P k1 b2 S k3", {1, 2, 3}, false},
};

class InputOrderCase : public testing::TestWithParam<Case> {};

TEST_P(InputOrderCase, DeliversInTheUsersOrder) {
  const Case& c = GetParam();
  std::vector<int> delivered;
  int kept = 0;
  InputOrder order([&](const HeldInput& input) { delivered.push_back(*static_cast<int*>(input.native.get())); },
                   [&](HeldInput input) {
                     ++kept;
                     return input;
                   });
  std::istringstream steps(c.steps);
  std::string step;
  while (steps >> step) {
    const char what = step[0];
    if (what == 'K') order.acknowledged(InputKind::Key);
    if (what == 'B') order.acknowledged(InputKind::Button);
    if (what == 'A') order.page_answered();
    if (what == 'S') order.settle();
    if (what == 'P') order.pause();
    if (what == 'R') order.resume();
    if (step.size() < 2) continue;
    HeldInput input;
    input.native = std::make_shared<int>(std::stoi(step.substr(1)));
    switch (what) {
      case 'k':
        input.kind = InputKind::Key;
        break;
      case 'u':
        input.kind = InputKind::Key;
        input.acknowledged = false;
        break;
      case 'b':
        input.kind = InputKind::Button;
        break;
      case 'p':
        input.kind = InputKind::Button;
        input.press = PressKind::Plain;
        break;
      case 'd':
        input.kind = InputKind::Button;
        input.press = PressKind::Multi;
        break;
      case 'm':
        input.kind = InputKind::Pointer;
        input.acknowledged = false;
        break;
      case 'c':
        input.kind = InputKind::Close;
        input.acknowledged = false;
        break;
    }
    order.arrive(std::move(input));
  }
  EXPECT_EQ(delivered, c.delivered) << c.steps;
  EXPECT_EQ(order.holding(), c.holding) << c.steps;
}

std::string case_name(const testing::TestParamInfo<Case>& param) {
  std::string name;
  for (const char* p = param.param.name; *p != '\0'; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Steps, InputOrderCase, testing::ValuesIn(kCases), case_name);

}  // namespace
}  // namespace quillory::desktop
