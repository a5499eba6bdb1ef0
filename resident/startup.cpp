// startup.cpp - start-up and installation.
