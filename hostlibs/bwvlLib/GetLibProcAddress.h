#pragma once

#include "BwvlLibGlobal.h"

#include <QString>

// Address of `function` exported by a host library, or nullptr when the library or
// the function is missing. A Windows name such as "bwCommon.dll" stands for the
// shared object "bwCommon.so" in the host's library folder. The function is looked up
// at every call; the library is opened at the first and never closed, so an address
// stays valid for the process's life.
BWVLLIB_EXPORT void *GetLibProcAddress(const QString &dll, const QString &function);

// The same, typed: GetLibProcAddressAs<int (*)()>(u"bwCommon.dll"_s, u"F"_s).
template <typename Function>
Function GetLibProcAddressAs(const QString &dll, const QString &function)
{
    return reinterpret_cast<Function>(GetLibProcAddress(dll, function));
}

// The folder the host libraries are looked up in: the running executable's folder
// unless set. Setting an empty text goes back to that default.
BWVLLIB_EXPORT QString HostLibraryFolder();
BWVLLIB_EXPORT void SetHostLibraryFolder(const QString &folder);
