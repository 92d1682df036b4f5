#include "uci/options.h"

int option_hash = 16;
int option_contempt = 25;
bool option_limit_strength = false;
int option_elo = 1400;
