// layer_check.cpp - the main of a layer's check program, which links the whole
// of one library with the libraries below it alone (CMakeLists.txt): it only
// has to link, never to run.
int main() {
  return 0;
}
