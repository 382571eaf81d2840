// The product shapes of the shapes benchmark, rows x inner x cols (R x K
// times K x C), once for the program and its native twin:
// QB_SHAPE(R, K, C) for each.
#pragma once

#define QB_PRODUCT_SHAPES(QB_SHAPE)                                                                    \
    QB_SHAPE(3, 3, 3) QB_SHAPE(4, 4, 4) QB_SHAPE(6, 6, 6) QB_SHAPE(3, 6, 6) QB_SHAPE(6, 6, 3)          \
    QB_SHAPE(6, 3, 6) QB_SHAPE(3, 6, 3) QB_SHAPE(2, 3, 3) QB_SHAPE(4, 4, 3) QB_SHAPE(2, 6, 6)          \
    QB_SHAPE(3, 3, 2) QB_SHAPE(5, 5, 5)

// Past the shape kernels (inner size or columns above 8): square orders 9 to
// 32, the stiffness products' 12 x 6 x 12 and 24 x 6 x 24, and one shape of
// odd sizes (each costs the build an Eigen product of its own).
#define QB_BLOCKED_SHAPES(QB_SHAPE)                                                                    \
    QB_SHAPE(9, 9, 9) QB_SHAPE(12, 12, 12) QB_SHAPE(16, 16, 16) QB_SHAPE(24, 24, 24)                   \
    QB_SHAPE(32, 32, 32) QB_SHAPE(12, 6, 12) QB_SHAPE(24, 6, 24) QB_SHAPE(13, 11, 15)
