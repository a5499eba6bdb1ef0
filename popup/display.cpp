// display.cpp - the status row, the result row and the error rows.
#include "popup/display.h"
