// Differences of two matrix arrays (mama, mata, tama, tata) and of one matrix
// and a matrix array (mma, mta, tma, tta) through the exports: the difference
// rows of the table the sums of two matrix arrays share, under the shared
// checks.
#include "matrix_ops.h"

namespace {

using namespace qt::matops;

const std::vector<Export>& exports() {
    static const std::vector<Export> all = only(Op::Sub, arrayExports());
    return all;
}

TEST(MatArrayDifferences, EveryExportLayoutAndShape) { checkEveryLayoutAndShape(exports()); }
TEST(MatArrayDifferences, InPlace) { checkInPlace(exports()); }
TEST(MatArrayDifferences, NothingReadOrWrittenPastTheLastObject) { checkNothingPastTheLastObject(exports()); }
TEST(MatArrayDifferences, CheckPrecedence) { checkPrecedence(exports()); }
TEST(MatArrayDifferences, LimitsOfTheSingleThreadKernel) { checkLimits(exports()); }
TEST(MatArrayDifferences, ParallelEqualsOneThread) { checkParallelEqualsOneThread(exports()); }

}  // namespace
