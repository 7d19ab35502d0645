// VANTRIX: the master file lister.
#include "lister/run.h"

int main(int argc, char** argv) { return VantrixMain(argc, argv); }
