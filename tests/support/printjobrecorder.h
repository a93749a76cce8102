#ifndef PRINTJOBRECORDER_H
#define PRINTJOBRECORDER_H

#include "modalanswerer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class Engine;

// What an Engine prints during one test: every sheet goes into its own PDF file, jobNN.pdf, in a new
// temporary folder; the Engine's errors are kept; modal boxes are answered by the recorder's answerer.
class PrintJobRecorder
{
public:
    struct Job
    {
        int sqlDocId;
        int sheet;
        QString path;
    };
    struct Error
    {
        QString text;
        QString title;
    };

    PrintJobRecorder();

    // Lets the engine print into this recorder's folder and report its errors here.
    void attach(Engine &engine);

    ModalAnswerer &answerer();
    QString filePath(const QString &name) const;
    // Every sheet the engine asked a file for, in printing order.
    const QList<Job> &jobs() const;
    // The PDF files of the jobs from firstJob on that were printed, in printing order.
    QStringList printedFiles(int firstJob = 0) const;
    const QList<Error> &errors() const;

    // For cleanup(): ends the recording and fails the test when a box came that no test expected.
    static void finish(std::unique_ptr<PrintJobRecorder> &recorder);

private:
    QTemporaryDir output;
    ModalAnswerer modalAnswerer;
    QList<Job> recordedJobs;
    QList<Error> recordedErrors;
};

#endif // PRINTJOBRECORDER_H
