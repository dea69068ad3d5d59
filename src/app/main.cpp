// Program entry.
#include "app/processstart.h"

// The value RunProgram returns becomes the process exit code.
int main(int argc, char** argv)
{
    return RunProgram(argc, argv);
}
