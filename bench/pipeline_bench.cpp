// Three pipelines of a user's program, each written with the library's calls
// on blocks of objects (the block sized by the README's rule: about half the
// second-level cache over the bytes one object brings into the step, a power
// of two from 64 to 8192) and as the Eigen fixed-size loop a user writes
// (pipeline_eigen.h), built with the program's flags (SSE3, no FMA) and, in
// the native twin, for this machine's own instruction set:
//   ik        inverse kinematics, 6 joints: the 4x4 frame chain, the Jacobian
//             from the frames' columns (element stride 4 elements) into the
//             columns of a 6x6 J, J J^T + lambda^2 I (the diagonal at element
//             stride 7 elements), the Cholesky solve and dq = J^T y;
//   riccati   one Riccati step of an LQR design, n = 4 / m = 2 and n = 6 /
//             m = 3: P B, S = R + B^T P B, S^-1, K = S^-1 B^T P A, the
//             symmetrised update of P;
//   stiffness element stiffness of tetrahedra (4 nodes) and hexahedra (8):
//             the 3x3 Jacobian, its determinant and inverse, B built from
//             it by copies, det D B, K = B^T (det D B).
// Each operand is an allocation of its own, the data random (well
// conditioned where a solve needs it). Before timing, the library's result is
// checked against every Eigen form (relative to each object's largest
// entry). Then repetitions take turns in a new random order each time: ours
// stage by stage (each stage timed over every block), ours in one pass, ours
// with each call timed, Eigen stage by stage over the same blocks and
// intermediates, Eigen's one loop over objects, and the same two in the native
// build. The table gives nanoseconds per object (min / median / max over the
// repetitions) and Eigen's time over ours (above 1: we are faster), of the
// minima and of the medians; under a stage of several exports, ours per
// export. One thread. QELM_PIPELINE_REPS sets the repetitions (default 15),
// QELM_PIPELINE_BLOCK the block (default: the README's rule).
// Figures and the processor they were taken on: pipeline_bench.md.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "peers.h"
#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include "pipeline_blocks.h"
#endif

#ifdef QELM_HAVE_NATIVE
extern "C" void pipelineNative(int bytes, int kind, int shape, int stage, const void* block);
#endif

namespace {

// Vendor, family, model and name of the processor this thread runs on, as
// /proc/cpuinfo gives them (CPUID where it cannot be read).
std::string cpuinfo() {
    std::ifstream in("/proc/cpuinfo");
    const int cpu = sched_getcpu();
    std::string line, vendor, family, model, name;
    bool mine = false;
    auto value = [&] { return line.substr(line.find(':') + 2); };
    while (std::getline(in, line)) {
        if (line.rfind("processor", 0) == 0) mine = std::atoi(value().c_str()) == cpu;
        if (!mine) continue;
        if (line.rfind("vendor_id", 0) == 0) vendor = value();
        else if (line.rfind("cpu family", 0) == 0) family = value();
        else if (line.rfind("model name", 0) == 0) name = value();
        else if (line.rfind("model", 0) == 0) model = value();
    }
    if (vendor.empty()) return qb::processorName();
    return vendor + " family " + family + " model " + model + " (" + name + "), cpu " + std::to_string(cpu);
}

const std::string kProcessor = [] {
    std::string p = cpuinfo();
    benchmark::AddCustomContext("processor", p);
    return p;
}();

long level2Bytes() {
    const long l2 = sysconf(_SC_LEVEL2_CACHE_SIZE);
    return l2 > 0 ? l2 : 1L << 20;
}

// The README's rule: half the second-level cache over the bytes per object,
// rounded down to a power of two between 64 and 8192; QELM_PIPELINE_BLOCK=N
// sets N objects per block instead (to measure the rule against other sizes).
int blockFor(std::size_t bytesPerObject) {
    if (const char* b = std::getenv("QELM_PIPELINE_BLOCK"); b != nullptr && std::atoi(b) > 0) return std::atoi(b);
    const long fit = level2Bytes() / 2 / long(bytesPerObject);
    int b = 64;
    while (b < 8192 && 2L * b <= fit) b *= 2;
    return b;
}

int repetitions() {
    const char* r = std::getenv("QELM_PIPELINE_REPS");
    return r != nullptr && std::atoi(r) > 0 ? std::atoi(r) : 15;
}

using qb::Exports;

// The time of each call, by export, summed over a run.
using CallTimes = std::vector<std::pair<std::string, double>>;

double nowNs() {
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// The first failing status of a sequence of calls; with times, each call's
// time (since the previous call or the start) added to its export's.
class Status {
public:
    explicit Status(CallTimes* times) : times_(times), last_(times != nullptr ? nowNs() : 0) {}
    void operator()(const char* name, QelResult s) {
        if (s != qelOk && first == qelOk) first = s;
        if (times_ == nullptr) return;
        const double t = nowNs();
        auto it = std::find_if(times_->begin(), times_->end(), [&](const auto& c) { return c.first == name; });
        if (it == times_->end()) it = times_->insert(times_->end(), {name, 0.0});
        it->second += t - last_;
        last_ = nowNs();
    }
    QelResult first = qelOk;

private:
    CallTimes* times_;
    double last_;
};

template <class T>
struct Random {
    std::mt19937_64 g;
    explicit Random(unsigned seed) : g(seed) {}
    T operator()(double lo = -1, double hi = 1) { return T(std::uniform_real_distribution<double>(lo, hi)(g)); }
};

#ifdef QELM_HAVE_EIGEN
using namespace qb::pipe;

// ---- inverse kinematics -------------------------------------------------------

template <class T>
class Ik {
public:
    static constexpr int kind = kIk, shape = 6, bytes = int(sizeof(T));
    static constexpr const char* objects = "arms";
    const std::vector<std::string> stages = {"chain: Mul_mama 4x4 x6", "jacobian: Sub_vava, CrossProduct_vava, Copy_va_SS x6",
                                             "damping: Mul_mata 6x6, Add_vac diag", "solve: CholeskyDecomp, BackSubst, Mul_tava"};
    static constexpr std::size_t perObject = 6 * 16 + 7 * 16 + 6 + 6 + 3 + 36 + 36 + 36 + 6;
    const int count, block;
    std::vector<T> L[6], F[7];
    std::vector<T> e, dq, d, J, A, C, y;

    explicit Ik(int count)
        : count(count), block(blockFor(perObject * sizeof(T))), e(std::size_t(count) * 6), dq(std::size_t(count) * 6),
          d(std::size_t(block) * 3), J(std::size_t(block) * 36), A(std::size_t(block) * 36),
          C(std::size_t(block) * 36), y(std::size_t(block) * 6) {
        for (std::vector<T>& l : L) l.resize(std::size_t(count) * 16);
        for (std::vector<T>& f : F) f.resize(std::size_t(count) * 16);
        Random<T> r(57);
        for (int k = 0; k < count; ++k) {
            for (std::vector<T>& l : L) rigid(r, &l[std::size_t(k) * 16]);
            rigid(r, &F[0][std::size_t(k) * 16]);
            for (int i = 0; i < 6; ++i) e[std::size_t(k) * 6 + i] = r(-0.1, 0.1);
        }
    }
    IkBlock<T> at(int first, int n) {
        const std::size_t f = std::size_t(first);
        IkBlock<T> b{{}, {}, e.data() + f * 6, dq.data() + f * 6, d.data(), J.data(), A.data(), C.data(), y.data(),
                     T(0.09), n};
        for (int j = 0; j < 6; ++j) b.L[j] = L[j].data() + f * 16;
        for (int j = 0; j < 7; ++j) b.F[j] = F[j].data() + f * 16;
        return b;
    }
    QelResult ours(int stage, const IkBlock<T>& b, CallTimes* times = nullptr) const {
        constexpr int E = sizeof(T), M4 = 16 * E;
        using Q = Exports<T>;
        const int n = b.n;
        Status s(times);
        switch (stage) {
            case 0:
                for (int j = 1; j < 7; ++j)
                    s("Mul_mama", Q::mama(b.F[j - 1], M4, 4 * E, E, 4, 4, b.L[j - 1], M4, 4 * E, E, 4, 4, b.F[j], M4, 4 * E, E, n));
                break;
            case 1:
                // joint j: its axis is column 2 of F[j], its position column 3
                for (int j = 0; j < 6; ++j) {
                    s("Sub_vava", Q::subVava(b.F[6] + 3, M4, 4 * E, b.F[j] + 3, M4, 4 * E, b.d, 3 * E, E, 3, n));
                    s("CrossProduct_vava", Q::cross(b.F[j] + 2, M4, 4 * E, b.d, 3 * E, E, b.J + j, 36 * E, 6 * E, n));
                    s("Copy_va_SS", Q::copyVa(b.F[j] + 2, M4, 4 * E, b.J + 18 + j, 36 * E, 6 * E, 3, n));
                }
                break;
            case 2:
                s("Mul_mata", Q::mata(b.J, 36 * E, 6 * E, E, 6, 6, b.J, 36 * E, 6 * E, E, 6, 6, b.A, 36 * E, 6 * E, E, n));
                s("Add_vac", Q::addVac(b.A, 36 * E, 7 * E, b.lambda2, b.A, 36 * E, 7 * E, 6, n));
                break;
            default:
                s("CholeskyDecomp_ma", Q::chol(b.A, 36 * E, 6 * E, E, b.C, 36 * E, 6 * E, E, 6, n));
                s("CholeskyBackSubst_mava", Q::cholSolve(b.C, 36 * E, 6 * E, E, b.e, 6 * E, E, b.y, 6 * E, E, 6, n));
                s("Mul_tava", Q::tava(b.J, 36 * E, 6 * E, E, 6, 6, b.y, 6 * E, E, 6, b.dq, 6 * E, E, n));
                break;
        }
        return s.first;
    }
    const std::vector<T>& out() const { return dq; }
    int outLen() const { return 6; }

private:
    // A joint frame: a rotation about a random axis and an offset of up to
    // half a unit per coordinate.
    static void rigid(Random<T>& r, T* m) {
        double ax[3] = {double(r()), double(r()), double(r())};
        const double len = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]) + 1e-3;
        for (double& v : ax) v /= len;
        const double t = double(r(-3.1, 3.1)), c = std::cos(t), s = std::sin(t), u = 1 - c;
        const double R[3][3] = {{c + ax[0] * ax[0] * u, ax[0] * ax[1] * u - ax[2] * s, ax[0] * ax[2] * u + ax[1] * s},
                                {ax[1] * ax[0] * u + ax[2] * s, c + ax[1] * ax[1] * u, ax[1] * ax[2] * u - ax[0] * s},
                                {ax[2] * ax[0] * u - ax[1] * s, ax[2] * ax[1] * u + ax[0] * s, c + ax[2] * ax[2] * u}};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) m[4 * i + j] = T(R[i][j]);
            m[4 * i + 3] = r(-0.5, 0.5);
        }
        m[12] = m[13] = m[14] = T(0), m[15] = T(1);
    }
};

// ---- Riccati step ----------------------------------------------------------------

template <class T, int N, int M>
class Riccati {
public:
    static constexpr int kind = kRiccati, shape = N, bytes = int(sizeof(T));
    static constexpr const char* objects = "plants";
    const std::vector<std::string> stages = {"PB: Mul_mama", "S: Mul_tama, Add_mam", "inverse: Invert_ma",
                                             "gain: Mul_mama, Mul_tama, Mul_mama",
                                             "update: Mul_tama x2, Sub_mama, Add_mam, Mul_mac, Add_tama"};
    static constexpr std::size_t perObject = 7 * N * N + 4 * N * M + 2 * M * M;
    const int count, block;
    std::vector<T> A, B, P, Q, R, Pn, PB, S, Si, PA, BtPA, K, AtPA, G, X, buffer;

    explicit Riccati(int count)
        : count(count), block(blockFor(perObject * sizeof(T))), A(std::size_t(count) * N * N),
          B(std::size_t(count) * N * M), P(std::size_t(count) * N * N), Q(N * N), R(M * M),
          Pn(std::size_t(count) * N * N), PB(std::size_t(block) * N * M), S(std::size_t(block) * M * M),
          Si(std::size_t(block) * M * M), PA(std::size_t(block) * N * N), BtPA(std::size_t(block) * M * N),
          K(std::size_t(block) * M * N), AtPA(std::size_t(block) * N * N), G(std::size_t(block) * N * N),
          X(std::size_t(block) * N * N), buffer(M * M + M) {
        Random<T> r(5757);
        spd(r, Q.data(), N, 1.0), spd(r, R.data(), M, 0.5);
        for (int k = 0; k < count; ++k) {
            T* a = &A[std::size_t(k) * N * N];
            for (int i = 0; i < N * N; ++i) a[i] = r(-0.2, 0.2) + (i % (N + 1) == 0 ? T(0.9) : T(0));
            for (int i = 0; i < N * M; ++i) B[std::size_t(k) * N * M + i] = r();
            spd(r, &P[std::size_t(k) * N * N], N, 1.0);
        }
    }
    RiccatiBlock<T> at(int first, int n) {
        const std::size_t f = std::size_t(first);
        return {A.data() + f * N * N, B.data() + f * N * M, P.data() + f * N * N, Q.data(), R.data(),
                Pn.data() + f * N * N, PB.data(), S.data(), Si.data(), PA.data(), BtPA.data(), K.data(),
                AtPA.data(), G.data(), X.data(), n};
    }
    QelResult ours(int stage, const RiccatiBlock<T>& b, CallTimes* times = nullptr) {
        constexpr int E = sizeof(T), NN = N * N * E, NM = N * M * E, MM = M * M * E;
        using L = Exports<T>;
        const int n = b.n;
        Status s(times);
        switch (stage) {
            case 0: s("Mul_mama", L::mama(b.P, NN, N * E, E, N, N, b.B, NM, M * E, E, M, N, b.PB, NM, M * E, E, n)); break;
            case 1:
                s("Mul_tama", L::tama(b.B, NM, M * E, E, M, N, b.PB, NM, M * E, E, M, N, b.S, MM, M * E, E, n));
                s("Add_mam", L::addMam(b.S, MM, M * E, E, b.R, M * E, E, b.S, MM, M * E, E, M, M, n));
                break;
            case 2: s("Invert_ma", L::invert(b.S, MM, M * E, E, buffer.data(), b.Si, MM, M * E, E, M, n)); break;
            case 3:
                s("Mul_mama", L::mama(b.P, NN, N * E, E, N, N, b.A, NN, N * E, E, N, N, b.PA, NN, N * E, E, n));
                s("Mul_tama", L::tama(b.B, NM, M * E, E, M, N, b.PA, NN, N * E, E, N, N, b.BtPA, NM, N * E, E, n));
                s("Mul_mama", L::mama(b.Si, MM, M * E, E, M, M, b.BtPA, NM, N * E, E, N, M, b.K, NM, N * E, E, n));
                break;
            default:
                s("Mul_tama", L::tama(b.A, NN, N * E, E, N, N, b.PA, NN, N * E, E, N, N, b.AtPA, NN, N * E, E, n));
                s("Mul_tama", L::tama(b.BtPA, NM, N * E, E, N, M, b.K, NM, N * E, E, N, M, b.G, NN, N * E, E, n));
                s("Sub_mama", L::subMama(b.AtPA, NN, N * E, E, b.G, NN, N * E, E, b.X, NN, N * E, E, N, N, n));
                s("Add_mam", L::addMam(b.X, NN, N * E, E, b.Q, N * E, E, b.X, NN, N * E, E, N, N, n));
                s("Mul_mac", L::mac(b.X, NN, N * E, E, T(0.5), b.X, NN, N * E, E, N, N, n));
                s("Add_tama", L::addTama(b.X, NN, N * E, E, b.X, NN, N * E, E, b.Pn, NN, N * E, E, N, N, n));
                break;
        }
        return s.first;
    }
    const std::vector<T>& out() const { return Pn; }
    int outLen() const { return N * N; }

private:
    // diag * I plus a small symmetric positive semidefinite part.
    static void spd(Random<T>& r, T* m, int order, double diag) {
        std::vector<double> u(std::size_t(order) * order);
        for (double& v : u) v = double(r(-0.5, 0.5));
        for (int i = 0; i < order; ++i)
            for (int j = 0; j < order; ++j) {
                double sum = i == j ? diag : 0.0;
                for (int l = 0; l < order; ++l) sum += u[i * order + l] * u[j * order + l];
                m[i * order + j] = T(sum);
            }
    }
};

// ---- element stiffness --------------------------------------------------------

template <class T, int NODES>
class Stiffness {
public:
    static constexpr int kind = kStiffness, shape = NODES, bytes = int(sizeof(T)), W = 3 * NODES;
    static constexpr const char* objects = NODES == 4 ? "tetrahedra" : "hexahedra";
    const std::vector<std::string> stages = {"jacobian: Mul_mma 3xN Nx3", "det: Det_ma 3x3", "inverse: Invert_ma 3x3",
                                             "B: Mul_mam, Copy_ma_SS x5", "DB: Mul_mma 6x6, Mul_vaca",
                                             "K: Mul_tama B^T (DB)"};
    static constexpr std::size_t perObject = 3 * NODES + W * W + 9 + 1 + 9 + 3 * NODES + 6 * W + 6 * W;
    const int count, block;
    std::vector<T> X, dN, D, K, J, det, Ji, G, B, DB, buffer;

    explicit Stiffness(int count)
        : count(count), block(blockFor(perObject * sizeof(T))), X(std::size_t(count) * 3 * NODES), dN(3 * NODES),
          D(36), K(std::size_t(count) * W * W), J(std::size_t(block) * 9), det(std::size_t(block)),
          Ji(std::size_t(block) * 9), G(std::size_t(block) * 3 * NODES), B(std::size_t(block) * 6 * W),
          DB(std::size_t(block) * 6 * W), buffer(9 + 3) {
        // reference nodes; the derivatives at the centre (constant for the
        // tetrahedron); the weight (1/6 or 8) folded into D
        double ref[8][3];
        for (int a = 0; a < NODES; ++a)
            for (int i = 0; i < 3; ++i)
                ref[a][i] = NODES == 4 ? (a == i + 1 ? 1.0 : 0.0) : (((a >> i) & 1) != 0 ? 1.0 : -1.0);
        for (int i = 0; i < 3; ++i)
            for (int a = 0; a < NODES; ++a)
                dN[i * NODES + a] = T(NODES == 4 ? (a == 0 ? -1.0 : a == i + 1 ? 1.0 : 0.0) : ref[a][i] / 8);
        const double young = 200, nu = 0.3, lame = young * nu / ((1 + nu) * (1 - 2 * nu)), mu = young / (2 * (1 + nu));
        const double weight = NODES == 4 ? 1.0 / 6 : 8.0;
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                D[i * 6 + j] = T(weight * (i < 3 && j < 3 ? lame + (i == j ? 2 * mu : 0) : i == j ? mu : 0));
        Random<T> r(575757);
        for (int k = 0; k < count; ++k) {
            const double scale = double(r(0.5, 2.0)), shift[3] = {double(r(-10, 10)), double(r(-10, 10)), double(r(-10, 10))};
            for (int a = 0; a < NODES; ++a)
                for (int i = 0; i < 3; ++i)
                    X[(std::size_t(k) * NODES + a) * 3 + i] = T(scale * (ref[a][i] + 0.15 * double(r())) + shift[i]);
        }
    }
    StiffnessBlock<T> at(int first, int n) {
        const std::size_t f = std::size_t(first);
        return {X.data() + f * 3 * NODES, dN.data(), D.data(), K.data() + f * W * W, J.data(), det.data(), Ji.data(),
                G.data(), B.data(), DB.data(), n};
    }
    QelResult ours(int stage, const StiffnessBlock<T>& b, CallTimes* times = nullptr) {
        constexpr int E = sizeof(T), GS = 3 * NODES * E, BS = 6 * W * E;
        using L = Exports<T>;
        const int n = b.n;
        Status s(times);
        switch (stage) {
            case 0:
                s("Mul_mma", L::mma(b.dN, NODES * E, E, NODES, 3, b.X, GS, 3 * E, E, 3, NODES, b.J, 9 * E, 3 * E, E, n));
                break;
            case 1: s("Det_ma", L::det(b.J, 9 * E, 3 * E, E, 3, buffer.data(), b.det, n)); break;
            case 2: s("Invert_ma", L::invert(b.J, 9 * E, 3 * E, E, buffer.data(), b.Ji, 9 * E, 3 * E, E, 3, n)); break;
            case 3:
                s("Mul_mam", L::mam(b.Ji, 9 * E, 3 * E, E, 3, 3, b.dN, NODES * E, E, NODES, 3, b.G, GS, NODES * E, E, n));
                // rows of G placed on the diagonals of B's 3-column groups
                s("Copy_ma_SS", L::copyMa(b.G, GS, NODES * E, E, b.B, BS, (W + 1) * E, 3 * E, NODES, 3, n));
                s("Copy_ma_SS", L::copyMa(b.G + NODES, GS, NODES * E, E, b.B + 3 * W, BS, (W + 1) * E, 3 * E, NODES, 2, n));
                s("Copy_ma_SS", L::copyMa(b.G, GS, NODES * E, E, b.B + 3 * W + 1, BS, (W + 1) * E, 3 * E, NODES, 2, n));
                s("Copy_ma_SS", L::copyMa(b.G + 2 * NODES, GS, NODES * E, E, b.B + 5 * W, BS, W * E, 3 * E, NODES, 1, n));
                s("Copy_ma_SS", L::copyMa(b.G, GS, NODES * E, E, b.B + 5 * W + 2, BS, W * E, 3 * E, NODES, 1, n));
                break;
            case 4:
                s("Mul_mma", L::mma(b.D, 6 * E, E, 6, 6, b.B, BS, W * E, E, W, 6, b.DB, BS, W * E, E, n));
                s("Mul_vaca", L::vaca(b.DB, BS, E, b.det, E, b.DB, BS, E, 6 * W, n));
                break;
            default:
                s("Mul_tama", L::tama(b.B, BS, W * E, E, W, 6, b.DB, BS, W * E, E, W, 6, b.K, W * W * E, W * E, E, n));
                break;
        }
        return s.first;
    }
    const std::vector<T>& out() const { return K; }
    int outLen() const { return W * W; }
};

// ---- the runs -----------------------------------------------------------------

// kOursCalls: ours stage by stage with each call timed.
enum Variant { kOursStages, kOursWhole, kEigenStages, kEigenWhole, kNativeStages, kNativeWhole, kOursCalls, kVariants };

template <class Case>
void eigenStage(const Case& c, bool native, int stage, const void* block) {
#ifdef QELM_HAVE_NATIVE
    if (native) return pipelineNative(c.bytes, c.kind, c.shape, stage, block);
#else
    (void)native;
#endif
    if (c.bytes == 4) eigenPipeline32(c.kind, c.shape, stage, block);
    else eigenPipeline64(c.kind, c.shape, stage, block);
}

// One pass of a variant over every block; a staged variant adds each stage's
// time to stageNs, kOursCalls each call's to calls (one list per stage).
// Returns the whole pass's time.
template <class Case>
double pass(Case& c, Variant v, std::vector<double>* stageNs, std::vector<CallTimes>* calls, QelResult* status) {
    const int stages = int(c.stages.size());
    const bool staged = v == kOursStages || v == kEigenStages || v == kNativeStages;
    const bool native = v == kNativeStages || v == kNativeWhole;
    const double t0 = nowNs();
    for (int first = 0; first < c.count; first += c.block) {
        const auto blk = c.at(first, std::min(c.block, c.count - first));
        if (v == kOursWhole) {
            for (int s = 0; s < stages; ++s)
                if (const QelResult r = c.ours(s, blk); r != qelOk) *status = r;
        } else if (v == kEigenWhole || v == kNativeWhole) {
            eigenStage(c, native, -1, &blk);
        } else if (v == kOursCalls) {
            for (int s = 0; s < stages; ++s)
                if (const QelResult r = c.ours(s, blk, &(*calls)[std::size_t(s)]); r != qelOk) *status = r;
        } else if (staged) {
            for (int s = 0; s < stages; ++s) {
                const double s0 = nowNs();
                if (v == kOursStages) {
                    if (const QelResult r = c.ours(s, blk); r != qelOk) *status = r;
                } else {
                    eigenStage(c, native, s, &blk);
                }
                (*stageNs)[std::size_t(s)] += nowNs() - s0;
            }
        }
    }
    return nowNs() - t0;
}

// The largest difference over objects, each relative to its largest entry.
template <class T>
double worstDifference(const std::vector<T>& a, const std::vector<T>& b, int len) {
    double worst = 0;
    for (std::size_t k = 0; k + std::size_t(len) <= a.size(); k += std::size_t(len)) {
        double scale = 0, diff = 0;
        for (int i = 0; i < len; ++i) {
            scale = std::max(scale, std::abs(double(b[k + std::size_t(i)])));
            diff = std::max(diff, std::abs(double(a[k + std::size_t(i)]) - double(b[k + std::size_t(i)])));
        }
        worst = std::max(worst, diff / std::max(scale, 1e-30));
        if (!(diff == diff)) return INFINITY;
    }
    return worst;
}

struct Spread {
    double min, median, max;
};
Spread spread(std::vector<double> v, double per) {
    std::sort(v.begin(), v.end());
    return {v.front() / per, v[v.size() / 2] / per, v.back() / per};
}

template <class Case>
void BM_pipeline(benchmark::State& st, Case& c, const std::string& title) {
    qb::Threads one(false);
    using T = std::remove_cv_t<std::remove_reference_t<decltype(c.out()[0])>>;
    const int stages = int(c.stages.size());
    const double tolerance = sizeof(T) == 4 ? 2e-3 : 1e-9;
    bool hasNative = false;
#ifdef QELM_HAVE_NATIVE
    hasNative = true;
#endif
    // the check, once, of every Eigen form against ours
    QelResult status = qelOk;
    std::vector<double> scratch(static_cast<std::size_t>(stages), 0.0);
    pass(c, kOursWhole, nullptr, nullptr, &status);
    if (status != qelOk) {
        st.SkipWithError(("library status " + std::to_string(int(status))).c_str());
        return;
    }
    const std::vector<T> ours = c.out();
    double worst = 0;
    for (Variant v : {kEigenStages, kEigenWhole, kNativeStages, kNativeWhole}) {
        if (!hasNative && (v == kNativeStages || v == kNativeWhole)) continue;
        pass(c, v, &scratch, nullptr, &status);
        worst = std::max(worst, worstDifference(ours, c.out(), c.outLen()));
    }
    if (!(worst <= tolerance)) {
        st.SkipWithError(("library and Eigen differ: " + std::to_string(worst)).c_str());
        return;
    }

    const int reps = repetitions();
    std::vector<std::vector<std::vector<double>>> stageTimes(kVariants, std::vector<std::vector<double>>(std::size_t(stages)));
    std::vector<std::vector<double>> whole(kVariants);
    std::vector<std::vector<std::pair<std::string, std::vector<double>>>> callTimes(static_cast<std::size_t>(stages));
    std::vector<Variant> order;
    for (int v = 0; v < kVariants; ++v)
        if (hasNative || (v != kNativeStages && v != kNativeWhole)) order.push_back(Variant(v));
    std::mt19937 shuffle(11);
    for (auto _ : st) {
        for (int rep = 0; rep < reps; ++rep) {
            std::shuffle(order.begin(), order.end(), shuffle);
            for (Variant v : order) {
                std::vector<double> ns(std::size_t(stages), 0.0);
                std::vector<CallTimes> calls(static_cast<std::size_t>(stages));
                whole[v].push_back(pass(c, v, &ns, &calls, &status));
                for (int s = 0; s < stages; ++s) stageTimes[v][std::size_t(s)].push_back(ns[std::size_t(s)]);
                if (v == kOursCalls)
                    for (int s = 0; s < stages; ++s) {
                        auto& into = callTimes[std::size_t(s)];
                        for (std::size_t i = 0; i < calls[std::size_t(s)].size(); ++i) {
                            if (into.size() <= i) into.push_back({calls[std::size_t(s)][i].first, {}});
                            into[i].second.push_back(calls[std::size_t(s)][i].second);
                        }
                    }
                benchmark::ClobberMemory();
            }
        }
    }
    if (status != qelOk) {
        st.SkipWithError(("library status " + std::to_string(int(status))).c_str());
        return;
    }

    const double per = c.count;
    std::printf("\n== %s: %d %s, blocks of %d (%zu bytes per object, L2 %ld bytes); %s\n", title.c_str(), c.count,
                c.objects, c.block, Case::perObject * sizeof(T), level2Bytes(), kProcessor.c_str());
    std::printf("   %d repetitions in turn, random order; ns per object min / median / max; eigen over ours: of minima, "
                "of medians; largest relative difference %.2g\n",
                reps, worst);
    std::printf("   %-58s %-22s %-22s %-13s %-22s %s\n", "stage", "ours", "eigen -msse3", "sse3 ratio", "eigen native",
                "native ratio");
    auto row = [&](const std::string& name, const std::vector<double>& o, const std::vector<double>& e,
                   const std::vector<double>& nat, const char* key) {
        const Spread so = spread(o, per), se = spread(e, per);
        char line[400];
        int len = std::snprintf(line, sizeof line, "   %-58s %6.1f %6.1f %6.1f   %6.1f %6.1f %6.1f   %5.2f %5.2f  ",
                                name.c_str(), so.min, so.median, so.max, se.min, se.median, se.max, se.min / so.min,
                                se.median / so.median);
        if (!nat.empty()) {
            const Spread sn = spread(nat, per);
            std::snprintf(line + len, sizeof line - std::size_t(len), "%6.1f %6.1f %6.1f   %5.2f %5.2f", sn.min,
                          sn.median, sn.max, sn.min / so.min, sn.median / so.median);
            if (key != nullptr) st.counters[std::string(key) + "_native"] = sn.min / so.min;
        }
        if (key != nullptr) st.counters[std::string(key) + "_sse3"] = se.min / so.min;
        std::printf("%s\n", line);
    };
    const std::vector<double> none;
    for (int s = 0; s < stages; ++s) {
        row(c.stages[std::size_t(s)], stageTimes[kOursStages][std::size_t(s)], stageTimes[kEigenStages][std::size_t(s)],
            hasNative ? stageTimes[kNativeStages][std::size_t(s)] : none, nullptr);
        // ours call by call, every call of an export in the stage summed
        if (callTimes[std::size_t(s)].size() > 1)
            for (const auto& [name, times] : callTimes[std::size_t(s)]) {
                const Spread sc = spread(times, per);
                std::printf("     %-56s %6.1f %6.1f %6.1f\n", ("ours " + name).c_str(), sc.min, sc.median, sc.max);
            }
    }
    row("whole: ours one pass, Eigen's one loop over objects", whole[kOursWhole], whole[kEigenWhole],
        hasNative ? whole[kNativeWhole] : none, "whole");
    row("whole, stage by stage (timers included)", whole[kOursStages], whole[kEigenStages],
        hasNative ? whole[kNativeStages] : none, nullptr);
    std::fflush(stdout);
    st.counters["block"] = c.block;
    st.counters["rel_diff"] = worst;
}

template <class Case>
void add(const std::string& name, int count) {
    benchmark::RegisterBenchmark(name.c_str(), [name, count](benchmark::State& st) {
        Case c(count);
        BM_pipeline(st, c, name);
    })->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

const bool kRegistered = [] {
    add<Ik<float>>("ik_32f/6joints", 50000);
    add<Ik<double>>("ik_64f/6joints", 50000);
    add<Riccati<float, 4, 2>>("riccati_32f/n4m2", 50000);
    add<Riccati<double, 4, 2>>("riccati_64f/n4m2", 50000);
    add<Riccati<float, 6, 3>>("riccati_32f/n6m3", 50000);
    add<Riccati<double, 6, 3>>("riccati_64f/n6m3", 50000);
    add<Stiffness<float, 4>>("stiffness_32f/tet4", 100000);
    add<Stiffness<double, 4>>("stiffness_64f/tet4", 100000);
    add<Stiffness<float, 8>>("stiffness_32f/hex8", 20000);
    add<Stiffness<double, 8>>("stiffness_64f/hex8", 20000);
    return true;
}();
#endif

}  // namespace
