// Differences of single matrices (mm, mt, tm, tt) and of a matrix array with
// one matrix (mam, mat, tam, tat) through the exports, in one table with the
// sums of the same shapes: the operation is a column of the table.
#include "matrix_ops.h"

namespace {

using namespace qt::matops;

const std::vector<Export>& exports() { return oneMatrixExports(); }

TEST(MatrixDifferences, EveryExportLayoutAndShape) { checkEveryLayoutAndShape(exports()); }
TEST(MatrixDifferences, InPlace) { checkInPlace(exports()); }
TEST(MatrixDifferences, NothingReadOrWrittenPastTheLastObject) { checkNothingPastTheLastObject(exports()); }
TEST(MatrixDifferences, CheckPrecedence) { checkPrecedence(exports()); }
TEST(MatrixDifferences, LimitsOfTheSingleThreadKernel) { checkLimits(exports()); }
TEST(MatrixDifferences, ParallelEqualsOneThread) { checkParallelEqualsOneThread(exports()); }

}  // namespace
