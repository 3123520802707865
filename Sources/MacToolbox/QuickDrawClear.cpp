// The row kernels of the clear operation (see QuickDrawKernels.h).
#include "QuickDrawKernels.h"

BV_ROW_KERNELS(Op::clear, Clear)
