// Installs the crash handler like the program does, then crashes as its first argument
// says: "segv" (a write through a null pointer) or "abort".
#include "app/App.h"
#include "maintenance/CrashHandler.h"

#include <cstdlib>
#include <cstring>

extern "C" __attribute__((noinline)) void crashHelperFault()
{
    volatile int *volatile target = nullptr;
    *target = 42;
}

int main(int argc, char **argv)
{
    App::setIdentity();
    if (!installCrashHandler(argc, argv, "0123456789abcdef0123456789abcdef01234567"))
        return 2;
    if (argc > 1 && std::strcmp(argv[1], "abort") == 0)
        std::abort();
    crashHelperFault();
    return 3;
}
