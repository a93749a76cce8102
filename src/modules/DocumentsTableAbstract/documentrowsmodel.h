#ifndef DOCUMENTROWSMODEL_H
#define DOCUMENTROWSMODEL_H

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <vector>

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
    bool select();
    // One value as UTF-8 without a copy: valid until the next select().
    QByteArray storedUtf8(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

private:
    struct Cell
    {
        // The value of a number, the place of a text in the buffer.
        union {
            qint64 integer;
            double real;
            qint64 offset;
        };
        int length = 0;
        int type = 0;
    };

    void appendCell(void *statement, int column);
    const Cell &cellAt(int row, int column) const;

    QString table;
    QStringList columns;
    // Row by row, column by column; a plain vector appends a cell without Qt's per-element copy.
    std::vector<Cell> cells;
    QByteArray text;
    int rows = 0;
    QHash<int, QVariant> headers;
};

#endif // DOCUMENTROWSMODEL_H
