// parameters.h - the room the programs give the text of one parameter: longer
// words are cut to it (ParameterText), which is all they need to tell them apart.
#pragma once

constexpr int ParameterCapacity = 20;
