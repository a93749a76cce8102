#ifndef SYSTEMDICTIONARY_H
#define SYSTEMDICTIONARY_H

#include <QString>

// Where the system keeps its hunspell dictionaries.
QString systemDictionaryFolder();

// A data folder without a Russian dictionary gets the system's: ru_RU.aff and ru_RU.dic are copied from
// systemFolder into <dataFolder>/dict when the data folder has neither of them. Both or none: a file that
// was copied is taken away again when its partner cannot follow. True when the pair was copied.
bool copySystemDictionaryWhenMissing(const QString &systemFolder, const QString &dataFolder);

#endif // SYSTEMDICTIONARY_H
