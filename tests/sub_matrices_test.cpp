// Differences of single matrices (mm, mt, tm, tt) and of a matrix array with
// one matrix (mam, mat, tam, tat) through the exports, in one table with the
// sums of the same shapes: the operation is a column of the table.
#include "matrix_ops.h"

namespace {

using namespace qt::matops;

// In-place bits: 1 = dst may be src1, 2 = dst may be src2 (a source used as
// stored, described exactly like the destination).
const std::vector<Export>& exports() {
    static const std::vector<Export> all = {
        ME_SINGLES(Sub, mm, false, false, 3),
        ME_SINGLES(Sub, mt, false, true, 1),
        ME_SINGLES(Sub, tm, true, false, 2),
        ME_SINGLES(Sub, tt, true, true, 0),
        ME_ARRAYS(Sub, mam, ARR, ONE, false, false, true, WH2C1, 1),
        ME_ARRAYS(Sub, mat, ARR, ONE, false, true, false, WH2C1, 1),
        ME_ARRAYS(Sub, tam, ARR, ONE, true, false, false, WH2C1, 0),
        ME_ARRAYS(Sub, tat, ARR, ONE, true, true, false, WH2C1, 0),
        ME_SINGLES(Add, mm, false, false, 3),
        ME_SINGLES(Add, tm, true, false, 2),
        ME_SINGLES(Add, tt, true, true, 0),
        ME_ARRAYS(Add, mam, ARR, ONE, false, false, true, WH2C1, 1),
        ME_ARRAYS(Add, mat, ARR, ONE, false, true, false, WH2C1, 1),
        ME_ARRAYS(Add, tam, ARR, ONE, true, false, false, WH2C1, 0),
        ME_ARRAYS(Add, tat, ARR, ONE, true, true, false, WH2C1, 0),
    };
    return all;
}

TEST(MatrixDifferences, EveryExportLayoutAndShape) { checkEveryLayoutAndShape(exports()); }
TEST(MatrixDifferences, InPlace) { checkInPlace(exports()); }
TEST(MatrixDifferences, NothingReadOrWrittenPastTheLastObject) { checkNothingPastTheLastObject(exports()); }
TEST(MatrixDifferences, CheckPrecedence) { checkPrecedence(exports()); }
TEST(MatrixDifferences, LimitsOfTheSingleThreadKernel) { checkLimits(exports()); }
TEST(MatrixDifferences, ParallelEqualsOneThread) { checkParallelEqualsOneThread(exports()); }

}  // namespace
