/*
 * Checks that a newly created project answers its overview with no days and no scenes.
 */
#include "test_support.h"

namespace quillory::testing {
namespace {

class Smoke : public CoreTest {};

TEST_F(Smoke, CreateAndOverview) {
  create_project();
  EXPECT_EQ(ok("get_project_overview").dump(), R"({"story_days":[],"unassigned_scenes":[]})");
}

}  // namespace
}  // namespace quillory::testing
