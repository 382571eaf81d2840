// Differences of two matrix arrays (mama, mata, tama, tata) and of one matrix
// and a matrix array (mma, mta, tma, tta) through the exports, in one table
// with the sums of two matrix arrays: the operation is a column of the table.
#include "matrix_ops.h"

namespace {

using namespace qt::matops;

// In-place bits: 1 = dst may be src1, 2 = dst may be src2 (an array used as
// stored, described exactly like the destination).
const std::vector<Export>& exports() {
    static const std::vector<Export> all = {
        ME_ARRAYS(Sub, mama, ARR, ARR, false, false, false, ThreeWHC, 3),
        ME_ARRAYS(Sub, mata, ARR, ARR, false, true, false, ThreeWHC, 1),
        ME_ARRAYS(Sub, tama, ARR, ARR, true, false, false, ThreeWHC, 2),
        ME_ARRAYS(Sub, tata, ARR, ARR, true, true, false, ThreeWHC, 0),
        ME_ARRAYS(Sub, mma, ONE, ARR, false, false, true, WH2C1, 2),
        ME_ARRAYS(Sub, mta, ONE, ARR, false, true, false, WH2C1, 0),
        ME_ARRAYS(Sub, tma, ONE, ARR, true, false, false, WH2C1, 2),
        ME_ARRAYS(Sub, tta, ONE, ARR, true, true, false, WH2C1, 0),
        ME_ARRAYS(Add, mama, ARR, ARR, false, false, false, ThreeWHC, 3),
        ME_ARRAYS(Add, tama, ARR, ARR, true, false, false, ThreeWHC, 2),
        ME_ARRAYS(Add, tata, ARR, ARR, true, true, false, ThreeWHC, 0),
    };
    return all;
}

TEST(MatArrayDifferences, EveryExportLayoutAndShape) { checkEveryLayoutAndShape(exports()); }
TEST(MatArrayDifferences, InPlace) { checkInPlace(exports()); }
TEST(MatArrayDifferences, NothingReadOrWrittenPastTheLastObject) { checkNothingPastTheLastObject(exports()); }
TEST(MatArrayDifferences, CheckPrecedence) { checkPrecedence(exports()); }
TEST(MatArrayDifferences, LimitsOfTheSingleThreadKernel) { checkLimits(exports()); }
TEST(MatArrayDifferences, ParallelEqualsOneThread) { checkParallelEqualsOneThread(exports()); }

}  // namespace
