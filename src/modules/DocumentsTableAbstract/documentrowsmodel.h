#ifndef DOCUMENTROWSMODEL_H
#define DOCUMENTROWSMODEL_H

#include "modules/DocumentsTableAbstract/storedrows.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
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
    bool select();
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

private:
    QString table;
    QStringList columns;
    std::shared_ptr<StoredRows> stored;
    // The rows of `stored` as read; a sort asks for them by the million.
    int rows = 0;
    QHash<int, QVariant> headers;
};

#endif // DOCUMENTROWSMODEL_H
