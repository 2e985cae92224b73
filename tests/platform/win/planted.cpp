// A library beside the test program, where a planted DLL would lie.
extern "C" __declspec(dllexport) int answer()
{
    return 42;
}
