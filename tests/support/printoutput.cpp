#include "printoutput.h"

#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace {
QByteArray runTool(const QString &program, const QStringList &arguments, bool *ok)
{
    QProcess process;
    process.start(program, arguments);
    *ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
          && process.exitCode() == 0;
    return process.readAllStandardOutput();
}
}

bool PrintOutput::runSqlFixture(const QString &path, QString *errorText)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *errorText = file.errorString();
        return false;
    }
    const QStringList statements = QString::fromUtf8(file.readAll()).split(QStringLiteral(";\n"));
    for (const QString &statement : statements) {
        QString sql;
        for (const QString &line : statement.split(QLatin1Char('\n')))
            if (!line.startsWith(QLatin1String("--")))
                sql += line + QLatin1Char('\n');
        if (sql.trimmed().isEmpty())
            continue;
        QSqlQuery query;
        if (!query.exec(sql)) {
            *errorText = query.lastError().text() + QStringLiteral(": ") + sql.left(200);
            return false;
        }
    }
    return true;
}

QString PrintOutput::pdfText(const QString &pdfPath, bool raw)
{
    bool ok = false;
    const QByteArray text = runTool(QStringLiteral("pdftotext"),
                                    {raw ? QStringLiteral("-raw") : QStringLiteral("-layout"), pdfPath,
                                     QStringLiteral("-")},
                                    &ok);
    return ok ? QString::fromUtf8(text) : QString();
}

bool PrintOutput::pdfToPng(const QString &pdfPath, const QString &pngBase, int dpi)
{
    bool ok = false;
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile"),
             pdfPath, pngBase},
            &ok);
    return ok && QFile::exists(pngBase + QStringLiteral(".png"));
}

QStringList PrintOutput::qrCodes(const QString &pngPath)
{
    bool ok = false;
    const QByteArray output = runTool(QStringLiteral("zbarimg"),
                                      {QStringLiteral("--quiet"), QStringLiteral("--raw"),
                                       QStringLiteral("-Sdisable"), QStringLiteral("-Sqrcode.enable"), pngPath},
                                      &ok);
    QStringList codes = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return ok ? codes : QStringList();
}

bool PrintOutput::toolsAvailable(QString *missing)
{
    for (const char *tool : {"pdftotext", "pdftoppm", "zbarimg"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            *missing = QLatin1String(tool);
            return false;
        }
    }
    return true;
}
