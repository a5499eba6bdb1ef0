// upward_call.cpp - a function of the engine's layer that calls up into
// display/. Linked with the engine's library and the libraries below it, as the
// engine's layer check is, it must fail the link.
#include "display/display.h"

void ShowTheErrorFromTheEngine() {
  ShowError();
}
