// The row kernels of the orr operation (see QuickDrawKernels.h).
#include "QuickDrawKernels.h"

BV_ROW_KERNELS(Op::orr, Or)
