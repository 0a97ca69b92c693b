// Declaring the keys registers them; this file makes sure every build links the declarations in.
#include "core/SaveKeys.h"
