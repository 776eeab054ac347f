// The desktop door without a display points to serve mode instead of failing obscurely.
#include "common/test_support.h"

namespace halvex::test {
namespace {

TEST(Desktop, WithoutADisplaySaysSoAndPointsToServe) {
  auto r = run_halvex({}, "", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("halvex serve"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace halvex::test
