#include "combat/FireChecker.h"

#include "platform/object/statics.h"

ZV_STATICS(FireChecker, enemies_killed)
