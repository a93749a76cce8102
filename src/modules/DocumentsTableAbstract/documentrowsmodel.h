#ifndef DOCUMENTROWSMODEL_H
#define DOCUMENTROWSMODEL_H

#include "modules/DocumentsTableAbstract/storedrows.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <memory>

// Every row of one table or view, read-only, loaded whole by select(), descending by its first column (the id). Keeps SQLite's own
// UTF-8 text in one buffer and makes a QString only when a value is asked for: through the
// Qt driver each value is translated to UTF-16 by SQLite and cached as a variant of its own,
// which makes loading 50,000 records several times slower.
class DocumentRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DocumentRowsModel(const QString &tableName, QObject *parent = nullptr);

    QString tableName() const;
    // Reads every row at once; a read in steps still going is dropped.
    bool select();
    // Reads anew as select() does when the last read found few rows. More rows are read in steps
    // between the window's events, the rows read before staying shown until the model is reset
    // with the new ones and steppedReadFinished() is emitted. True when the read was done at once.
    bool selectInSteps();
    // A read in steps is under way: the rows shown are still the last ones read.
    bool isReadingInSteps() const;
    // The rows as the last select() read them; they stay as they are for whoever holds them.
    std::shared_ptr<const StoredRows> storedRows() const;

    // Without asking for the row and column counts through virtual calls: a sort asks for an
    // index millions of times.
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

signals:
    void steppedReadFinished();

private:
    // A read in steps: each step reads the rows after the last id read, newest first.
    struct SteppedRead
    {
        std::shared_ptr<StoredRows> rows;
        QStringList columns;
        qint64 lastId = 0;
        bool started = false;
        // No rows are left to read.
        bool finished = false;
    };

    // Reads up to `limit` more rows into `read`; false on a failure, or when the rows do not stand
    // in strictly descending order of an integer id. `finished` tells whether no rows were left.
    bool readStep(SteppedRead &read, int limit, bool &finished);
    void readNextSteps();
    // The model reset with the rows read.
    void takeRows(std::shared_ptr<StoredRows> read, const QStringList &readColumns);

    QString table;
    QStringList columns;
    std::shared_ptr<StoredRows> stored;
    // The rows of `stored` as read; a sort asks for them by the million.
    int rows = 0;
    QHash<int, QVariant> headers;
    std::unique_ptr<SteppedRead> stepped;
    QTimer nextStep;
};

#endif // DOCUMENTROWSMODEL_H
