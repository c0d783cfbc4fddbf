// The password file's loader and the hash cost check on any bytes (the check itself, a full
// Argon2id run, is too slow to fuzz and is not reached here).
#include "shell/password_store.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto stored =
        shell::storedPassword(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (stored)
        shell::isAcceptableHash(*stored);
    return 0;
}
