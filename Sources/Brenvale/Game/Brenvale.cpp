// The journey's records and their byte images.
#include "Game/Brenvale.h"
