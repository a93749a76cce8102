/*
 * Reads the update server's version file and compares versions without trusting any of it: version
 * text passes only in a strict form, the XML is read with its root and element names checked and
 * the whole document tested for well-formedness, and download links must be web addresses.
 */
#include "modules/updater/versionfile.h"

#include "modules/network/weblink.h"

#include <QStringList>
#include <QXmlStreamReader>
#include <tuple>

bool parseVersionText(const QString &text, VersionNumber *version)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 3)
        return false;
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        const QString &part = parts.at(i);
        // At most three digits keeps toInt in range, and the digit check refuses signs toInt would
        // accept: "1.2.3" gives 1, 2, 3, while "1.+2.3" or "1.2.256" fails.
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        numbers[i] = part.toInt();
        if (numbers[i] > 255)
            return false;
    }
    *version = VersionNumber{numbers[0], numbers[1], numbers[2]};
    return true;
}

int compareVersions(const VersionNumber &a, const VersionNumber &b)
{
    const auto left = std::tie(a.major, a.minor, a.patch);
    const auto right = std::tie(b.major, b.minor, b.patch);
    // Fields compare in order, so 1.10.0 against 1.9.5 gives 1.
    return left < right ? -1 : (right < left ? 1 : 0);
}

namespace {

void readApplicationElement(QXmlStreamReader &xml, VersionFile *file)
{
    while (xml.readNextStartElement()) {
        const QStringRef name = xml.qualifiedName();
        QString *target = name == QLatin1String("lastVersion")      ? &file->lastVersion
                          : name == QLatin1String("downloadLink")   ? &file->downloadLink
                          : name == QLatin1String("downloadLink64") ? &file->downloadLink64
                                                                    : nullptr;
        if (target)
            *target = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        else
            xml.skipCurrentElement();
    }
}

}

VersionFile readVersionFile(const QByteArray &data, const QString &appName)
{
    VersionFile file;
    QXmlStreamReader xml(data);
    // With namespaces off, names compare as written, prefix included.
    xml.setNamespaceProcessing(false);
    bool foreign = false;
    if (xml.readNextStartElement()) {
        foreign = xml.qualifiedName() != QLatin1String("zv-versions");
        // A right root without any appName child still counts as Read, with every field empty.
        while (!foreign && xml.readNextStartElement()) {
            if (xml.qualifiedName() == appName)
                readApplicationElement(xml, &file);
            else
                xml.skipCurrentElement();
        }
    }
    // The whole document must be well-formed, not only the part read.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError()) {
        file.result = VersionFile::Unreadable;
        file.errorLine = xml.lineNumber();
        file.errorColumn = xml.columnNumber();
        file.errorMessage = xml.errorString();
        return file;
    }
    file.result = foreign ? VersionFile::Foreign : VersionFile::Read;
    return file;
}

QString chooseDownloadLink(const VersionFile &file, const QString &cpuArchitecture)
{
    const bool web64 = isWebLink(QUrl(file.downloadLink64, QUrl::TolerantMode));
    // A 64-bit link that is no web address falls back to the common one.
    if (web64 && cpuArchitecture.contains(QLatin1String("64")))
        return file.downloadLink64;
    return isWebLink(QUrl(file.downloadLink, QUrl::TolerantMode)) ? file.downloadLink : QString();
}
