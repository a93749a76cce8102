/*
 * Installs a process-wide SQLite log callback that records the first damage report and queues
 * Database::onDamageReported on the application's event loop. The flag stays set until
 * forgetReportedDamage. DamageWatchPause objects nest through a shared counter.
 */
#include "database_damagewatch.h"

#include "database.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace {

// A counter rather than a flag, so nested pauses keep the watch off until the last one ends.
std::atomic<int> pauses{0};
std::atomic<bool> reported{false};
// The first report's text; written once by whoever set the flag.
char reportText[512];

bool isDamage(int code)
{
    // Extended result codes carry the primary code in the low byte, so SQLITE_CORRUPT_VTAB masks
    // to SQLITE_CORRUPT.
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

void onSqliteLog(void *, int code, const char *message)
{
    // exchange(true) lets only the first report through. reportText is therefore written once, and
    // one event is queued per reset.
    if (!isDamage(code) || pauses.load() > 0 || reported.exchange(true))
        return;
    std::strncpy(reportText, message ? message : "", sizeof(reportText) - 1);
    reportText[sizeof(reportText) - 1] = '\0';
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &Database::onDamageReported, Qt::QueuedConnection);
}

}

bool watchForDatabaseDamage()
{
    return sqlite3_config(SQLITE_CONFIG_LOG, onSqliteLog, nullptr) == SQLITE_OK;
}

bool damageReported()
{
    return reported.load();
}

QString reportedDamageText()
{
    return reported.load() ? QString::fromUtf8(reportText) : QString();
}

void forgetReportedDamage()
{
    reported.store(false);
}

DamageWatchPause::DamageWatchPause()
{
    ++pauses;
}

DamageWatchPause::~DamageWatchPause()
{
    --pauses;
}
