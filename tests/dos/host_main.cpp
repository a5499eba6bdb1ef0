// host_main.cpp - runs a check program's ZentroxMain as a host program.
int ZentroxMain();

int main() {
  return ZentroxMain();
}
