#include "jexcap/cli.h"

int main(int argc, char** argv) { return jexcap::run(argc, argv); }
