/*
 * Hands the arguments to run, which never returns, so main needs no return.
 */
#include "linux/run.h"

int main(int argc, char** argv) { zevra::run(argc, argv); }
