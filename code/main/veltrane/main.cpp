// The program entry: the engine's own entry sequence lives in foundation/app/TarnMain.
#include "app/TarnMain.h"

int main(int argc, char** argv) { return TarnMain(argc, argv); }
