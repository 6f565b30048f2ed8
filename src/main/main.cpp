/*
 * Hands the command line to RunEngine and returns its result as exit status.
 */
#include "main/startup.h"

int main(int argc, char** argv) {
    return quorvel::RunEngine(argc, argv);
}
