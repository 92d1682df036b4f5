#include <gtest/gtest.h>

#include "eval/kpk.h"
#include "search/search_support.h"

namespace {

// The program builds the bitbase at start, after the tables test_main builds; the searches also
// need a sized table and a standard input that the test runner cannot write to.
class SearchEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        build_kpk_wins();
        fresh_search_state();
    }
};

const ::testing::Environment* const search_environment =
    ::testing::AddGlobalTestEnvironment(new SearchEnvironment);

} // namespace
