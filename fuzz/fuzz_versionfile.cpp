// The update server's version file: whatever bytes the server sends.
#include "fuzzapplication.h"

#include "modules/updater/versionfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const VersionFile file = readVersionFile(bytes, QStringLiteral("Zvedoc"));
    VersionNumber version;
    // A last version that parses must have every part at most 255, and a major of at least zero;
    // abort reports anything else.
    if (parseVersionText(file.lastVersion, &version)
        && (version.major > 255 || version.minor > 255 || version.patch > 255 || version.major < 0))
        abort();
    // The raw input is also read as bare version text, and a link chosen for x86_64, to catch
    // crashes alone.
    parseVersionText(FuzzApplication::text(data, size), &version);
    chooseDownloadLink(file, QStringLiteral("x86_64"));
    return 0;
}
