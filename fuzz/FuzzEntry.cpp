// The libFuzzer entry of one target; the build names the target's header and function.
#include BW_FUZZ_HEADER

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Qt's SQL drivers and text codecs want an application object.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return BW_FUZZ_FUNCTION(data, size);
}
