#pragma once
// The countdown text over the needle gauge.
#include "gameplay/CountdownText.h"
#include "gameplay/my_hehe1.h"

class timer : public CountdownText<my_hehe1> {};
