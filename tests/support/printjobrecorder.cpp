/*
 * Records one test's printing. attach() wires the engine's error signal and sheet-file callback
 * into this object, and each sheet request gets the next numbered PDF path in a temporary folder.
 * finish() then checks the answerer for unexpected boxes.
 */
#include "printjobrecorder.h"

#include "engine.h"

#include <QFile>
#include <QtTest>

PrintJobRecorder::PrintJobRecorder() = default;

void PrintJobRecorder::attach(Engine &engine)
{
    // Both callbacks capture this, so they are valid only while the recorder lives; the signal
    // connection ends with the engine.
    QObject::connect(&engine, qOverload<QString, QString>(&Engine::error), &engine,
                     [this](const QString &text, const QString &title) { recordedErrors.append({text, title}); });
    engine.setSheetOutputFile([this](int sqlDocId, int sheet) {
        // Numbered from the job count plus one and padded to two digits: the first sheet gets
        // job01.pdf, the twelfth job12.pdf.
        const QString path =
            output.filePath(QStringLiteral("job%1.pdf").arg(recordedJobs.size() + 1, 2, 10, QLatin1Char('0')));
        recordedJobs.append({sqlDocId, sheet, path});
        return path;
    });
}

ModalAnswerer &PrintJobRecorder::answerer()
{
    return modalAnswerer;
}

QString PrintJobRecorder::filePath(const QString &name) const
{
    return output.filePath(name);
}

const QList<PrintJobRecorder::Job> &PrintJobRecorder::jobs() const
{
    return recordedJobs;
}

QStringList PrintJobRecorder::printedFiles(int firstJob) const
{
    QStringList files;
    // Jobs whose file was never written are skipped; a firstJob past the end gives an empty list.
    for (const Job &job : recordedJobs.mid(firstJob))
        if (QFile::exists(job.path))
            files << job.path;
    return files;
}

const QList<PrintJobRecorder::Error> &PrintJobRecorder::errors() const
{
    return recordedErrors;
}

void PrintJobRecorder::finish(std::unique_ptr<PrintJobRecorder> &recorder)
{
    // Read before reset destroys the answerer and the folder. QVERIFY2 returns on failure, so
    // resetting first makes cleanup happen either way.
    const QStringList unexpected = recorder->answerer().unexpected();
    recorder.reset();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
}
