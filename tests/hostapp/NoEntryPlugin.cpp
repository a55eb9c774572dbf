// A plug-in without the screen entry, for the host's load failure.

#include <QtGlobal>

extern "C" Q_DECL_EXPORT int SomethingElse()
{
    return 1;
}
