#include "platform/linux/run.h"

int main(int argc, char** argv) { return zevra::run(argc, argv); }
