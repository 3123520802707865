// The row kernels of the set operation (see QuickDrawKernels.h).
#include "QuickDrawKernels.h"

BV_ROW_KERNELS(Op::set, Set)
