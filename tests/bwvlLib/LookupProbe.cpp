// A stand-in host library for the lookup tests.
extern "C" __attribute__((visibility("default"))) int ProbeAnswer()
{
    return 42;
}
