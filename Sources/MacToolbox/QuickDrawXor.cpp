// The row kernels of the xorr operation (see QuickDrawKernels.h).
#include "QuickDrawKernels.h"

BV_ROW_KERNELS(Op::xorr, Xor)
