// The journey's records and their byte images.
#pragma once
#include "MacToolbox/MacTypes.h"
