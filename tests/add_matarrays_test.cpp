// Sums of two matrix arrays (mama, tama, tata) through the exports: the sum
// rows of the table the differences of the same shapes share, under the
// shared checks (every form and type against a plain reference, in-place use,
// untouched gaps and page ends, check precedence, the single-thread limits
// and the parallel split).
#include "matrix_ops.h"

namespace {

using namespace qt::matops;

const std::vector<Export>& exports() {
    static const std::vector<Export> all = only(Op::Add, arrayExports());
    return all;
}

TEST(MatArraySums, EveryExportLayoutAndShape) { checkEveryLayoutAndShape(exports()); }
TEST(MatArraySums, InPlace) { checkInPlace(exports()); }
TEST(MatArraySums, NothingReadOrWrittenPastTheLastObject) { checkNothingPastTheLastObject(exports()); }
TEST(MatArraySums, CheckPrecedence) { checkPrecedence(exports()); }
TEST(MatArraySums, LimitsOfTheSingleThreadKernel) { checkLimits(exports()); }
TEST(MatArraySums, ParallelEqualsOneThread) { checkParallelEqualsOneThread(exports()); }

}  // namespace
