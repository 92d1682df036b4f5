#include <gtest/gtest.h>

#include "eval/kpk.h"

namespace {

// The program builds the bitbase once at start, after the tables test_main builds.
class KpkEnvironment : public ::testing::Environment {
public:
    void SetUp() override { build_kpk_wins(); }
};

const ::testing::Environment* const kpk_environment = ::testing::AddGlobalTestEnvironment(new KpkEnvironment);

}  // namespace
