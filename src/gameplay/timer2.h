#pragma once
// The countdown text over the draining-bar gauge.
#include "gameplay/CountdownText.h"
#include "gameplay/my_hehe2.h"

class timer2 : public CountdownText<my_hehe2> {};
