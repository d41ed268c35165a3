/*
 * Checks how read_request turns a print message into a Print request, and how it refuses a bad
 * orientation. Both tests walk a table of raw JSON texts, parse each one and compare either the
 * optional orientation or the exact error text.
 */
#include <gtest/gtest.h>

#include "bridge.h"

namespace quillory::bridge {
namespace {

TEST(BridgePrint, OrientationIsReadOrLeftToTheLastPrint) {
  const std::pair<const char*, std::optional<PageOrientation>> cases[] = {
      {R"({"op":"print","args":{"orientation":"landscape"}})", PageOrientation::Landscape},
      {R"({"op":"print","args":{"orientation":"portrait"}})", PageOrientation::Portrait},
      {R"({"op":"print","args":{"orientation":null}})", std::nullopt},
      {R"({"op":"print","args":{}})", std::nullopt},
      {R"({"op":"print"})", std::nullopt},
  };
  for (const auto& [message, orientation] : cases) {
    Result<Request> r = read_request(Json::parse(message));
    // The assert ends the test before std::get, which would throw if the request held another
    // alternative.
    ASSERT_TRUE(r.ok() && std::holds_alternative<Print>(*r)) << message;
    EXPECT_EQ(std::get<Print>(*r).orientation, orientation) << message;
  }
}

// Names match exactly, so a capital L is refused just as the number 90 is, and both are reported
// as an invalid value, not an invalid type.
TEST(BridgePrint, RefusesAnOrientationItDoesNotKnow) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"op":"print","args":{"orientation":"Landscape"}})",
       "invalid args `orientation` for operation `print`: invalid value: string \"Landscape\", expected one of "
       "`portrait`, `landscape`"},
      {R"({"op":"print","args":{"orientation":90}})",
       "invalid args `orientation` for operation `print`: invalid value: integer `90`, expected one of `portrait`, "
       "`landscape`"},
  };
  for (const auto& [message, text] : cases) {
    Result<Request> r = read_request(Json::parse(message));
    ASSERT_FALSE(r.ok()) << message;
    EXPECT_EQ(r.error().text(), text) << message;
  }
}

}  // namespace
}  // namespace quillory::bridge
