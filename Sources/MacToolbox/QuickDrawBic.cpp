// The row kernels of the bic operation (see QuickDrawKernels.h).
#include "QuickDrawKernels.h"

BV_ROW_KERNELS(Op::bic, Bic)
