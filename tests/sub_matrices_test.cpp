// Differences of single matrices (mm, mt, tm, tt) and of a matrix array with
// one matrix (mam, mat, tam, tat) through the exports: the difference rows of
// the table the sums of the same shapes share, under the shared checks.
#include "matrix_ops.h"

namespace {

using namespace qt::matops;

const std::vector<Export>& exports() {
    static const std::vector<Export> all = only(Op::Sub, oneMatrixExports());
    return all;
}

TEST(MatrixDifferences, EveryExportLayoutAndShape) { checkEveryLayoutAndShape(exports()); }
TEST(MatrixDifferences, InPlace) { checkInPlace(exports()); }
TEST(MatrixDifferences, NothingReadOrWrittenPastTheLastObject) { checkNothingPastTheLastObject(exports()); }
TEST(MatrixDifferences, CheckPrecedence) { checkPrecedence(exports()); }
TEST(MatrixDifferences, LimitsOfTheSingleThreadKernel) { checkLimits(exports()); }
TEST(MatrixDifferences, ParallelEqualsOneThread) { checkParallelEqualsOneThread(exports()); }

}  // namespace
