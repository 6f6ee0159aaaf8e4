// A DLL placed beside the test program: with the DLL search restricted to the system folder,
// loading it by bare name must fail.
#include <windows.h>

extern "C" __declspec(dllexport) int w32_planted_marker() { return 42; }
