// Differences of two matrix arrays (mama, mata, tama, tata) and of one matrix
// and a matrix array (mma, mta, tma, tta) through the exports, in one table
// with the sums of two matrix arrays: the operation is a column of the table.
#include "matrix_ops.h"

namespace {

using namespace qt::matops;

const std::vector<Export>& exports() { return arrayExports(); }

TEST(MatArrayDifferences, EveryExportLayoutAndShape) { checkEveryLayoutAndShape(exports()); }
TEST(MatArrayDifferences, InPlace) { checkInPlace(exports()); }
TEST(MatArrayDifferences, NothingReadOrWrittenPastTheLastObject) { checkNothingPastTheLastObject(exports()); }
TEST(MatArrayDifferences, CheckPrecedence) { checkPrecedence(exports()); }
TEST(MatArrayDifferences, LimitsOfTheSingleThreadKernel) { checkLimits(exports()); }
TEST(MatArrayDifferences, ParallelEqualsOneThread) { checkParallelEqualsOneThread(exports()); }

}  // namespace
