// tinyhands: the game, its headless harness and its scene checker.
#include "app/tinyhands.h"

int main(int argc, char** argv) { return runTinyhands(argc, argv); }
