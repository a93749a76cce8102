#ifndef PRINTQUEUE_H
#define PRINTQUEUE_H

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A CUPS server of the test's own (configuration, spool and socket in a folder of its own) with one
// cups-pdf queue that writes every job as a PDF into the same folder. Needs root, cupsd and cups-pdf.
// The process's CUPS clients (Qt's printing among them) talk to this server and take the queue as
// their default printer, by its name, once start() has returned true.
class PrintQueue
{
public:
    PrintQueue();
    ~PrintQueue();

    // False, with the reason, when the server or the queue cannot be set up here.
    bool start(QString *whyNot);
    QString name() const;
    QString serverSocket() const;
    // The PDFs the queue wrote, in job order; waits until there are at least count, or the timeout passes.
    QStringList waitForFiles(int count, int timeoutMs = 30000) const;
    // The server's error log, for a failure message.
    QString errorLog() const;

private:
    bool writeConfiguration(QString *whyNot) const;
    bool waitForSocket() const;
    QString path(const QString &name) const;
    QString backendConfigurationPath() const;

    QTemporaryDir folder;
    QString queueName;
    QProcess server;
};

#endif // PRINTQUEUE_H
