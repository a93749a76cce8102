// The floor of the program's start-up: a fresh process that shows a bare window with the raw
// document list, read straight through SQLite, and says "shown" on its standard output.
// Arguments: the database file; "--quick-check" to read the file whole first, as a start does
// when it cannot trust the file.
#include <QApplication>
#include <QAbstractTableModel>
#include <QByteArray>
#include <QMainWindow>
#include <QTableView>
#include <QVector>

#include <sqlite3.h>

#include <cstdio>

namespace {

class RawRows : public QAbstractTableModel
{
public:
    bool load(const QByteArray &path, bool quickCheck)
    {
        sqlite3 *db = nullptr;
        sqlite3_stmt *statement = nullptr;
        bool ok = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
                  && (!quickCheck || checked(db))
                  && sqlite3_prepare_v2(db,
                                        "SELECT spoId, fio, issueDate, number, regNumber, professionName, editDate "
                                        "FROM ViewSpoDocuments",
                                        -1, &statement, nullptr)
                         == SQLITE_OK;
        while (ok && sqlite3_step(statement) == SQLITE_ROW)
            for (int column = 0; column < columns; ++column) {
                starts << text.size();
                text.append(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                            sqlite3_column_bytes(statement, column));
            }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return ok;
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : starts.size() / columns;
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : columns;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QVariant();
        const int cell = index.row() * columns + index.column();
        const int end = cell + 1 < starts.size() ? starts.at(cell + 1) : text.size();
        return QString::fromUtf8(text.constData() + starts.at(cell), end - starts.at(cell));
    }

private:
    static bool checked(sqlite3 *db)
    {
        sqlite3_stmt *statement = nullptr;
        bool ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr) == SQLITE_OK
                  && sqlite3_step(statement) == SQLITE_ROW
                  && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)), "ok") == 0;
        sqlite3_finalize(statement);
        return ok;
    }

    static const int columns = 7;
    // SQLite's UTF-8 text of every cell in one buffer, as the program's list keeps it.
    QByteArray text;
    QVector<int> starts;
};

}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    RawRows rows;
    if (!rows.load(QByteArray(argv[1]), argc > 2 && qstrcmp(argv[2], "--quick-check") == 0))
        return 1;
    QMainWindow window;
    auto *view = new QTableView(&window);
    view->setModel(&rows);
    window.setCentralWidget(view);
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    std::printf("shown %d\n", rows.rowCount());
    std::fflush(stdout);
    return app.exec();
}
