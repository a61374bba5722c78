// Process entry: initialise, step the application until it ends, shut down.
#include <cstdio>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    return 0;
}
