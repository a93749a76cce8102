#ifndef PROGRAMRUN_H
#define PROGRAMRUN_H

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

// Runs of the real program over a benchmark database, each in settings folders of its own below
// `root`: not a first start of this version, no tip of the day, network servers on 127.0.0.1.
namespace ProgramRun {

// The Russian dictionary in the data folder, as a user's installation has it; false without one.
bool provideDictionary(const QString &dataFolder);
// Makes the folders and the settings file; the environment (offscreen) that points the program at them.
QProcessEnvironment prepare(const QString &root, const QString &dataFolder);
// The program's debug log under that root, empty while there is none.
QByteArray readLog(const QString &root);
void removeLog(const QString &root);

}

#endif // PROGRAMRUN_H
