// The product shapes of the shapes benchmark, rows x inner x cols (R x K
// times K x C), once for the program and its native twin:
// QB_SHAPE(R, K, C) for each.
#pragma once

#define QB_PRODUCT_SHAPES(QB_SHAPE)                                                                    \
    QB_SHAPE(3, 3, 3) QB_SHAPE(4, 4, 4) QB_SHAPE(6, 6, 6) QB_SHAPE(3, 6, 6) QB_SHAPE(6, 6, 3)          \
    QB_SHAPE(6, 3, 6) QB_SHAPE(3, 6, 3) QB_SHAPE(2, 3, 3) QB_SHAPE(4, 4, 3) QB_SHAPE(2, 6, 6)          \
    QB_SHAPE(3, 3, 2) QB_SHAPE(5, 5, 5)
