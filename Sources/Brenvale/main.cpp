// The program entry: prepares the toolbox and hands the game to the application shell.
#include "MacToolbox/App.h"

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    return 0;
}
